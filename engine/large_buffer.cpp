/*
 * Owns one anonymous private mapping of floats and unmaps it when destroyed; moves hand the
 * pointer and length over and empty the source, so one object unmaps each mapping.
 */
#include "engine/large_buffer.h"

#include <sys/mman.h>

#include <utility>

namespace kvw {

LargeBuffer::LargeBuffer(std::size_t count) {
    // Zero floats, or a byte count that would overflow size_t, leaves the buffer empty like a
    // failed mapping.
    if (count == 0 || count > static_cast<std::size_t>(-1) / sizeof(float)) return;
    const std::size_t bytes = count * sizeof(float);
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the buffer works the same.
    (void)::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    data_ = static_cast<float*>(memory);
    bytes_ = bytes;
}

LargeBuffer::~LargeBuffer() {
    if (data_ != nullptr) ::munmap(data_, bytes_);
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        // The old mapping moves into a local and is unmapped when this block ends, after the new
        // one is taken.
        LargeBuffer old(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

}  // namespace kvw
