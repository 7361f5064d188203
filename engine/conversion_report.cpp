#include "engine/conversion_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvw {

void ConversionReport::Count(float value, float blankValue) {
    ++written;
    if (!(value > blankValue)) {
        ++blank;
        return;
    }
    double stored = value;
    if (integer) {
        // The writers round or cut the fraction first, then keep the range.
        const double whole = integer->roundsToNearest ? std::round(stored) : std::trunc(stored);
        if (whole < integer->lowest || whole > integer->highest) {
            ++clipped;
            stored = std::clamp(whole, integer->lowest, integer->highest);
        } else {
            if (whole != stored) ++truncated;
            stored = whole + 0.0;  // no "-0" for a value rounded up to zero
        }
    }
    if (!anyDefined || stored < min) min = stored;
    if (!anyDefined || stored > max) max = stored;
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
