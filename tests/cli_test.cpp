/*
 * Runs kvwft's subcommands other than convert's composition and checks exactly what they print:
 * `run` on one DIZODIRU macro line, exit statuses, the `formats` catalogue in text and JSON,
 * two-line error messages, the conversion report with its fraction warning and JSON form, and
 * `info`, `header`, `minmax`, `dump` and `--version`. Each test builds its inputs in its own
 * TempDir, mostly with the native-file helpers; the info test instead writes a swapped native cube
 * through the library's DataFileTable calls. Most outputs are compared whole, so any change in
 * wording, spacing or number formatting makes these tests fail.
 */
#include <fitsio.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "filesys/data_access.h"
#include "filesys/status_codes.h"
#include "support/cli_run.h"
#include "support/native_files.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

using test::CliResult;
using test::RunKvwft;

TEST(CliTest, RunConvertsOneCommand) {
    test::TempDir dir;
    test::WriteNativeImage(dir.Path("I.KV2"), 3, 2, {1, 2, 3, 4, 5, 6});
    // a=2 scales the values 1..6 to 2..12, as the report's min and max show. The raw output is 24
    // bytes, which is 6 values of 4 bytes.
    const std::string command =
        "DIZODIRU 2D2D tin=0 tout=7 a=2 fin=" + dir.Path("I.KV2") + " fout=" + dir.Path("O.RAW") + " ;";
    const CliResult r = RunKvwft({"run", command.c_str()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "kvwft: 6 values written, 0 blank, 0 clipped, 0 truncated to integers, min 2 max 12\n");
    EXPECT_EQ(test::ReadBytes(dir.Path("O.RAW")).size(), 24u);

    const std::string missing = "DIZODIRU 2D2D tin=0 tout=7 fin=" + dir.Path("NONE.KV2") + " fout=" + dir.Path("X") + " ;";
    const CliResult failed = RunKvwft({"run", missing.c_str()});
    EXPECT_EQ(failed.status, 1);
    // The first line is the dialog text with its code; the second line gives the path and the
    // system's error text.
    EXPECT_EQ(failed.err, "KVE41 Open file : cannot open file\n" + dir.Path("NONE.KV2") + ": No such file or directory\n");
}

TEST(CliTest, ExitStatuses) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;  // nullptr: not compared
    };
    // Macro errors exit with 1 and usage errors (no command line, an unknown subcommand, no
    // arguments) exit with 2. A comment line and a __PARAMS line succeed silently. tin has a range
    // that depends on the kind: 0..11 for 2D2D here and 0..13 for 3D3D below.
    const Case cases[] = {
        {{"run", "DIZODIRU 2D2D tin=12 tout=0 fin=a fout=b ;"}, 1,
         "Macro line 0 : error : string #2 : tin\ntin must be 0..11 for 2D2D\n"},
        {{"run", "DIZODIRU 2D2D tin=3 tout=0 fin=a ;"}, 1,
         "DIZODIRU parameters missing\ntin, tout, fin and fout are needed; missing: fout\n"},
        {{"run", "__PARAMS dd=/tmp ;"}, 0, ""},
        {{"run", "// comment ;"}, 0, ""},
        {{"run"}, 2, nullptr},
        {{"frobnicate"}, 2, nullptr},
        {{}, 2, nullptr},
        {{"--help"}, 0, nullptr},
        {{"--version"}, 0, nullptr},
    };
    for (const auto& c : cases) {
        const CliResult r = RunKvwft(c.args);
        // Gives a readable label for the failure message when the argument list is empty.
        const std::string shown = c.args.empty() ? std::string("(none)") : c.args[0];
        EXPECT_EQ(r.status, c.status) << shown << ": " << r.err;
        // A null err leaves help and usage text uncompared, so their wording can change freely.
        if (c.err != nullptr) {
            EXPECT_EQ(r.err, c.err) << shown;
        }
    }
}

TEST(CliTest, FormatsListsBothCataloguesFromTheCatalogue) {
    const CliResult text = RunKvwft({"formats"});
    EXPECT_EQ(text.status, 0);
    // The search starts at the "2-D outputs" heading, so the checks below see only the image codes
    // and not the cube codes listed before them.
    const std::size_t outputs2d = text.out.find("2-D outputs");
    ASSERT_NE(outputs2d, std::string::npos) << text.out;
    const std::string images = text.out.substr(outputs2d);
    // Code 18 is a FITS image with BITPIX 16, matched by both the .fits and .fit extensions.
    EXPECT_NE(images.find("\n  18  fits            image     BITPIX 16            big-endian (FITS)      .fits .fit\n"),
              std::string::npos)
        << images;
    // No Zyn images, no FITS cubes by channels among the 2-D codes.
    EXPECT_EQ(images.find("\n   2  zyn"), std::string::npos) << images;
    // In the convert test, code 19 is FITS by channels with BITPIX 16, which is a cube-only form,
    // so it must not appear among the 2-D codes.
    EXPECT_EQ(images.find("\n  19  "), std::string::npos) << images;
    // This entry is searched in the whole text, where the cube codes are also listed.
    EXPECT_NE(text.out.find("\n  23  native-swapped  channels  float32              big-endian (Unix)"), std::string::npos);

    const CliResult json = RunKvwft({"formats", "--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("{\"code\": 12, \"name\": \"raw-unix-i16\", \"ordering\": \"channels\", \"values\": \"int16\""),
              std::string::npos)
        << json.out;
}

// The dialog's text stays the first line; the second says what a user needs.
TEST(CliTest, MessagesGetASecondLineOfContext) {
    test::TempDir dir;
    test::WriteNativeImage(dir.Path("I.KV2"), 3, 2, {1, 2, 3, 4, 5, 6});
    const std::string image = dir.Path("I.KV2");
    const std::string none = dir.Path("NONE.KV3");
    const std::string big = dir.Path("BIG.KV2");
    // 70000 is outside the 16-bit range that BITPIX 16 holds, so writing this image with tout=18
    // makes CFITSIO fail with overflow status 412 in the last case.
    test::WriteNativeImage(big, 2, 1, {1.0f, 70000.0f});
    struct Case {
        const char* what;
        std::string command;
        std::string err;
    };
    // In "wrong type", tin=1 asks for old int16 by spectra, but the file's content identifies it
    // as a KORVAw PC image, and the second line states both. "output directory missing" fails at
    // creation because the no/ directory does not exist.
    const Case cases[] = {
        {"missing file", "DIZODIRU 3D3D tin=0 tout=3 fin=" + none + " fout=" + dir.Path("o.fits") + " ;",
         "KVE41 Open file : cannot open file\n" + none + ": No such file or directory\n"},
        {"bad keyword", "DIZODIRU 2D2D tin=0 tout=3 nx=3 fin=a fout=b ;",
         "Macro line 0 : error : string #4 : nx\nunknown keyword nx; the keywords are tin tout fin fout lx ly nc first cfht a b\n"},
        {"bad range", "DIZODIRU 3D3D tin=14 tout=3 fin=a fout=b ;",
         "Macro line 0 : error : string #2 : tin\ntin must be 0..13 for 3D3D\n"},
        {"bad kind", "DIZODIRU 4D4D tin=1 tout=3 fin=a fout=b ;",
         "Macro line 0 : error : string #2\nthe conversion kind is 3D3D, 2D2D, 3Ds or s3D\n"},
        {"wrong type", "DIZODIRU 2D2D tin=1 tout=3 fin=" + image + " fout=" + dir.Path("o.fits") + " ;",
         "Format of the input file doesn't match\n" + image +
             " is KORVAw PC image; tin=1 reads old int16 by spectra\n"},
        {"output directory missing", "DIZODIRU 2D2D tin=0 tout=3 fin=" + image + " fout=" + dir.Path("no/o.fits") + " ;",
         "KVE52 Create file : cannot create file\n" + dir.Path("no/o.fits") + ": No such file or directory\n"},
        {"CFITSIO error", "DIZODIRU 2D2D tin=0 tout=18 fin=" + big + " fout=" + dir.Path("o16.fits") + " ;",
         "KVE1412 FITS overflow : data value exceeds depth of coding\nCFITSIO status 412: datatype conversion overflow\n"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunKvwft({"run", c.command.c_str()});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

// The report counts what the output type did to the values: blanks, values
// outside its range, fractions lost; and warns when fractions were lost.
TEST(CliTest, ConversionReportCountsWhatTheOutputDidToTheValues) {
    test::TempDir dir;
    // The report counts this value as the one blank, and it takes no part in min and max.
    const float blank = -3.1e38f;
    // Traced for O.VK2: the report counts 1 blank; -40000 and 70000 are clipped to -32768 and
    // 32767, which become min and max; 1.5 and 2.25 are truncated, while 7.0 is whole. That gives
    // 6 written, 1 blank, 2 clipped and 2 truncated.
    test::WriteNativeImage(dir.Path("I.KV2"), 3, 2, {blank, 1.5f, -40000.0f, 70000.0f, 2.25f, 7.0f});
    std::vector<float> fractions(6 * 5 * 4);
    for (std::size_t i = 0; i < fractions.size(); ++i) fractions[i] = static_cast<float>(i) * 0.01f;  // 0 .. 1.19
    test::WriteNativeCube(dir.Path("F.KV3"), 0, 6, 5, 4, fractions);
    // Cut toward zero, 2.7, -2.7, 1.5 and 100.6 become 2, -2, 1 and 100: four values truncated,
    // min -2 and max 100.
    test::WriteNativeImage(dir.Path("G.KV2"), 3, 2, {2.7f, -2.7f, 1.5f, 100.6f, 3.0f, 4.0f});
    const std::string warning = " values lost their fractional part in the integer output; scale them with a= (-a), e.g. a=1000\n";
    struct Case {
        const char* in;
        const char* out;
        std::vector<const char*> options;
        std::string err;
    };
    // For O.FITS with -a 0.001, the extremes scale to -40 and 70, and nothing is reported as
    // truncated. For the Zyn case, only 0 and 1 (i = 0 and i = 100) are whole among the 120
    // values, so 118 are truncated.
    const Case cases[] = {
        {"I.KV2", "O.VK2", {},
         "kvwft: 6 values written, 1 blank, 2 clipped, 2 truncated to integers, min -32768 max 32767\nkvwft: warning: 2" + warning},
        {"I.KV2", "O.FITS", {"-a", "0.001"},
         "kvwft: 6 values written, 1 blank, 0 clipped, 0 truncated to integers, min -40 max 70\n"},
        // FITS integers are cut toward zero, as the file then holds them.
        {"G.KV2", "G.FITS", {"--bitpix", "16"},
         "kvwft: 6 values written, 0 blank, 0 clipped, 4 truncated to integers, min -2 max 100\nkvwft: warning: 4" + warning},
        {"I.KV2", "O.RAW", {"--to", "raw-unix-i16", "-b", "0.5"},
         "kvwft: 6 values written, 1 blank, 2 clipped, 2 truncated to integers, min -32768 max 32767\nkvwft: warning: 2" + warning},
        // A 0..1.2 cube becomes zeros and ones in a Zyn file: said, not silent.
        {"F.KV3", "Z.", {}, "kvwft: 120 values written, 0 blank, 0 clipped, 118 truncated to integers, min 0 max 1\nkvwft: warning: 118" + warning},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"convert"};
        const std::string in = dir.Path(c.in);
        const std::string out = dir.Path(c.out);
        args.push_back(in.c_str());
        args.push_back(out.c_str());
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult r = RunKvwft(args);
        EXPECT_EQ(r.status, 0) << c.out;
        EXPECT_EQ(r.err, c.err) << c.out;
    }
    // For scripts: one JSON object on stdout, or in a file; --quiet keeps stderr empty.
    const std::string report = dir.Path("report.json");
    const std::string in = dir.Path("I.KV2");
    const std::string out = dir.Path("J.VK2");
    // --quiet goes before the subcommand and empties stderr; --json prints one object on stdout
    // and --report writes the same object to the file.
    const CliResult json = RunKvwft({"--quiet", "convert", in.c_str(), out.c_str(), "--json", "--report", report.c_str()});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(json.out, "{\"command\": \"DIZODIRU 2D2D tin=0 tout=1 fin=" + in + " fout=" + out +
                            " ;\", \"exit_status\": 0, \"completed\": true, \"written\": 6, \"blank\": 1, \"clipped\": 2, "
                            "\"truncated\": 2, \"min\": -32768, \"max\": 32767, \"zyn_missing\": 0, \"integer_output\": true}\n");
    // The report file matches stdout byte for byte, including the final newline.
    EXPECT_EQ(test::ReadText(report), json.out);
}

TEST(CliTest, InfoOnASwappedNativeCube) {
    test::TempDir dir;
    const std::string name = dir.Path("CUBE.KV3");
    // Builds the cube through the library rather than the helpers, so that the swapped flag and
    // xik can be set before the header is written.
    DataFileTable table;
    InitTable(table);
    // The comment contains double quotes so that the JSON output's escaping can be checked below.
    ASSERT_EQ(Assign3D(table, 1, 1, 6, 5, 4, "NGC \"7331\"", name), kOk);
    // These fields are set after Assign3D and before CreateFile, because CreateFile writes the
    // header from the slot.
    table.Slot(1).swapped = 1;
    table.Slot(1).xik = 281.5f;
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 0, handle), kOk);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);

    const CliResult text = RunKvwft({"info", name.c_str()});
    EXPECT_EQ(text.status, 0) << text.err;
    // Apart from the comment, the dimensions, the ordering and xik, the listed fields come out as
    // the values Assign3D and CreateFile gave them.
    EXPECT_EQ(text.out, "File name: " + name +
                            "\nFile type: KORVAw Unix (swapped)\nNb dim: 3\nDimensions: X: 6   Y: 5   Z: 4\n"
                            "3D order: by channels\nComment: NGC \"7331\"\nIdentification:         \n"
                            "scale: 1.000000\nix0: 1\niy0: 1\nzoom: 1.000000\nxl1: 6600.000000\nxil: 8.222000\n"
                            "vr0: 0.000000\ncorrv: 0.000000\np0: 793.000000\nxlp0: 6562.779785\nxl0: 6562.779785\n"
                            "vr1: 0.000000\nxik: 281.500000\n");

    const CliResult json = RunKvwft({"info", "--json", name.c_str()});
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("\"type\": \"KORVAw Unix (swapped)\", \"kind\": 0, \"swapped\": true, \"nbdim\": 3"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"comment\": \"NGC \\\"7331\\\"\""), std::string::npos) << json.out;
    // The closing "}}" shows that xik is the last field of a nested object that ends the output.
    EXPECT_NE(json.out.find("\"xik\": 281.5}}"), std::string::npos) << json.out;

    const CliResult missing = RunKvwft({"info", dir.Path("NONE.KV3").c_str()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "KVE41 Open file : cannot open file\n" + dir.Path("NONE.KV3") + ": No such file or directory\n");
    test::WriteBytes(dir.Path("X.TXT"), "x");
    // The message's second line states that both the name and the contents were tried.
    EXPECT_EQ(RunKvwft({"info", dir.Path("X.TXT").c_str()}).err,
              "KVE293 Get file type : cannot identify the data file type\n" + dir.Path("X.TXT") +
                  ": neither its name nor its contents match a format this program reads\n");
}

TEST(CliTest, HeaderListsRawCardsUpToEnd) {
    test::TempDir dir;
    // Pads the text to a FITS card of 80 characters.
    auto card = [](std::string text) {
        text.resize(80, ' ');
        return text;
    };
    const std::string header = card("SIMPLE  =                    T") + card("BITPIX  =                   16") +
                               card("END") + card("AFTER END");
    // Pads the header with spaces to one 2880-byte FITS block.
    test::WriteBytes(dir.Path("H.FITS"), header + std::string(2880 - header.size(), ' '));
    const CliResult r = RunKvwft({"header", dir.Path("H.FITS").c_str()});
    EXPECT_EQ(r.status, 0);
    // The listing stops at the END card and includes it; the card after END is not listed. Each
    // card is printed whole, trailing spaces included, on its own line.
    EXPECT_EQ(r.out, card("SIMPLE  =                    T") + "\n" + card("BITPIX  =                   16") + "\n" +
                         card("END") + "\n");
    // Without END: up to the last whole card.
    test::WriteBytes(dir.Path("T.FITS"), card("SIMPLE  =                    T") + "partial");
    EXPECT_EQ(RunKvwft({"header", dir.Path("T.FITS").c_str()}).out, card("SIMPLE  =                    T") + "\n");
    EXPECT_EQ(RunKvwft({"header", dir.Path("NONE.FITS").c_str()}).status, 1);
    // Anything else is not listed as cards.
    test::WriteNativeImage(dir.Path("I.KV2"), 3, 2, {1, 2, 3, 4, 5, 6});
    const CliResult native = RunKvwft({"header", dir.Path("I.KV2").c_str()});
    EXPECT_EQ(native.status, 1);
    EXPECT_EQ(native.out, "");
    // A file is listed as cards only if it begins with SIMPLE =, so a native image is refused with
    // status 1 and no output.
    EXPECT_EQ(native.err, "kvwft header: " + dir.Path("I.KV2") + " is not a FITS file (it does not begin with SIMPLE =)\n");
}

TEST(CliTest, MinMaxAndDump) {
    test::TempDir dir;
    const std::string image = dir.Path("I.KV2");
    test::WriteNativeImage(image, 3, 2, {1, 2, 3, 4, 5.5f, -6});
    const CliResult minmax = RunKvwft({"minmax", image.c_str()});
    EXPECT_EQ(minmax.status, 0);
    // The values fill rows of three, so the second row is 4, 5.5 and -6; that puts the minimum at
    // x=3, y=2 and the maximum at x=2, y=2.
    EXPECT_EQ(minmax.out, "Nb of scanned values : 6\nNb of null values found : 0\n"
                          "Mini : -6    at location x= 3  y= 2\nMaxi : 5.5    at location x= 2  y= 2\n");

    const CliResult dump = RunKvwft({"dump", image.c_str(), "2", "--set", "1=10", "3=-0.25"});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out, image + "\nLine 2\n    1     10\n    2     5.5\n    3     -0.25\n\n\n\n\n\n\n");
    struct Bad {
        std::vector<std::string> args;
        int status;
    };
    const std::string none = dir.Path("NONE.KV2");
    const Bad bad[] = {
        {{"dump", image.c_str(), "1", "--set", "4=1"}, 2},
        {{"dump", image.c_str(), "1", "--set", "0=1"}, 2},
        {{"dump", image.c_str(), "1", "--set", "1=x"}, 2},
        {{"dump", image.c_str()}, 2},
        // Coordinates outside the file are an error, not line 1 as on the page.
        {{"dump", image.c_str(), "3"}, 2},
        {{"dump", image.c_str(), "0"}, 2},
        {{"dump", image.c_str(), "1x"}, 2},
        {{"dump", image.c_str(), "1", "1"}, 2},
        {{"dump", none.c_str(), "1"}, 1},
        {{"minmax", none.c_str()}, 1},
    };
    for (const auto& b : bad) EXPECT_EQ(RunKvwft(b.args).status, b.status) << b.args.back();
    // The size is still the 256 bytes that the expression adds plus six 4-byte values, so none of
    // the rejected calls changed the file's length.
    EXPECT_EQ(test::ReadBytes(image).size(), 3u * 2 * 4 + 256);

    const std::string cube = dir.Path("C.KV3");
    test::WriteNativeCube(cube, 1, 2, 2, 2, std::vector<float>(8, 0.0f));
    const CliResult outside = RunKvwft({"dump", cube.c_str(), "1", "3"});
    EXPECT_EQ(outside.status, 2);
    // For a cube, the second coordinate is Y and is checked against the cube's Y size.
    EXPECT_EQ(outside.err, "kvwft dump: Y 3 is outside 1..2\n");
    EXPECT_EQ(RunKvwft({"dump", cube.c_str(), "1", "1", "--set", "1=2"}).status, 2);  // channel planes: list only
}

// A cube by channels lists the same spectrum as the same cube by spectra, in
// the native and the FITS layouts (FITS planes run bottom up, as the
// conversions read them). The channels are fewer than the pixels of a row, so
// that detection reads the FITS file in the ordering it was written in.
TEST(CliTest, DumpListsSpectraOfCubesInEitherOrdering) {
    test::TempDir dir;
    std::vector<float> values(6 * 5 * 4);
    // Each value has a .25 fraction and no two are equal, so a wrong axis or a lost fraction shows
    // in the listing.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) + 0.25f;
    const std::string spectra = dir.Path("S.KV3");
    test::WriteNativeCube(spectra, 0, 6, 5, 4, values);
    for (const char* tout : {"5", "4"}) {
        // Makes C5.KV3 for tout=5 and C4.FITS for tout=4.
        const std::string name = dir.Path(std::string("C") + tout + (std::string(tout) == "5" ? ".KV3" : ".FITS"));
        const std::string command = "DIZODIRU 3D3D tin=0 tout=" + std::string(tout) + " fin=" + spectra + " fout=" + name + " ;";
        ASSERT_EQ(RunKvwft({"run", command.c_str()}).status, 0) << tout;
        // Checks the two corner pixels and one interior pixel of the 6×5 plane.
        for (const auto& [x, y] : {std::pair{"1", "1"}, {"4", "2"}, {"6", "5"}}) {
            const CliResult expected = RunKvwft({"dump", spectra.c_str(), x, y, "--csv"});
            const CliResult got = RunKvwft({"dump", name.c_str(), x, y, "--csv"});
            EXPECT_EQ(got.status, 0) << got.err;
            EXPECT_EQ(got.out, expected.out) << tout << " " << x << " " << y;
        }
    }
    // Ties the reference to concrete numbers, so that a reading wrong the same way in both files
    // cannot pass. At x=4, y=2 the spectrum starts at index ((2−1) × 6 + (4−1)) × 4 = 36, and its
    // four channels are consecutive values.
    EXPECT_EQ(RunKvwft({"dump", spectra.c_str(), "4", "2", "--csv"}).out, "index,value\n1,36.25\n2,37.25\n3,38.25\n4,39.25\n");
}

TEST(CliTest, VersionAndUnknownCommands) {
    const CliResult version = RunKvwft({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version text names the CFITSIO major version that fitsio.h defines at build time, as
    // well as Qt.
    EXPECT_NE(version.out.find("\nCFITSIO " + std::to_string(CFITSIO_MAJOR) + "."), std::string::npos) << version.out;
    EXPECT_NE(version.out.find("\nQt "), std::string::npos) << version.out;
    const CliResult bogus = RunKvwft({"--quiet", "bogus", "x"});
    EXPECT_EQ(bogus.status, 2);
    // --quiet does not silence this usage error; the message names the unknown command and begins
    // the list of commands.
    EXPECT_EQ(bogus.err.substr(0, 44), "unknown command bogus\ncommands: run info hea");
}

}  // namespace
}  // namespace kvw
