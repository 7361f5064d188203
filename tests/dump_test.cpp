#include <gtest/gtest.h>

#include <bit>

#include "command/dump.h"
#include "support/native_files.h"
#include "support/recording_frontend.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

// Members are built in declaration order, so frontend exists before context takes a reference to
// it; they are destroyed in reverse, so file goes before dir.
class DumpTest : public testing::Test {
protected:
    test::TempDir dir;
    test::RecordingFrontend frontend;
    Context context{frontend};
    DumpFile file;
};

// With an upper limit of 8, a leading integer from 1 to 8 is taken even with a sign, a leading
// space or trailing text; zero, negatives, 9, words and numbers too long for an int all give 1.
TEST(DumpCoordinateTest, OutOfRangeOrNotANumberGivesOne) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"3", 3}, {" 4x", 4}, {"+2", 2}, {"0", 1}, {"-2", 1}, {"9", 1}, {"word", 1}, {"", 1},
                          {"99999999999", 1}};
    for (const auto& c : cases) EXPECT_EQ(ParseDumpCoordinate(c.text, 8), c.value) << c.text;
}

TEST_F(DumpTest, ImageLineListing) {
    test::WriteNativeImage(dir.Path("I.KV2"), 4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 1.5f, 0, -2, 1e6f});
    ASSERT_EQ(OpenDumpFile(context, dir.Path("I.KV2"), file), kOk);
    EXPECT_EQ(DumpDimensionsText(file), "lx=4     ly=3");
    std::vector<float> values;
    ASSERT_EQ(ReadDumpValues(context, file, {3, 1}, values), kOk);
    // The listing is the file name, a heading and one row per value with its index and %G text
    // (1e6 shows as 1E+06), padded here with six empty strings to twelve entries.
    std::vector<std::string> expected = {dir.Path("I.KV2"), "Line 3", "    1     1.5", "    2     0",
                                         "    3     -2", "    4     1E+06"};
    expected.insert(expected.end(), 6, "");
    EXPECT_EQ(DumpListing(file, {3, 1}, values), expected);
}

TEST_F(DumpTest, SaveChangesOnlyTheNamedValues) {
    std::vector<float> v;
    // Each value is pi plus an integer and needs more digits than %G's six, so writing values back
    // from their text would change their bits.
    for (int i = 0; i < 2 * 2 * 3; ++i) v.push_back(3.14159265f + static_cast<float>(i));
    test::WriteNativeCube(dir.Path("C.KV3"), 0, 2, 2, 3, v);
    const auto before = test::ReadBytes(dir.Path("C.KV3"));
    ASSERT_EQ(OpenDumpFile(context, dir.Path("C.KV3"), file), kOk);
    EXPECT_EQ(DumpDimensionsText(file), "lx= 2     ly= 2     lz= 3");

    // Nothing edited: the file keeps its exact bytes, though %G would round.
    ASSERT_EQ(SaveDumpValues(context, file, {2, 1}, std::vector<std::optional<float>>(3)), kOk);
    // A save with every entry unset must leave the file byte for byte as it was.
    EXPECT_EQ(test::ReadBytes(dir.Path("C.KV3")), before);

    // Only the set entry is written. Pixel 2 1 on a 2 by 2 cube is pixel index 1, so its three
    // channels are elements 3 to 5 of v, and 42 lands on element 4.
    ASSERT_EQ(SaveDumpValues(context, file, {2, 1}, {std::nullopt, 42.0f, std::nullopt}), kOk);
    std::vector<float> values;
    ASSERT_EQ(ReadDumpValues(context, file, {2, 1}, values), kOk);
    // Bit patterns are compared, so a rounded value that prints the same would still be caught.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(values[0]), std::bit_cast<std::uint32_t>(v[3]));
    EXPECT_EQ(values[1], 42.0f);
    EXPECT_EQ(values[2], v[5]);
    EXPECT_EQ(DumpListing(file, {2, 1}, values)[1], "Pixel 2 1");
}

// The page holds its file read-only; a save opens it for writing and is on disk
// when it returns, though the page keeps the file open.
TEST_F(DumpTest, FitsSaveIsOnDiskWhenItReturns) {
    const std::string name = dir.Path("I.FITS");
    int handle = 0;
    {
        DataFileTable table;
        InitTable(table);
        ASSERT_EQ(Assign2D(table, 1, 3, 2, "", name), kOk);
        // A 3 by 2 16-bit FITS image whose two lines each hold 1, 2, 3.
        ASSERT_EQ(CreateFile(table, 1, static_cast<int>(FileKind::kFitsInt16), handle), kOk);
        std::vector<float> line{1, 2, 3};
        for (int y = 0; y < 2; ++y) ASSERT_EQ(WriteLine2D(table, 1, y, 3, line.data(), 0), kOk);
        ASSERT_EQ(CloseFile(table, 1, false), kOk);
    }
    ASSERT_EQ(OpenDumpFile(context, name, file), kOk);
    ASSERT_EQ(SaveDumpValues(context, file, {2, 1}, {std::nullopt, 7.0f, std::nullopt}), kOk);

    // On disk, not in CFITSIO's buffers (which another open in this process
    // would share): line 2 of 2 is the first FITS row, after the one header block.
    const std::vector<std::uint8_t> bytes = test::ReadBytes(name);
    ASSERT_GE(bytes.size(), 2886u);
    // The six bytes are three big-endian 16-bit values: 1, the saved 7, and 3.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 2880, bytes.begin() + 2886),
              (std::vector<std::uint8_t>{0, 1, 0, 7, 0, 3}));
    std::vector<float> values;
    ASSERT_EQ(ReadDumpValues(context, file, {2, 1}, values), kOk);
    EXPECT_EQ(values, (std::vector<float>{1, 7, 3}));
}

// A cube ordered by channels is refused with its own status and without a dialog.
TEST_F(DumpTest, CubeByChannelsIsRefused) {
    test::WriteNativeCube(dir.Path("C.KV3"), 1, 2, 2, 2, std::vector<float>(8, 0.0f));
    EXPECT_EQ(OpenDumpFile(context, dir.Path("C.KV3"), file), kDumpByChannels);
    EXPECT_TRUE(frontend.dialogs.empty());
}

TEST_F(DumpTest, OldImagesListWithoutBlankMapping) {
    DataFileTable& table = context.table;
    ASSERT_EQ(Assign2D(table, 1, 2, 1, "", dir.Path("O.VK2")), kOk);
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 1, handle), kOk);
    // The old-format file is written with -32000 as an ordinary value, and reading it back must
    // not map it to a blank.
    float line[2] = {-32000.0f, 5.0f};
    ASSERT_EQ(WriteLine2D(table, 1, 0, 2, line, 1), kOk);
    ASSERT_EQ(CloseAllFiles(table), kOk);
    ASSERT_EQ(OpenDumpFile(context, dir.Path("O.VK2"), file), kOk);
    std::vector<float> values;
    ASSERT_EQ(ReadDumpValues(context, file, {1, 1}, values), kOk);
    EXPECT_EQ(values[0], -32000.0f);
}

}  // namespace
}  // namespace kvw
