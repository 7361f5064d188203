#include "engine/raw_stream.h"

#include <sys/stat.h>

#include <algorithm>

#include "filesys/file_io.h"
#include "filesys/raw_layout.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// Large enough that a system call costs nothing beside the bytes it moves,
// small enough to stay in the cache of a core.
constexpr std::size_t kStreamBytes = std::size_t{4} << 20;
// Requests of at least this many bytes of four-byte values skip the window:
// they are read into the caller's floats and converted there, or written from
// them when they are the file's bytes as they stand.
constexpr std::int64_t kDirectBytes = std::int64_t{256} << 10;

// The length of a regular file; -1 for anything else (a device or a pipe),
// which is read no further than asked.
std::int64_t RegularFileLength(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

}  // namespace

RawReader::RawReader(int fd, FormatCode code) : fd_(fd), layout_(*RawLayoutOf(code)), fileBytes_(RegularFileLength(fd)) {}

int RawReader::Read(std::int64_t valueOffset, std::span<float> values) {
    const std::int64_t bytes = static_cast<std::int64_t>(values.size()) * layout_.elementBytes;
    const std::int64_t offset = valueOffset * layout_.elementBytes;
    if (offset < 0 || fd_ < 0) return kRewindCannotSeek;
    const auto held = static_cast<std::int64_t>(window_.size());
    const bool inWindow = offset >= windowStart_ && offset + bytes <= windowStart_ + held;
    if (!inWindow && bytes >= kDirectBytes && layout_.elementBytes == 4) {
        auto* raw = reinterpret_cast<std::uint8_t*>(values.data());
        if (!ReadAt(fd_, offset, raw, static_cast<std::size_t>(bytes))) return kRead2DCannotRead;
        if (!IsMachineFloat(layout_)) DecodeRawValues(layout_, raw, values.size(), values.data());
        return kOk;
    }
    if (!inWindow) {
        std::int64_t want = std::max(bytes, static_cast<std::int64_t>(kStreamBytes));
        if (fileBytes_ >= 0) want = std::max(bytes, std::min(want, fileBytes_ - offset));
        if (fileBytes_ < 0) want = bytes;
        window_.resize(static_cast<std::size_t>(want));
        windowStart_ = offset;
        if (!ReadAt(fd_, offset, window_.data(), window_.size())) {
            window_.clear();
            return kRead2DCannotRead;
        }
    }
    DecodeRawValues(layout_, window_.data() + (offset - windowStart_), values.size(), values.data());
    return kOk;
}

RawWriter::RawWriter(int fd, FormatCode code) : fd_(fd), layout_(*RawLayoutOf(code)) { pending_.reserve(kStreamBytes); }

int RawWriter::Write(std::int64_t valueOffset, std::span<const float> values) {
    const std::size_t bytes = values.size() * static_cast<std::size_t>(layout_.elementBytes);
    const std::int64_t offset = valueOffset * layout_.elementBytes;
    if (offset < 0 || fd_ < 0) return kWrite2DCannotSeek;
    if (!pending_.empty() && offset != pendingStart_ + static_cast<std::int64_t>(pending_.size())) {
        if (const int status = Flush(); status != kOk) return status;
    }
    if (pending_.empty() && static_cast<std::int64_t>(bytes) >= kDirectBytes && IsMachineFloat(layout_)) {
        return WriteAt(fd_, offset, values.data(), bytes) ? kOk : kWrite2DCannotWrite;
    }
    if (pending_.empty()) pendingStart_ = offset;
    const std::size_t used = pending_.size();
    pending_.resize(used + bytes);
    EncodeRawValues(layout_, values.data(), values.size(), pending_.data() + used);
    return pending_.size() >= kStreamBytes ? Flush() : kOk;
}

int RawWriter::Flush() {
    if (pending_.empty()) return kOk;
    const bool written = WriteAt(fd_, pendingStart_, pending_.data(), pending_.size());
    pending_.clear();
    return written ? kOk : kWrite2DCannotWrite;
}

}  // namespace kvw
