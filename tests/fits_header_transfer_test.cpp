#include "filesys/fits_header_transfer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "filesys/fits_access.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

std::string Card(const char* keyword, const std::string& value) {
    char text[96];
    std::snprintf(text, sizeof text, "%-8.8s= %s", keyword, value.c_str());
    std::string card(text);
    card.resize(80, ' ');
    return card;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A header of `lengths` axes, with `types` described axes and the cards that
// are never carried.
std::string Header(const std::vector<int>& lengths, const std::vector<std::string>& types,
                   const std::vector<double>& referencePixels) {
    std::string records = Card("SIMPLE", "T") + Card("BITPIX", "-32") +
                          Card("NAXIS", std::to_string(lengths.size()));
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        records += Card(("NAXIS" + std::to_string(i + 1)).c_str(), std::to_string(lengths[i]));
    }
    records += Card("OBJECT", Quoted("M 33")) + Card("BZERO", "0.0") + Card("CURCHAN", "3");
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        records += Card(("CTYPE" + n).c_str(), Quoted(types[i]));
        records += Card(("CRPIX" + n).c_str(), std::to_string(referencePixels[i]));
        records += Card(("CDELT" + n).c_str(), "0.5");
        records += Card(("CRVAL" + n).c_str(), "10.0");
    }
    return records;
}

// Output (channel, x, y) of an input (x, y, channel) of 7 by 6 by 5, rows turned over.
FitsAxisMap BySpectraUpsideDown() {
    FitsAxisMap map;
    map.outputNaxis = 3;
    map.axes = {{2, 5, false, 0}, {0, 7, false, 0}, {1, 6, true, 0}};
    return map;
}

struct TransferCase {
    const char* name;
    std::vector<int> lengths;
    std::vector<std::string> types;
    std::vector<double> referencePixels;
    std::vector<std::string> expectedTypes;
    std::vector<double> expectedPixels;
};

class FitsHeaderTransferTest : public ::testing::TestWithParam<TransferCase> {};

TEST_P(FitsHeaderTransferTest, DescriptionFollowsTheOutputsAxes) {
    const TransferCase& c = GetParam();
    test::TempDir dir;
    FileSlot output;
    output.fileName = dir.Path("out.fits");
    output.kind = 2;
    output.nbdim = 3;
    output.lx = 7, output.ly = 6, output.lz = 5;
    output.byChannels = 0;
    ASSERT_EQ(FitsCreate(output), 0);
    ASSERT_EQ(FitsWriteHeader(output), 0);
    ASSERT_EQ(CarryFitsHeader(output, Header(c.lengths, c.types, c.referencePixels), BySpectraUpsideDown(), "test"), 0);
    ASSERT_EQ(FitsClose(output), 0);

    std::string records;
    ASSERT_EQ(ReadFitsHeaderRecords(output.fileName, records), 0);
    std::vector<std::string> types;
    std::vector<double> pixels;
    for (const auto& axis : SummariseWcs(records)) {
        types.push_back(axis.type);
        pixels.push_back(axis.referencePixel);
    }
    EXPECT_EQ(types, c.expectedTypes);
    EXPECT_EQ(pixels, c.expectedPixels);
    EXPECT_NE(records.find("OBJECT  = 'M 33"), std::string::npos);
    EXPECT_EQ(records.find("BZERO"), std::string::npos);
    EXPECT_EQ(records.find("CURCHAN"), std::string::npos);
    EXPECT_EQ(records.find("NAXIS4"), std::string::npos);
    EXPECT_NE(records.find("HISTORY test"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, FitsHeaderTransferTest,
    ::testing::Values(
        TransferCase{"ThreeAxes", {7, 6, 5}, {"RA---SIN", "DEC--SIN", "VRAD"}, {4.0, 2.25, 2.0},
                     {"VRAD", "RA---SIN", "DEC--SIN"}, {2.0, 4.0, 4.75}},
        // The reader leaves the length-1 third axis out: the channels are the fourth.
        TransferCase{"DegenerateThirdAxis", {7, 6, 1, 5}, {"RA---SIN", "DEC--SIN", "STOKES", "VRAD"},
                     {4.0, 2.25, 1.0, 2.0}, {"VRAD", "RA---SIN", "DEC--SIN", "STOKES"}, {2.0, 4.0, 4.75, 1.0}},
        TransferCase{"NoDescription", {7, 6, 5}, {}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<TransferCase>& param) { return std::string(param.param.name); });

TEST(SlicesEvenlySpacedTest, ChannelValuesMustStepEvenly) {
    auto slice = [](double value) {
        return Card("NAXIS", "2") + Card("WCSAXES", "3") + Card("CTYPE3", Quoted("VRAD")) +
               Card("CRPIX3", "1.0") + Card("CDELT3", "650.0") + Card("CRVAL3", std::to_string(value));
    };
    EXPECT_TRUE(SlicesEvenlySpaced({slice(1500.0), slice(2150.0), slice(2800.0)}));
    EXPECT_FALSE(SlicesEvenlySpaced({slice(1500.0), slice(2150.0), slice(3000.0)}));
    // Without a third described axis there is nothing to rebuild.
    EXPECT_TRUE(SlicesEvenlySpaced({Card("NAXIS", "2"), Card("NAXIS", "2")}));
}

}  // namespace
}  // namespace kvw
