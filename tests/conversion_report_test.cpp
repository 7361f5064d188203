#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <vector>

#include "engine/conversion_report.h"
#include "filesys/blank_value.h"
#include "filesys/format_catalogue.h"

namespace kvw {
namespace {

// A span counted at once (four values at a time where the machine can) must
// say exactly what counting it one value at a time says: the same counts, the
// same stored extremes, and of equal extremes 0 and -0 the first.
struct ReportCase {
    const char* name;
    std::optional<IntegerStorage> storage;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

void ExpectSame(const ConversionReport& whole, const ConversionReport& single) {
    EXPECT_EQ(whole.written, single.written);
    EXPECT_EQ(whole.blank, single.blank);
    EXPECT_EQ(whole.clipped, single.clipped);
    EXPECT_EQ(whole.truncated, single.truncated);
    EXPECT_EQ(whole.anyDefined, single.anyDefined);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(whole.min), std::bit_cast<std::uint64_t>(single.min));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(whole.max), std::bit_cast<std::uint64_t>(single.max));
}

// Counts `values` at once and value by value, and compares reports and the
// extremes of the span (bit for bit: the sign of a zero extreme counts).
void CheckSpan(const ReportCase& c, const std::vector<float>& values) {
    ConversionReport whole;
    whole.integer = c.storage;
    ConversionReport single = whole;
    const ConversionReport::Extremes wholeExtremes = whole.Count(values, BlankValue);
    ConversionReport::Extremes singleExtremes{false, std::numeric_limits<float>::infinity(),
                                              -std::numeric_limits<float>::infinity()};
    for (const float v : values) {
        const ConversionReport::Extremes e = single.Count(std::span<const float>(&v, 1), BlankValue);
        if (!e.any) continue;
        singleExtremes.any = true;
        if (e.min < singleExtremes.min) singleExtremes.min = e.min;
        if (e.max > singleExtremes.max) singleExtremes.max = e.max;
    }
    ExpectSame(whole, single);
    EXPECT_EQ(wholeExtremes.any, singleExtremes.any);
    if (singleExtremes.any) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(wholeExtremes.min), std::bit_cast<std::uint32_t>(singleExtremes.min));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(wholeExtremes.max), std::bit_cast<std::uint32_t>(singleExtremes.max));
    }
    const ConversionReport::Extremes defined = ConversionReport::DefinedExtremes(values, BlankValue);
    EXPECT_EQ(defined.any, singleExtremes.any);
    if (defined.any) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(defined.min), std::bit_cast<std::uint32_t>(singleExtremes.min));
    }
}

class ConversionReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ConversionReportTest, ASpanCountsAsItsValuesOneByOne) {
    const ReportCase& c = GetParam();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The edges of every integer output, each side of them, and the awkward floats.
    const std::vector<float> edges = {-32768.5f, std::nextafter(-32768.5f, 0.0f), -32769.0f, -32768.0f, 32767.5f,
                                      std::nextafter(32767.5f, 0.0f), 32768.0f, 32767.0f, -0.5f, -0.49f, 0.5f,
                                      255.5f, 255.49f, 256.0f, -1.0f, -0.9f, 2147483647.0f, -2147483648.0f,
                                      4294967296.0f, 1e30f, -1e30f, 8388607.5f, 8388608.0f, -8388609.0f, 0.25f,
                                      -0.0f, 0.0f, nan, BlankValue, -3.2e38f, inf, -inf, 1e-40f, -1e-40f};
    CheckSpan(c, edges);
    // Zeros of both signs as extremes, in lanes of every position.
    for (std::size_t at = 0; at < 9; ++at) {
        std::vector<float> zeros(9, 1.0f);
        zeros[at] = -0.0f;
        zeros[(at + 3) % 9] = 0.0f;
        CheckSpan(c, zeros);
        std::vector<float> negative(9, -1.0f);
        negative[at] = 0.0f;
        negative[(at + 5) % 9] = -0.0f;
        CheckSpan(c, negative);
    }
    CheckSpan(c, std::vector<float>(7, nan));
    CheckSpan(c, {});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-40000.0f, 40000.0f);
    std::vector<float> values(4099);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float v = spread(random);
        values[i] = i % 17 == 0 ? BlankValue : i % 5 == 0 ? std::round(v) : i % 11 == 0 ? edges[i % edges.size()] : v;
    }
    CheckSpan(c, values);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ConversionReportTest,
    ::testing::Values(ReportCase{"Float", std::nullopt},
                      ReportCase{"Int16Rounded", IntegerStorage{-32768.0, 32767.0, true}},
                      ReportCase{"Int16Cut", IntegerStorage{-32768.0, 32767.0, false}},
                      ReportCase{"Byte", IntegerStorage{0.0, 255.0, true}},
                      ReportCase{"Int32", IntegerStorage{-2147483648.0, 2147483647.0, true}}),
    [](const ::testing::TestParamInfo<ReportCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kvw
