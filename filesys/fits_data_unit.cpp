/*
 * Converts float pixels to and from the big-endian bytes of a FITS data unit, and reports results
 * as CFITSIO status codes. EncodeFitsValues picks the encoding from BITPIX. Float and double units
 * store the null value as all bits set. Integer units go through EncodeIntegers: null and NaN
 * become `blank`, other values are cut toward zero, and values beyond the ranges below are
 * clamped. With SSE2, float and 16-bit encoding and float32 decoding first handle whole blocks of
 * 4 or 8 values in vector code, then leave the tail to the scalar loops, which must produce the
 * same bytes. `bytes` must hold count times FitsValueBytes(bitpix) bytes.
 */
#include "filesys/fits_data_unit.h"

#include <bit>
#include <cmath>
#include <limits>

#include <fitsio.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// The float bounds that decide as the double ones do: v < FloatAbove(b)
// exactly when double(v) < b, and v > FloatBelow(b) exactly when double(v) > b.
float FloatAbove(double bound) {
    float f = static_cast<float>(bound);
    // Rounding to float may land below the bound. Stepping up one float keeps any float between
    // them from passing the comparison the double test would refuse.
    if (static_cast<double>(f) < bound) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}
float FloatBelow(double bound) {
    float f = static_cast<float>(bound);
    if (static_cast<double>(f) > bound) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

// The bytes of each 32-bit lane in the other order.
inline __m128i Swap32Lanes(__m128i x) {
    // 0xB1 swaps the two 16-bit halves of each 32-bit lane, and the shifts then swap the bytes
    // within each half, so all four bytes are reversed.
    x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

// Four values of a float unit: undefined ones all bits set.
std::size_t EncodeFloatsFast(const float* values, std::size_t count, float nullValue, std::uint8_t* bytes) {
    const __m128 null = _mm_set1_ps(nullValue);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 v = _mm_loadu_ps(values + i);
        // A lane equal to nullValue becomes all ones, and OR-ing that into the value gives
        // 0xFFFFFFFF, the same word the scalar loop writes. A NaN nullValue never compares equal,
        // so then nothing is marked.
        const __m128i undefined = _mm_castps_si128(_mm_cmpeq_ps(v, null));
        const __m128i word = _mm_or_si128(_mm_castps_si128(v), undefined);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 4 * i), Swap32Lanes(word));
    }
    // The count done is a multiple of 4; the caller's scalar loop does the rest.
    return i;
}

// Eight values of a 16-bit unit at a time; `overflow` set when one overflowed.
std::size_t EncodeShortsFast(const float* values, std::size_t count, float nullValue, long long blank,
                             bool& overflow, std::uint8_t* bytes) {
    const __m128 null = _mm_set1_ps(nullValue);
    const __m128 below = _mm_set1_ps(FloatAbove(kShortRange.below));
    const __m128 above = _mm_set1_ps(FloatBelow(kShortRange.above));
    // The blank is sign-extended to 32 bits so that _mm_packs_epi32 carries it unchanged into 16
    // bits.
    const __m128i blankLanes = _mm_set1_epi32(static_cast<std::int16_t>(blank));
    const __m128i lowest = _mm_set1_epi32(std::numeric_limits<std::int16_t>::min());
    const __m128i highest = _mm_set1_epi32(std::numeric_limits<std::int16_t>::max());
    __m128 overflowed = _mm_setzero_ps();
    const auto lanes = [&](__m128 v) {
        // NaN counts as undefined, as in EncodeIntegers, and undefined lanes are masked out of
        // `low` and `high`, so they never raise overflow.
        const __m128 undefined = _mm_or_ps(_mm_cmpeq_ps(v, null), _mm_cmpunord_ps(v, v));
        const __m128 low = _mm_andnot_ps(undefined, _mm_cmplt_ps(v, below));
        const __m128 high = _mm_andnot_ps(undefined, _mm_cmpgt_ps(v, above));
        overflowed = _mm_or_ps(overflowed, _mm_or_ps(low, high));
        const auto pick = [](__m128 mask, __m128i yes, __m128i no) {
            const __m128i m = _mm_castps_si128(mask);
            return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no));
        };
        // Truncates toward zero like static_cast. Out-of-range and NaN lanes give 0x80000000 here,
        // which the picks below replace.
        __m128i out = _mm_cvttps_epi32(v);
        out = pick(low, lowest, out);
        out = pick(high, highest, out);
        return pick(undefined, blankLanes, out);
    };
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // In-range lanes already fit in 16 bits, so the saturating pack only narrows them.
        const __m128i packed = _mm_packs_epi32(lanes(_mm_loadu_ps(values + i)), lanes(_mm_loadu_ps(values + i + 4)));
        const __m128i swapped = _mm_or_si128(_mm_slli_epi16(packed, 8), _mm_srli_epi16(packed, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 2 * i), swapped);
    }
    // The flag is only ever set, never cleared, so the caller's flag keeps an overflow from either
    // part.
    if (_mm_movemask_ps(overflowed) != 0) overflow = true;
    return i;
}
#endif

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
        // The null and NaN test comes first. Every comparison with NaN is false, so a NaN would
        // otherwise slip past both range checks.
        if (v == nullValue || std::isnan(v)) {
            stored = blankValue;
        } else if (static_cast<double>(v) < range.below) {
            overflow = true;
            stored = std::numeric_limits<Int>::min();
        } else if (static_cast<double>(v) > range.above) {
            overflow = true;
            stored = std::numeric_limits<Int>::max();
        } else {
            // Cuts toward zero: 3.9 stores 3 and -0.7 stores 0.
            stored = static_cast<Int>(v);
        }
        store(bytes + width * i, stored);
    }
    // Every value is still written, clamped, when one overflowed; the status only reports it.
    return overflow ? NUM_OVERFLOW : 0;
}

}  // namespace

// True only for the five BITPIX values EncodeFitsValues encodes: 8, 16, 32, -32 and -64. 64-bit
// integer units are not among them.
bool IsDirectBitpix(int bitpix) {
    return bitpix == BYTE_IMG || bitpix == SHORT_IMG || bitpix == LONG_IMG || bitpix == FLOAT_IMG ||
           bitpix == DOUBLE_IMG;
}

// -64 gives 8 and 16 gives 2. bitpix is not checked.
std::size_t FitsValueBytes(int bitpix) { return static_cast<std::size_t>(std::abs(bitpix) / 8); }

int EncodeFitsValues(int bitpix, const float* values, std::size_t count, float nullValue, long long blank,
                     std::uint8_t* bytes) {
    switch (bitpix) {
        case FLOAT_IMG: {
            std::size_t i = 0;
#if defined(__SSE2__)
            i = EncodeFloatsFast(values, count, nullValue, bytes);
#endif
            for (; i < count; ++i) {
                const float v = values[i];
                // The scalar path must write the same bytes as Swap32Lanes does in the vector
                // path.
                StoreU32(bytes + 4 * i, v == nullValue ? 0xFFFFFFFFu : std::bit_cast<std::uint32_t>(v), true);
            }
            return 0;
        }
        case DOUBLE_IMG:
            for (std::size_t i = 0; i < count; ++i) {
                const float v = values[i];
                // A null becomes all 64 bits set. Writing the high word first, each word
                // big-endian, gives the whole 8-byte value in big-endian order.
                const std::uint64_t word =
                    v == nullValue ? ~std::uint64_t{0} : std::bit_cast<std::uint64_t>(static_cast<double>(v));
                StoreU32(bytes + 8 * i, static_cast<std::uint32_t>(word >> 32), true);
                StoreU32(bytes + 8 * i + 4, static_cast<std::uint32_t>(word), true);
            }
            return 0;
        case BYTE_IMG:
            // A single byte has no order, so it is stored by plain assignment.
            return EncodeIntegers<std::uint8_t>(values, count, nullValue, blank, kByteRange, 1, bytes,
                                                [](std::uint8_t* p, std::uint8_t v) { *p = v; });
        case SHORT_IMG: {
            std::size_t done = 0;
            bool overflow = false;
#if defined(__SSE2__)
            done = EncodeShortsFast(values, count, nullValue, blank, overflow, bytes);
#endif
            // The scalar tail starts at `done`, with the value and byte offsets moved together.
            const int rest = EncodeIntegers<std::int16_t>(
                values + done, count - done, nullValue, blank, kShortRange, 2, bytes + 2 * done,
                [](std::uint8_t* p, std::int16_t v) { StoreU16(p, static_cast<std::uint16_t>(v), true); });
            // Overflow in either the vector part or the tail reports NUM_OVERFLOW.
            return overflow ? NUM_OVERFLOW : rest;
        }
        case LONG_IMG:
            return EncodeIntegers<std::int32_t>(
                values, count, nullValue, blank, kIntRange, 4, bytes,
                [](std::uint8_t* p, std::int32_t v) { StoreU32(p, static_cast<std::uint32_t>(v), true); });
        default:
            // Any other BITPIX writes nothing.
            return BAD_BITPIX;
    }
}

// An exponent of all ones (infinities and NaNs) reads as nullValue, and an exponent of zero (zeros
// and denormals, -0 included) reads as +0. For example, 0x7FC00000 gives nullValue, 0x80000001
// gives 0 and 0x3F800000 gives 1.0.
void DecodeFitsFloat32(const std::uint8_t* bytes, std::size_t count, float nullValue, float* values) {
    constexpr std::uint32_t kExponent = 0x7F800000u;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i exponentMask = _mm_set1_epi32(static_cast<int>(kExponent));
    const __m128i null = _mm_castps_si128(_mm_set1_ps(nullValue));
    for (; i + 4 <= count; i += 4) {
        const __m128i word = Swap32Lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 4 * i)));
        const __m128i exponent = _mm_and_si128(word, exponentMask);
        const __m128i undefined = _mm_cmpeq_epi32(exponent, exponentMask);
        const __m128i tiny = _mm_cmpeq_epi32(exponent, _mm_setzero_si128());
        __m128i out = _mm_andnot_si128(tiny, word);  // zeros and denormals: +0
        // Undefined lanes take nullValue's bit pattern; the others keep the word computed above.
        out = _mm_or_si128(_mm_and_si128(undefined, null), _mm_andnot_si128(undefined, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values + i), out);
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t word = LoadU32(bytes + 4 * i, true);
        const std::uint32_t exponent = word & kExponent;
        const float v = std::bit_cast<float>(word);
        values[i] = exponent == kExponent ? nullValue : exponent == 0 ? 0.0f : v;
    }
}

}  // namespace kvw
