/*
 * Checks how a set of slice files is described by a file pattern with one run of question marks:
 * splitting the path and the base name, building the table of file names and channels, and
 * checking the files on disk. SliceSetScan fills context.slices from the pattern and the job's
 * first, nc and cfht; CheckSliceFiles then either tests that each file exists and normalises the
 * channel column, or reads each channel from the CURCHAN card of the file's FITS header. A failed
 * scan leaves the previous list untouched, while a failed check stops at the first bad file and
 * reports it in one "slice" dialog.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command/slice_set.h"
#include "support/recording_frontend.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

// ---- Paths and patterns --------------------------------------------------

struct SplitPathCase {
    // One path split: name names the test, and the extension is given without its dot.
    const char* name;
    const char* path;
    const char* directory;
    const char* baseName;
    const char* extension;
};
void PrintTo(const SplitPathCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

// The path splits at its last slash and the base name at its last dot; a root directory keeps its
// slash, a leading dot belongs to the name, a trailing dot is dropped with an empty extension, and
// question marks pass through untouched.
const SplitPathCase kSplitPathCases[] = {
    {"Empty", "", "", "", ""},
    {"Full", "/data/cubes/m33.kv3", "/data/cubes", "m33", "kv3"},
    {"NoDirectory", "m33.kv3", "", "m33", "kv3"},
    {"RootDirectory", "/m33.kv3", "/", "m33", "kv3"},
    {"LastDotCounts", "obs/archive.tar.gz", "obs", "archive.tar", "gz"},
    {"DotInDirectoryOnly", "run.2/cube", "run.2", "cube", ""},
    {"LeadingDotIsName", ".profile", "", ".profile", ""},
    {"TrailingDot", "cube.", "", "cube", ""},
    {"TrailingSlash", "data/", "data", "", ""},
    {"Pattern", "/obs/3109??.fit", "/obs", "3109??", "fit"},
};

class SplitPathTest : public testing::TestWithParam<SplitPathCase> {};

TEST_P(SplitPathTest, GivesDirectoryBaseNameAndExtension) {
    const SplitPathCase& c = GetParam();
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.baseName, c.baseName);
    EXPECT_EQ(parts.extension, c.extension);
}

INSTANTIATE_TEST_SUITE_P(Paths, SplitPathTest, testing::ValuesIn(kSplitPathCases),
                         [](const testing::TestParamInfo<SplitPathCase>& p) { return std::string(p.param.name); });

struct PatternCase {
    const char* name;
    const char* baseName;
    int result;
    std::size_t runStart;
    std::size_t runEnd;
    int digits;
    const char* prefix;
    const char* suffix;
};
void PrintTo(const PatternCase& c, std::ostream* os) { *os << '"' << c.baseName << '"'; }

// On any result but kPatternFound the prefix and suffix still read "keep", so they are left as
// they were, and the run fields read zero; an empty name counts as having no run.
const PatternCase kPatternCases[] = {
    {"RunAtEnd", "3109??", kPatternFound, 4, 6, 2, "3109", ""},
    {"RunInMiddle", "B5501??x", kPatternFound, 5, 7, 2, "B5501", "x"},
    {"RunAtStart", "?abc", kPatternFound, 0, 1, 1, "", "abc"},
    {"OnlyRun", "????", kPatternFound, 0, 4, 4, "", ""},
    {"NoRun", "310927", kPatternNoRun, 0, 0, 0, "keep", "keep"},
    {"EmptyName", "", kPatternNoRun, 0, 0, 0, "keep", "keep"},
    {"TwoRuns", "a??b?", kPatternTwoRuns, 0, 0, 0, "keep", "keep"},
};

class SplitSlicePatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(SplitSlicePatternTest, FindsTheOneRun) {
    const PatternCase& c = GetParam();
    SlicePattern pattern;
    pattern.prefix = "keep";
    pattern.suffix = "keep";
    EXPECT_EQ(SplitSlicePattern(c.baseName, pattern), c.result);
    EXPECT_EQ(pattern.runStart, c.runStart);
    EXPECT_EQ(pattern.runEnd, c.runEnd);
    EXPECT_EQ(pattern.digits, c.digits);
    EXPECT_EQ(pattern.prefix, c.prefix);
    EXPECT_EQ(pattern.suffix, c.suffix);
}

INSTANTIATE_TEST_SUITE_P(Patterns, SplitSlicePatternTest, testing::ValuesIn(kPatternCases),
                         [](const testing::TestParamInfo<PatternCase>& p) { return std::string(p.param.name); });

// The number is zero-padded to the run length: 42 in two digits stays 42, and INT_MAX (ten digits)
// in 22 gets twelve leading zeros; an empty extension still leaves the dot.
TEST(SliceFileNameTest, PadsTheNumberToTheRunLength) {
    EXPECT_EQ(SliceFileName("d", 1, 7, "", "fit"), "d7.fit");
    EXPECT_EQ(SliceFileName("3109", 2, 7, "", "fit"), "310907.fit");
    EXPECT_EQ(SliceFileName("B", 2, 42, "x", "FIT"), "B42x.FIT");
    EXPECT_EQ(SliceFileName("s", 22, 2147483647, "", "kv2"), "s0000000000002147483647.kv2");
    EXPECT_EQ(SliceFileName("s", 3, 5, "", ""), "s005.");
}

// An empty directory gives the bare name, the root gives no doubled slash, and spaces in the
// directory are kept.
TEST(SlicePathTest, JoinsDirectoryAndNameTheSameWayForEveryUser) {
    SliceList list;
    EXPECT_EQ(SlicePath(list, "s01.fit"), "s01.fit");
    list.directory = "/";
    EXPECT_EQ(SlicePath(list, "s01.fit"), "/s01.fit");
    list.directory = "/obs/night 2";
    EXPECT_EQ(SlicePath(list, "s01.fit"), "/obs/night 2/s01.fit");
}

// The run comes back as digits question marks between prefix and suffix; an empty directory drops
// the slash.
TEST(SlicePatternTextTest, RebuildsThePatternFromItsPieces) {
    SliceList list;
    list.directory = "/obs";
    list.prefix = "YA1202";
    list.digits = 2;
    list.extension = "FIT";
    EXPECT_EQ(SlicePatternText(list), "/obs/YA1202??.FIT");
    list.directory.clear();
    list.suffix = "b";
    EXPECT_EQ(SlicePatternText(list), "YA1202??b.FIT");
}

// ---- Building a set from a pattern ----------------------------------------

class SliceSetTest : public testing::Test {
protected:
    // With kSlices3D the check functions examine the files; with k3DSlices, as a later test shows,
    // they do not.
    SliceSetTest() { context.job.conversionKind = ConversionKind::kSlices3D; }

    // The scan reads first, nc and cfht from the job, so they are set there before each call; a
    // non-zero cfht makes the scan read the channels from the headers.
    int Scan(const std::string& pattern, int first, int nc, int cfht = 0) {
        context.job.first = first;
        context.job.nc = nc;
        context.job.cfht = cfht;
        return SliceSetScan(context, pattern);
    }
    [[nodiscard]] std::vector<std::string> Channels() const {
        std::vector<std::string> channels;
        // Row 0 is the heading, so channels start at row 1.
        for (std::size_t r = 1; r < context.slices.rows.size(); ++r) {
            channels.push_back(context.slices.rows[r][kSliceChannelColumn]);
        }
        return channels;
    }

    test::RecordingFrontend frontend;
    Context context{frontend};
};

struct ScanCase {
    const char* name;
    const char* pattern;
    int first;
    int nc;
    int result;
    const char* firstName;  // of row 1, when built
    const char* lastName;   // of row nc
};
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.pattern << " first=" << c.first << " nc=" << c.nc; }

// The numbers first to first + nc - 1 must fit in the run: 1 to 99 fits two digits but 1 to 100
// does not, and 0 to 9 fits one digit but 1 to 10 does not. A run of 22 digits is accepted and 23
// are not, a negative first or count fails, and only the base name is searched for the run; the
// RunOnlyInDirectory literal is split so that its question marks and slash do not form a trigraph.
const ScanCase kScanCases[] = {
    {"TwoDigits", "/obs/3109??.fit", 27, 32, kSliceOk, "310927.fit", "310958.fit"},
    {"TwoDigitsFull", "/obs/3109??.fit", 1, 99, kSliceOk, "310901.fit", "310999.fit"},
    {"TwoDigitsOverflow", "/obs/3109??.fit", 1, 100, kSliceFailed, "", ""},
    {"OneDigitFromZero", "d?.fit", 0, 10, kSliceOk, "d0.fit", "d9.fit"},
    {"OneDigitOverflow", "d?.fit", 1, 10, kSliceFailed, "", ""},
    {"SuffixKept", "B55501??x.FIT", 13, 24, kSliceOk, "B5550113x.FIT", "B5550136x.FIT"},
    {"LongestRun", "s??????????????????????.kv2", 1, 2, kSliceOk, "s0000000000000000000001.kv2",
     "s0000000000000000000002.kv2"},
    {"RunTooLong", "s???????????????????????.kv2", 1, 2, kSliceFailed, "", ""},
    {"NegativeFirst", "d??.fit", -1, 3, kSliceFailed, "", ""},
    {"NegativeCount", "d??.fit", 1, -3, kSliceFailed, "", ""},
    {"NoRun", "/obs/310927.fit", 1, 3, kSliceFailed, "", ""},
    {"TwoRuns", "/obs/31??0?.fit", 1, 3, kSliceFailed, "", ""},
    {"RunOnlyInDirectory", "/obs?" "?/3109.fit", 1, 3, kSliceFailed, "", ""},
};

class SliceSetScanTest : public SliceSetTest, public testing::WithParamInterface<ScanCase> {};

// Whatever the result, the scan shows no dialog; on failure the previous pattern text, count and
// rows all stay.
TEST_P(SliceSetScanTest, BuildsTheTableOrLeavesTheListAlone) {
    const ScanCase& c = GetParam();
    context.slices.patternText = "previous";
    context.slices.rows = {{"File #", "Filename", "Chnl #"}, {"1", "old.fit", "1"}};
    context.slices.count = 1;

    EXPECT_EQ(Scan(c.pattern, c.first, c.nc), c.result);
    EXPECT_TRUE(frontend.dialogs.empty());
    const SliceList& list = context.slices;
    if (c.result != kSliceOk) {
        EXPECT_EQ(list.patternText, "previous");
        EXPECT_EQ(list.count, 1);
        ASSERT_EQ(list.rows.size(), 2u);
        EXPECT_EQ(list.rows[1][kSliceFileNameColumn], "old.fit");
        return;
    }
    EXPECT_EQ(list.patternText, c.pattern);
    EXPECT_EQ(list.firstChannel, c.first);
    EXPECT_EQ(list.count, c.nc);
    ASSERT_EQ(list.rows.size(), static_cast<std::size_t>(c.nc) + 1);
    EXPECT_EQ(list.rows[0], (SliceRow{"File #", "Filename", "Chnl #"}));
    EXPECT_EQ(list.rows[1][kSliceFileNameColumn], c.firstName);
    EXPECT_EQ(list.rows[static_cast<std::size_t>(c.nc)][kSliceFileNameColumn], c.lastName);
    // Both the file number and the channel of row i read i, not first + i - 1; the first number
    // shows only in firstChannel and the file names.
    for (int i = 1; i <= c.nc; ++i) {
        const SliceRow& row = list.rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(row[kSliceFileNumberColumn], std::to_string(i));
        EXPECT_EQ(row[kSliceChannelColumn], std::to_string(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, SliceSetScanTest, testing::ValuesIn(kScanCases),
                         [](const testing::TestParamInfo<ScanCase>& p) { return std::string(p.param.name); });

// The pieces are kept apart so the pattern text and each file's full path can be rebuilt: row 2 is
// the second number, 28.
TEST_F(SliceSetTest, ScanKeepsThePatternPieces) {
    ASSERT_EQ(Scan("/obs/night/3109??b.fit", 27, 2), kSliceOk);
    const SliceList& list = context.slices;
    EXPECT_EQ(list.directory, "/obs/night");
    EXPECT_EQ(list.baseName, "3109??b");
    EXPECT_EQ(list.extension, "fit");
    EXPECT_EQ(list.prefix, "3109");
    EXPECT_EQ(list.digits, 2);
    EXPECT_EQ(list.suffix, "b");
    EXPECT_EQ(SlicePatternText(list), "/obs/night/3109??b.fit");
    EXPECT_EQ(SlicePath(list, list.rows[2][kSliceFileNameColumn]), "/obs/night/310928b.fit");
}

// A count of zero is valid and leaves only the heading row.
TEST_F(SliceSetTest, ScanOfNoChannelsGivesTheHeadingOnly) {
    ASSERT_EQ(Scan("d??.fit", 1, 0), kSliceOk);
    EXPECT_EQ(context.slices.rows.size(), 1u);
}

// Channels 5 to 10 need two digits for 10, so one digit fails and the table keeps its single
// heading row; 5 to 9 fits, and row 5 then holds file number 5, name s9.fit and channel 5.
TEST(BuildSliceTableTest, RefusesNumbersThatDoNotFitAndKeepsTheTable) {
    SliceList list;
    list.prefix = "s";
    list.digits = 1;
    list.extension = "fit";
    list.firstChannel = 5;
    list.count = 6;  // 5..10: 10 needs two digits
    list.rows = {{"File #", "Filename", "Chnl #"}};
    EXPECT_FALSE(BuildSliceTable(list));
    EXPECT_EQ(list.rows.size(), 1u);
    list.count = 5;
    ASSERT_TRUE(BuildSliceTable(list));
    EXPECT_EQ(list.rows.back(), (SliceRow{"5", "s9.fit", "5"}));
}

// The arguments are the digits, the first number and the count, so the last is first + count - 1:
// 999999990 + 9 = 999999999 fits nine digits, one more gives 1000000000, which does not, and zero
// digits hold no number at all.
TEST(SliceNumbersFitTest, TenDigitsHoldEveryInt) {
    EXPECT_TRUE(SliceNumbersFit(10, 2147483647, 1));
    EXPECT_TRUE(SliceNumbersFit(9, 999999990, 10));
    EXPECT_FALSE(SliceNumbersFit(9, 999999990, 11));
    EXPECT_FALSE(SliceNumbersFit(0, 0, 1));
}

// ---- Checking the files -----------------------------------------------------

std::string Card(const std::string& text) {
    // A FITS header card is exactly 80 characters, so shorter text is padded with spaces.
    std::string card = text;
    card.resize(80, ' ');
    return card;
}

// A header of `fillers` comment cards, then the given cards.
std::string Header(int fillers, const std::vector<std::string>& cards) {
    std::string header;
    for (int i = 0; i < fillers; ++i) header += Card("COMMENT   filler " + std::to_string(i));
    for (const std::string& card : cards) header += Card(card);
    return header;
}

class CheckSliceFilesTest : public SliceSetTest {
protected:
    // Builds a set of `headers.size()` files d1.fit, d2.fit ... in the temp
    // directory; an empty header string leaves that file missing.
    void MakeSet(const std::vector<std::string>& headers) {
        for (std::size_t i = 0; i < headers.size(); ++i) {
            // An empty header skips the file, leaving a gap in the set.
            if (!headers[i].empty()) test::WriteBytes(dir.Path("d" + std::to_string(i + 1) + ".fit"), headers[i]);
        }
        // The one-digit pattern limits a set to nine files, numbered from 1.
        ASSERT_EQ(Scan(dir.Path("d?.fit"), 1, static_cast<int>(headers.size())), kSliceOk);
    }
    [[nodiscard]] std::string SliceDialog() const {
        // The text is returned only for exactly one dialog of kind "slice", so any other count or
        // kind fails the comparison with "(none)".
        return frontend.dialogs.size() == 1 && frontend.dialogs[0].which == "slice" ? frontend.dialogs[0].text
                                                                                     : std::string("(none)");
    }

    test::TempDir dir;
};

// A minimal header with no CURCHAN card.
const std::string kPlainHeader = Header(0, {"SIMPLE  =                    T", "END"});

TEST_F(CheckSliceFilesTest, ExistenceCheckPassesAndNormalisesTheChannels) {
    MakeSet({kPlainHeader, kPlainHeader, kPlainHeader, kPlainHeader});
    context.slices.rows[1][kSliceChannelColumn] = "  7x";
    context.slices.rows[2][kSliceChannelColumn] = "abc";
    context.slices.rows[3][kSliceChannelColumn] = "+3";
    context.slices.rows[4][kSliceChannelColumn] = "99999999999";
    // The existence check also rewrites each channel as a plain number: leading spaces and a plus
    // sign go, text after the digits is dropped, no number gives 0 and a value past INT_MAX is
    // held at 2147483647. The status line is set, then cleared at the end.
    EXPECT_EQ(CheckSliceFiles(context, SliceCheck::kExistence), kSliceOk);
    EXPECT_EQ(Channels(), (std::vector<std::string>{"7", "0", "3", "2147483647"}));
    EXPECT_EQ(frontend.sliceStatuses, (std::vector<std::string>{"Checking existence...", ""}));
    EXPECT_TRUE(frontend.dialogs.empty());
    EXPECT_FALSE(context.job.errorShown);
}

TEST_F(CheckSliceFilesTest, MissingFileStopsTheCheck) {
    MakeSet({kPlainHeader, "", kPlainHeader});
    context.slices.rows[3][kSliceChannelColumn] = "x";
    // The check stops at the first missing file, names it without its directory, and leaves the
    // status uncleared and later channels unnormalised.
    EXPECT_EQ(CheckSliceFiles(context, SliceCheck::kExistence), kSliceFailed);
    EXPECT_EQ(SliceDialog(), "The file d2.fit doesn't exist !");
    EXPECT_TRUE(context.job.errorShown);
    EXPECT_EQ(frontend.sliceStatuses, (std::vector<std::string>{"Checking existence..."}));
    EXPECT_EQ(context.slices.rows[3][kSliceChannelColumn], "x");  // not reached
}

TEST_F(CheckSliceFilesTest, DirectoryIsNoSliceFile) {
    MakeSet({kPlainHeader, kPlainHeader});
    std::filesystem::remove(dir.Path("d2.fit"));
    std::filesystem::create_directory(dir.Path("d2.fit"));
    // A directory at the slice's path counts as a missing file.
    EXPECT_EQ(CheckSliceFiles(context, SliceCheck::kExistence), kSliceFailed);
    EXPECT_EQ(SliceDialog(), "The file d2.fit doesn't exist !");
}

TEST_F(CheckSliceFilesTest, OutputSlicesAreNotExamined) {
    MakeSet({"", ""});
    context.job.conversionKind = ConversionKind::k3DSlices;
    // With k3DSlices neither check looks at the files, so missing files pass and no status is
    // shown.
    EXPECT_EQ(CheckSliceFiles(context, SliceCheck::kExistence), kSliceOk);
    EXPECT_EQ(CheckSliceFiles(context, SliceCheck::kChannelFromHeader), kSliceOk);
    EXPECT_TRUE(frontend.dialogs.empty());
    EXPECT_TRUE(frontend.sliceStatuses.empty());
}

struct HeaderCase {
    const char* name;
    std::string header;
    int result;
    const char* channel;  // of the file, when read
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// CURCHAN is matched in any letter case, with or without an END card after it, and a value that is
// not a number gives 0. The card is found as the 300th card but not as the 301st; a header whose
// END comes first, a last card shorter than 80 bytes and an empty file all fail.
const HeaderCase kHeaderCases[] = {
    {"TwelfthCard", Header(11, {"CURCHAN =                   12 / current channel", "END"}), kSliceOk, "12"},
    {"LowerCaseName", Header(0, {"curchan =                    7", "END"}), kSliceOk, "7"},
    {"NegativeValue", Header(0, {"CURCHAN =                   -4"}), kSliceOk, "-4"},
    {"ValueNotANumber", Header(0, {"CURCHAN = 'seven'"}), kSliceOk, "0"},
    {"ThreeHundredthRecord", Header(299, {"CURCHAN =                    3"}), kSliceOk, "3"},
    {"ThreeHundredFirstRecord", Header(300, {"CURCHAN =                    3"}), kSliceFailed, nullptr},
    {"Missing", Header(2, {"NAXIS   =                    2", "END"}) + std::string(2880, '\0'), kSliceFailed,
     nullptr},
    {"ShortRecord", Header(11, {}) + "CURCHAN =                    3", kSliceFailed, nullptr},
    {"EmptyFile", std::string(), kSliceFailed, nullptr},
};

class CurchanTest : public CheckSliceFilesTest, public testing::WithParamInterface<HeaderCase> {};

TEST_P(CurchanTest, ReadsTheChannelFromTheHeader) {
    const HeaderCase& c = GetParam();
    test::WriteBytes(dir.Path("d1.fit"), c.header);
    ASSERT_EQ(Scan(dir.Path("d?.fit"), 1, 1), kSliceOk);
    // The set has one file, so the result and the channel are those of d1.fit alone.
    EXPECT_EQ(CheckSliceFiles(context, SliceCheck::kChannelFromHeader), c.result);
    if (c.result == kSliceOk) {
        EXPECT_EQ(Channels(), (std::vector<std::string>{c.channel}));
        EXPECT_TRUE(frontend.dialogs.empty());
        EXPECT_EQ(frontend.sliceStatuses, (std::vector<std::string>{"Looking FITS header...", ""}));
    } else {
        EXPECT_EQ(SliceDialog(), "Pb reading header of the file d1.fit !");
        EXPECT_TRUE(context.job.errorShown);
    }
}

INSTANTIATE_TEST_SUITE_P(Headers, CurchanTest, testing::ValuesIn(kHeaderCases),
                         [](const testing::TestParamInfo<HeaderCase>& p) { return std::string(p.param.name); });

TEST_F(CheckSliceFilesTest, FailingHeaderKeepsTheChannelsAlreadyRead) {
    MakeSet({Header(0, {"CURCHAN =                    3"}), Header(0, {"END"}), Header(0, {"CURCHAN =                    1"})});
    // Row 1 gets the header's 3, row 2 fails, and rows 2 and 3 keep the channels the scan gave
    // them, 2 and 3.
    EXPECT_EQ(CheckSliceFiles(context, SliceCheck::kChannelFromHeader), kSliceFailed);
    EXPECT_EQ(SliceDialog(), "Pb reading header of the file d2.fit !");
    EXPECT_EQ(Channels(), (std::vector<std::string>{"3", "2", "3"}));
}

// Files with only read permission can still have their headers read, and the check leaves their
// permissions as they were.
TEST_F(CheckSliceFilesTest, ReadOnlySlicesCanBeOrdered) {
    MakeSet({Header(0, {"CURCHAN =                    2"}), Header(0, {"CURCHAN =                    1"})});
    std::filesystem::permissions(dir.Path("d1.fit"), std::filesystem::perms::owner_read);
    std::filesystem::permissions(dir.Path("d2.fit"), std::filesystem::perms::owner_read);
    EXPECT_EQ(CheckSliceFiles(context, SliceCheck::kChannelFromHeader), kSliceOk);
    EXPECT_EQ(Channels(), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(std::filesystem::status(dir.Path("d1.fit")).permissions(), std::filesystem::perms::owner_read);
}

TEST_F(CheckSliceFilesTest, ScanWithCfhtReadsTheHeaders) {
    for (int i = 1; i <= 3; ++i) {
        const int channel = i % 3 + 1;  // files 1, 2, 3 hold channels 2, 3, 1
        test::WriteBytes(dir.Path("d" + std::to_string(i) + ".fit"),
                         Header(1, {"CURCHAN =                    " + std::to_string(channel)}));
    }
    // A non-zero cfht makes the scan itself read each header, so channels come back in header
    // order; a missing file then fails the scan with the existence dialog.
    EXPECT_EQ(Scan(dir.Path("d?.fit"), 1, 3, 1), kSliceOk);
    EXPECT_EQ(Channels(), (std::vector<std::string>{"2", "3", "1"}));

    std::filesystem::remove(dir.Path("d3.fit"));
    EXPECT_EQ(Scan(dir.Path("d?.fit"), 1, 3, 1), kSliceFailed);
    EXPECT_EQ(SliceDialog(), "The file d3.fit doesn't exist !");
}

}  // namespace
}  // namespace kvw
