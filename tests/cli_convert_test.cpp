/*
 * Runs the kvwft `convert` subcommand end to end through test::RunKvwft, each test in a fresh
 * temporary directory. The fixture writes a 6×5×4 native cube and a 3×2 native image. The first
 * test uses convert itself to make files of each other format, then checks with --dry-run that the
 * composed DIZODIRU command follows from the file types, extensions and options. The other tests
 * check that refused conversions leave the directory unchanged, that slice sets are written and
 * read back, that raw inputs are read with the dimensions given, and that `run` accepts the same
 * slice commands.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "support/cli_run.h"
#include "support/native_files.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

using test::CliResult;

// Takes the arguments by value and moves them into the runner, so callers can pass temporaries
// cheaply.
CliResult Kvwft(std::vector<std::string> args) { return test::RunKvwft(std::move(args)); }

// Returns the directory's file names in sorted order, so that two listings compare equal whatever
// order the iterator yields; this is used to show that failed conversions created or removed
// nothing.
std::vector<std::string> Listing(const test::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path(""))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A cube of every library format, made by the program from a native cube whose
// three dimensions differ, so that a wrong axis cannot pass unseen.
class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Holds 120 values where value i is i × 0.5, so every value differs and the largest is 119
        // × 0.5 = 59.5, which the slice test looks for.
        std::vector<float> values(6 * 5 * 4);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * 0.5f;
        // Uses X, Y and Z sizes of 6, 5 and 4; `info` later reports them in that order.
        test::WriteNativeCube(Path("cube.kv3"), 0, 6, 5, 4, values);
        test::WriteNativeImage(Path("image.kv2"), 3, 2, {1, 2, 3, 4, 5, 6});
    }
    std::string Path(const std::string& name) const { return dir_.Path(name); }
    // Prepends the subcommand so that cases list only its arguments; the caller's vector is copied
    // and left untouched.
    CliResult Convert(std::vector<std::string> args) {
        args.insert(args.begin(), "convert");
        return Kvwft(args);
    }

    // gtest builds a new fixture for each test, so each test starts from an empty directory
    // holding only the two files from SetUp.
    test::TempDir dir_;
};

TEST_F(ConvertTest, ComposesTheCommandFromDetectionExtensionsAndNames) {
    // Files of each library format first, made through convert itself.
    for (const char* made : {"cube.fits", "cube.vk3", "cube.", "image.fits", "image.vk2"}) {
        // rfind with position 0 is a prefix test: names starting with "image" are made from the
        // 2-D source and the rest from the cube.
        const std::string source = std::string(made).rfind("image", 0) == 0 ? "image.kv2" : "cube.kv3";
        const CliResult r = Convert({Path(source), Path(made)});
        // ASSERT stops the test here, because the cases below read these files.
        ASSERT_EQ(r.status, 0) << made << ": " << r.err;
    }
    struct Case {
        std::vector<std::string> args;  // after IN OUT
        const char* in;
        const char* out;
        const char* expected;  // the command up to " fin="
    };
    const Case cases[] = {
        {{}, "cube.kv3", "o.fits", "DIZODIRU 3D3D tin=0 tout=3"},
        {{"--order", "channels", "--bitpix", "16"}, "cube.kv3", "o.fits", "DIZODIRU 3D3D tin=0 tout=19"},
        {{"--bitpix", "-64", "-a", "2", "-b", "0.5"}, "cube.kv3", "o.FIT", "DIZODIRU 3D3D tin=0 tout=14 a=2 b=0.5"},
        {{}, "cube.fits", "o.kv3", "DIZODIRU 3D3D tin=3 tout=0"},
        {{"--input-order", "channels"}, "cube.fits", "o.kv3", "DIZODIRU 3D3D tin=4 tout=5"},
        {{}, "cube.vk3", "o.", "DIZODIRU 3D3D tin=1 tout=2"},
        {{}, "cube.", "o.vk3", "DIZODIRU 3D3D tin=2 tout=1"},
        {{}, "cube.", "o.kv3", "DIZODIRU 3D3D tin=2 tout=5"},
        {{"--to", "native-swapped"}, "cube.kv3", "o.bin", "DIZODIRU 3D3D tin=0 tout=22"},
        {{"--to", "raw-unix-i16", "--order", "channels"}, "cube.kv3", "o.bin", "DIZODIRU 3D3D tin=0 tout=12"},
        {{"--to", "21"}, "cube.kv3", "o.bin", "DIZODIRU 3D3D tin=0 tout=21"},
        {{}, "image.fits", "o.vk2", "DIZODIRU 2D2D tin=3 tout=1"},
        {{"--bitpix", "8"}, "image.vk2", "o.fits", "DIZODIRU 2D2D tin=1 tout=16"},
        {{"--from", "raw-pc-i16", "--lx", "3", "--ly", "2"}, "image.kv2", "o.kv2", "DIZODIRU 2D2D tin=6 tout=0 lx=3 ly=2"},
        {{"--from", "raw-unix-f32", "--input-order", "channels", "--lx", "3", "--ly", "2", "--nc", "4"},
         "image.kv2", "o.kv3", "DIZODIRU 3D3D tin=13 tout=5 lx=3 ly=2 nc=4"},
        {{}, "cube.kv3", "s??.fits", "DIZODIRU 3Ds tin=0 tout=3 nc=4"},
    };
    for (const auto& c : cases) {
        // --dry-run makes convert print the composed command. The options follow IN and OUT.
        std::vector<std::string> args = {"--dry-run", Path(c.in), Path(c.out)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = Convert(args);
        EXPECT_EQ(r.status, 0) << c.in << " " << c.out << ": " << r.err;
        EXPECT_EQ(r.out, std::string(c.expected) + " fin=" + Path(c.in) + " fout=" + Path(c.out) + " ;\n")
            << c.in << " " << c.out;
    }
}

TEST_F(ConvertTest, RefusesWhatItCannotComposeAndLeavesTheDirectoryAlone) {
    // This output already exists, so writing to it without --force must fail; its content "x" is
    // checked afterwards.
    test::WriteBytes(Path("taken.fits"), "x");
    const std::vector<std::string> before = Listing(dir_);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    // Status 2 marks argument errors and status 1 marks failures found at run time (an existing
    // output, an input that cannot be opened). err is matched as a substring, so the last case
    // only needs to mention --bitpix.
    const Case cases[] = {
        {{Path("cube.kv3"), Path("o.txt")}, 2, "the output type cannot be told from the extension; give --to NAME"},
        {{Path("cube.kv3"), Path("o.vk3"), "--order", "channels"}, 2, "no output type old16 by channels"},
        {{Path("cube.kv3"), Path("o.kv3"), "--bitpix", "16"}, 2, "--bitpix applies to FITS outputs only"},
        {{Path("cube.kv3"), Path("o.kv3"), "--input-order", "spectra"}, 2, "--input-order applies to FITS cubes"},
        {{Path("cube.kv3"), Path("o.kv3"), "--to", "bogus"}, 2, "no output type bogus"},
        {{Path("cube.kv3"), Path("o.kv3"), "--to", "24"}, 2, "no output type 24"},
        {{Path("image.kv2"), Path("o.kv3"), "--from", "raw-pc-f32"}, 2, "a raw input needs --lx and --ly"},
        {{Path("image.kv2"), Path("s??.fits")}, 2, "only a cube can be written as slices"},
        {{Path("image.kv2"), Path("o.kv2"), "--to", "zyn"}, 2, "no output type zyn for images"},
        {{Path("image.kv2"), Path("o.kv2"), "--to", "2"}, 2, "output type 2 (2) has no image form"},
        {{Path("cube.kv3"), Path("o p.kv3")}, 2, "cannot be written in a command"},
        {{Path("cube.kv3"), Path("taken.fits")}, 1, "taken.fits exists; give --force to replace it"},
        {{Path("none.kv3"), Path("o.kv3")}, 1, "KVE41 Open file : cannot open file"},
        {{Path("cube.kv3"), Path("o.fits"), "--bitpix", "12"}, 2, "--bitpix"},
    };
    for (const auto& c : cases) {
        const CliResult r = Convert(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // A refused conversion prints no command.
        EXPECT_EQ(r.out, "") << c.args[1];
    }
    // No failing case left a partial output or removed a file.
    EXPECT_EQ(Listing(dir_), before);
    EXPECT_EQ(test::ReadText(Path("taken.fits")), "x");
    // --force replaces it.
    const CliResult forced = Convert({Path("cube.kv3"), Path("taken.fits"), "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // The replaced file now reports the cube's dimensions, so it was really overwritten rather
    // than merely accepted.
    EXPECT_NE(Kvwft({"info", Path("taken.fits")}).out.find("Dimensions: X: 6   Y: 5   Z: 4"), std::string::npos);
}

TEST_F(ConvertTest, SliceSetsBothWaysAndRawInputs) {
    // With --first 3, the four Z planes become s03 to s06; the missing s07 shows that exactly nc
    // files were written.
    const CliResult out = Convert({Path("cube.kv3"), Path("s??.fits"), "--bitpix", "-64", "--first", "3"});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_TRUE(std::filesystem::exists(Path("s06.fits")));
    EXPECT_FALSE(std::filesystem::exists(Path("s07.fits")));
    // Their count and size come from the files themselves.
    const CliResult back = Convert({Path("s??.fits"), Path("back.kv3"), "--first", "3"});
    ASSERT_EQ(back.status, 0) << back.err;
    // The first 46 characters cover the kind and the detected sizes, ending at "first". convert
    // prints its command to stdout even without --dry-run.
    EXPECT_EQ(back.out.substr(0, 46), "DIZODIRU s3D tin=3 tout=5 lx=6 ly=5 nc=4 first");
    const CliResult again = Convert({Path("back.kv3"), Path("cube2.kv3"), "--order", "spectra"});
    ASSERT_EQ(again.status, 0) << again.err;
    // The spectra came back through the slices unchanged (the listing's first
    // line names the file).
    auto spectrum = [&](const std::string& name) {
        // Lists the spectrum at X=6, Y=5. The first line of the listing is the file name, which
        // differs between the two files, so everything up to the first newline is dropped.
        const std::string listing = Kvwft({"dump", Path(name), "6", "5"}).out;
        return listing.substr(listing.find('\n'));
    };
    EXPECT_EQ(spectrum("cube2.kv3"), spectrum("cube.kv3"));
    // 59.5 is the largest value in the cube, so finding it shows that the compared listings hold
    // real data and are not both empty or zero.
    EXPECT_NE(spectrum("cube.kv3").find("59.5"), std::string::npos) << spectrum("cube.kv3");

    // A raw file read with the dimensions given.
    test::WriteBytes(Path("r.raw"), std::string(3 * 2 * 2, '\0'));
    const CliResult raw = Convert({Path("r.raw"), Path("r.kv2"), "--from", "raw-pc-i16", "--lx", "3", "--ly", "2"});
    EXPECT_EQ(raw.status, 0) << raw.err;
    EXPECT_NE(Kvwft({"info", Path("r.kv2")}).out.find("Dimensions: X: 3   Y: 2"), std::string::npos);
}

}  // namespace
}  // namespace kvw

namespace kvw {
namespace {

// `kvwft run` builds a slice set from the command as a macro line does.
TEST_F(ConvertTest, RunHandlesSliceSetsLikeAMacro) {
    const std::string out = "DIZODIRU 3Ds tin=0 tout=3 nc=4 fin=" + Path("cube.kv3") + " fout=" + Path("p??.fits") + " ;";
    const CliResult sliced = Kvwft({"run", out});
    ASSERT_EQ(sliced.status, 0) << sliced.err;
    // With nc=4 and no first=, the slices are numbered from p01 to p04.
    for (const char* name : {"p01.fits", "p04.fits"}) EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
    const std::string in =
        "DIZODIRU s3D tin=3 tout=4 lx=6 ly=5 nc=4 fin=" + Path("p??.fits") + " fout=" + Path("back.fits") + " ;";
    const CliResult built = Kvwft({"run", in});
    ASSERT_EQ(built.status, 0) << built.err;
    // NAXIS3 of 4 shows that all four slices became planes of the rebuilt cube.
    EXPECT_NE(Kvwft({"header", Path("back.fits")}).out.find("NAXIS3  =                    4"), std::string::npos);
}

}  // namespace
}  // namespace kvw
