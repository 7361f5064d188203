#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <clocale>
#include <cstring>
#include <iostream>

#include "ui_tests.h"

// Runs one test class, named by the first argument, so that CTest lists each
// window's tests on their own; the remaining arguments go to QtTest.
int main(int argc, char** argv) {
    // The remembered directory and Qt's runtime files go to a directory of
    // this run, never to the user's configuration.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2) {
        std::cerr << "usage: kvwft_ui_tests TestClass [QtTest options]\n";
        return 2;
    }
    for (const kvw::ui::test::TestClass& test : kvw::ui::test::kTestClasses) {
        if (std::strcmp(argv[1], test.name) == 0) {
            argv[1] = argv[0];
            return test.run(argc - 1, argv + 1);
        }
    }
    std::cerr << "unknown test class " << argv[1] << "\n";
    return 2;
}
