/*
 * Checks the format catalogue's answers for every format code. CatalogueTable writes one
 * tab-separated line of answers per code, and the first test compares it with a reference file, so
 * any change to any code shows up as a changed line. The other tests each check one question
 * directly: whether an input code accepts a detected file kind, the raw layouts, which codes are
 * 2D, the kind names, and whether a name, ordering and BITPIX find their way back to the right
 * code.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "filesys/format_catalogue.h"

namespace kvw {
namespace {

// Gives each family the short word the reference table uses. The "?" after the switch covers
// values outside the listed enumerators.
const char* FamilyName(FormatFamily family) {
    switch (family) {
        case FormatFamily::kNone: return "-";
        case FormatFamily::kNative: return "native";
        case FormatFamily::kOld: return "old";
        case FormatFamily::kZyn: return "zyn";
        case FormatFamily::kFits: return "fits";
        case FormatFamily::kRaw: return "raw";
    }
    return "?";
}

// One line per code of what the catalogue answers about it, in the layout of
// the reference file.
std::string CatalogueTable() {
    std::ostringstream table;
    // The columns are, in order: the code, the input family, the input ordering ("-" when there is
    // no input descriptor), the 2D input mark, the output family, the output file kind, the output
    // ordering, the 2D output mark, the swapped-native mark, and the raw element size with its
    // byte order. A kOutputByChannels value of 1 means channels, and any other value is printed as
    // spectra.
    for (FormatCode code = 0; code < kFormatCodeCount; ++code) {
        const std::optional<RawLayout> raw = RawLayoutOf(code);
        table << code << '\t' << FamilyName(InputFamily(code)) << '\t'
              << (InputFormat(code) == nullptr ? "-" : InputByChannels(code) ? "channels" : "spectra") << '\t'
              << (Is2DInputCode(code) ? "2D" : "-") << '\t' << FamilyName(OutputFamily(code)) << '\t'
              << kOutputFileKind[code] << '\t' << (kOutputByChannels[code] == 1 ? "channels" : "spectra") << '\t'
              << (Is2DOutputCode(code) ? "2D" : "-") << '\t' << (IsSwappedNativeOutput(code) ? "swapped" : "-")
              << '\t' << (raw ? std::to_string(raw->elementBytes) + (raw->bigEndian ? " big" : " little") : "-")
              << '\n';
    }
    return table.str();
}

// The whole catalogue against its reference table (tests/data/format_codes.ref),
// where a change to any code shows as a changed line.
TEST(FormatCatalogueTest, AnswersAsTheReferenceTable) {
    // Empty lines and lines starting with '#' are dropped from the reference. Each kept line gets
    // its newline back so it matches the generated table exactly.
    std::ifstream in(KVWFT_TEST_DATA "/format_codes.ref");
    ASSERT_TRUE(in.good());
    std::string expected;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') expected += line + '\n';
    }
    EXPECT_EQ(CatalogueTable(), expected);
    // Code 24 must have no description, while every code below kFormatCodeCount must have one.
    EXPECT_TRUE(DescribeOutputCode(24).empty());
    for (FormatCode code = 0; code < kFormatCodeCount; ++code) EXPECT_FALSE(DescribeOutputCode(code).empty()) << code;
}

TEST(FormatCatalogueTest, InputCheckAgainstDetectedKind) {
    struct Case {
        int tin;
        int kind;
        bool accepted;
    };
    // Each case is an input code, a detected kind and the expected answer. For example, input code
    // 2 accepts kinds 11, 12 and 15 but refuses 10 and 16. Codes 6, 9 and 13 accept any kind,
    // while codes 14 and -1 are refused.
    const Case cases[] = {
        {0, 0, true},   {0, 1, false},  {5, 0, true},   {5, 2, false}, {1, 1, true},  {1, 0, false},
        {2, 11, true},  {2, 12, true},  {2, 15, true},  {2, 10, false}, {2, 16, false},
        {3, 2, true},   {3, 6, true},   {3, 7, false},  {4, 4, true},  {4, 0, false},
        // Raw inputs are never examined.
        {6, 293, true}, {9, 0, true},   {13, 1, true},
        {14, 2, false}, {-1, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(InputCodeAcceptsKind(c.tin, c.kind), c.accepted) << c.tin << "/" << c.kind;
}

TEST(FormatCatalogueTest, RawLayouts) {
    struct Case {
        int code;
        int bytes;
        bool bigEndian;
        bool byChannels;
    };
    // Codes 6 to 13 each pair an element size of 2 or 4 bytes. Codes from 10 upward are
    // big-endian. Codes 8, 9, 12 and 13 are ordered by channels, and InputByChannels must agree
    // with the layout.
    const Case cases[] = {
        {6, 2, false, false}, {7, 4, false, false}, {8, 2, false, true},  {9, 4, false, true},
        {10, 2, true, false}, {11, 4, true, false}, {12, 2, true, true},  {13, 4, true, true},
    };
    for (const auto& c : cases) {
        const auto layout = RawLayoutOf(c.code);
        ASSERT_TRUE(layout.has_value()) << c.code;
        EXPECT_EQ(layout->elementBytes, c.bytes) << c.code;
        EXPECT_EQ(layout->bigEndian, c.bigEndian) << c.code;
        EXPECT_EQ(layout->byChannels, c.byChannels) << c.code;
        EXPECT_EQ(InputByChannels(c.code), c.byChannels) << c.code;
    }
    EXPECT_FALSE(RawLayoutOf(5).has_value());
    EXPECT_FALSE(RawLayoutOf(14).has_value());
}

TEST(FormatCatalogueTest, TwoDimensionalCatalogueIsASubset) {
    const int inputs[] = {0, 1, 3, 6, 7, 10, 11};
    const int outputs[] = {0, 1, 3, 6, 7, 10, 11, 14, 16, 18, 20, 22};
    int inputCount = 0;
    int outputCount = 0;
    // The loop runs from -1 to 24, past both ends of the codes. So counts of exactly 7 and 12
    // prove that the listed codes are the only 2D ones in that range.
    for (int code = -1; code <= 24; ++code) {
        inputCount += Is2DInputCode(code);
        outputCount += Is2DOutputCode(code);
    }
    EXPECT_EQ(inputCount, 7);
    EXPECT_EQ(outputCount, 12);
    for (int code : inputs) EXPECT_TRUE(Is2DInputCode(code)) << code;
    for (int code : outputs) EXPECT_TRUE(Is2DOutputCode(code)) << code;
    for (int code : {2, 4, 5, 8, 9, 12, 13}) EXPECT_FALSE(Is2DInputCode(code)) << code;
}

TEST(FormatCatalogueTest, KindNames) {
    EXPECT_EQ(FileKindName(0), "KORVAw PC");
    EXPECT_EQ(FileKindName(1), "KORVA old (DUVO2/DUVO3)");
    EXPECT_EQ(FileKindName(2), "FITS -32 (float)");
    EXPECT_EQ(FileKindName(3), "FITS -64 (float)");
    EXPECT_EQ(FileKindName(4), "FITS 8 (integer)");
    EXPECT_EQ(FileKindName(5), "FITS 16 (integer)");
    EXPECT_EQ(FileKindName(6), "FITS 32(integer)");
    EXPECT_EQ(FileKindName(11), "Zyn VME old");
    EXPECT_EQ(FileKindName(12), "Zyn Sun new");
    EXPECT_EQ(FileKindName(13), "Zyn CCD float");
    EXPECT_EQ(FileKindName(14), "Zyn other");
    // Kind 7 has no name, so an empty string stands for an unnamed kind.
    EXPECT_TRUE(FileKindName(7).empty());
}

}  // namespace
}  // namespace kvw

namespace kvw {
namespace {

// A name, an ordering and a BITPIX name exactly one code: every code comes back
// from its own descriptor, so no two codes share all three.
TEST(FormatCatalogueTest, NamesLeadBackToTheirCodes) {
    // Each output code must be found again from its own descriptor's name, ordering and BITPIX.
    // Input descriptors exist only up to kMax3DInputCode.
    for (FormatCode code = 0; code < kFormatCodeCount; ++code) {
        const FormatDescriptor* out = OutputFormat(code);
        ASSERT_NE(out, nullptr) << code;
        EXPECT_EQ(FindOutputCode(out->name, kOutputByChannels[code] == 1, out->bitpix), code) << code;
        const FormatDescriptor* in = InputFormat(code);
        EXPECT_EQ(in != nullptr, code <= kMax3DInputCode) << code;
        if (in != nullptr) {
            EXPECT_EQ(FindInputCode(in->name, InputByChannels(code)), code) << code;
        }
    }
    EXPECT_EQ(OutputFormat(24), nullptr);
    EXPECT_EQ(InputFormat(14), nullptr);
}

TEST(FormatCatalogueTest, NamesUsersType) {
    struct Case {
        const char* name;
        bool byChannels;
        int bitpix;
        std::optional<int> output;
    };
    // With bitpix 0, "fits" picks by ordering alone: channels give 4. An explicit BITPIX selects
    // among the FITS codes, for example 16 with spectra gives 18. A BITPIX of 12 finds nothing,
    // and neither does the upper-case "FITS".
    const Case cases[] = {
        {"native", false, 0, 0},        {"native", true, 0, 5},          {"native-swapped", true, 0, 23},
        {"old16", false, 0, 1},         {"old16", true, 0, std::nullopt}, {"zyn", true, 0, 2},
        {"fits", true, 0, 4},           {"fits", false, 16, 18},         {"fits", true, -64, 15},
        {"fits", true, 12, std::nullopt}, {"raw-unix-i16", true, 0, 12}, {"raw-pc-f32", false, 0, 7},
        {"FITS", true, 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FindOutputCode(c.name, c.byChannels, c.bitpix), c.output) << c.name;
    EXPECT_EQ(FindInputCode("fits", true), 4);
    EXPECT_EQ(FindInputCode("native-swapped", false), std::nullopt);  // detection tells the byte order
    // Integer outputs say how they store values; float ones say nothing.
    EXPECT_TRUE(OutputFormat(1)->integer->roundsToNearest);
    EXPECT_FALSE(OutputFormat(6)->integer->roundsToNearest);
    EXPECT_FALSE(OutputFormat(18)->integer->roundsToNearest);  // FITS 16: CFITSIO cuts
    EXPECT_EQ(OutputFormat(16)->integer->lowest, 0.0);
    EXPECT_FALSE(OutputFormat(3)->integer.has_value());
}

}  // namespace
}  // namespace kvw
