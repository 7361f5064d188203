/*
 * Wraps POSIX read, write, seek and stat calls with 64-bit offsets: the read loops gather short
 * transfers until the size is met or the file ends, and the exact variants compare that count with
 * the size asked for.
 */
#include "filesys/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kvw {

bool SeekIfNeeded(int fd, std::int64_t offset) {
    if (offset < 0) return false;
    const off_t current = ::lseek(fd, 0, SEEK_CUR);
    if (current < 0) return false;
    if (current == offset) return true;
    // lseek returns the resulting position, so anything but the offset itself, -1 included, counts
    // as failure.
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == offset;
}

std::size_t ReadUpTo(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, p + done, size - done);
        // An interrupted call is retried; any other error, or 0 at end of file, ends the loop with
        // the count gathered so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t ReadUpToAt(int fd, std::int64_t offset, void* data, std::size_t size) {
    if (offset < 0) return 0;
    auto* p = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        // The offset advances with what has arrived: a 10-byte request answered with 4 and then 6
        // bytes reads offset to offset+3, then offset+4 to offset+9, and pread leaves the file
        // position as it was.
        const ssize_t n = ::pread(fd, p + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool ReadExact(int fd, void* data, std::size_t size) { return ReadUpTo(fd, data, size) == size; }

bool ReadAt(int fd, std::int64_t offset, void* data, std::size_t size) {
    return offset >= 0 && ReadUpToAt(fd, offset, data, size) == size;
}

namespace {

// The one write loop: a positioned one when `offset` is given.
bool WriteAll(int fd, const std::int64_t* offset, const void* data, std::size_t size) {
    if (offset != nullptr && *offset < 0) return false;
    const auto* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = offset != nullptr
                              ? ::pwrite(fd, p + done, size - done, static_cast<off_t>(*offset) + static_cast<off_t>(done))
                              : ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that moves no byte ends the loop as a failure rather than repeating.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteExact(int fd, const void* data, std::size_t size) { return WriteAll(fd, nullptr, data, size); }

bool WriteAt(int fd, std::int64_t offset, const void* data, std::size_t size) {
    return WriteAll(fd, &offset, data, size);
}

std::int64_t FileLength(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return st.st_size;
}

int CreateReadWrite(const std::string& name) {
    // As every tool creates files: readable and writable by all, less the umask.
    return ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC,
                  S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
}

// errno is looked at only when unlink failed, because of the short-circuit.
bool RemoveFileIfPresent(const std::string& name) { return ::unlink(name.c_str()) == 0 || errno == ENOENT; }

}  // namespace kvw
