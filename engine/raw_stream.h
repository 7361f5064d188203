#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "filesys/format_catalogue.h"

// The raw input and output of a run, read and written a few MiB at a time:
// routines ask for lines and spectra of a few KiB in file order, and one system
// call each would cost more than the conversion itself.
namespace kvw {

// Reads values of a raw file at absolute value offsets through a read-ahead
// window. Read returns 0, 99 (cannot position) or 92 (the file holds fewer
// values), as an unbuffered read would.
class RawReader {
public:
    RawReader(int fd, FormatCode code);
    [[nodiscard]] int Read(std::int64_t valueOffset, std::span<float> values);

private:
    int fd_;
    RawLayout layout_;
    std::int64_t fileBytes_ = -1;
    std::int64_t windowStart_ = 0;  // byte offset of window_[0]
    std::vector<std::uint8_t> window_;
};

// Writes values of a raw file at absolute value offsets, gathering the ones
// that continue each other into one write. Write and Flush return 0, 81
// (cannot position) or 82 (the write failed); a failure may show at a later
// call than the write it belongs to, at the latest at Flush, which the run
// calls before it closes the file.
class RawWriter {
public:
    RawWriter(int fd, FormatCode code);
    [[nodiscard]] int Write(std::int64_t valueOffset, std::span<const float> values);
    [[nodiscard]] int Flush();

private:
    int fd_;
    RawLayout layout_;
    std::int64_t pendingStart_ = 0;  // byte offset of pending_[0]
    std::vector<std::uint8_t> pending_;
};

}  // namespace kvw
