#pragma once

// The GUI test classes, one per window or group of dialogs, each run by CTest
// as its own test.
namespace kvw::ui::test {

int RunMainWindowTest(int argc, char** argv);
int RunFileSelectionTest(int argc, char** argv);
int RunSlicesDialogTest(int argc, char** argv);
int RunFileInformationTest(int argc, char** argv);
int RunDumpPageTest(int argc, char** argv);
int RunMacroPageTest(int argc, char** argv);
int RunDialogsTest(int argc, char** argv);
int RunChainedWindowsTest(int argc, char** argv);

struct TestClass {
    const char* name;
    int (*run)(int argc, char** argv);
};

inline constexpr TestClass kTestClasses[] = {
    {"MainWindowTest", RunMainWindowTest},
    {"FileSelectionTest", RunFileSelectionTest},
    {"SlicesDialogTest", RunSlicesDialogTest},
    {"FileInformationTest", RunFileInformationTest},
    {"DumpPageTest", RunDumpPageTest},
    {"MacroPageTest", RunMacroPageTest},
    {"DialogsTest", RunDialogsTest},
    {"ChainedWindowsTest", RunChainedWindowsTest},
};

}  // namespace kvw::ui::test
