#include "engine/conversion_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvw {

namespace {

// std::round or std::trunc of a float's value; inside the range of any integer
// output without a call into the maths library: adding a half to a float's
// value is exact in double precision, and the conversion truncates.
inline double Whole(double v, bool roundsToNearest) {
    constexpr double kExactBelow = 4294967296.0;
    if (!(v > -kExactBelow && v < kExactBelow)) return roundsToNearest ? std::round(v) : std::trunc(v);
    const double shifted = roundsToNearest ? v + (v < 0 ? -0.5 : 0.5) : v;
    return static_cast<double>(static_cast<std::int64_t>(shifted));
}

// A defined value as an integer output stores it: rounded or cut, then kept in
// range; "-0" of a value rounded up to zero is 0.
double Stored(double v, const IntegerStorage& storage) {
    const double whole = Whole(v, storage.roundsToNearest);
    if (whole < storage.lowest || whole > storage.highest) return std::clamp(whole, storage.lowest, storage.highest);
    return whole + 0.0;
}

// What one pass over a span finds: blanks, the extremes of the defined values
// and, for an integer output, the values it clips and those whose fraction it
// loses.
struct Tally {
    std::int64_t blanks = 0;
    std::int64_t clipped = 0;
    std::int64_t truncated = 0;
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
};

// Value by value: the reference for the fast pass, and the whole work for
// outputs the fast pass does not cover. The first of equal extremes (0 and -0)
// wins.
void TallyValues(std::span<const float> values, float blankValue, const IntegerStorage* storage, Tally& tally) {
    for (const float v : values) {
        if (!(v > blankValue)) {
            ++tally.blanks;
            continue;
        }
        tally.lo = v < tally.lo ? v : tally.lo;
        tally.hi = v > tally.hi ? v : tally.hi;
        if (storage == nullptr) continue;
        const double whole = Whole(v, storage->roundsToNearest);
        if (whole < storage->lowest || whole > storage->highest) {
            ++tally.clipped;
        } else if (whole != static_cast<double>(v)) {
            ++tally.truncated;
        }
    }
}

#if defined(__SSE2__)
// The values an integer output clips, as floats: at or below `low`, at or
// above `high`. Rounding and cutting are monotonic, so the bounds are where
// they leave the range. Only when both are floats exactly (16- and 8-bit
// outputs); wider outputs take the value-by-value path.
struct ClipBounds {
    float low;
    float high;
};

std::optional<ClipBounds> FloatClipBounds(const IntegerStorage& storage) {
    const double step = storage.roundsToNearest ? 0.5 : 1.0;
    const double low = storage.lowest - step;
    const double high = storage.highest + step;
    if (static_cast<double>(static_cast<float>(low)) != low || static_cast<double>(static_cast<float>(high)) != high ||
        std::abs(low) >= 8388608.0 || std::abs(high) >= 8388608.0) {
        return std::nullopt;
    }
    return ClipBounds{static_cast<float>(low), static_cast<float>(high)};
}

// Four values at a time. Lanes keep their own extremes, so of equal ones the
// last lane's may win: a zero extreme is taken again as the span's first zero.
void TallyFast(std::span<const float> values, float blankValue, const ClipBounds* bounds, Tally& tally) {
    const std::size_t n = values.size() / 4 * 4;
    const float* p = values.data();
    const __m128 blank = _mm_set1_ps(blankValue);
    const __m128 low = _mm_set1_ps(bounds != nullptr ? bounds->low : 0.0f);
    const __m128 high = _mm_set1_ps(bounds != nullptr ? bounds->high : 0.0f);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 exactAbove = _mm_set1_ps(8388608.0f);
    const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 minusInf = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128 lo = inf;
    __m128 hi = minusInf;
    // Lane counters of -1 per hit, emptied before they could overflow.
    constexpr std::size_t kChunk = std::size_t{1} << 28;
    for (std::size_t start = 0; start < n; start += kChunk) {
        const std::size_t end = std::min(n, start + kChunk);
        __m128i defined = _mm_setzero_si128();
        __m128i clipped = _mm_setzero_si128();
        __m128i truncated = _mm_setzero_si128();
        for (std::size_t i = start; i < end; i += 4) {
            const __m128 v = _mm_loadu_ps(p + i);
            const __m128 isDefined = _mm_cmpgt_ps(v, blank);
            defined = _mm_add_epi32(defined, _mm_castps_si128(isDefined));
            lo = _mm_min_ps(_mm_or_ps(_mm_and_ps(isDefined, v), _mm_andnot_ps(isDefined, inf)), lo);
            hi = _mm_max_ps(_mm_or_ps(_mm_and_ps(isDefined, v), _mm_andnot_ps(isDefined, minusInf)), hi);
            if (bounds == nullptr) continue;
            const __m128 outside = _mm_and_ps(isDefined, _mm_or_ps(_mm_cmple_ps(v, low), _mm_cmpge_ps(v, high)));
            clipped = _mm_add_epi32(clipped, _mm_castps_si128(outside));
            // Inside the range |v| < 2^23 unless the bounds say otherwise, where
            // the conversion to a 32-bit integer and back is exact for whole values.
            const __m128 inside = _mm_andnot_ps(outside, isDefined);
            const __m128 fractional = _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(v, absMask), exactAbove),
                                                 _mm_cmpneq_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(v)), v));
            truncated = _mm_add_epi32(truncated, _mm_castps_si128(_mm_and_ps(inside, fractional)));
        }
        alignas(16) std::array<std::int32_t, 4> lanes{};
        const auto sum = [&lanes](__m128i counts) {
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data()), counts);
            return -(std::int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3]);
        };
        tally.blanks += static_cast<std::int64_t>(end - start) - sum(defined);
        tally.clipped += sum(clipped);
        tally.truncated += sum(truncated);
    }
    alignas(16) std::array<float, 4> los{};
    alignas(16) std::array<float, 4> his{};
    _mm_store_ps(los.data(), lo);
    _mm_store_ps(his.data(), hi);
    for (std::size_t lane = 0; lane < 4; ++lane) {
        tally.lo = los[lane] < tally.lo ? los[lane] : tally.lo;
        tally.hi = his[lane] > tally.hi ? his[lane] : tally.hi;
    }
    const auto firstZero = [&](float& extreme) {
        if (extreme != 0.0f) return;
        extreme = *std::find(p, p + n, 0.0f);
    };
    firstZero(tally.lo);
    firstZero(tally.hi);
}
#endif

// One pass over a span; the tail, a zero extreme and the outputs the fast pass
// does not cover value by value.
Tally TallySpan(std::span<const float> values, float blankValue, const IntegerStorage* storage) {
    Tally tally;
#if defined(__SSE2__)
    const std::optional<ClipBounds> bounds = storage != nullptr ? FloatClipBounds(*storage) : std::nullopt;
    if (storage == nullptr || bounds) {
        TallyFast(values, blankValue, bounds ? &*bounds : nullptr, tally);
        const std::size_t done = values.size() / 4 * 4;
        Tally tail;
        TallyValues(values.subspan(done), blankValue, storage, tail);
        tally.blanks += tail.blanks;
        tally.clipped += tail.clipped;
        tally.truncated += tail.truncated;
        // Ties go to the earlier values: those of the fast pass.
        tally.lo = tail.lo < tally.lo ? tail.lo : tally.lo;
        tally.hi = tail.hi > tally.hi ? tail.hi : tally.hi;
        return tally;
    }
#endif
    TallyValues(values, blankValue, storage, tally);
    return tally;
}

}  // namespace

ConversionReport::Extremes ConversionReport::Count(std::span<const float> values, float blankValue) {
    written += static_cast<std::int64_t>(values.size());
    const IntegerStorage* storage = integer ? &*integer : nullptr;
    const Tally tally = TallySpan(values, blankValue, storage);
    blank += tally.blanks;
    clipped += tally.clipped;
    truncated += tally.truncated;
    const Extremes extremes{tally.blanks < static_cast<std::int64_t>(values.size()), tally.lo, tally.hi};
    if (!extremes.any) return extremes;
    // Rounding, cutting and keeping in range never reorder values: the stored
    // extremes are those of the extreme values.
    if (storage != nullptr) {
        Merge(Stored(tally.lo, *storage), Stored(tally.hi, *storage));
    } else {
        Merge(tally.lo, tally.hi);
    }
    return extremes;
}

ConversionReport::Extremes ConversionReport::DefinedExtremes(std::span<const float> values, float blankValue) {
    const Tally tally = TallySpan(values, blankValue, nullptr);
    return {tally.blanks < static_cast<std::int64_t>(values.size()), tally.lo, tally.hi};
}

void ConversionReport::Merge(double lo, double hi) {
    if (!anyDefined || lo < min) min = lo;
    if (!anyDefined || hi > max) max = hi;
    anyDefined = true;
}

std::string ReportText(const ConversionReport& report, std::int64_t zynMissingValues) {
    std::string text = std::to_string(report.written) + " values written, " + std::to_string(report.blank) + " blank, " +
                       std::to_string(report.clipped) + " clipped, " + std::to_string(report.truncated) +
                       " truncated to integers";
    if (report.anyDefined) {
        char range[64];
        std::snprintf(range, sizeof range, ", min %.7g max %.7g", report.min, report.max);
        text += range;
    }
    if (zynMissingValues > 0) text += ", " + std::to_string(zynMissingValues) + " missing Zyn values written as 0";
    return text;
}

std::string LostFractionWarning(const ConversionReport& report) {
    if (!report.integer || report.truncated == 0) return {};
    return "warning: " + std::to_string(report.truncated) +
           " values lost their fractional part in the integer output; scale them with a= (-a), e.g. a=1000";
}

}  // namespace kvw
