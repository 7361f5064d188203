#include "filesys/fits_data_unit.h"

#include <bit>
#include <cmath>
#include <limits>

#include <fitsio.h>

#include "filesys/byte_order.h"

namespace kvw {

namespace {

// Where CFITSIO's writers stop converting: a value beyond these, in double
// precision, overflows the integer type.
struct IntegerRange {
    double below;
    double above;
};
constexpr IntegerRange kByteRange{-0.49, 255.49};
constexpr IntegerRange kShortRange{-32768.49, 32767.49};
constexpr IntegerRange kIntRange{-2147483648.49, 2147483647.49};

// Integer pixels: undefined ones as `blank`, the others cut toward zero or
// kept at the type's ends.
template <typename Int, typename Store>
int EncodeIntegers(const float* values, std::size_t count, float nullValue, long long blank, IntegerRange range,
                   std::size_t width, std::uint8_t* bytes, Store store) {
    bool overflow = false;
    const auto blankValue = static_cast<Int>(blank);
    for (std::size_t i = 0; i < count; ++i) {
        const float v = values[i];
        Int stored;
        if (v == nullValue || std::isnan(v)) {
            stored = blankValue;
        } else if (static_cast<double>(v) < range.below) {
            overflow = true;
            stored = std::numeric_limits<Int>::min();
        } else if (static_cast<double>(v) > range.above) {
            overflow = true;
            stored = std::numeric_limits<Int>::max();
        } else {
            stored = static_cast<Int>(v);
        }
        store(bytes + width * i, stored);
    }
    return overflow ? NUM_OVERFLOW : 0;
}

}  // namespace

bool IsDirectBitpix(int bitpix) {
    return bitpix == BYTE_IMG || bitpix == SHORT_IMG || bitpix == LONG_IMG || bitpix == FLOAT_IMG ||
           bitpix == DOUBLE_IMG;
}

std::size_t FitsValueBytes(int bitpix) { return static_cast<std::size_t>(std::abs(bitpix) / 8); }

int EncodeFitsValues(int bitpix, const float* values, std::size_t count, float nullValue, long long blank,
                     std::uint8_t* bytes) {
    switch (bitpix) {
        case FLOAT_IMG:
            for (std::size_t i = 0; i < count; ++i) {
                const float v = values[i];
                StoreU32(bytes + 4 * i, v == nullValue ? 0xFFFFFFFFu : std::bit_cast<std::uint32_t>(v), true);
            }
            return 0;
        case DOUBLE_IMG:
            for (std::size_t i = 0; i < count; ++i) {
                const float v = values[i];
                const std::uint64_t word =
                    v == nullValue ? ~std::uint64_t{0} : std::bit_cast<std::uint64_t>(static_cast<double>(v));
                StoreU32(bytes + 8 * i, static_cast<std::uint32_t>(word >> 32), true);
                StoreU32(bytes + 8 * i + 4, static_cast<std::uint32_t>(word), true);
            }
            return 0;
        case BYTE_IMG:
            return EncodeIntegers<std::uint8_t>(values, count, nullValue, blank, kByteRange, 1, bytes,
                                                [](std::uint8_t* p, std::uint8_t v) { *p = v; });
        case SHORT_IMG:
            return EncodeIntegers<std::int16_t>(
                values, count, nullValue, blank, kShortRange, 2, bytes,
                [](std::uint8_t* p, std::int16_t v) { StoreU16(p, static_cast<std::uint16_t>(v), true); });
        case LONG_IMG:
            return EncodeIntegers<std::int32_t>(
                values, count, nullValue, blank, kIntRange, 4, bytes,
                [](std::uint8_t* p, std::int32_t v) { StoreU32(p, static_cast<std::uint32_t>(v), true); });
        default:
            return BAD_BITPIX;
    }
}

void DecodeFitsFloat32(const std::uint8_t* bytes, std::size_t count, float nullValue, float* values) {
    constexpr std::uint32_t kExponent = 0x7F800000u;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t word = LoadU32(bytes + 4 * i, true);
        const std::uint32_t exponent = word & kExponent;
        const float v = std::bit_cast<float>(word);
        values[i] = exponent == kExponent ? nullValue : exponent == 0 ? 0.0f : v;
    }
}

}  // namespace kvw
