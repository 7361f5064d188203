/*
 * Keeps the reordering data in a float buffer, or in a temporary file when it exceeds the budget
 * or cannot be allocated; the constructor chooses once and Write, Read and View branch on that
 * choice. File reads through View share one cached window, reloaded only when a request falls
 * outside it.
 */
#include "engine/ordering_store.h"

#include <algorithm>
#include <cstring>

#include "filesys/file_io.h"

namespace kvw {
namespace {

constexpr std::int64_t kWindowBytes = std::int64_t{4} << 20;

}  // namespace

OrderingStore::OrderingStore(std::int64_t memoryBytes, std::int64_t fileBytes, std::int64_t memoryBudget,
                             const std::string& directory)
    : bytes_(memoryBytes) {
    if (memoryBytes >= 0 && memoryBytes <= memoryBudget) {
        // Left unfilled: every byte is written in the first phase, and pages
        // never touched cost nothing.
        const auto values = static_cast<std::size_t>(std::max<std::int64_t>(memoryBytes, 1) + 3) / sizeof(float);
        memory_ = LargeBuffer(values);
        if (memory_) return;
    }
    bytes_ = fileBytes;
    file_.emplace(directory);
}

bool OrderingStore::Write(std::int64_t offset, const void* data, std::size_t size) {
    if (!memory_) return WriteAt(Fd(), offset, data, size);
    if (offset < 0 || offset + static_cast<std::int64_t>(size) > bytes_) return false;
    std::memcpy(Bytes() + offset, data, size);
    return true;
}

bool OrderingStore::Read(std::int64_t offset, void* data, std::size_t size) {
    if (!memory_) return ReadAt(Fd(), offset, data, size);
    if (offset < 0 || offset + static_cast<std::int64_t>(size) > bytes_) return false;
    std::memcpy(data, Bytes() + offset, size);
    return true;
}

const std::uint8_t* OrderingStore::View(std::int64_t offset, std::size_t size) {
    const auto wanted = static_cast<std::int64_t>(size);
    if (offset < 0 || offset + wanted > bytes_) return nullptr;
    if (memory_) return Bytes() + offset;
    const auto held = static_cast<std::int64_t>(window_.size());
    if (offset < windowStart_ || offset + wanted > windowStart_ + held) {
        // At least the request, otherwise up to 4 MiB but not past the store's end: a 10 MiB store
        // read at 8 MiB for 1 KiB gets a 2 MiB window.
        const std::int64_t length = std::max(wanted, std::min(kWindowBytes, bytes_ - offset));
        window_.resize(static_cast<std::size_t>(length));
        windowStart_ = offset;
        if (!ReadAt(Fd(), offset, window_.data(), window_.size())) {
            // Emptied so that a later request for these bytes reads the file again.
            window_.clear();
            return nullptr;
        }
    }
    return window_.data() + (offset - windowStart_);
}

}  // namespace kvw
