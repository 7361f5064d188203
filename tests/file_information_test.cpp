/*
 * Checks InterferometerDerived against fixed texts: each case gives p0, xlp0 and xl1, and the xil
 * and xik it derives must print with %f exactly as the parameter editor shows them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "command/file_information.h"

namespace kvw {
namespace {

// Comparing the %f text to six decimals matches what a user sees, rather than demanding exact
// float equality.
std::string Printed(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

struct DerivedCase {
    const char* name;
    float p0, xlp0, xl1;
    const char* xil;  // as the parameter editor prints them
    const char* xik;
};

// With p0 at 0, xil equals xlp0 and xik is 0; with xl1 at 0, xil is 0 while xik keeps the value of
// the first case.
const DerivedCase kDerivedCases[] = {
    {"OrderAtTheReferenceWavelength", 793.0f, 6563.0f, 6563.0f, "8.276167", "377.938202"},
    {"OrderScaledToTheFirstChannel", 793.0f, 6563.0f, 6583.0f, "8.326685", "379.089935"},
    {"NoOrderGivesTheWavelength", 0.0f, 6563.0f, 6563.0f, "6563.000000", "0.000000"},
    {"NoFirstWavelengthKeepsTheOrder", 793.0f, 6563.0f, 0.0f, "0.000000", "377.938202"},
};

class InterferometerDerivedTest : public testing::TestWithParam<DerivedCase> {};

TEST_P(InterferometerDerivedTest, InterfringesAsTheEditorShowsThem) {
    const DerivedCase& c = GetParam();
    const InterferometerValues v = InterferometerDerived(c.p0, c.xlp0, c.xl1);
    EXPECT_EQ(Printed(v.xil), c.xil);
    EXPECT_EQ(Printed(v.xik), c.xik);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterferometerDerivedTest, testing::ValuesIn(kDerivedCases),
                         [](const testing::TestParamInfo<DerivedCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kvw
