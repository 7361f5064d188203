/*
 * Tests running a macro command file from start to finish. Each test writes macro text to job.kvm
 * in a temporary directory, runs it through RunMacroFile with a log path, then compares the
 * returned MacroEnd, the log text, what the recording frontend saw, and any output files. The
 * fixture holds the temporary directory, a recording frontend and a Context built on that
 * frontend. Start() gives the log prefix that a run over an existing macro file writes before its
 * first macro record. The cases cover comment-only macros, commands split across lines, the stop
 * rules, a missing macro file, per-command slot reset and a default directory for relative names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "command/macro_runner.h"
#include "support/native_files.h"
#include "support/recording_frontend.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

class MacroRunnerTest : public testing::Test {
protected:
    // This runs before each test body, and the overwrite flag of 1 replaces any value the
    // environment already holds.
    void SetUp() override {
        // The remembered directory goes to a private config directory.
        ::setenv("XDG_CONFIG_HOME", dir.Path("config").c_str(), 1);
    }
    // Every call rewrites the same job.kvm and logs to the same KVw_mac.log. That lets a looping
    // test such as StopRules rerun in one fixture, as long as it reads Log() after each run.
    MacroEnd RunMacro(const std::string& text) {
        test::WriteBytes(dir.Path("job.kvm"), text);
        return RunMacroFile(context, dir.Path("job.kvm"), dir.Path("KVw_mac.log"));
    }
    std::string Log() const { return test::ReadText(dir.Path("KVw_mac.log")); }
    // This has no trailing newline, because each record that follows begins with its own "\n".
    std::string Start() const {
        return "This log information is also recorded on the file named \"KVw_mac.log\"\n"
               "\n==> Macro set BEGINNING : " + dir.Path("job.kvm");
    }

    test::TempDir dir;
    test::RecordingFrontend frontend;
    // The members are built in declaration order, so frontend already exists when this Context is
    // bound to it.
    Context context{frontend};
};

// Commands are split at ';'. The CRLF between them is not in the records, and the text after the
// last ';' is never logged. A comment command gets an "=>" record but no "<=... executed" record.
// The run also leaves macro mode on, shows the log and reloads it at least four times. It records
// the macro file's directory as the last directory.
TEST_F(MacroRunnerTest, CommentsOnly) {
    EXPECT_EQ(RunMacro("// one ;\r\n// two ;\r\ntrailing text without semicolon"), MacroEnd::kTerminated);
    EXPECT_EQ(Log(), Start() + "\n=>Macro 1 : // one ;\n=>Macro 2 : // two ;\n<== Macro set executed : TERMINATED");
    EXPECT_TRUE(context.job.macroMode);
    EXPECT_TRUE(frontend.macroLogShown);
    EXPECT_GE(frontend.macroLogReloads, 4);
    EXPECT_EQ(context.lastDirectory, dir.Root().string());
}

// The first command's line break is dropped from its record, and the second command follows the
// ';' on the same line. Both commands run and each gets an "executed" record.
TEST_F(MacroRunnerTest, CommandsAcrossLinesAndTwoOnOneLine) {
    test::WriteNativeImage(dir.Path("a.kv2"), 3, 2, {1, 2, 3, 4, 5, 6});
    const std::string a = dir.Path("a.kv2");
    EXPECT_EQ(RunMacro("DIZODIRU 2D2D tin=0 tout=7\n fin=" + a + " fout=" + dir.Path("b.raw") +
                       " a=2;DIZODIRU 2D2D tin=0 tout=7 fin=" + a + " fout=" + dir.Path("c.raw") + ";"),
              MacroEnd::kTerminated);
    EXPECT_EQ(Log(), Start() + "\n=>Macro 1 : DIZODIRU 2D2D tin=0 tout=7 fin=" + a + " fout=" + dir.Path("b.raw") +
                         " a=2;\n<=Macro 1 : executed\n=>Macro 2 : DIZODIRU 2D2D tin=0 tout=7 fin=" + a +
                         " fout=" + dir.Path("c.raw") + ";\n<=Macro 2 : executed\n<== Macro set executed : TERMINATED");
    // a keeps its value from the first command: both outputs hold the values
    // doubled (raw PC float32, in some order of lines).
    const auto doubled = [](const std::vector<unsigned char>& bytes) {
        std::vector<float> values(bytes.size() / sizeof(float));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
        std::sort(values.begin(), values.end());
        return values;
    };
    const std::vector<float> expected{2, 4, 6, 8, 10, 12};
    EXPECT_EQ(doubled(test::ReadBytes(dir.Path("b.raw"))), expected);
    EXPECT_EQ(doubled(test::ReadBytes(dir.Path("c.raw"))), expected);
}

// Every case ends in kStopped with "ABORTED BY USER !" as the last record. Only a quit request
// tells the cases apart, which is why it is reset before each run.
TEST_F(MacroRunnerTest, StopRules) {
    struct Case {
        const char* name;
        std::string macro;
        std::string records;  // after the start records
        bool quit;
    };
    const std::string missing = dir.Path("none.kv2");
    // ";;" yields an empty command, logged as Macro 2 ";". The tab after the newline stays in the
    // record as "fin=x\tfout=y". In InputMissing the run stops without asking to quit, and the "//
    // after ;" command is never logged.
    const Case cases[] = {
        {"StrayDelimiter", "// a ;;// b ;", "\n=>Macro 1 : // a ;\n=>Macro 2 : ;\n<== Macro set ABORTED BY USER !", true},
        {"TabGluesParameters", "DIZODIRU 2D2D tin=0 tout=0 fin=x\n\tfout=y;",
         "\n=>Macro 1 : DIZODIRU 2D2D tin=0 tout=0 fin=x\tfout=y;\n<== Macro set ABORTED BY USER !", true},
        {"InputMissing", "DIZODIRU 2D2D tin=0 tout=0 fin=" + missing + " fout=" + dir.Path("o.kv2") + "; // after ;",
         "\n=>Macro 1 : DIZODIRU 2D2D tin=0 tout=0 fin=" + missing + " fout=" + dir.Path("o.kv2") +
             ";\n<== Macro set ABORTED BY USER !",
         false},
    };
    for (const auto& c : cases) {
        frontend.quitRequested = false;
        EXPECT_EQ(RunMacro(c.macro), MacroEnd::kStopped) << c.name;
        EXPECT_EQ(Log(), Start() + c.records) << c.name;
        EXPECT_EQ(frontend.quitRequested, c.quit) << c.name;
    }
}

// With no macro file, a KVE510 dialog is shown and the run stops. Even so, the log holds only the
// TERMINATED end record and none of the Start() prefix.
TEST_F(MacroRunnerTest, MissingMacroFile) {
    EXPECT_EQ(RunMacroFile(context, dir.Path("none.kvm"), dir.Path("KVw_mac.log")), MacroEnd::kStopped);
    ASSERT_EQ(frontend.dialogs.size(), 1u);
    EXPECT_EQ(frontend.dialogs[0].text, "KVE510 Error opening the macro command file");
    EXPECT_EQ(Log(), "\n<== Macro set executed : TERMINATED");
}

// The first command copies a cube whose own id, vr1, xik and swapped flag are set. The second
// converts raw input. The second output must match, byte for byte, the same raw command run alone
// in a fresh Context, so nothing from the first command's file carries into the next.
TEST_F(MacroRunnerTest, EachCommandStartsFromResetSlots) {
    // A swapped native cube whose parameter block carries an id, vr1 and xik of
    // its own; a raw input carries none of them.
    DataFileTable table;
    InitTable(table);
    ASSERT_EQ(Assign3D(table, 1, 0, 3, 2, 4, "first", dir.Path("first.kv3")), kOk);
    FileSlot& first = table.Slot(1);
    first.id = {'C', 'U', 'B', 'E', '-', 'I', 'D', '!'};
    first.vr1 = 12.5f;
    first.xik = 281.5f;
    first.swapped = 1;
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 0, handle), kOk);
    std::vector<float> values(3 * 2 * 4, 1.5f);
    // A 3 x 2 x 4 cube is written as 8 lines of 3 values, so the 24 values take 8 calls.
    for (int n = 0; n < 8; ++n) ASSERT_EQ(WriteLine2D(table, 1, n, 3, &values[static_cast<std::size_t>(n) * 3], 1), kOk);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);
    std::string raw;
    // This builds 24 four-byte words, where word i has first byte i and three zero bytes.
    for (int i = 0; i < 24; ++i) raw += std::string{static_cast<char>(i), 0, 0, 0};
    test::WriteBytes(dir.Path("in.raw"), raw);

    const std::string rawCommand = "DIZODIRU 3D3D tin=7 tout=0 lx=3 ly=2 nc=4 fin=" + dir.Path("in.raw") + " fout=";
    EXPECT_EQ(RunMacro("DIZODIRU 3D3D tin=0 tout=0 fin=" + dir.Path("first.kv3") + " fout=" + dir.Path("copy.kv3") +
                       " ;" + rawCommand + dir.Path("second.kv3") + " ;"),
              MacroEnd::kTerminated);
    test::RecordingFrontend aloneFrontend;
    Context alone{aloneFrontend};
    test::WriteBytes(dir.Path("alone.kvm"), rawCommand + dir.Path("alone.kv3") + " ;");
    EXPECT_EQ(RunMacroFile(alone, dir.Path("alone.kvm"), dir.Path("alone.log")), MacroEnd::kTerminated);

    const std::vector<std::uint8_t> expected = test::ReadBytes(dir.Path("alone.kv3"));
    // The output is 3 * 2 * 4 floats of 4 bytes (96 bytes) plus the 256-byte parameter block, 352
    // bytes in all.
    ASSERT_EQ(expected.size(), 24u * 4 + 256);
    EXPECT_EQ(test::ReadBytes(dir.Path("second.kv3")), expected);
}

TEST_F(MacroRunnerTest, DefaultDirectoryAndRelativeNames) {
    test::WriteNativeImage(dir.Path("a.kv2"), 3, 2, {1, 2, 3, 4, 5, 6});
    // __PARAMS dd= sets the default directory, and the next command's bare names a.kv2 and a.fits
    // resolve against it. The directory is still in context.job after the run.
    EXPECT_EQ(RunMacro("__PARAMS dd=" + dir.Root().string() + ";DIZODIRU 2D2D tin=0 tout=3 fin=a.kv2 fout=a.fits;"),
              MacroEnd::kTerminated);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("a.fits")));
    EXPECT_EQ(context.job.defaultDirectory, dir.Root().string());
}

}  // namespace
}  // namespace kvw
