#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "filesys/format_catalogue.h"

namespace kvw {

// What a conversion did to the values it wrote, counted by the engine's frame
// as each value goes out, so that a user learns of values an output type
// could not hold. Min and max are of the values as stored (clipped, and
// rounded or truncated for integer outputs), blanks left out.
struct ConversionReport {
    std::int64_t written = 0;
    std::int64_t blank = 0;      // BlankValue or NaN
    std::int64_t clipped = 0;    // outside the integer output's range
    std::int64_t truncated = 0;  // a fraction lost to an integer output
    bool anyDefined = false;
    double min = 0.0;
    double max = 0.0;
    std::optional<IntegerStorage> integer;  // the output's storage, when integers

    // The defined values of a span as they went out, before any rounding: the
    // frame's DATAMIN and DATAMAX come from the same pass.
    struct Extremes {
        bool any = false;
        float min = 0.0f;
        float max = 0.0f;
    };
    // Counts every value of `values` as written; one pass, no call per value.
    Extremes Count(std::span<const float> values, float blankValue);
    // The extremes of the defined values of a span, counting nothing.
    [[nodiscard]] static Extremes DefinedExtremes(std::span<const float> values, float blankValue);

private:
    // Takes the extremes of a span of defined values into min and max.
    void Merge(double lo, double hi);
};

// One line of counts: "480 values written, 2 blank, 0 clipped, 120 truncated
// to integers, min 0 max 1" (no min and max when every value was blank), then
// the missing Zyn values when there were any.
[[nodiscard]] std::string ReportText(const ConversionReport& report, std::int64_t zynMissingValues);

// The warning for an integer output that lost fractions; empty when none did.
[[nodiscard]] std::string LostFractionWarning(const ConversionReport& report);

}  // namespace kvw
