#pragma once

#include <cstddef>
#include <cstdint>

#include "filesys/format_catalogue.h"

// Raw binary and IDL arrays: values only, no header, int16 or float32, PC
// (little-endian) or Unix (big-endian) order. The engine reads and writes them
// directly; these helpers are the one place that knows their layout.
namespace kvw {

// Byte offsets of the first value (64-bit: cubes pass 2 GiB easily).
[[nodiscard]] constexpr std::int64_t RawImageLineOffset(int y, int lx, int elementBytes) {
    return std::int64_t{y} * lx * elementBytes;
}
[[nodiscard]] constexpr std::int64_t RawSpectrumOffset(int x, int y, int lx, int lz, int elementBytes) {
    return (std::int64_t{y} * lx + x) * lz * elementBytes;
}
[[nodiscard]] constexpr std::int64_t RawChannelLineOffset(int channel, int y, int lx, int ly, int elementBytes) {
    return (std::int64_t{channel} * ly + y) * lx * elementBytes;
}

// Bytes of lx*ly*lz elements of `elementBytes` each, or -1 when a dimension is
// not positive or the size is beyond any file (headers may claim anything).
[[nodiscard]] std::int64_t DataBytes(std::int64_t lx, std::int64_t ly, std::int64_t lz, std::int64_t elementBytes);

// A float as a raw int16: clamped to -32768..32767, then truncated toward zero
// (2.7 gives 2). Unlike the old format this does not round: files written by
// other tools are read back exactly as they were meant. NaN gives 0. Without
// branches, so that the loops over whole lines vectorise.
[[nodiscard]] inline std::int16_t RawInt16FromFloat(float value) {
    float v = value == value ? value : 0.0f;
    v = v < -32768.0f ? -32768.0f : v;
    v = v > 32767.0f ? 32767.0f : v;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(v));
}

// Whether the layout's values are float32 in the machine's own byte order,
// whose bytes are the values as they stand.
[[nodiscard]] bool IsMachineFloat(const RawLayout& layout);

// Converts `count` raw values in `bytes` (count * layout.elementBytes bytes) to
// floats. No value is taken as undefined.
void DecodeRawValues(const RawLayout& layout, const std::uint8_t* bytes, std::size_t count, float* values);

// Converts `count` floats to raw values in `bytes`.
void EncodeRawValues(const RawLayout& layout, const float* values, std::size_t count, std::uint8_t* bytes);

}  // namespace kvw
