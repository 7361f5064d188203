/*
 * Converts raw arrays of 16-bit integers or 32-bit floats, in either byte order, to and from
 * floats, and sizes data areas. The byte order is fixed once per call, so each loop body handles a
 * single case.
 */
#include "filesys/raw_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "filesys/byte_order.h"

namespace kvw {

// Each product is checked by division before it is formed, so none can overflow. With lx = ly =
// 2^31, lx exceeds 2^60 / ly and -1 is returned.
std::int64_t DataBytes(std::int64_t lx, std::int64_t ly, std::int64_t lz, std::int64_t elementBytes) {
    if (lx <= 0 || ly <= 0 || lz <= 0 || elementBytes <= 0) return -1;
    constexpr std::int64_t kLimit = std::int64_t{1} << 60;
    if (lx > kLimit / ly || lx * ly > kLimit / lz / elementBytes) return -1;
    return lx * ly * lz * elementBytes;
}

namespace {

// The byte order as a compile-time constant, so that each loop is a plain
// load (or byte swap) per value that the compiler can vectorise.
template <typename Body>
void ForByteOrder(bool bigEndian, Body body) {
    // The tag types convert to the constant bool that LoadU16 and LoadU32 take.
    if (bigEndian) {
        body(std::true_type{});
    } else {
        body(std::false_type{});
    }
}

}  // namespace

// Only 4-byte elements in the machine's own order can be copied bitwise.
bool IsMachineFloat(const RawLayout& layout) {
    return layout.elementBytes == 4 && layout.bigEndian == (std::endian::native == std::endian::big);
}

void DecodeRawValues(const RawLayout& layout, const std::uint8_t* bytes, std::size_t count, float* values) {
    if (IsMachineFloat(layout)) {
        // With a count of 0, memcpy is never called, so the pointers may be null.
        if (count > 0) std::memcpy(values, bytes, count * sizeof(float));
        return;
    }
    ForByteOrder(layout.bigEndian, [&](auto big) {
        if (layout.elementBytes == 2) {
            for (std::size_t i = 0; i < count; ++i) {
                // The cast restores the sign: the stored pattern 0xFFFF gives -1.0f.
                values[i] = static_cast<float>(static_cast<std::int16_t>(LoadU16(bytes + 2 * i, big)));
            }
        } else {
            // Any element size other than 2 is treated as 4 bytes.
            for (std::size_t i = 0; i < count; ++i) values[i] = std::bit_cast<float>(LoadU32(bytes + 4 * i, big));
        }
    });
}

void EncodeRawValues(const RawLayout& layout, const float* values, std::size_t count, std::uint8_t* bytes) {
    if (IsMachineFloat(layout)) {
        if (count > 0) std::memcpy(bytes, values, count * sizeof(float));
        return;
    }
    ForByteOrder(layout.bigEndian, [&](auto big) {
        if (layout.elementBytes == 2) {
            for (std::size_t i = 0; i < count; ++i) {
                StoreU16(bytes + 2 * i, static_cast<std::uint16_t>(RawInt16FromFloat(values[i])), big);
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) StoreU32(bytes + 4 * i, std::bit_cast<std::uint32_t>(values[i]), big);
        }
    });
}

}  // namespace kvw
