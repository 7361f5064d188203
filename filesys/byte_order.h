#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The formats fix their byte order on disk: native files and raw "PC" files are
// little-endian, swapped native files and raw "Unix" files big-endian. These
// helpers say which, independently of the machine running.
namespace kvw {

[[nodiscard]] constexpr std::uint16_t Swap16(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }
[[nodiscard]] constexpr std::uint32_t Swap32(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

// Reverses the four bytes of a float in place, as a swapped write does to the
// caller's array.
inline void ReverseFloatBytes(float& value) { value = std::bit_cast<float>(Swap32(std::bit_cast<std::uint32_t>(value))); }

[[nodiscard]] inline std::uint32_t LoadU32(const std::uint8_t* p, bool bigEndian) {
    if (bigEndian) {
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    }
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

inline void StoreU32(std::uint8_t* p, std::uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        p[i] = static_cast<std::uint8_t>(v >> shift);
    }
}

[[nodiscard]] inline std::uint16_t LoadU16(const std::uint8_t* p, bool bigEndian) {
    return bigEndian ? static_cast<std::uint16_t>((p[0] << 8) | p[1]) : static_cast<std::uint16_t>((p[1] << 8) | p[0]);
}

inline void StoreU16(std::uint8_t* p, std::uint16_t v, bool bigEndian) {
    p[bigEndian ? 0 : 1] = static_cast<std::uint8_t>(v >> 8);
    p[bigEndian ? 1 : 0] = static_cast<std::uint8_t>(v);
}

}  // namespace kvw
