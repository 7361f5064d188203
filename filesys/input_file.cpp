#include "filesys/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace kvw {

FileDescriptor OpenExistingFile(const std::string& name, FileAccess access, InputFiles allowed) {
    // O_NONBLOCK only for the open (a FIFO would wait for a writer), O_NOCTTY so
    // that a terminal read as a raw input never becomes the controlling one.
    constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileDescriptor file;
    if (access == FileAccess::kUpdate) {
        file.Reset(::open(name.c_str(), O_RDWR | kOpenFlags));
        if (!file.IsOpen() && errno != EACCES && errno != EROFS && errno != EPERM) return file;
    }
    if (!file.IsOpen()) file.Reset(::open(name.c_str(), O_RDONLY | kOpenFlags));
    if (!file.IsOpen()) return file;

    struct stat info {};
    const bool kindAllowed = ::fstat(file.Get(), &info) == 0 &&
                             (S_ISREG(info.st_mode) || (allowed == InputFiles::kRegularOrDevice && S_ISCHR(info.st_mode)));
    // Reads wait as usual once the file is known to be one that may be read.
    const int flags = kindAllowed ? ::fcntl(file.Get(), F_GETFL) : -1;
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        file.Reset();
        // The open succeeded, so errno would tell nothing: say why the file is
        // refused for whoever prints the system's reason. A data file must be
        // seekable, which a FIFO, a socket or a terminal is not.
        if (!kindAllowed) errno = S_ISDIR(info.st_mode) ? EISDIR : ESPIPE;
    }
    return file;
}

}  // namespace kvw
