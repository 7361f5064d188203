#include "filesys/fits_header_transfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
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
    std::string extraCards;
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
    ASSERT_EQ(CarryFitsHeader(output, Header(c.lengths, c.types, c.referencePixels) + c.extraCards,
                              BySpectraUpsideDown(), "test"), 0);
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
                     {"VRAD", "RA---SIN", "DEC--SIN"}, {2.0, 4.0, 4.75}, ""},
        // The reader leaves the length-1 third axis out: the channels are the
        // fourth. The Stokes axis leaves the description with it...
        TransferCase{"DegenerateThirdAxis", {7, 6, 1, 5}, {"RA---SIN", "DEC--SIN", "STOKES", "VRAD"},
                     {4.0, 2.25, 1.0, 2.0}, {"VRAD", "RA---SIN", "DEC--SIN"}, {2.0, 4.0, 4.75}, ""},
        // ... unless the matrix ties it to the channels.
        TransferCase{"CoupledDegenerateAxis", {7, 6, 1, 5}, {"RA---SIN", "DEC--SIN", "STOKES", "VRAD"},
                     {4.0, 2.25, 1.0, 2.0}, {"VRAD", "RA---SIN", "DEC--SIN", "STOKES"}, {2.0, 4.0, 4.75, 1.0},
                     Card("PC3_4", "0.5")},
        TransferCase{"NoDescription", {7, 6, 5}, {}, {}, {}, {}, ""}),
    [](const ::testing::TestParamInfo<TransferCase>& param) { return std::string(param.param.name); });

// Writes `records` through `map` into a new FITS file of `naxis` axes and reads
// the result's header back.
std::string Carried(const std::string& records, const FitsAxisMap& map, int naxis) {
    test::TempDir dir;
    FileSlot output;
    output.fileName = dir.Path("out.fits");
    output.kind = 2;
    output.nbdim = naxis;
    output.lx = 7, output.ly = 6, output.lz = naxis == 3 ? 5 : 1;
    output.byChannels = 1;
    std::string result;
    EXPECT_EQ(FitsCreate(output), 0);
    EXPECT_EQ(FitsWriteHeader(output), 0);
    EXPECT_EQ(CarryFitsHeader(output, records, map, "test"), 0);
    EXPECT_EQ(FitsClose(output), 0);
    EXPECT_EQ(ReadFitsHeaderRecords(output.fileName, result), 0);
    return result;
}

// The number of the card `keyword` among `records`; NaN when absent.
double NumberCard(const std::string& records, const std::string& keyword) {
    for (std::size_t at = 0; at + 80 <= records.size(); at += 80) {
        const std::string name = records.substr(at, 8);
        if (name.substr(0, name.find(' ')) == keyword) return std::stod(records.substr(at + 10, 20));
    }
    return std::nan("");
}

struct SliceCase {
    const char* name;
    std::string matrixCards;
    bool channelInCards;  // false: the matrix ties the channel to the sky
};

class SliceChannelTest : public ::testing::TestWithParam<SliceCase> {};

// A slice keeps its channel in cards of its own, or as a third axis when the
// matrix ties it to the sky; the cube built from the slice describes the
// cube's channel axis again.
TEST_P(SliceChannelTest, CubeFromSliceDescribesTheChannels) {
    const SliceCase& c = GetParam();
    const std::string cube = Header({7, 6, 5}, {"RA---SIN", "DEC--SIN", "VRAD"}, {4.0, 2.25, 2.0}) + c.matrixCards;
    constexpr int kChannel = 2;
    FitsAxisMap toSlice;
    toSlice.outputNaxis = 2;
    toSlice.axes = {{0, 7, false, 0}, {1, 6, false, 0}, {2, 5, false, kChannel}};
    const std::string slice = Carried(cube, toSlice, 2);
    EXPECT_EQ(slice.find("CTYPE3") == std::string::npos, c.channelInCards) << slice;
    EXPECT_EQ(slice.find("KVCTYPE = 'VRAD") != std::string::npos, c.channelInCards) << slice;
    if (c.channelInCards) {
        EXPECT_EQ(SummariseWcs(slice).size(), 2U);
        EXPECT_EQ(slice.find("WCSAXES"), std::string::npos);
        EXPECT_DOUBLE_EQ(NumberCard(slice, "KVCRPIX"), 2.0 - kChannel);
        EXPECT_DOUBLE_EQ(NumberCard(slice, "KVCVAL"), 10.0 + 0.5 * (1.0 - (2.0 - kChannel)));
    }

    FitsAxisMap fromSlices;
    fromSlices.outputNaxis = 3;
    fromSlices.axes = {{0, 7, false, 0}, {1, 6, false, 0}, {2, 5, false, 0}};
    // The slice of channel 3 stands for the set here: its own channel is the cube's third.
    const std::vector<WcsAxisSummary> rebuilt = SummariseWcs(Carried(slice, fromSlices, 3));
    const std::vector<WcsAxisSummary> original = SummariseWcs(cube);
    ASSERT_EQ(rebuilt.size(), 3U);
    EXPECT_EQ(rebuilt[2].type, "VRAD");
    EXPECT_DOUBLE_EQ(rebuilt[2].referencePixel, original[2].referencePixel - kChannel);
    EXPECT_DOUBLE_EQ(rebuilt[2].referenceValue, original[2].referenceValue);
    EXPECT_DOUBLE_EQ(rebuilt[2].increment, original[2].increment);
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, SliceChannelTest,
    ::testing::Values(SliceCase{"NoMatrix", "", true},
                      SliceCase{"SkyRotatedByPc", Card("PC1_2", "-0.5") + Card("PC2_1", "0.5"), true},
                      SliceCase{"CdMatrix", Card("CD1_1", "-0.5") + Card("CD2_2", "0.5") + Card("CD3_3", "0.5"), true},
                      SliceCase{"ChannelTiedToTheSky", Card("PC1_3", "0.1"), false}),
    [](const ::testing::TestParamInfo<SliceCase>& param) { return std::string(param.param.name); });

TEST(SlicesEvenlySpacedTest, ChannelValuesMustStepEvenly) {
    // Slices describe their channel as a third axis (as astropy writes them),
    // or in this program's channel cards.
    auto described = [](double value) {
        return Card("NAXIS", "2") + Card("WCSAXES", "3") + Card("CTYPE3", Quoted("VRAD")) +
               Card("CRPIX3", "1.0") + Card("CDELT3", "650.0") + Card("CRVAL3", std::to_string(value));
    };
    auto ownCards = [](double value) {
        return Card("NAXIS", "2") + Card("CTYPE1", Quoted("RA---SIN")) + Card("CTYPE2", Quoted("DEC--SIN")) +
               Card("KVCTYPE", Quoted("VRAD")) + Card("KVCRPIX", "1.0") + Card("KVCDELT", "650.0") +
               Card("KVCRVAL", std::to_string(value));
    };
    using SliceOf = std::function<std::string(double)>;
    for (const auto& slice : {SliceOf(described), SliceOf(ownCards)}) {
        EXPECT_TRUE(SlicesEvenlySpaced({slice(1500.0), slice(2150.0), slice(2800.0)}));
        EXPECT_FALSE(SlicesEvenlySpaced({slice(1500.0), slice(2150.0), slice(3000.0)}));
    }
    // Without a third described axis there is nothing to rebuild.
    EXPECT_TRUE(SlicesEvenlySpaced({Card("NAXIS", "2"), Card("NAXIS", "2")}));
}

}  // namespace
}  // namespace kvw
