/*
 * Checks the macro decoder. Decode parses the command line stored in the context, either into a
 * filled conversion job or into one error dialog that stops the run. The fixture stores a line,
 * calls Decode, and inspects both the job and what the recording frontend received: dialogs,
 * progress-field texts, bars and colour. Error and success tables run as parameterised suites
 * named after each case. Separate tests check the tokenizer, the key=value splitter and the
 * truncation helper.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/decoder.h"
#include "support/recording_frontend.h"

namespace kvw {
namespace {

class DecoderTest : public testing::Test {
protected:
    // The line number is only echoed into error messages as "Macro line N".
    int DecodeLine(const std::string& command, int line = 0) {
        context.job.commandText = command;
        return Decode(context, line);
    }
    // This is streamed into failure output so that an unexpected error shows its dialog text.
    [[nodiscard]] std::string LastDialog() const {
        return frontend.dialogs.empty() ? std::string() : frontend.dialogs.back().text;
    }

    test::RecordingFrontend frontend;
    // The context is built on the recording frontend, so everything Decode shows can be read back.
    Context context{frontend};
};

struct ErrorCase {
    const char* name;
    const char* command;
    int line;
    const char* message;
};
// Googletest prints a parameter through this overload in failure output, so a failing case shows
// its command.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.command; }

// Parameter errors report the token's index counting the command word as 0: in "DIZODIRU 2D2D
// tin=12", tin is string #2. An unknown command word reports #1, an unknown transtype #2, and a
// __PARAMS fault #0. In BeyondTwentyWords, fin is token 4 and the fifteen a=1 tokens fill 5 to 19,
// so fout falls at 20, past the last token read.
const ErrorCase kErrors[] = {
    {"TinOutOfRangeFor2D", "DIZODIRU 2D2D tin=12 tout=0 fin=a fout=b ;", 1, "Macro line 1 : error : string #2 : tin"},
    {"LowerCaseSameError", "dizodiru 2d2d TIN=12 tout=0 fin=a fout=b ;", 1, "Macro line 1 : error : string #2 : TIN"},
    {"TinOutOfRangeForSlicesIn", "DIZODIRU s3D tout=0 tin=12 fin=a fout=b ;", 4, "Macro line 4 : error : string #3 : tin"},
    {"TinNegative", "DIZODIRU 3D3D tin=-1 tout=0 fin=a fout=b ;", 0, "Macro line 0 : error : string #2 : tin"},
    {"Tin14For3D", "DIZODIRU 3Ds tin=14 tout=0 fin=a fout=b ;", 0, "Macro line 0 : error : string #2 : tin"},
    {"Tout24", "DIZODIRU 3D3D tin=0 tout=24 fin=a fout=b ;", 2, "Macro line 2 : error : string #3 : tout"},
    {"EmptyFin", "DIZODIRU 3D3D tin=0 tout=0 fin= fout=b ;", 0, "Macro line 0 : error : string #4 : fin"},
    {"UnknownKey", "DIZODIRU 3D3D tin=0 tout=0 fin=a fout=b nx=3 ;", 0, "Macro line 0 : error : string #6 : nx"},
    {"TokenWithoutEquals", "DIZODIRU 3D3D tin=0 tout=0 fin=a fout=b oops ;", 7, "Macro line 7 : error : string #6"},
    {"MissingFout", "DIZODIRU 3D3D tin=0 tout=0 fin=a ;", 3, "DIZODIRU parameters missing"},
    {"UnterminatedLastToken", "DIZODIRU 3D3D tin=0 tout=0 fin=a fout=b", 0, "DIZODIRU parameters missing"},
    {"CommentWithoutSpace", "//no space ;", 5, "Macro line 5 : error : string #1"},
    {"EmptyCommand", ";", 9, "Macro line 9 : error : string #1"},
    {"UnknownCommandWord", "CONVERT 3D3D tin=0 ;", 0, "Macro line 0 : error : string #1"},
    {"UnknownTranstype", "DIZODIRU 3D2D tin=0 tout=0 fin=a fout=b ;", 0, "Macro line 0 : error : string #2"},
    {"NoTranstype", "DIZODIRU", 0, "Macro line 0 : error : string #2"},
    {"ParamsOtherKey", "__PARAMS dir=/tmp ;", 6, "Macro line 6 : error : string #0"},
    {"ParamsNoToken", "__PARAMS ;", 0, "Macro line 0 : error : string #0"},
    {"ParamsNoEquals", "__PARAMS dd ;", 0, "Macro line 0 : error : string #0"},
    // Tabs are token characters: parameters separated only by a tab merge.
    {"TabJoinsParameters", "DIZODIRU 3D3D tin=0 tout=0 fin=a\tfout=b ;", 0, "DIZODIRU parameters missing"},
    {"TabLedKey", "DIZODIRU 3D3D tin=0 tout=0 fin=a \tfout=b ;", 0, "Macro line 0 : error : string #5 : \tfout"},
    // With a tab after the command word the first two words form token 0, so
    // the first parameter is token 1 and never read.
    // A tab after the transtype glues it to the first parameter, which is lost.
    {"TabAfterTranstype", "DIZODIRU 3D3D\ttin=0 tout=0 fin=a fout=b ;", 0, "DIZODIRU parameters missing"},
    {"TabAfterCommandWord", "DIZODIRU\t3D3D tin=0 tout=0 fin=a fout=b ;", 0, "DIZODIRU parameters missing"},
    // The 19th parameter token is beyond the limit: fout there is never read.
    {"BeyondTwentyWords",
     "DIZODIRU 3D3D tin=0 tout=0 fin=a a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 fout=b ;", 0,
     "DIZODIRU parameters missing"},
    {"OverlongKeyMatchesNothing", "DIZODIRU 3D3D tin=0 tout=0 fin=a fout=b aaaaaaaaaaaaaaaaa=1 ;", 0,
     "Macro line 0 : error : string #6 : aaaaaaaaaaaaaaaaa"},
};

class DecodeErrorTest : public DecoderTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(DecodeErrorTest, ShowsTheCommandErrorAndStops) {
    const ErrorCase& c = GetParam();
    // Every error returns kDecodeError with exactly one "command" dialog. The same text is kept in
    // messageText, a stop is requested and errorShown is set.
    EXPECT_EQ(DecodeLine(c.command, c.line), kDecodeError);
    ASSERT_EQ(frontend.dialogs.size(), 1u);
    EXPECT_EQ(frontend.dialogs[0].which, "command");
    EXPECT_EQ(frontend.dialogs[0].text, c.message);
    EXPECT_EQ(context.job.messageText, c.message);
    EXPECT_EQ(context.job.stopRequested, 1);
    EXPECT_TRUE(context.job.errorShown);
}

// The generator names each instance after its case, so the names must be unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(Decoder, DecodeErrorTest, testing::ValuesIn(kErrors),
                         [](const testing::TestParamInfo<ErrorCase>& p) { return p.param.name; });

struct SuccessCase {
    const char* name;
    const char* command;
    ConversionKind kind;
    const char* label;
    int tin;
    int tout;
    const char* fin;
    const char* fout;
};
void PrintTo(const SuccessCase& c, std::ostream* os) { *os << c.command; }

// Keys and the transtype ignore letter case while values keep theirs. Commas separate tokens just
// like spaces, and a ";" can end the last value. Numbers are truncated: 3.9 gives 3. In
// WordsAfterTwentiethIgnored, "junk" is token 20 and is never read.
const SuccessCase kSuccesses[] = {
    {"Plain", "DIZODIRU 3D3D tin=3 tout=0 fin=in.fit fout=out.kv3 ;", ConversionKind::k3D3D, "3D -> 3D files", 3, 0,
     "in.fit", "out.kv3"},
    {"MixedCase", "Dizodiru 3ds TIN=13 Tout=23 FIN=c.raw fOuT=s??.fit ;", ConversionKind::k3DSlices,
     "3D -> 2D slides files", 13, 23, "c.raw", "s??.fit"},
    {"Commas", "DIZODIRU 2D2D tin=1,tout=22,,fin=a.vk2,fout=b.kv2;", ConversionKind::k2D2D, "2D -> 2D files", 1, 22,
     "a.vk2", "b.kv2"},
    {"AnyOrderTruncatedNumbers", "DIZODIRU s3D fout=c.kv3 tout=23 fin=s?.fit tin=3.9 ;", ConversionKind::kSlices3D,
     "2D slices -> 3D files", 3, 23, "s?.fit", "c.kv3"},
    {"NotANumberReadsZero", "DIZODIRU 3D3D tin=abc tout=-0.5 fin=a fout=b ;", ConversionKind::k3D3D,
     "3D -> 3D files", 0, 0, "a", "b"},
    {"ValueKeepsLaterEquals", "DIZODIRU 3D3D tin=0 tout=0 fin=a=b fout=c ;", ConversionKind::k3D3D,
     "3D -> 3D files", 0, 0, "a=b", "c"},
    {"LastOfTwiceGivenWins", "DIZODIRU 3D3D tin=0 tin=4 tout=0 fin=a fout=b ;", ConversionKind::k3D3D,
     "3D -> 3D files", 4, 0, "a", "b"},
    {"WordsAfterTwentiethIgnored",
     "DIZODIRU 3D3D tin=0 tout=0 fin=a fout=b a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 a=1 junk ;",
     ConversionKind::k3D3D, "3D -> 3D files", 0, 0, "a", "b"},
};

class DecodeSuccessTest : public DecoderTest, public testing::WithParamInterface<SuccessCase> {};

TEST_P(DecodeSuccessTest, FillsTheJob) {
    const SuccessCase& c = GetParam();
    // Success also means the four progress fields echo the input, output, label and full command.
    ASSERT_EQ(DecodeLine(c.command), kDecodeReady) << LastDialog();
    const ConversionJob& job = context.job;
    EXPECT_EQ(job.conversionKind, c.kind);
    EXPECT_EQ(job.kindLabel, c.label);
    EXPECT_EQ(job.tin, c.tin);
    EXPECT_EQ(job.tout, c.tout);
    EXPECT_EQ(job.fin, c.fin);
    EXPECT_EQ(job.fout, c.fout);
    EXPECT_TRUE(frontend.dialogs.empty());
    EXPECT_EQ(frontend.Text(ProgressField::kInputFile), c.fin);
    EXPECT_EQ(frontend.Text(ProgressField::kOutputFile), c.fout);
    EXPECT_EQ(frontend.Text(ProgressField::kTranslationType), c.label);
    EXPECT_EQ(frontend.Text(ProgressField::kMacroCommand), c.command);
}

INSTANTIATE_TEST_SUITE_P(Decoder, DecodeSuccessTest, testing::ValuesIn(kSuccesses),
                         [](const testing::TestParamInfo<SuccessCase>& p) { return p.param.name; });

// The top of the tin range depends on the kind: 13 is accepted for 3D3D but 12 already fails for
// 2D2D. tout 23 is accepted in both.
TEST_F(DecoderTest, TinRangeDependsOnTheKind) {
    EXPECT_EQ(DecodeLine("DIZODIRU 3D3D tin=12 tout=23 fin=a fout=b ;"), kDecodeReady);
    EXPECT_EQ(DecodeLine("DIZODIRU 3D3D tin=13 tout=23 fin=a fout=b ;"), kDecodeReady);
    EXPECT_EQ(DecodeLine("DIZODIRU 2D2D tin=11 tout=23 fin=a fout=b ;"), kDecodeReady);
    EXPECT_EQ(DecodeLine("DIZODIRU 2D2D tin=12 tout=23 fin=a fout=b ;"), kDecodeError);
}

TEST_F(DecoderTest, SomeParametersPersistBetweenCommandsOthersReset) {
    // lx, ly, nc, a and b are set once and must survive the next command. first and cfht must not.
    ASSERT_EQ(DecodeLine("DIZODIRU s3D tin=3 tout=0 fin=s?.fit fout=c lx=64 ly=32 nc=9 first=5 cfht=1 a=2.5 b=-1e2 ;"),
              kDecodeReady);
    EXPECT_EQ(context.job.first, 5);
    EXPECT_EQ(context.job.cfht, 1);
    ASSERT_EQ(DecodeLine("DIZODIRU 3D3D tin=0 tout=3 fin=x fout=y ;"), kDecodeReady);
    const ConversionJob& job = context.job;
    EXPECT_EQ(job.lx, 64);
    EXPECT_EQ(job.ly, 32);
    EXPECT_EQ(job.nc, 9);
    EXPECT_EQ(job.a, 2.5f);
    EXPECT_EQ(job.b, -100.0f);
    // Without a new value, first goes back to 1 and cfht to 0.
    EXPECT_EQ(job.first, 1);
    EXPECT_EQ(job.cfht, 0);
}

TEST_F(DecoderTest, CommentsAndParamsHaveNothingToExecute) {
    // Error state is set beforehand to show that even a comment line clears it.
    context.job.errorShown = true;
    context.job.stopRequested = 1;
    EXPECT_EQ(DecodeLine("// any comment ;"), kDecodeNothingToDo);
    EXPECT_FALSE(context.job.errorShown);
    EXPECT_EQ(context.job.stopRequested, 0);

    // The ";" right after the value still ends the token, so the directory is read whole.
    EXPECT_EQ(DecodeLine("__PARAMS dd=/data/run1;"), kDecodeNothingToDo);
    EXPECT_EQ(context.job.defaultDirectory, "/data/run1");
    EXPECT_EQ(DecodeLine("__params DD=/data/run2 ;"), kDecodeNothingToDo);
    EXPECT_EQ(context.job.defaultDirectory, "/data/run2");
    EXPECT_EQ(DecodeLine("DIZODIRU 3D3D tin=0 tout=3 fin=x fout=y ;"), kDecodeReady);
    EXPECT_EQ(context.job.defaultDirectory, "/data/run2");
    // An empty dd value clears the default directory.
    EXPECT_EQ(DecodeLine("__PARAMS dd= ;"), kDecodeNothingToDo);
    EXPECT_EQ(context.job.defaultDirectory, "");
    EXPECT_TRUE(frontend.dialogs.empty());
}

TEST_F(DecoderTest, PreparesTheProgressWindow) {
    // The bar is preset to 50 to show that decoding resets it.
    frontend.bars[1] = 50;
    DecodeLine("// x ;");
    EXPECT_TRUE(frontend.progressShown);
    EXPECT_EQ(frontend.bars[1], 0);
    EXPECT_EQ(frontend.bars[2], 0);
    EXPECT_EQ(frontend.Text(ProgressField::kDonePercent), "0%");
    EXPECT_EQ(frontend.Text(ProgressField::kTimeEstimated), "00:00:00");
    EXPECT_EQ(frontend.Text(ProgressField::kTimeElapsed), "00:00:00");
    EXPECT_EQ(frontend.Text(ProgressField::kTimeRemaining), "00:00:00");
    EXPECT_EQ(frontend.Text(ProgressField::kStatus), "Decoding the macro...");
    EXPECT_EQ(frontend.statusColour, StatusColour::kYellow);
    EXPECT_GE(frontend.repaints, 1);
}

TEST_F(DecoderTest, LongNamesAreKeptWhole) {
    // This makes a name of more than 400 characters, to show that it is not cut to a fixed length.
    const std::string longName = "/data/" + std::string(400, 'n') + ".fit";
    ASSERT_EQ(DecodeLine("DIZODIRU 3D3D tin=3 tout=0 fin=" + longName + " fout=b ;"), kDecodeReady);
    EXPECT_EQ(context.job.fin, longName);
}

// NextToken returns 0 with the n-th token, counted from 0. It returns 1 and clears the token when
// there is none, when the last token has no ";", or when a separate ";" ends the scan first.
TEST(NextTokenTest, Rules) {
    struct Case {
        const char* text;
        int n;
        int result;
        const char* token;
    };
    const Case cases[] = {
        {"A B C;", 0, 0, "A"},
        {"A B C;", 2, 0, "C"},
        {"A B C;", 3, 1, ""},
        {"A B C", 2, 1, ""},          // unterminated last token
        {"A,,B ,C ;", 2, 0, "C"},     // commas and spaces both separate
        {"A;B;", 1, 0, "B"},          // a ";" ending a token does not end the scan
        {"A ;B;", 1, 1, ""},          // a ";" between tokens does
        {"A\tB C;", 0, 0, "A\tB"},    // a tab is a token character
        {"  ;", 0, 1, ""},
        {"", 0, 1, ""},
    };
    for (const auto& c : cases) {
        // The "stale" start value shows that the output is overwritten, even on failure.
        std::string token = "stale";
        EXPECT_EQ(NextToken(c.n, c.text, token), c.result) << c.text << " #" << c.n;
        EXPECT_EQ(token, c.token) << c.text << " #" << c.n;
    }
}

// SplitKeyValue splits at the first "=". The number is read from the longest leading decimal
// prefix of the value, so hex, inf and nan read as 0, and "1e" reads as 1. A token without "="
// returns 1 and empties all outputs.
TEST(SplitKeyValueTest, NumbersAndTexts) {
    struct Case {
        const char* token;
        int result;
        const char* key;
        float number;
        const char* value;
    };
    const Case cases[] = {
        {"a=2.5", 0, "a", 2.5f, "2.5"},
        {"b=-1.5e2x", 0, "b", -150.0f, "-1.5e2x"},
        {"b=+.5", 0, "b", 0.5f, "+.5"},
        {"b=1e", 0, "b", 1.0f, "1e"},
        {"b=0x10", 0, "b", 0.0f, "0x10"},
        {"b=inf", 0, "b", 0.0f, "inf"},
        {"b=nan", 0, "b", 0.0f, "nan"},
        {"b= 7", 0, "b", 7.0f, " 7"},
        {"k=", 0, "k", 0.0f, ""},
        {"=3", 0, "", 3.0f, "3"},
        {"fin=a=b", 0, "fin", 0.0f, "a=b"},
        {"noequals", 1, "", 0.0f, ""},
    };
    for (const auto& c : cases) {
        std::string key = "stale";
        std::string value = "stale";
        float number = -1.0f;
        EXPECT_EQ(SplitKeyValue(c.token, key, number, value), c.result) << c.token;
        EXPECT_EQ(key, c.key) << c.token;
        EXPECT_EQ(number, c.number) << c.token;
        EXPECT_EQ(value, c.value) << c.token;
    }
}

// TruncateToInt cuts toward zero and clamps values beyond int range to its limits.
TEST(TruncateToIntTest, TowardZeroAndSaturating) {
    EXPECT_EQ(TruncateToInt(3.9f), 3);
    EXPECT_EQ(TruncateToInt(-0.5f), 0);
    EXPECT_EQ(TruncateToInt(-3.9f), -3);
    EXPECT_EQ(TruncateToInt(ReadDecimal("1e300")), 2147483647);
    EXPECT_EQ(TruncateToInt(ReadDecimal("-1e300")), -2147483647 - 1);
}

}  // namespace
}  // namespace kvw
