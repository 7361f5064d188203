/*
 * The new descriptor is adopted even when closing the old one failed.
 */
#include "filesys/file_descriptor.h"

#include <unistd.h>

namespace kvw {

bool FileDescriptor::Reset(int fd) {
    bool closed = true;
    if (fd_ >= 0) closed = ::close(fd_) == 0;
    fd_ = fd;
    return closed;
}

}  // namespace kvw
