/*
 * Tests the old integer format. Data is stored as 16-bit integers, and a separate text parameter
 * file is named by replacing the data file's extension with "%%%" for images or "%%3" for cubes.
 * Files written through the library are compared with reference texts in KVWFT_TEST_DATA. Reads go
 * through the fixture's Open, which assigns slot 0 and opens it with kind 1. The cases cover
 * parameter file naming, the reader's status for each malformed parameter file, defaults, comment
 * cutting, rounding and clamping to int16, blank mapping, deleting an output and an unwritable
 * parameter file.
 */
#include <gtest/gtest.h>

#include <vector>

#include "filesys/byte_order.h"
#include "filesys/data_access.h"
#include "filesys/old_format.h"
#include "filesys/status_codes.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

// KVWFT_TEST_DATA is a directory path built into the test, and the reference files are read from
// there as text.
std::string Ref(const std::string& name) { return test::ReadText(std::string(KVWFT_TEST_DATA) + "/" + name); }

class OldFormatTest : public testing::Test {
protected:
    void SetUp() override { InitTable(table); }

    // Opens an old-integer file of the given dimensions in slot 0.
    int Open(const std::string& name, int nbdim, int lx, int ly, int lz) {
        if (nbdim == 2) {
            EXPECT_EQ(Assign2D(table, 0, lx, ly, "", name), kOk);
        } else {
            EXPECT_EQ(Assign3D(table, 0, 0, lx, ly, lz, "", name), kOk);
        }
        int a = 0, b = 0, c = 0, handle = 0;
        // Kind 1 selects the old format. The dimensions read back and the handle are discarded.
        return OpenFile(table, 0, 1, a, b, c, handle, comment);
    }

    test::TempDir dir;
    DataFileTable table;
    std::string comment;
};

TEST_F(OldFormatTest, ImageParameterFileBytes) {
    ASSERT_EQ(Assign2D(table, 1, 100, 50, "M31 core", dir.Path("IMAGE.VK2")), kOk);
    table.Slot(1).thrhld = 10.5f;
    table.Slot(1).step = -2.5f;
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 1, handle), kOk);
    EXPECT_EQ(test::ReadBytes(dir.Path("IMAGE.VK2")).size(), 0u);  // no header: data comes line by line
    std::vector<float> line(100, 1.0f);
    ASSERT_EQ(WriteLine2D(table, 1, 49, 100, line.data(), 1), kOk);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);
    EXPECT_EQ(test::ReadText(dir.Path("IMAGE.%%%")), Ref("old_image.ref"));
    EXPECT_EQ(test::ReadBytes(dir.Path("IMAGE.VK2")).size(), 10000u);

    ASSERT_EQ(Open(dir.Path("IMAGE.VK2"), 2, 100, 50, 1), kOk);
    const FileSlot& s = table.Slot(0);
    EXPECT_EQ(comment, "M31 core");
    // The threshold and step are read back as whole numbers: 10.5 becomes 10 and -2.5 becomes -2.
    // ix0, iy0, pal and modevis read back as 1.
    EXPECT_EQ(s.thrhld, 10.0f);
    EXPECT_EQ(s.step, -2.0f);
    EXPECT_EQ(s.ix0, 1);
    EXPECT_EQ(s.iy0, 1);
    EXPECT_EQ(s.pal, 1);
    EXPECT_EQ(s.modevis, 1);
}

TEST_F(OldFormatTest, CubeParameterFileBytesAndDerivedValues) {
    ASSERT_EQ(Assign3D(table, 1, 0, 100, 100, 32, "NGC 7331", dir.Path("CUBE.VK3")), kOk);
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 1, handle), kOk);
    std::vector<float> spectrum(32, 1.0f);
    // Spectrum (99, 99) is the last one, so writing it alone gives the data file its full length.
    ASSERT_EQ(WriteSpectrum3D(table, 1, 99, 99, 32, spectrum.data()), kOk);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);
    EXPECT_EQ(test::ReadText(dir.Path("CUBE.%%3")), Ref("old_cube.ref"));

    ASSERT_EQ(Open(dir.Path("CUBE.VK3"), 3, 100, 100, 32), kOk);
    EXPECT_EQ(comment, "NGC 7331");
    EXPECT_EQ(table.Slot(0).xl1, 6600.0f);
    EXPECT_EQ(table.Slot(0).lz, 32);
}

TEST_F(OldFormatTest, ParameterFileNames) {
    struct Case {
        const char* data;
        int nbdim;
        int status;
        const char* parameters;
    };
    // The extension is replaced after the first dot of the file name itself (A.B.VK3 gives A.%%3),
    // so a dot in a directory name is not used. A trailing dot gets the extension added, and a
    // name with no dot gets kOldParamsNoExtension.
    const Case cases[] = {
        {"IMAGE.VK2", 2, 0, "IMAGE.%%%"},
        {"CUBE.VK3", 3, 0, "CUBE.%%3"},
        {"A.B.VK3", 3, 0, "A.%%3"},
        {"IMAGE.", 2, 0, "IMAGE.%%%"},
        {"../data.v2/IMAGE.VK2", 2, 0, "../data.v2/IMAGE.%%%"},
        {"../data.v2/IMAGE", 2, kOldParamsNoExtension, ""},
        {"IMAGE", 3, kOldParamsNoExtension, ""},
    };
    for (const auto& c : cases) {
        std::string name;
        EXPECT_EQ(OldParameterFileName(c.data, c.nbdim, name), c.status) << c.data;
        if (c.status == 0) {
            EXPECT_EQ(name, c.parameters) << c.data;
        }
    }
}

TEST_F(OldFormatTest, NameWithoutDotIsStoredWithOne) {
    ASSERT_EQ(Assign2D(table, 1, 2, 2, "", dir.Path("IMAGE")), kOk);
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 1, handle), kOk);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);
    // Creating "IMAGE" stores the data as "IMAGE." next to its "IMAGE.%%%" parameter file.
    EXPECT_TRUE(std::filesystem::exists(dir.Path("IMAGE.")));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("IMAGE.%%%")));
    // Only a name that reaches the reader without the dot (a like-assign keeps
    // names as given) has no parameter file.
    table.Slot(0).nbdim = 2;
    table.Slot(0).kind = 1;
    table.Slot(0).fileName = "IMAGE";
    EXPECT_EQ(ReadParameters(table, 0), kOldParamsNoExtension);
}

struct ReaderCase {
    const char* name;
    int nbdim;
    std::string parameterFile;
    int status;
};
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class OldReaderTest : public OldFormatTest, public testing::WithParamInterface<ReaderCase> {};

TEST_P(OldReaderTest, Status) {
    const ReaderCase& c = GetParam();
    const std::string data = dir.Path(c.nbdim == 2 ? "F.VK2" : "F.VK3");
    // The data file is 8 zero bytes in every case, and only the parameter file text varies.
    test::WriteBytes(data, std::string(8, '\0'));
    test::WriteBytes(dir.Path(c.nbdim == 2 ? "F.%%%" : "F.%%3"), c.parameterFile);
    EXPECT_EQ(Open(data, c.nbdim, 2, 2, 2), c.status);
}

const std::string kCube1 = "     3     1     1     2     1     2     2\r\n";
const std::string kCube2 = "   380.081635     0.000000    11.877551     0.261563  6600.000000     8.370027\r\n";

// Each status marks the first missing or bad line. Image cases give 171 for the first line and 173
// for the third. Cube cases give 175 for the first line and 176 to 179 for lines two to five, and
// all five good lines give kOk.
const ReaderCase kReaderCases[] = {
    {"ImageFirstLineOnly", 2, "2 2\n", kOk},
    {"ImageFirstLineWithoutTerminator", 2, "2 2", kOk},
    {"ImageEmpty", 2, "", 171},
    {"ImageGarbageFirstLine", 2, "lx ly\n", 171},
    {"ImageOneNumber", 2, "2\n", 171},
    {"ImageNegativeDimension", 2, "2 -2\n", 171},
    {"ImageNumberBeyondInt", 2, "99999999999 2\n", 171},
    {"ImageGarbageThirdLine", 2, "2 2\ncomment\nnot numbers\n", 173},
    {"ImageShortThirdLine", 2, "2 2\ncomment\n1 2 3\n", 173},
    {"CubeEmpty", 3, "", 175},
    {"CubeFirstLineShort", 3, "     3     1     1     2\r\n", 175},
    {"CubeZeroChannels", 3, "     3     1     1     2     1     2     0\r\n", 175},
    {"CubeOneLine", 3, kCube1, 176},
    {"CubeGarbageSecondLine", 3, kCube1 + "x\r\n", 176},
    {"CubeTwoLines", 3, kCube1 + kCube2, 177},
    {"CubeThreeLines", 3, kCube1 + kCube2 + "c\r\n", 178},
    {"CubeFourLines", 3, kCube1 + kCube2 + "c\r\nCxxx\r\n", 179},
    {"CubeGarbageFifthLine", 3, kCube1 + kCube2 + "c\r\nCxxx\r\nnone\r\n", 179},
    {"CubeFiveLines", 3, kCube1 + kCube2 + "c\r\nCxxx\r\n 1.5\r\n", kOk},
    // An overlong line is cut, and what follows it on the same line is skipped.
    {"CubeOverlongLines", 3, kCube1 + kCube2 + std::string(5000, 'c') + "\r\n" + std::string(300, 'x') + "\r\n 2.0\r\n",
     kOk},
};
INSTANTIATE_TEST_SUITE_P(Old, OldReaderTest, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& p) { return p.param.name; });

// A parameter file with only its first line still opens. The comment is then empty, with threshold
// 0, step 1, zoom 1 and ix0 0.
TEST_F(OldFormatTest, ReaderDefaultsAndCommentRules) {
    test::WriteBytes(dir.Path("F.VK2"), std::string(8, '\0'));
    test::WriteBytes(dir.Path("F.%%%"), "2 2\n");
    ASSERT_EQ(Open(dir.Path("F.VK2"), 2, 2, 2, 1), kOk);
    EXPECT_EQ(comment, "");
    EXPECT_EQ(table.Slot(0).thrhld, 0.0f);
    EXPECT_EQ(table.Slot(0).step, 1.0f);
    EXPECT_EQ(table.Slot(0).zoom, 1.0f);
    EXPECT_EQ(table.Slot(0).ix0, 0);

    // A hand-written line keeps its terminator in the comment, cut to the line
    // buffer; writing it back must not split the parameter file's lines.
    test::WriteBytes(dir.Path("F.%%%"), "2 2\nhand written\n1 2 3 4 5 6 7 8 9 10 11 12\n");
    ASSERT_EQ(Open(dir.Path("F.VK2"), 2, 2, 2, 1), kOk);
    EXPECT_EQ(comment, "hand written\n");
    // ix0 comes from the sixth number of the third line.
    EXPECT_EQ(table.Slot(0).ix0, 6);
    ASSERT_EQ(Assign2D(table, 1, 2, 2, comment, dir.Path("G.VK2")), kOk);
    table.Slot(1).thrhld = 7.0f;
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 1, handle), kOk);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);
    test::WriteBytes(dir.Path("G.VK2"), std::string(8, '\0'));
    ASSERT_EQ(Open(dir.Path("G.VK2"), 2, 2, 2, 1), kOk);
    // Writing the comment back drops its trailing newline, and the threshold of 7 round-trips
    // through the text file.
    EXPECT_EQ(comment, "hand written");
    EXPECT_EQ(table.Slot(0).thrhld, 7.0f);

    test::WriteBytes(dir.Path("F.VK3"), std::string(16, '\0'));
    test::WriteBytes(dir.Path("F.%%3"), kCube1 + kCube2 + std::string(200, 'c') + "\r\nCxxx\r\n 2.5\r\n");
    ASSERT_EQ(Open(dir.Path("F.VK3"), 3, 2, 2, 2), kOk);
    // A 200-character cube comment line is cut to 127 characters, and the value on the fifth line
    // is still read.
    EXPECT_EQ(comment, std::string(127, 'c'));
    EXPECT_EQ(table.Slot(0).corrv, 2.5f);
}

TEST(OldInt16Test, RoundingAndClamping) {
    struct Case {
        float in;
        std::int16_t stored;
    };
    // Halves round toward zero (2.5 gives 2, 1.5 gives 1, -2.5 gives -2), while other fractions
    // round to nearest. Values outside the int16 range clamp to 32767 or -32768, and BlankValue is
    // stored as -32768.
    const Case cases[] = {{2.5f, 2},         {-2.5f, -2},       {2.6f, 3},          {-2.6f, -3},   {2.4f, 2},
                          {0.5f, 0},         {1.5f, 1},         {40000.0f, 32767},  {-40000.0f, -32768},
                          {32767.4f, 32767}, {-32768.6f, -32768}, {BlankValue, -32768}, {-3.2e38f, -32768}};
    for (const auto& c : cases) EXPECT_EQ(OldInt16FromFloat(c.in), c.stored) << c.in;
}

TEST_F(OldFormatTest, DataConversionsAndBlanks) {
    ASSERT_EQ(Assign2D(table, 1, 4, 1, "", dir.Path("I.VK2")), kOk);
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 1, handle), kOk);
    float line[4] = {2.5f, -32000.0f, -31999.0f, BlankValue};
    ASSERT_EQ(WriteLine2D(table, 1, 0, 4, line, 1), kOk);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);
    const auto bytes = test::ReadBytes(dir.Path("I.VK2"));
    // Four values of 2 bytes each make 8 bytes.
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(static_cast<std::int16_t>(LoadU16(&bytes[0], false)), 2);
    EXPECT_EQ(static_cast<std::int16_t>(LoadU16(&bytes[6], false)), -32768);

    ASSERT_EQ(Open(dir.Path("I.VK2"), 2, 4, 1, 1), kOk);
    float back[4];
    ASSERT_EQ(ReadLine2D(table, 0, 0, 4, back, 1), kOk);
    EXPECT_EQ(back[0], 2.0f);
    // ReadLine2D turns the stored -32000 and -32768 into BlankValue but keeps -31999.
    // ReadLine2DNoBlank returns the stored numbers.
    EXPECT_EQ(back[1], BlankValue);
    EXPECT_EQ(back[2], -31999.0f);
    EXPECT_EQ(back[3], BlankValue);
    ASSERT_EQ(ReadLine2DNoBlank(table, 0, 0, 4, back, 1), kOk);
    EXPECT_EQ(back[1], -32000.0f);
    EXPECT_EQ(back[3], -32768.0f);
    ASSERT_EQ(ReadLine2D(table, 0, 1, 4, back, 1), kRead2DCannotRead);
}

TEST_F(OldFormatTest, CubeSpectraMapBlanksAsLinesDo) {
    ASSERT_EQ(Assign3D(table, 1, 0, 2, 2, 3, "", dir.Path("C.VK3")), kOk);
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 1, handle), kOk);
    float spectrum[3] = {-32000.0f, 7.5f, BlankValue};
    ASSERT_EQ(WriteSpectrum3D(table, 1, 1, 1, 3, spectrum), kOk);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);
    // Each pixel's three channels are stored together. Pixel (1, 1) is the last of 4, so the file
    // ends at 4 * 3 * 2 = 24 bytes.
    EXPECT_EQ(test::ReadBytes(dir.Path("C.VK3")).size(), 24u);  // spectrum (1,1) ends the file
    ASSERT_EQ(Open(dir.Path("C.VK3"), 3, 2, 2, 3), kOk);
    float back[3];
    ASSERT_EQ(ReadSpectrum3D(table, 0, 1, 1, 3, back), kOk);
    EXPECT_EQ(back[0], BlankValue);
    // 7.5 is stored as 7, because halves round toward zero.
    EXPECT_EQ(back[1], 7.0f);
    EXPECT_EQ(back[2], BlankValue);
    // The dump shows and saves back what is stored.
    ASSERT_EQ(ReadSpectrum3DNoBlank(table, 0, 1, 1, 3, back), kOk);
    EXPECT_EQ(back[0], -32000.0f);
    EXPECT_EQ(back[1], 7.0f);
    EXPECT_EQ(back[2], -32768.0f);
}

TEST_F(OldFormatTest, DeletingAnOutputRemovesItsParameterFile) {
    ASSERT_EQ(Assign2D(table, 1, 2, 2, "", dir.Path("I.VK2")), kOk);
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 1, handle), kOk);
    // Passing true to CloseFile deletes both the data file and its parameter file.
    ASSERT_EQ(CloseFile(table, 1, true), kOk);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("I.VK2")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("I.%%%")));
}

TEST_F(OldFormatTest, UnwritableParameterFile) {
    std::filesystem::create_directory(dir.Path("I.%%%"));
    // A directory, made non-empty so it cannot be replaced, occupies the parameter file name,
    // which makes CreateFile fail with kOldParamsCannotCreate.
    std::filesystem::create_directory(dir.Path("I.%%%/x"));  // a non-empty directory cannot be replaced
    ASSERT_EQ(Assign2D(table, 1, 2, 2, "", dir.Path("I.VK2")), kOk);
    int handle = 0;
    EXPECT_EQ(CreateFile(table, 1, 1, handle), kOldParamsCannotCreate);
}

}  // namespace
}  // namespace kvw
