/*
 * Tests the native file layout. Float32 data is followed by a 256-byte parameter block, whose last
 * 128 bytes hold the comment. Everything is in either PC byte order or, with swapped set, the
 * reverse order. WordAt and FloatAt read words straight from file bytes, and HandMadeNative builds
 * files with block values the library would reject. The fixture's Create writes through Assign,
 * CreateFile, WriteLine2D and CloseFile. Open assigns slot 0 and calls OpenFile, leaving the
 * dimensions and comment read from the file in the fixture fields. The cases check exact bytes,
 * swap symmetry, dimension mismatch, rejected blocks and files past 2 GiB.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <numeric>
#include <vector>

#include "filesys/byte_order.h"
#include "filesys/data_access.h"
#include "filesys/status_codes.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

// This reads the four bytes at offset as one word, little-endian unless bigEndian is set.
std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset, bool bigEndian = false) {
    return LoadU32(&bytes[offset], bigEndian);
}
float FloatAt(const std::vector<std::uint8_t>& bytes, std::size_t offset, bool bigEndian = false) {
    // bit_cast keeps the word's bits as they are, so 0x3F800000 reads as 1.0f.
    return std::bit_cast<float>(WordAt(bytes, offset, bigEndian));
}

// A native file built byte by byte, for blocks the library would never write.
std::vector<std::uint8_t> HandMadeNative(std::int32_t nbdim, std::int32_t lx, std::int32_t ly, std::int32_t lz,
                                         std::size_t dataBytes, bool bigEndian = false) {
    // The block starts right after the data and is zero-filled, so only words 0 (nbdim) and 3 to 5
    // (lx, ly, lz) are non-zero. The comment goes at block offset 128.
    std::vector<std::uint8_t> bytes(dataBytes + 256, 0);
    auto put = [&](int word, std::int32_t v) {
        StoreU32(&bytes[dataBytes + static_cast<std::size_t>(word) * 4], static_cast<std::uint32_t>(v), bigEndian);
    };
    put(0, nbdim);
    put(3, lx);
    put(4, ly);
    put(5, lz);
    // The 10 bytes copied include the terminating NUL, which ends the comment that OpenFile reads
    // back.
    std::memcpy(&bytes[dataBytes + 128], "hand made", 10);
    return bytes;
}

class NativeFormatTest : public testing::Test {
protected:
    void SetUp() override { InitTable(table); }

    // Creates a native file through the library and writes `values` in order.
    void Create(const std::string& name, int nbdim, int byChannels, int lx, int ly, int lz, int swapped,
                std::vector<float> values, const std::string& comment = "a comment") {
        if (nbdim == 2) {
            ASSERT_EQ(Assign2D(table, 1, lx, ly, comment, name), kOk);
        } else {
            ASSERT_EQ(Assign3D(table, 1, byChannels, lx, ly, lz, comment, name), kOk);
        }
        // The swapped flag must be set after the assign and before CreateFile, so that it governs
        // the order of both the block and the data.
        table.Slot(1).swapped = swapped;
        int handle = -1;
        ASSERT_EQ(CreateFile(table, 1, 0, handle), kOk);
        EXPECT_GT(handle, 0);
        if (!values.empty()) {
            // Whole data area as lines: the position arithmetic is the same for
            // an image and for the lines of a cube.
            const int lines = static_cast<int>(values.size()) / lx;
            for (int line = 0; line < lines; ++line) {
                ASSERT_EQ(WriteLine2D(table, 1, line, lx, &values[static_cast<std::size_t>(line * lx)], 1), kOk);
            }
        }
        ASSERT_EQ(CloseFile(table, 1, false), kOk);
    }

    int Open(const std::string& name, int nbdim, int lx, int ly, int lz, int slot = 0) {
        if (nbdim == 2) {
            EXPECT_EQ(Assign2D(table, slot, lx, ly, "", name), kOk);
        } else {
            EXPECT_EQ(Assign3D(table, slot, 0, lx, ly, lz, "", name), kOk);
        }
        int handle = -1;
        // Kind 0 selects the native format. The returned handle is discarded, and only the status
        // is returned.
        return OpenFile(table, slot, 0, outLx, outLy, outLz, handle, outComment);
    }

    test::TempDir dir;
    DataFileTable table;
    int outLx = 0;
    int outLy = 0;
    int outLz = 0;
    std::string outComment;
};

TEST_F(NativeFormatTest, ImageLayoutToTheByte) {
    const std::string name = dir.Path("IMAGE.KV2");
    std::vector<float> values(100 * 50);
    std::iota(values.begin(), values.end(), 0.0f);
    Create(name, 2, 0, 100, 50, 1, 0, values, "hello");
    const auto bytes = test::ReadBytes(name);
    // The data is 100 * 50 floats of 4 bytes (20000 bytes) plus the 256-byte block, and value 123
    // sits at byte 492.
    ASSERT_EQ(bytes.size(), 20256u);
    EXPECT_EQ(FloatAt(bytes, 4 * 123), 123.0f);
    const std::size_t block = 20000;
    struct Word {
        int word;
        std::uint32_t bits;
    };
    // Words 1 and 2 hold four spaces each. 0x3F800000 is 1.0f, at words 6, 9 and 12. Words 3 to 5
    // are lx, ly and lz.
    const Word expected[] = {
        {0, 2},           {1, 0x20202020u}, {2, 0x20202020u}, {3, 100},          {4, 50},  {5, 1},
        {6, 0x3F800000u}, {7, 1},           {8, 1},           {9, 0x3F800000u},  {10, 0},  {11, 0},
        {12, 0x3F800000u}, {13, 1000},      {14, 1},          {15, 0},           {31, 0},
    };
    for (const auto& w : expected) EXPECT_EQ(WordAt(bytes, block + 4 * static_cast<std::size_t>(w.word)), w.bits) << w.word;
    const std::string commentArea(bytes.begin() + 20128, bytes.end());
    // The comment area is 5 + 1 + 122 = 128 bytes: the text, one NUL, then spaces to fill.
    EXPECT_EQ(commentArea, std::string("hello") + '\0' + std::string(122, ' '));
}

TEST_F(NativeFormatTest, CubeBlockWordsAndReadBack) {
    const std::string name = dir.Path("CUBE.KV3");
    const CubeParameters given{.byChannels = 0, .lx = 3, .ly = 2, .lz = 4, .scale = 0.5f, .ix0 = 7, .iy0 = 8,
                               .zoom = 2.0f, .p0 = 790.0f, .xlp0 = 6563.0f, .xl0 = 6570.0f, .vr0 = 12.0f,
                               .corrv = -3.5f, .xl1 = 6600.5f, .xil = 8.5f};
    ASSERT_EQ(Assign3DFull(table, 1, given, "cube comment", name), kOk);
    table.Slot(1).vr1 = 44.0f;
    table.Slot(1).xik = 281.0f;
    table.Slot(1).id = {'K', 'O', 'R', 'V', 'A', 'w', '0', '1'};
    table.Slot(1).swapped = 0;
    int handle = -1;
    ASSERT_EQ(CreateFile(table, 1, 0, handle), kOk);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);

    const auto bytes = test::ReadBytes(name);
    ASSERT_EQ(bytes.size(), 3u * 2 * 4 * 4 + 256);
    // The block follows 3 * 2 * 4 floats, that is 96 data bytes.
    const std::size_t block = 96;
    EXPECT_EQ(WordAt(bytes, block), 3u);
    EXPECT_EQ(std::string(bytes.begin() + block + 4, bytes.begin() + block + 12), "KORVAw01");
    const float floats[] = {6600.5f, 8.5f, 12.0f, -3.5f, 790.0f, 6563.0f, 6570.0f, 44.0f, 281.0f};
    // Block words 10 to 18 hold xl1, xil, vr0, corrv, p0, xlp0, xl0, vr1 and xik in that order,
    // and word 19 stays zero.
    for (int w = 10; w <= 18; ++w) EXPECT_EQ(FloatAt(bytes, block + 4 * static_cast<std::size_t>(w)), floats[w - 10]) << w;
    EXPECT_EQ(WordAt(bytes, block + 4 * 19), 0u);

    // The table is reset first, so every field checked below can only have come from the file's
    // block.
    InitTable(table);
    ASSERT_EQ(Open(name, 3, 3, 2, 4), kOk);
    const FileSlot& s = table.Slot(0);
    EXPECT_EQ(s.byChannels, 0);
    EXPECT_EQ(s.swapped, 0);
    EXPECT_EQ(std::string(s.id.begin(), s.id.end()), "KORVAw01");
    EXPECT_EQ(s.scale, 0.5f);
    EXPECT_EQ(s.ix0, 7);
    EXPECT_EQ(s.iy0, 8);
    EXPECT_EQ(s.zoom, 2.0f);
    EXPECT_EQ(s.xl1, 6600.5f);
    EXPECT_EQ(s.xil, 8.5f);
    EXPECT_EQ(s.vr0, 12.0f);
    EXPECT_EQ(s.corrv, -3.5f);
    EXPECT_EQ(s.p0, 790.0f);
    EXPECT_EQ(s.xlp0, 6563.0f);
    EXPECT_EQ(s.xl0, 6570.0f);
    EXPECT_EQ(s.vr1, 44.0f);
    EXPECT_EQ(s.xik, 281.0f);
    EXPECT_EQ(outComment, "cube comment");
}

struct SwapCase {
    const char* name;
    int nbdim;
    int byChannels;
    int lx, ly, lz;
};
void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class NativeSwapTest : public NativeFormatTest, public testing::WithParamInterface<SwapCase> {};

// Output codes 22 and 23 differ from 0 and 5 only by the byte order of every
// parameter word and data value; the comment is the same.
TEST_P(NativeSwapTest, SwappedFileIsThePcFileWordReversed) {
    const SwapCase& c = GetParam();
    std::vector<float> values(static_cast<std::size_t>(c.lx * c.ly * c.lz));
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1.5f * static_cast<float>(i) - 7.25f;
    Create(dir.Path("PC.KV3"), c.nbdim, c.byChannels, c.lx, c.ly, c.lz, 0, values);
    Create(dir.Path("UNIX.KV3"), c.nbdim, c.byChannels, c.lx, c.ly, c.lz, 1, values);
    const auto pc = test::ReadBytes(dir.Path("PC.KV3"));
    const auto unix = test::ReadBytes(dir.Path("UNIX.KV3"));
    ASSERT_EQ(pc.size(), unix.size());
    // Every word before the 128-byte comment area is compared. The PC file is read little-endian
    // and the swapped file big-endian, and the comment bytes must be identical.
    const std::size_t words = (pc.size() - 128) / 4;
    for (std::size_t w = 0; w < words; ++w) EXPECT_EQ(WordAt(pc, 4 * w), WordAt(unix, 4 * w, true)) << w;
    EXPECT_TRUE(std::equal(pc.end() - 128, pc.end(), unix.end() - 128));

    // And it reads back as the same values, with the byte order detected.
    ASSERT_EQ(Open(dir.Path("UNIX.KV3"), c.nbdim, c.lx, c.ly, c.lz), kOk);
    EXPECT_EQ(table.Slot(0).swapped, 1);
    EXPECT_EQ(table.Slot(0).byChannels, c.byChannels);
    std::vector<float> line(static_cast<std::size_t>(c.lx));
    ASSERT_EQ(ReadLine2D(table, 0, 1, c.lx, line.data(), 1), kOk);
    EXPECT_EQ(line[1], values[static_cast<std::size_t>(c.lx + 1)]);
}

const SwapCase kSwapCases[] = {
    {"Image", 2, 0, 5, 3, 1},
    {"CubeBySpectra", 3, 0, 4, 3, 2},
    {"CubeByChannels", 3, 1, 4, 3, 2},
};
INSTANTIATE_TEST_SUITE_P(Native, NativeSwapTest, testing::ValuesIn(kSwapCases),
                         [](const testing::TestParamInfo<SwapCase>& p) { return p.param.name; });

TEST_F(NativeFormatTest, SwappedChannelCubeStartsItsBlockWithMinusThreeReversed) {
    // A by-channels cube of 2 x 2 x 2 floats has 32 data bytes, so its block starts at byte 32.
    // Its first word is -3, stored big-endian as FF FF FF FD.
    Create(dir.Path("C.KV3"), 3, 1, 2, 2, 2, 1, {});
    const auto bytes = test::ReadBytes(dir.Path("C.KV3"));
    const std::vector<std::uint8_t> first(bytes.begin() + 32, bytes.begin() + 36);
    EXPECT_EQ(first, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFD}));
}

TEST_F(NativeFormatTest, SwappedWriteLeavesTheCallersArrayReversed) {
    ASSERT_EQ(Assign2D(table, 1, 2, 1, "", dir.Path("S.KV2")), kOk);
    table.Slot(1).swapped = 1;
    int handle = -1;
    ASSERT_EQ(CreateFile(table, 1, 0, handle), kOk);
    float values[2] = {1.0f, 2.0f};
    ASSERT_EQ(WriteLine2D(table, 1, 0, 2, values, 1), kOk);
    // After a swapped write, the caller's array holds the byte-reversed words: 1.0f (0x3F800000)
    // becomes 0x0000803F. A caller reusing the array must reload its values.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(values[0]), 0x0000803Fu);
    const auto bytes = test::ReadBytes(dir.Path("S.KV2"));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<std::uint8_t>{0x3F, 0x80, 0x00, 0x00}));
}

TEST_F(NativeFormatTest, DimensionsReadReplaceTheAssignedOnesWith47) {
    Create(dir.Path("C.KV3"), 3, 0, 10, 10, 5, 0, {});
    // The file is 10 * 10 * 5 floats of 4 bytes (2000 bytes) plus 256, which is 2256.
    EXPECT_EQ(test::ReadBytes(dir.Path("C.KV3")).size(), 2256u);
    // Opening with lz=4 returns kOpenDimensionsDisagree, and the out-parameters carry the file's
    // own 10, 10 and 5 instead.
    EXPECT_EQ(Open(dir.Path("C.KV3"), 3, 10, 10, 4), kOpenDimensionsDisagree);
    EXPECT_EQ(outLx, 10);
    EXPECT_EQ(outLy, 10);
    EXPECT_EQ(outLz, 5);
}

struct BadFileCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int assignedNbdim;
    int status;
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class NativeBadFileTest : public NativeFormatTest, public testing::WithParamInterface<BadFileCase> {};

TEST_P(NativeBadFileTest, EndsInAStatusCode) {
    const BadFileCase& c = GetParam();
    test::WriteBytes(dir.Path("BAD.KV3"), c.bytes);
    // Every case is opened with dimensions 2, 2, 2, and only the assigned nbdim varies.
    EXPECT_EQ(Open(dir.Path("BAD.KV3"), c.assignedNbdim, 2, 2, 2), c.status);
}

// Data sizes are in bytes: a 2 x 2 x 2 cube needs 32. 7 is read as neither 2, 3 nor -3 in either
// byte order. 2 x 2 x 3 needs 48 bytes but the file holds 32. A file shorter than 256 bytes cannot
// hold a block, and an empty file has no length.
const BadFileCase kBadFiles[] = {
    {"CubeIntoImageSlot", HandMadeNative(3, 2, 2, 2, 32), 2, kReadParamsIncoherent},
    {"ImageIntoCubeSlot", HandMadeNative(2, 2, 2, 1, 16), 3, kReadParamsIncoherent},
    {"ChannelCubeIntoImageSlot", HandMadeNative(-3, 2, 2, 2, 32), 2, kReadParamsIncoherent},
    {"NoNbdimInEitherOrder", HandMadeNative(7, 2, 2, 2, 32), 3, kReadParamsIncoherent},
    {"NegativeDimension", HandMadeNative(3, -2, 2, 2, 32), 3, kReadParamsIncoherent},
    {"ZeroDimension", HandMadeNative(3, 2, 0, 2, 32), 3, kReadParamsIncoherent},
    {"ImageWithSeveralChannels", HandMadeNative(2, 2, 2, 3, 48), 2, kReadParamsIncoherent},
    {"MoreDataThanTheFileHolds", HandMadeNative(3, 2, 2, 3, 32), 3, kReadParamsIncoherent},
    {"AbsurdDimensions", HandMadeNative(3, 2000000000, 2000000000, 2000000000, 32), 3, kReadParamsIncoherent},
    {"SwappedBadDimensions", HandMadeNative(3, 2, 2, 9, 32, true), 3, kReadParamsIncoherent},
    {"ShorterThanABlock", std::vector<std::uint8_t>(100, 0), 3, kReadParamsCannotSeek},
    {"Empty", {}, 3, kOpenNoLength},
};
INSTANTIATE_TEST_SUITE_P(Native, NativeBadFileTest, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFileCase>& p) { return p.param.name; });

TEST_F(NativeFormatTest, HandMadeGoodFileStillOpens) {
    // This is a big-endian block with nbdim -3 and the required data size. It opens as a
    // by-channels cube, and its comment is read up to the NUL.
    test::WriteBytes(dir.Path("OK.KV3"), HandMadeNative(-3, 2, 2, 2, 32, true));
    EXPECT_EQ(Open(dir.Path("OK.KV3"), 3, 2, 2, 2), kOk);
    EXPECT_EQ(table.Slot(0).byChannels, 1);
    EXPECT_EQ(outComment, "hand made");
}

// 1024 x 1024 x 520 floats is past 2 GiB: the block and the last spectrum lie
// beyond any 32-bit offset. The file is sparse, so this costs no disk.
TEST_F(NativeFormatTest, CubePast2GiBIsAddressedWith64BitOffsets) {
    const std::string name = dir.Path("BIG.KV3");
    // The data is 1024 * 1024 * 520 * 4 = 2181038080 bytes, above 2^31 = 2147483648.
    constexpr int kLx = 1024, kLy = 1024, kLz = 520;
    ASSERT_EQ(Assign3D(table, 1, 0, kLx, kLy, kLz, "big", name), kOk);
    table.Slot(1).swapped = 0;
    int handle = -1;
    ASSERT_EQ(CreateFile(table, 1, 0, handle), kOk);
    std::vector<float> spectrum(kLz);
    std::iota(spectrum.begin(), spectrum.end(), 1.0f);
    // Only the last spectrum, x=1023 and y=1023, is written, so every other value is left
    // unwritten.
    ASSERT_EQ(WriteSpectrum3D(table, 1, kLx - 1, kLy - 1, kLz, spectrum.data()), kOk);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);
    EXPECT_EQ(std::filesystem::file_size(name), std::uint64_t{kLx} * kLy * kLz * 4 + 256);

    ASSERT_EQ(Open(name, 3, kLx, kLy, kLz), kOk);
    std::vector<float> back(kLz, 0.0f);
    ASSERT_EQ(ReadSpectrum3D(table, 0, kLx - 1, kLy - 1, kLz, back.data()), kOk);
    EXPECT_EQ(back, spectrum);
    EXPECT_EQ(outComment, "big");
}

}  // namespace
}  // namespace kvw
