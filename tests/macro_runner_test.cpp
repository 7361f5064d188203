#include <gtest/gtest.h>

#include <cstdlib>

#include "command/macro_runner.h"
#include "support/native_files.h"
#include "support/recording_frontend.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

class MacroRunnerTest : public testing::Test {
protected:
    void SetUp() override {
        // The remembered directory goes to a private config directory.
        ::setenv("XDG_CONFIG_HOME", dir.Path("config").c_str(), 1);
    }
    MacroEnd RunMacro(const std::string& text) {
        test::WriteBytes(dir.Path("job.kvm"), text);
        return RunMacroFile(context, dir.Path("job.kvm"), dir.Path("KVw_mac.log"));
    }
    std::string Log() const { return test::ReadText(dir.Path("KVw_mac.log")); }
    std::string Start() const {
        return "This log information is also recorded on the file named \"KVw_mac.log\"\n"
               "\n==> Macro set BEGINNING : " + dir.Path("job.kvm");
    }

    test::TempDir dir;
    test::RecordingFrontend frontend;
    Context context{frontend};
};

TEST_F(MacroRunnerTest, CommentsOnly) {
    EXPECT_EQ(RunMacro("// one ;\r\n// two ;\r\ntrailing text without semicolon"), MacroEnd::kTerminated);
    EXPECT_EQ(Log(), Start() + "\n=>Macro 1 : // one ;\n=>Macro 2 : // two ;\n<== Macro set executed : TERMINATED");
    EXPECT_EQ(context.job.macroMode, 1);
    EXPECT_TRUE(frontend.macroLogShown);
    EXPECT_GE(frontend.macroLogReloads, 4);
    EXPECT_EQ(context.lastDirectory, dir.Root().string());
}

TEST_F(MacroRunnerTest, CommandsAcrossLinesAndTwoOnOneLine) {
    test::WriteNativeImage(dir.Path("a.kv2"), 3, 2, {1, 2, 3, 4, 5, 6});
    const std::string a = dir.Path("a.kv2");
    EXPECT_EQ(RunMacro("DIZODIRU 2D2D tin=0 tout=7\n fin=" + a + " fout=" + dir.Path("b.raw") +
                       " a=2;DIZODIRU 2D2D tin=0 tout=7 fin=" + a + " fout=" + dir.Path("c.raw") + ";"),
              MacroEnd::kTerminated);
    EXPECT_EQ(Log(), Start() + "\n=>Macro 1 : DIZODIRU 2D2D tin=0 tout=7 fin=" + a + " fout=" + dir.Path("b.raw") +
                         " a=2;\n<=Macro 1 : executed\n=>Macro 2 : DIZODIRU 2D2D tin=0 tout=7 fin=" + a +
                         " fout=" + dir.Path("c.raw") + ";\n<=Macro 2 : executed\n<== Macro set executed : TERMINATED");
    // a keeps its value from the first command.
    EXPECT_EQ(test::ReadBytes(dir.Path("b.raw")), test::ReadBytes(dir.Path("c.raw")));
}

TEST_F(MacroRunnerTest, StopRules) {
    struct Case {
        const char* name;
        std::string macro;
        std::string records;  // after the start records
        bool quit;
    };
    const std::string missing = dir.Path("none.kv2");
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

TEST_F(MacroRunnerTest, MissingMacroFile) {
    EXPECT_EQ(RunMacroFile(context, dir.Path("none.kvm"), dir.Path("KVw_mac.log")), MacroEnd::kStopped);
    ASSERT_EQ(frontend.dialogs.size(), 1u);
    EXPECT_EQ(frontend.dialogs[0].text, "KVE510 Error opening the macro command file");
    EXPECT_EQ(Log(), "\n<== Macro set executed : TERMINATED");
}

TEST_F(MacroRunnerTest, DefaultDirectoryAndRelativeNames) {
    test::WriteNativeImage(dir.Path("a.kv2"), 3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(RunMacro("__PARAMS dd=" + dir.Root().string() + ";DIZODIRU 2D2D tin=0 tout=3 fin=a.kv2 fout=a.fits;"),
              MacroEnd::kTerminated);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("a.fits")));
    EXPECT_EQ(context.job.defaultDirectory, dir.Root().string());
}

}  // namespace
}  // namespace kvw
