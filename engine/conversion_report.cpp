#include "engine/conversion_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kvw {

namespace {

// The smallest and largest defined value of a span; the first of equal ones
// (0 and -0) wins, as it would value by value.
ConversionReport::Extremes ExtremesAndBlanks(std::span<const float> values, float blankValue, std::int64_t& blanks) {
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    std::int64_t blank = 0;
    for (const float v : values) {
        if (!(v > blankValue)) {
            ++blank;
            continue;
        }
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    blanks = blank;
    return {blank < static_cast<std::int64_t>(values.size()), lo, hi};
}

// std::round or std::trunc of a float's value; inside the range of any integer
// output without a call into the maths library: adding a half to a float's
// value is exact in double precision, and the conversion truncates.
inline double Whole(double v, bool roundsToNearest) {
    constexpr double kExactBelow = 4294967296.0;
    if (!(v > -kExactBelow && v < kExactBelow)) return roundsToNearest ? std::round(v) : std::trunc(v);
    const double shifted = roundsToNearest ? v + (v < 0 ? -0.5 : 0.5) : v;
    return static_cast<double>(static_cast<std::int64_t>(shifted));
}

}  // namespace

ConversionReport::Extremes ConversionReport::Count(std::span<const float> values, float blankValue) {
    written += static_cast<std::int64_t>(values.size());
    if (!integer) {
        std::int64_t blanks = 0;
        const Extremes extremes = ExtremesAndBlanks(values, blankValue, blanks);
        blank += blanks;
        if (extremes.any) Merge(extremes.min, extremes.max);
        return extremes;
    }
    // The writers round or cut the fraction first, then keep the range.
    const IntegerStorage storage = *integer;
    Extremes extremes{false, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const float value : values) {
        if (!(value > blankValue)) {
            ++blank;
            continue;
        }
        extremes.min = value < extremes.min ? value : extremes.min;
        extremes.max = value > extremes.max ? value : extremes.max;
        const double v = value;
        double stored = Whole(v, storage.roundsToNearest);
        if (stored < storage.lowest || stored > storage.highest) {
            ++clipped;
            stored = std::clamp(stored, storage.lowest, storage.highest);
        } else {
            if (stored != v) ++truncated;
            stored += 0.0;  // no "-0" for a value rounded up to zero
        }
        lo = stored < lo ? stored : lo;
        hi = stored > hi ? stored : hi;
    }
    extremes.any = lo <= hi;
    if (extremes.any) Merge(lo, hi);
    return extremes;
}

ConversionReport::Extremes ConversionReport::DefinedExtremes(std::span<const float> values, float blankValue) {
    std::int64_t blanks = 0;
    return ExtremesAndBlanks(values, blankValue, blanks);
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
