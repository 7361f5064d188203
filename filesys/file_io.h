#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Thin, 64-bit-offset wrappers over POSIX file calls, shared by the formats.
namespace kvw {

// Moves the file position to `offset` unless it is there already, so that
// sequential lines and spectra cost no seek. False when the position cannot be
// read or moved (a negative offset included).
[[nodiscard]] bool SeekIfNeeded(int fd, std::int64_t offset);

// Reads until `size` bytes are in or the file ends (a read error ends it
// too), at the current position or at byte `offset`; returns how many came.
[[nodiscard]] std::size_t ReadUpTo(int fd, void* data, std::size_t size);
[[nodiscard]] std::size_t ReadUpToAt(int fd, std::int64_t offset, void* data, std::size_t size);

// Reads or writes exactly `size` bytes at the current position, retrying short
// transfers and interruptions. False on error or end of file.
[[nodiscard]] bool ReadExact(int fd, void* data, std::size_t size);
[[nodiscard]] bool WriteExact(int fd, const void* data, std::size_t size);

// Reads or writes exactly `size` bytes at byte `offset`, leaving the file
// position alone: one call where a seek and a transfer would take two. False on
// error, end of file, or a negative offset.
[[nodiscard]] bool ReadAt(int fd, std::int64_t offset, void* data, std::size_t size);
[[nodiscard]] bool WriteAt(int fd, std::int64_t offset, const void* data, std::size_t size);

// The file's length in bytes, or -1.
[[nodiscard]] std::int64_t FileLength(int fd);

// Creates (truncating) a file of mode 0666 less the umask. -1 on failure.
[[nodiscard]] int CreateReadWrite(const std::string& name);

// Removes a file; a file that does not exist counts as removed.
[[nodiscard]] bool RemoveFileIfPresent(const std::string& name);

}  // namespace kvw
