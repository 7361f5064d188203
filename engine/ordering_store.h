#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/large_buffer.h"
#include "engine/temporary_file.h"

namespace kvw {

// Where the reordering routines keep the whole cube as channel planes between
// their two phases: in memory when it fits the job's memory budget, otherwise
// in the temporary ordering file beside the output, which keeps the memory
// bounded whatever the cube.
class OrderingStore {
public:
    // `memoryBytes` held in memory when they fit `memoryBudget`, otherwise
    // `fileBytes` in the file (a cube may be kept narrower in memory).
    OrderingStore(std::int64_t memoryBytes, std::int64_t fileBytes, std::int64_t memoryBudget,
                  const std::string& directory);
    OrderingStore(const OrderingStore&) = delete;
    OrderingStore& operator=(const OrderingStore&) = delete;

    [[nodiscard]] bool IsOpen() const { return static_cast<bool>(memory_) || (file_ && file_->IsOpen()); }
    [[nodiscard]] bool InMemory() const { return static_cast<bool>(memory_); }
    // The temporary file; -1 while the store is in memory.
    [[nodiscard]] int Fd() const { return file_ ? file_->Fd() : -1; }
    // The floats of the store in memory; nullptr when it is a file.
    [[nodiscard]] float* Floats() { return memory_.Get(); }
    // The same memory for a cube kept as 16-bit values.
    [[nodiscard]] std::int16_t* Values16() { return reinterpret_cast<std::int16_t*>(memory_.Get()); }

    // Exact transfers at a byte offset; false on failure or outside the store.
    [[nodiscard]] bool Write(std::int64_t offset, const void* data, std::size_t size);
    [[nodiscard]] bool Read(std::int64_t offset, void* data, std::size_t size);
    // `size` bytes from `offset`, for reading the store in order: through a
    // window of a few MiB of the file (or directly in memory); nullptr when
    // they cannot be read. Valid until the next call; nothing may be written
    // to the store meanwhile.
    [[nodiscard]] const std::uint8_t* View(std::int64_t offset, std::size_t size);

private:
    std::int64_t bytes_;
    LargeBuffer memory_;
    [[nodiscard]] std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(memory_.Get()); }
    std::optional<TemporaryFile> file_;
    std::int64_t windowStart_ = 0;
    std::vector<std::uint8_t> window_;
};

}  // namespace kvw
