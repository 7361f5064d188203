/*
 * End-to-end tests of the DIZODIRU conversion command. Each test writes input files into a
 * temporary directory, runs a command string through ExecuteCommand with a recording frontend, and
 * then checks several results: the output bytes or FITS contents and keywords, the dialogs raised,
 * the progress display, and which files remain in the directory. Cube values come from Value, so a
 * value shows where it came from. BySpectra and ByChannels give the two element orders, and
 * NativeData and ReadFits decode the outputs for comparison. Settings written into context.job,
 * such as the memory budget, macro mode or default directory, stay in place for the later Runs of
 * the same test.
 */
#include <gtest/gtest.h>

#include <fitsio.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "command/execution.h"
#include "filesys/byte_order.h"
#include "support/native_files.h"
#include "support/recording_frontend.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

// Cubes here have three different dimensions, so a transposition or a flip
// cannot pass unseen. Value of (x, y, c): 100*c + 10*y + x.
constexpr int kLx = 4, kLy = 5, kLz = 3;
// Each value is distinct as long as x and y stay below 10, which holds for the default 4 x 5 x 3
// cube; for example (3, 4, 2) gives 243.
float Value(int x, int y, int c) { return static_cast<float>(100 * c + 10 * y + x); }

// Channel is innermost, then x, then y, so element (y*lx + x)*lz + c holds (x, y, c); with the
// defaults, element 5 is (1, 0, 2) = 201.
std::vector<float> BySpectra(int lx = kLx, int ly = kLy, int lz = kLz) {
    std::vector<float> v;
    for (int y = 0; y < ly; ++y)
        for (int x = 0; x < lx; ++x)
            for (int c = 0; c < lz; ++c) v.push_back(Value(x, y, c));
    return v;
}

// x is innermost, then y, then channel, so element (c*ly + y)*lx + x holds (x, y, c); with the
// defaults, element 20 is (0, 0, 1) = 100.
std::vector<float> ByChannels(int lx = kLx, int ly = kLy, int lz = kLz) {
    std::vector<float> v;
    for (int c = 0; c < lz; ++c)
        for (int y = 0; y < ly; ++y)
            for (int x = 0; x < lx; ++x) v.push_back(Value(x, y, c));
    return v;
}

// The data area of a native file (or a whole raw float file), little-endian.
std::vector<float> NativeData(const std::string& name, std::size_t count, bool bigEndian = false) {
    // The whole file is read from byte 0, which matches native files only because their data lead
    // the file.
    const auto bytes = test::ReadBytes(name);
    std::vector<float> v;
    // Stops at count values or at the last whole 4-byte word, so a short file yields a shorter
    // vector and fails the equality checks instead of reading past the end.
    for (std::size_t i = 0; i < count && 4 * i + 4 <= bytes.size(); ++i) {
        // bit_cast keeps the exact bits, so blanks and the sign of zero survive into the
        // comparison.
        v.push_back(std::bit_cast<float>(LoadU32(&bytes[4 * i], bigEndian)));
    }
    return v;
}

// Every value of a FITS file in its own element order, and its DATAMIN/DATAMAX.
struct FitsContent {
    // Values are in FITS element order, with the first axis varying fastest.
    std::vector<float> values;
    float dataMin = 0.0f;
    float dataMax = 0.0f;
    // Only the first naxis entries are used for the element count.
    long axes[3] = {0, 0, 0};
};
// Opens the primary image, reads every pixel as float, then reads both extreme keywords.
FitsContent ReadFits(const std::string& name) {
    FitsContent content;
    fitsfile* f = nullptr;
    // CFITSIO calls do nothing once status is nonzero, so the single check at the end reports the
    // first failing step, whether that is an open, a read or a missing DATAMIN/DATAMAX.
    int status = 0, naxis = 0, anyNull = 0;
    fits_open_diskfile(&f, name.c_str(), READONLY, &status);
    fits_get_img_dim(f, &naxis, &status);
    fits_get_img_size(f, 3, content.axes, &status);
    long count = 1;
    for (int i = 0; i < naxis; ++i) count *= content.axes[i];
    content.values.resize(static_cast<std::size_t>(count));
    // A null value of 0 asks CFITSIO for no null substitution, so stored values come back as they
    // are.
    fits_read_img_flt(f, 0, 1, count, 0.0f, content.values.data(), &anyNull, &status);
    fits_read_key_flt(f, "DATAMIN", &content.dataMin, nullptr, &status);
    fits_read_key_flt(f, "DATAMAX", &content.dataMax, nullptr, &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0) << name;
    return content;
}

// Each test gets a fresh temporary directory, frontend and context.
class ConversionTest : public testing::Test {
protected:
    ExecutionOutcome Run(const std::string& command) {
        // Dialogs are cleared first so that each command's dialogs are counted alone;
        // CheckFailures expects exactly one per command.
        frontend.dialogs.clear();
        return ExecuteCommand(context, command, 0);
    }
    std::string P(const std::string& name) const { return dir.Path(name); }
    // Nothing but the named files is left in the directory (no temporary file).
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        // Sorting makes the comparison with the literal name lists independent of directory order.
        for (const auto& e : std::filesystem::directory_iterator(dir.Root())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    void ExpectCompleted(const ExecutionOutcome& outcome) {
        EXPECT_EQ(outcome.decodeResult, 0);
        EXPECT_TRUE(outcome.converted);
        EXPECT_EQ(outcome.engineResult, EngineResult::kCompleted)
            << (frontend.dialogs.empty() ? std::string() : frontend.dialogs.back().text);
        // The streamed message is built only when the check fails, so front() is reached only when
        // a dialog exists.
        EXPECT_TRUE(frontend.dialogs.empty()) << frontend.dialogs.front().text;
        EXPECT_EQ(frontend.Text(ProgressField::kStatus), "Terminated");
        EXPECT_EQ(frontend.statusColour, StatusColour::kGreen);
    }

    test::TempDir dir;
    test::RecordingFrontend frontend;
    // Declared after frontend, so frontend is already constructed when context takes it.
    Context context{frontend};
};

// Code 0 is the native cube by spectra and 5 the native cube by channels; converting there and
// back must reproduce the input bytes, header included, and a 5-to-5 conversion must copy them
// exactly.
TEST_F(ConversionTest, NativeReorderingsRoundTrip) {
    test::WriteNativeCube(P("sp.kv3"), 0, kLx, kLy, kLz, BySpectra());
    ExpectCompleted(Run("DIZODIRU 3D3D tin=0 tout=5 fin=" + P("sp.kv3") + " fout=" + P("ch.kv3") + " ;"));
    EXPECT_EQ(NativeData(P("ch.kv3"), kLx * kLy * kLz), ByChannels());
    ExpectCompleted(Run("DIZODIRU 3D3D tin=5 tout=0 fin=" + P("ch.kv3") + " fout=" + P("back.kv3") + " ;"));
    EXPECT_EQ(test::ReadBytes(P("back.kv3")), test::ReadBytes(P("sp.kv3")));
    ExpectCompleted(Run("DIZODIRU 3D3D tin=5 tout=5 fin=" + P("ch.kv3") + " fout=" + P("ch2.kv3") + " ;"));
    EXPECT_EQ(test::ReadBytes(P("ch2.kv3")), test::ReadBytes(P("ch.kv3")));
    EXPECT_EQ(Files(), (std::vector<std::string>{"back.kv3", "ch.kv3", "ch2.kv3", "sp.kv3"}));
}

TEST_F(ConversionTest, ReorderingsAgreeInMemoryAndThroughTheFile) {
    // Sizes past the transposes' 16 x 16 tiles with remainders; a budget of 0
    // sends the cube through the temporary file, the default keeps it in memory.
    constexpr int lx = 37, ly = 23, lz = 19;
    // 37 x 23 x 19 = 16169 values.
    const std::size_t count = std::size_t{lx} * ly * lz;
    test::WriteNativeCube(P("sp.kv3"), 0, lx, ly, lz, BySpectra(lx, ly, lz));
    // The second argument 1 writes a cube ordered by channels.
    test::WriteNativeCube(P("ch.kv3"), 1, lx, ly, lz, ByChannels(lx, ly, lz));
    // The raw codes carry no dimensions, so lx, ly and nc must be given.
    const std::string dims = " lx=37 ly=23 nc=19 fin=";
    struct Case {
        std::string command;
        std::string out;
        bool byChannels;
    };
    const std::vector<Case> cases = {
        {"tin=0 tout=5 fin=" + P("sp.kv3"), "o.kv3", true},
        {"tin=5 tout=0 fin=" + P("ch.kv3"), "o.kv3", false},
        {"tin=7 tout=9" + dims + P("sp.kv3"), "o.raw", true},  // a native file's data lead it
        {"tin=9 tout=7" + dims + P("ch.kv3"), "o.raw", false},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::uint8_t>> outputs;
        // Each case runs once in memory and once through the temporary file, and both runs must
        // write the same bytes.
        for (const std::int64_t budget : {kDefaultMemoryBudget, std::int64_t{0}}) {
            context.job.memoryBudget = budget;
            ExpectCompleted(Run("DIZODIRU 3D3D " + c.command + " fout=" + P(c.out) + " ;"));
            outputs.push_back(test::ReadBytes(P(c.out)));
        }
        EXPECT_EQ(outputs[0], outputs[1]) << c.command;
        EXPECT_EQ(NativeData(P(c.out), count), c.byChannels ? ByChannels(lx, ly, lz) : BySpectra(lx, ly, lz))
            << c.command;
        EXPECT_EQ(Files(), (std::vector<std::string>{"ch.kv3", c.out, "sp.kv3"})) << c.command;
        // Removed so the next case starts with only the two inputs present.
        std::filesystem::remove(P(c.out));
    }
    // The Zyn coders read and fill the ordered cube in memory or in the file.
    std::vector<std::vector<std::uint8_t>> coded;
    // Both budgets must also give identical Zyn files and the same cube when read back.
    for (const std::int64_t budget : {kDefaultMemoryBudget, std::int64_t{0}}) {
        context.job.memoryBudget = budget;
        ExpectCompleted(Run("DIZODIRU 3D3D tin=0 tout=2 fin=" + P("sp.kv3") + " fout=" + P("z.") + " ;"));
        coded.push_back(test::ReadBytes(P("z.")));
        ExpectCompleted(Run("DIZODIRU 3D3D tin=2 tout=0 fin=" + P("z.") + " fout=" + P("back.kv3") + " ;"));
        EXPECT_EQ(NativeData(P("back.kv3"), count), BySpectra(lx, ly, lz)) << budget;
        EXPECT_EQ(Files(), (std::vector<std::string>{"back.kv3", "ch.kv3", "sp.kv3", "z."})) << budget;
        std::filesystem::remove(P("z."));
        std::filesystem::remove(P("back.kv3"));
    }
    EXPECT_EQ(coded[0], coded[1]);
}

TEST_F(ConversionTest, SpectraToRawFloatByChannelsIsChannelOutermost) {
    test::WriteNativeCube(P("sp.kv3"), 0, 3, 2, 4, BySpectra(3, 2, 4));
    ExpectCompleted(Run("DIZODIRU 3D3D tin=0 tout=9 fin=" + P("sp.kv3") + " fout=" + P("out.raw") + " ;"));
    // 24 floats in 96 bytes, so the raw output has no header.
    EXPECT_EQ(test::ReadBytes(P("out.raw")).size(), 24u * 4);
    EXPECT_EQ(NativeData(P("out.raw"), 24), ByChannels(3, 2, 4));
    // Unix order, and back by spectra through the raw reader.
    ExpectCompleted(Run("DIZODIRU 3D3D tin=0 tout=13 fin=" + P("sp.kv3") + " fout=" + P("be.raw") + " ;"));
    // Code 13 writes the same channel order in big-endian bytes.
    EXPECT_EQ(NativeData(P("be.raw"), 24, true), ByChannels(3, 2, 4));
    // Reading raw needs the dimensions again, here 3 x 2 x 4.
    ExpectCompleted(Run("DIZODIRU 3D3D tin=13 tout=0 lx=3 ly=2 nc=4 fin=" + P("be.raw") + " fout=" + P("sp2.kv3") + " ;"));
    EXPECT_EQ(NativeData(P("sp2.kv3"), 24), BySpectra(3, 2, 4));
}

TEST_F(ConversionTest, FitsRowOrders) {
    test::WriteNativeCube(P("sp.kv3"), 0, kLx, kLy, kLz, BySpectra());
    test::WriteNativeCube(P("ch.kv3"), 1, kLx, kLy, kLz, ByChannels());
    // Spectra to FITS by spectra: the library's line y is FITS plane ly-1-y,
    // and the engine turns the cube over once more: FITS row 1 holds line 0.
    ExpectCompleted(Run("DIZODIRU 3D3D tin=0 tout=3 fin=" + P("sp.kv3") + " fout=" + P("sp.fits") + " ;"));
    const FitsContent sp = ReadFits(P("sp.fits"));
    // The channel is the first FITS axis, so each FITS row holds one spectrum.
    EXPECT_EQ(sp.axes[0], kLz);
    EXPECT_EQ(sp.axes[1], kLx);
    EXPECT_EQ(sp.axes[2], kLy);
    EXPECT_EQ(sp.values, BySpectra());
    EXPECT_EQ(sp.dataMin, 0.0f);
    // The largest value is Value(3, 4, 2) = 243.
    EXPECT_EQ(sp.dataMax, Value(kLx - 1, kLy - 1, kLz - 1));
    ExpectCompleted(Run("DIZODIRU 3D3D tin=3 tout=0 fin=" + P("sp.fits") + " fout=" + P("sp2.kv3") + " ;"));
    EXPECT_EQ(NativeData(P("sp2.kv3"), kLx * kLy * kLz), BySpectra());

    // By channels to FITS -32 by channels through the same ordering: no engine
    // flip, so each plane is stored bottom up like an image.
    ExpectCompleted(Run("DIZODIRU 3D3D tin=5 tout=4 fin=" + P("ch.kv3") + " fout=" + P("ch.fits") + " ;"));
    const FitsContent ch = ReadFits(P("ch.fits"));
    // Written by channels, the first axis is x and the third the channel.
    EXPECT_EQ(ch.axes[0], kLx);
    EXPECT_EQ(ch.axes[2], kLz);
    // Element 0 is line ly-1 of channel 0: Value(0, 4, 0) = 40.
    EXPECT_EQ(ch.values[0], Value(0, kLy - 1, 0));
    // Element 20 starts the second plane, again on the last line: Value(0, 4, 1) = 140.
    EXPECT_EQ(ch.values[static_cast<std::size_t>(kLx * kLy)], Value(0, kLy - 1, 1));

    // Spectra to FITS -32 by channels reverses the lines, FITS -64 does not.
    ExpectCompleted(Run("DIZODIRU 3D3D tin=0 tout=4 fin=" + P("sp.kv3") + " fout=" + P("r32.fits") + " ;"));
    ExpectCompleted(Run("DIZODIRU 3D3D tin=0 tout=15 fin=" + P("sp.kv3") + " fout=" + P("r64.fits") + " ;"));
    // From spectra, code 4 reverses the lines, so FITS element order equals ByChannels, while code
    // 15 matches the bottom-up planes of ch.fits.
    EXPECT_EQ(ReadFits(P("r32.fits")).values, ByChannels());
    EXPECT_EQ(ReadFits(P("r64.fits")).values, ch.values);
    // Every FITS cube carries its true extremes, whichever routine wrote it.
    const float top = Value(kLx - 1, kLy - 1, kLz - 1);
    for (const char* name : {"ch.fits", "r32.fits", "r64.fits"}) {
        EXPECT_EQ(ReadFits(P(name)).dataMin, 0.0f) << name;
        EXPECT_EQ(ReadFits(P(name)).dataMax, top) << name;
    }
    // b=1 adds one to every value, so the extremes become 1 and 244.
    ExpectCompleted(Run("DIZODIRU 3D3D tin=5 tout=14 b=1 fin=" + P("ch.kv3") + " fout=" + P("sp64.fits") + " ;"));
    EXPECT_EQ(ReadFits(P("sp64.fits")).dataMin, 1.0f);
    EXPECT_EQ(ReadFits(P("sp64.fits")).dataMax, top + 1.0f);
    // And the FITS -32 cube by channels comes back by spectra unchanged.
    ExpectCompleted(Run("DIZODIRU 3D3D tin=4 tout=0 b=0 fin=" + P("r32.fits") + " fout=" + P("sp3.kv3") + " ;"));
    EXPECT_EQ(NativeData(P("sp3.kv3"), kLx * kLy * kLz), BySpectra());
}

TEST_F(ConversionTest, ImageNormalisationAndDataMinMax) {
    // A raw PC int16 image of 3 x 2 to FITS 16 with a = 2.
    test::WriteBytes(P("in.raw"), std::vector<std::uint8_t>{1, 0, 0xFE, 0xFF, 7, 0, 3, 0, 0, 0, 9, 0});
    ExpectCompleted(Run("DIZODIRU 2D2D tin=6 tout=18 lx=3 ly=2 a=2 fin=" + P("in.raw") + " fout=" + P("out.fits") + " ;"));
    const FitsContent out = ReadFits(P("out.fits"));
    EXPECT_EQ(out.dataMin, -4.0f);
    // The extremes are those of the scaled values, -4 and 18.
    EXPECT_EQ(out.dataMax, 18.0f);
    // Line 0 of the raw file is the top line, FITS row 2.
    EXPECT_EQ(out.values, (std::vector<float>{6, 0, 18, 2, -4, 14}));
}

TEST_F(ConversionTest, RawInt16OutputLimitsAndTruncates) {
    // Values past both int16 limits, two fractions of opposite sign, and a blank.
    test::WriteNativeImage(P("in.kv2"), 5, 1, {1e6f, -1e6f, 12.7f, -12.7f, BlankValue});
    ExpectCompleted(Run("DIZODIRU 2D2D tin=0 tout=6 fin=" + P("in.kv2") + " fout=" + P("out.raw") + " ;"));
    const auto bytes = test::ReadBytes(P("out.raw"));
    ASSERT_EQ(bytes.size(), 10u);
    std::vector<int> values;
    // LoadU16 reads little-endian, and the int16 cast restores the sign.
    for (std::size_t i = 0; i < 5; ++i) values.push_back(static_cast<std::int16_t>(LoadU16(&bytes[2 * i], false)));
    // 1e6 and -1e6 clip to the limits, 12.7 and -12.7 truncate toward zero, and the blank becomes
    // -32768.
    EXPECT_EQ(values, (std::vector<int>{32767, -32768, 12, -12, -32768}));
    // Blank values pass normalisation untouched.
    ExpectCompleted(Run("DIZODIRU 2D2D tin=0 tout=7 a=2 b=1 fin=" + P("in.kv2") + " fout=" + P("f.raw") + " ;"));
    // 2*12.7+1 = 26.4 and -25.4+1 = -24.4.
    EXPECT_EQ(NativeData(P("f.raw"), 5), (std::vector<float>{2e6f + 1, -2e6f + 1, 26.4f, -24.4f, BlankValue}));
}

TEST_F(ConversionTest, SwappedOutputsAndCodeRewrite) {
    test::WriteNativeCube(P("sp.kv3"), 0, kLx, kLy, kLz, BySpectra());
    // Code 23 is rewritten to 5 in the job, and the data are stored big-endian by channels.
    ExpectCompleted(Run("DIZODIRU 3D3D tin=0 tout=23 fin=" + P("sp.kv3") + " fout=" + P("u.kv3") + " ;"));
    EXPECT_EQ(context.job.tout, 5);
    EXPECT_EQ(NativeData(P("u.kv3"), kLx * kLy * kLz, true), ByChannels());
    // Likewise code 22 becomes 0, by spectra and big-endian.
    ExpectCompleted(Run("DIZODIRU 3D3D tin=5 tout=22 fin=" + P("u.kv3") + " fout=" + P("u2.kv3") + " ;"));
    EXPECT_EQ(context.job.tout, 0);
    EXPECT_EQ(NativeData(P("u2.kv3"), kLx * kLy * kLz, true), BySpectra());
}

TEST_F(ConversionTest, ZynRoundTrip) {
    std::vector<float> v = BySpectra();
    v[7] = -20000.0f;  // a difference that needs a wide word class
    test::WriteNativeCube(P("sp.kv3"), 0, kLx, kLy, kLz, v);
    ExpectCompleted(Run("DIZODIRU 3D3D tin=0 tout=2 fin=" + P("sp.kv3") + " fout=" + P("cube.") + " ;"));
    const std::string header = test::ReadText(P("cube.")).substr(0, 256);
    // "new" followed by lx, ly and nc, each right-aligned in five characters, makes 18 characters.
    EXPECT_EQ(header.substr(0, 18), "new    4    5    3");
    // The input's comment (empty here), then spaces to the end of the header.
    EXPECT_EQ(header.substr(18), std::string(238, ' '));
    ExpectCompleted(Run("DIZODIRU 3D3D tin=2 tout=0 fin=" + P("cube.") + " fout=" + P("back.kv3") + " ;"));
    // All values are integers within 16 bits, so the round trip is exact.
    EXPECT_EQ(NativeData(P("back.kv3"), kLx * kLy * kLz), v);
    EXPECT_EQ(Files(), (std::vector<std::string>{"back.kv3", "cube.", "sp.kv3"}));
}

TEST_F(ConversionTest, ZynOutputIsNormalised) {
    std::vector<float> v = BySpectra();
    v[1] = -5.0f;
    v[2] = -3.7f;
    test::WriteNativeCube(P("sp.kv3"), 0, kLx, kLy, kLz, v);
    ExpectCompleted(Run("DIZODIRU 3D3D tin=0 tout=2 a=2 b=1 fin=" + P("sp.kv3") + " fout=" + P("Z.") + " ;"));
    // a=1 and b=0 on the way back leave the stored integers unchanged.
    ExpectCompleted(Run("DIZODIRU 3D3D tin=2 tout=0 a=1 b=0 fin=" + P("Z.") + " fout=" + P("back.kv3") + " ;"));
    // Zyn values are 16-bit integers: 2*v + 1, truncated toward zero.
    std::vector<float> expected;
    for (const float value : v) expected.push_back(std::trunc(value * 2.0f + 1.0f));
    const std::vector<float> back = NativeData(P("back.kv3"), v.size());
    EXPECT_EQ(back, expected);
    // Guards the indexing below.
    ASSERT_EQ(back.size(), v.size());
    // 2 * -5 + 1 = -9, and 2 * -3.7 + 1 = -6.4 truncates to -6.
    EXPECT_EQ(back[1], -9.0f);
    EXPECT_EQ(back[2], -6.0f);
}

TEST_F(ConversionTest, OldFormatCubeKeepsItsBlanks) {
    std::vector<float> v = BySpectra();
    // Blanks inside the cube and at its last element must both survive code 1.
    v[4] = BlankValue;
    v[v.size() - 1] = BlankValue;
    test::WriteNativeCube(P("sp.kv3"), 0, kLx, kLy, kLz, v);
    ExpectCompleted(Run("DIZODIRU 3D3D tin=0 tout=1 fin=" + P("sp.kv3") + " fout=" + P("OLD.VK3") + " ;"));
    ExpectCompleted(Run("DIZODIRU 3D3D tin=1 tout=0 fin=" + P("OLD.VK3") + " fout=" + P("back.kv3") + " ;"));
    EXPECT_EQ(NativeData(P("back.kv3"), v.size()), v);
}

TEST_F(ConversionTest, ZynWithAChannelOrderedCubeIsALimitation) {
    test::WriteNativeCube(P("ch.kv3"), 1, kLx, kLy, kLz, ByChannels());
    const ExecutionOutcome outcome = Run("DIZODIRU 3D3D tin=5 tout=2 fin=" + P("ch.kv3") + " fout=" + P("z.") + " ;");
    // The refusal comes before any output is created.
    EXPECT_FALSE(outcome.converted);  // refused before the output exists
    ASSERT_EQ(frontend.dialogs.size(), 1u);
    EXPECT_EQ(frontend.dialogs[0].which, "zyn");
    // A refusal sets stopRequested to 1, and no progress window is shown.
    EXPECT_EQ(context.job.stopRequested, 1);
    EXPECT_FALSE(frontend.progressShown);
    EXPECT_EQ(Files(), std::vector<std::string>{"ch.kv3"});  // no empty output left behind
}

TEST_F(ConversionTest, AbortLeavesNoOutputAndNoTemporaryFile) {
    struct Case {
        const char* name;
        int tout;
        const char* out;
    };
    const Case cases[] = {{"SameOrdering", 0, "o.kv3"}, {"Reordering", 5, "o.kv3"}, {"Raw", 7, "o.raw"},
                          {"Fits", 3, "o.fits"}};
    // An 8 x 40 x 3 cube, so that every case sees a third event pump.
    test::WriteNativeCube(P("sp.kv3"), 0, 8, 40, 3, BySpectra(8, 40, 3));
    for (const auto& c : cases) {
        // The frontend calls this on each event pump, and the third one asks the job to stop.
        frontend.onEvents = [](ConversionJob& job, int pumps) {
            if (pumps == 3) job.stopRequested = 1;
        };
        // The pump count restarts for each case so every case stops at the same point.
        frontend.eventPumps = 0;
        const ExecutionOutcome outcome = Run("DIZODIRU 3D3D tin=0 tout=" + std::to_string(c.tout) + " fin=" +
                                             P("sp.kv3") + " fout=" + P(c.out) + " ;");
        EXPECT_EQ(outcome.engineResult, EngineResult::kAborted) << c.name;
        EXPECT_EQ(frontend.Text(ProgressField::kStatus), "Aborted by user") << c.name;
        EXPECT_EQ(frontend.statusColour, StatusColour::kRed) << c.name;
        // Neither the partial output nor a temporary file may remain.
        EXPECT_EQ(Files(), std::vector<std::string>{"sp.kv3"}) << c.name;
        // After the abort only the OK button is offered.
        EXPECT_TRUE(frontend.Visible(ProgressControl::kOkButton)) << c.name;
        EXPECT_FALSE(frontend.Visible(ProgressControl::kAbortButton)) << c.name;
    }
}

TEST_F(ConversionTest, CheckFailures) {
    test::WriteNativeImage(P("i.kv2"), 3, 2, std::vector<float>(6, 1.0f));
    test::WriteNativeCube(P("sp.kv3"), 0, kLx, kLy, kLz, BySpectra());
    struct Case {
        std::string command;
        const char* message;
    };
    // The first case feeds a 2D file where a 3D cube is expected, the second reads a native cube
    // as code 1, the third and fourth name the input as output (once through ./../ and the
    // directory's own name), and the last asks for a cube output from an image.
    const Case cases[] = {
        {"DIZODIRU 3D3D tin=0 tout=0 fin=" + P("i.kv2") + " fout=" + P("o.kv3") + " ;",
         "Nb of dimensions of the input file doesn't match: 0 2"},
        {"DIZODIRU 3D3D tin=1 tout=0 fin=" + P("sp.kv3") + " fout=" + P("o.kv3") + " ;",
         "Format of the input file doesn't match"},
        {"DIZODIRU 3D3D tin=0 tout=0 fin=" + P("sp.kv3") + " fout=" + P("sp.kv3") + " ;",
         "Input and output files are the same file"},
        {"DIZODIRU 3D3D tin=0 tout=0 fin=" + P("sp.kv3") + " fout=" + P("./../" + dir.Root().filename().string() + "/sp.kv3") + " ;",
         "Input and output files are the same file"},
        {"DIZODIRU 2D2D tin=0 tout=5 fin=" + P("i.kv2") + " fout=" + P("o.kv2") + " ;",
         "Output format not available for this translation"},
    };
    // The input must stay byte for byte the same, even when it was also named as the output.
    const auto before = test::ReadBytes(P("sp.kv3"));
    for (const auto& c : cases) {
        const ExecutionOutcome outcome = Run(c.command);
        EXPECT_FALSE(outcome.converted) << c.command;
        ASSERT_EQ(frontend.dialogs.size(), 1u) << c.command;
        EXPECT_EQ(frontend.dialogs[0].which, "command");
        EXPECT_EQ(frontend.dialogs[0].text, c.message);
        EXPECT_EQ(context.job.stopRequested, 1);
    }
    EXPECT_EQ(test::ReadBytes(P("sp.kv3")), before);
    EXPECT_EQ(Files(), (std::vector<std::string>{"i.kv2", "sp.kv3"}));

    // A missing raw input fails when the file is opened, with the message checked below.
    const ExecutionOutcome missing = Run("DIZODIRU 2D2D tin=7 tout=0 lx=2 ly=2 fin=" + P("none.raw") + " fout=" + P("o.kv2") + " ;");
    EXPECT_FALSE(missing.converted);
    EXPECT_EQ(frontend.dialogs.at(0).text, "KVE41 Open file : cannot open file");
}

TEST_F(ConversionTest, DefaultDirectoryPrefixesBothNames) {
    test::WriteNativeImage(P("i.kv2"), 3, 2, {1, 2, 3, 4, 5, 6});
    context.job.defaultDirectory = dir.Root().string();
    // Both bare names resolve inside defaultDirectory.
    ExpectCompleted(Run("DIZODIRU 2D2D tin=0 tout=3 fin=i.kv2 fout=i.fits ;"));
    EXPECT_EQ(ReadFits(P("i.fits")).values, (std::vector<float>{4, 5, 6, 1, 2, 3}));
}

TEST_F(ConversionTest, SlicesOutAndBackIn) {
    test::WriteNativeCube(P("ch.kv3"), 1, kLx, kLy, kLz, ByChannels());
    // With macroMode set, the slice list is taken from the command.
    context.job.macroMode = true;  // slice lists come from the command
    ExpectCompleted(Run("DIZODIRU 3Ds tin=5 tout=18 nc=3 first=7 fin=" + P("ch.kv3") + " fout=" + P("s??.fit") + " ;"));
    for (int c = 0; c < kLz; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "s%02d.fit", 7 + c);
        const FitsContent slice = ReadFits(P(name));
        // Channel c spans 100c to 100c + 43.
        EXPECT_EQ(slice.dataMin, Value(0, 0, c)) << c;
        EXPECT_EQ(slice.dataMax, Value(kLx - 1, kLy - 1, c)) << c;
    }
    // Reading the three slices back must rebuild the cube in either order.
    ExpectCompleted(Run("DIZODIRU s3D tin=3 tout=0 lx=4 ly=5 nc=3 first=7 fin=" + P("s??.fit") + " fout=" + P("sp.kv3") + " ;"));
    EXPECT_EQ(NativeData(P("sp.kv3"), kLx * kLy * kLz), BySpectra());
    ExpectCompleted(Run("DIZODIRU s3D tin=3 tout=5 lx=4 ly=5 nc=3 first=7 fin=" + P("s??.fit") + " fout=" + P("ch2.kv3") + " ;"));
    EXPECT_EQ(NativeData(P("ch2.kv3"), kLx * kLy * kLz), ByChannels());
}

TEST_F(ConversionTest, SlicesOrderedByCurchan) {
    // Three raw-named FITS slices whose CURCHAN values are 3, 1, 2 in list order.
    const int curchan[] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        const std::string name = P("c" + std::to_string(i + 1) + ".fit");
        fitsfile* f = nullptr;
        int status = 0;
        long axes[2] = {2, 1};
        fits_create_diskfile(&f, name.c_str(), &status);
        fits_create_img(f, FLOAT_IMG, 2, axes, &status);
        int value = curchan[i];
        fits_write_key(f, TINT, "CURCHAN", &value, "channel", &status);
        float pixels[2] = {static_cast<float>(10 * i), static_cast<float>(10 * i + 1)};
        // File i holds 10i and 10i + 1.
        fits_write_img_flt(f, 0, 1, 2, pixels, &status);
        fits_close_file(f, &status);
        ASSERT_EQ(status, 0);
    }
    context.job.macroMode = true;
    // cfht=1 orders the slices by their CURCHAN keyword rather than by list order.
    ExpectCompleted(Run("DIZODIRU s3D tin=3 tout=0 lx=2 ly=1 nc=3 cfht=1 fin=" + P("c?.fit") + " fout=" + P("o.kv3") + " ;"));
    // Channel c takes the file whose CURCHAN is c+1: files 2, 3, 1.
    EXPECT_EQ(NativeData(P("o.kv3"), 6), (std::vector<float>{10, 20, 0, 11, 21, 1}));
}

// A single line must still report full progress: 1 of 1 lines, the bar at 100, and zero time
// remaining.
TEST_F(ConversionTest, ProgressOfAOneLineImage) {
    test::WriteNativeImage(P("i.kv2"), 100, 1, std::vector<float>(100, 1.0f));
    ExpectCompleted(Run("DIZODIRU 2D2D tin=0 tout=0 fin=" + P("i.kv2") + " fout=" + P("o.kv2") + " ;"));
    EXPECT_EQ(frontend.Text(ProgressField::kDoneLines), "1/1");
    EXPECT_EQ(frontend.Text(ProgressField::kTimeRemaining), "00:00:00");
    EXPECT_EQ(frontend.bars[1], 100);
    EXPECT_EQ(frontend.Text(ProgressField::kDimensions), "lx= 100,  ly=1");
}

}  // namespace
}  // namespace kvw
