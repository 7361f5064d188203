#include "filesys/raw_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "filesys/byte_order.h"

namespace kvw {

std::int64_t DataBytes(std::int64_t lx, std::int64_t ly, std::int64_t lz, std::int64_t elementBytes) {
    if (lx <= 0 || ly <= 0 || lz <= 0 || elementBytes <= 0) return -1;
    constexpr std::int64_t kLimit = std::int64_t{1} << 60;
    if (lx > kLimit / ly || lx * ly > kLimit / lz / elementBytes) return -1;
    return lx * ly * lz * elementBytes;
}

std::int16_t RawInt16FromFloat(float value) {
    if (std::isnan(value)) return 0;
    return static_cast<std::int16_t>(std::trunc(std::clamp(value, -32768.0f, 32767.0f)));
}

void DecodeRawValues(const RawLayout& layout, const std::uint8_t* bytes, std::size_t count, float* values) {
    if (layout.elementBytes == 2) {
        for (std::size_t i = 0; i < count; ++i) {
            values[i] = static_cast<float>(static_cast<std::int16_t>(LoadU16(bytes + 2 * i, layout.bigEndian)));
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) values[i] = std::bit_cast<float>(LoadU32(bytes + 4 * i, layout.bigEndian));
    }
}

void EncodeRawValues(const RawLayout& layout, const float* values, std::size_t count, std::uint8_t* bytes) {
    if (layout.elementBytes == 2) {
        for (std::size_t i = 0; i < count; ++i) {
            StoreU16(bytes + 2 * i, static_cast<std::uint16_t>(RawInt16FromFloat(values[i])), layout.bigEndian);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) StoreU32(bytes + 4 * i, std::bit_cast<std::uint32_t>(values[i]), layout.bigEndian);
    }
}

}  // namespace kvw
