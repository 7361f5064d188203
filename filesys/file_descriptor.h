#pragma once

#include <utility>

namespace kvw {

// Owns one operating-system file descriptor and closes it when it goes away, so
// no early return of a library operation can leak a handle.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.fd_, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Reset(); }

    [[nodiscard]] int Get() const { return fd_; }
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }

    // Closes the current descriptor (if any) and takes ownership of `fd`.
    // Returns false when closing the old descriptor failed.
    bool Reset(int fd = -1);

private:
    int fd_ = -1;
};

}  // namespace kvw
