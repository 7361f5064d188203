/*
 * Gives the zyn targets in-memory files: MemoryFile writes bytes into one and rewinds it, Contents
 * reads all of one back without moving its position, and Check aborts on a failed property.
 */
#pragma once

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filesys/file_descriptor.h"

namespace kvw::fuzz {

// An anonymous in-memory file holding `bytes`, positioned at its start.
inline FileDescriptor MemoryFile(const void* bytes, std::size_t size) {
    FileDescriptor fd(::memfd_create("zyn_fuzz", 0));
    if (!fd.IsOpen()) std::abort();
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop resumes at done; a return of zero or an
    // error aborts.
    while (done < size) {
        const ssize_t n = ::write(fd.Get(), p + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    if (::lseek(fd.Get(), 0, SEEK_SET) != 0) std::abort();
    return fd;
}

inline std::vector<unsigned char> Contents(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) std::abort();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
    // A short read aborts; an empty file skips pread entirely.
    if (!bytes.empty() && ::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) std::abort();
    return bytes;
}

// A failed property: abort so that libFuzzer keeps the input.
inline void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace kvw::fuzz
