#pragma once

#include <cstddef>

namespace kvw {

// Floats for a whole cube or image, left unfilled: pages that nothing writes
// cost nothing. The memory comes in huge pages where the system gives them
// (Linux's transparent huge pages on request): the reorderings jump a whole
// plane from value to value, and with 4 KiB pages nearly every jump missed the
// address cache.
class LargeBuffer {
public:
    LargeBuffer() = default;
    // `count` floats; empty (Get() == nullptr) when the system has no room.
    explicit LargeBuffer(std::size_t count);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    [[nodiscard]] float* Get() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    float* data_ = nullptr;
    std::size_t bytes_ = 0;
};

}  // namespace kvw
