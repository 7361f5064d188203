/*
 * Tests SearchMinMax on native images and cubes, plus one unidentified file. Search runs the
 * search, checks the status against the expected one and returns the text lines that MinMaxLines
 * formats from the result. Locations are printed from 1, and cube cases check both storage orders.
 * A frontend event hook is used to stop a search part way through.
 */
#include <gtest/gtest.h>

#include "command/min_max.h"
#include "support/native_files.h"
#include "support/recording_frontend.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

class MinMaxTest : public testing::Test {
protected:
    std::vector<std::string> Search(const std::string& name, int expectedStatus = kOk) {
        MinMaxResult result;
        EXPECT_EQ(SearchMinMax(context, name, result), expectedStatus);
        return MinMaxLines(result);
    }

    test::TempDir dir;
    test::RecordingFrontend frontend;
    Context context{frontend};
};

// The data 5, -1, 7 / -1, blank, 7 has its first -1 at index 1 and its first 7 at index 2,
// reported as x=2 and x=3 on y=1. Later equal values do not move the location. The blank is
// scanned and counted as a null value.
TEST_F(MinMaxTest, ImageFirstValueWinsATie) {
    const float b = BlankValue;
    test::WriteNativeImage(dir.Path("I.KV2"), 3, 2, {5, -1, 7, -1, b, 7});
    EXPECT_EQ(Search(dir.Path("I.KV2")),
              (std::vector<std::string>{"Nb of scanned values : 6", "Nb of null values found : 1",
                                        "Mini : -1    at location x= 2  y= 1", "Maxi : 7    at location x= 3  y= 1"}));
    EXPECT_EQ(frontend.minMaxProgress.front(), 0);
    EXPECT_EQ(frontend.minMaxProgress.back(), 100);
}

// With every value blank, the minimum and maximum keep their starting values, with 3.1e+38 for the
// minimum, and the location stays 0, 0.
TEST_F(MinMaxTest, AllBlankImage) {
    test::WriteNativeImage(dir.Path("I.KV2"), 2, 2, std::vector<float>(4, BlankValue));
    EXPECT_EQ(Search(dir.Path("I.KV2")),
              (std::vector<std::string>{"Nb of scanned values : 4", "Nb of null values found : 4",
                                        "Mini : 3.1e+38    at location x= 0  y= 0",
                                        "Maxi : -3.1e+38    at location x= 0  y= 0"}));
}

TEST_F(MinMaxTest, CubeBySpectra) {
    // 2 x 2 pixels, 3 channels; value 100*y + 10*x + c, one odd value.
    std::vector<float> v;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 3; ++c) v.push_back(static_cast<float>(100 * y + 10 * x + c));
    // Stored index 4 is y=0, x=1, c=1, reported as x= 2 y= 1 nc= 2 and printed rounded as -12346.
    // The maximum, 112, is y=1, x=1, c=2.
    v[4] = -12345.678f;  // pixel (1, 0), channel 1
    test::WriteNativeCube(dir.Path("C.KV3"), 0, 2, 2, 3, v);
    EXPECT_EQ(Search(dir.Path("C.KV3")),
              (std::vector<std::string>{"Nb of scanned values : 12", "Nb of null values found : 0",
                                        "Mini : -12346    at location x= 2  y= 1  nc= 2",
                                        "Maxi : 112    at location x= 2  y= 2  nc= 3"}));
}

TEST_F(MinMaxTest, CubeByChannelsCountsYFromTheLastStoredLine) {
    // 2 x 3 pixels, 2 channels; the maximum is stored on line 0 of channel 1.
    std::vector<float> v(12, 1.0f);
    v[6] = 50.0f;
    test::WriteNativeCube(dir.Path("C.KV3"), 1, 2, 3, 2, v);
    EXPECT_EQ(Search(dir.Path("C.KV3"))[3], "Maxi : 50    at location x= 1  y= 3  nc= 2");
}

TEST_F(MinMaxTest, AbortStopsWithoutResults) {
    test::WriteNativeImage(dir.Path("I.KV2"), 2, 50, std::vector<float>(100, 1.0f));
    // The hook sets the stop flag on the third event pump. Exactly three pumps then occur, and the
    // search returns kSearchStopped.
    frontend.onEvents = [](ConversionJob& job, int pumps) {
        if (pumps == 3) job.stopRequested = 1;
    };
    Search(dir.Path("I.KV2"), kSearchStopped);
    EXPECT_EQ(frontend.eventPumps, 3);
}

TEST_F(MinMaxTest, UnidentifiedFileIsReported) {
    test::WriteBytes(dir.Path("X.TXT"), "x");
    Search(dir.Path("X.TXT"), kFileTypeUnknown);
    ASSERT_EQ(frontend.dialogs.size(), 1u);
    EXPECT_EQ(frontend.dialogs[0].text, "KVE293 Get file type : cannot identify the data file type");
}

}  // namespace
}  // namespace kvw
