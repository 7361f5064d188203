/*
 * Tests the macro page. A chosen macro file runs command by command from its own directory, each
 * step is logged to KVw_mac.log there, and the log is shown in a window. CurrentDirectory restores
 * the working directory that each test changes. The cases cover a full run, a cancelled choice, an
 * undecodable command and an abort.
 */
#include <QDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>

#include "command/macro_runner.h"
#include "ui_test_support.h"
#include "ui_tests.h"

namespace kvw::ui::test {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The macro page makes the macro's directory current; each test puts the
// current directory back.
class CurrentDirectory {
public:
    // The current path is saved before switching, so the destructor can restore it even when a
    // failed check leaves the test early.
    explicit CurrentDirectory(const std::filesystem::path& path) : saved_(QDir::currentPath()) {
        QDir::setCurrent(Q(path.string()));
    }
    ~CurrentDirectory() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

std::string Canonical(const std::filesystem::path& path) { return std::filesystem::canonical(path).string(); }

}  // namespace

class MacroPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsTheMacroInItsDirectory();
    void cancelledChoiceRecordsTheEnd();
    void undecodableCommandEndsTheProgram();
    void abortStopsTheRun();
};

void MacroPageTest::runsTheMacroInItsDirectory() {
    TempDir elsewhere;
    TempDir dir;
    // Starting in another directory shows that the page switches to the macro's own; the relative
    // names cube.kv3 and back.kv3 only resolve there.
    CurrentDirectory current(elsewhere.Root());
    // FITS cubes whose first axis is shorter than the third read as ordered
    // by spectra: the image is wider than the number of channels here.
    QVERIFY(WriteNativeCube(dir.Path("cube.kv3"), 0, 5, 3, 4, Ramp(60)));
    const std::string macro = dir.Path("demo.kvm");
    // Mixed \n and \r\n line ends and a command split across a line break are accepted: the log
    // shows the third command joined on one line.
    kvw::test::WriteBytes(macro,
                          "// convert there and back ;\n"
                          "DIZODIRU 3D3D tin=0 tout=4 fin=cube.kv3 fout=cube.fits ;\r\n"
                          "DIZODIRU 3D3D tin=4 tout=0\n fin=cube.fits fout=back.kv3 ;\n");
    Program p;
    p.app.Start();
    p.host.AnswerOpen(Q(macro));
    QVERIFY(Click(*p.w.main, "ExecuteMacroButton"));
    // The macro filter uses the same "description (patterns)" form, with *.KVM gaining its
    // lower-case twin.
    QCOMPARE(p.host.openRequests[0].filter, QString("macro command file (*.KVM) (*.KVM *.kvm);;all files (*.*) (*)"));
    // canonical resolves symbolic links, so the temporary directory and the current one compare
    // equal.
    QCOMPARE(Canonical(QDir::currentPath().toStdString()), Canonical(dir.Root()));
    QCOMPARE(ReadAllLines(dir.Path("back.kv3")), Ramp(60));
    const std::string log = kvw::test::ReadText(dir.Path("KVw_mac.log"));
    const std::string expected =
        "This log information is also recorded on the file named \"KVw_mac.log\"\n"
        "\n==> Macro set BEGINNING : " + macro +
        "\n=>Macro 1 : // convert there and back ;"
        "\n=>Macro 2 : DIZODIRU 3D3D tin=0 tout=4 fin=cube.kv3 fout=cube.fits ;"
        "\n<=Macro 2 : executed"
        "\n=>Macro 3 : DIZODIRU 3D3D tin=4 tout=0 fin=cube.fits fout=back.kv3 ;"
        "\n<=Macro 3 : executed"
        "\n<== Macro set executed : TERMINATED";
    QCOMPARE(log, expected);
    QVERIFY(p.w.macroLog->isVisible());
    QCOMPARE(p.w.macroLog->pos(), QPoint(1, 1));
    QCOMPARE(p.w.macroLog->Text(), Q(log));
    QCOMPARE(p.context().lastDirectory, dir.Root().string());
    QVERIFY(p.job().macroMode);
    // The log is written next to the macro, not in the directory the run started from.
    QVERIFY(!std::filesystem::exists(elsewhere.Path("KVw_mac.log")));

    // A second run replaces the log, and the window shows only it.
    kvw::test::WriteBytes(macro, "// nothing ;");
    // The second run rewrites the log instead of appending, so the window holds only the new text,
    // with no Macro 3 line.
    p.host.AnswerOpen(Q(macro));
    QVERIFY(Click(*p.w.main, "ExecuteMacroButton"));
    QCOMPARE(p.w.macroLog->Text(), Q(kvw::test::ReadText(dir.Path("KVw_mac.log"))));
    QVERIFY(p.w.macroLog->Text().endsWith("=>Macro 1 : // nothing ;\n<== Macro set executed : TERMINATED"));
    QVERIFY(!p.w.macroLog->Text().contains("Macro 3"));
}

void MacroPageTest::cancelledChoiceRecordsTheEnd() {
    TempDir dir;
    CurrentDirectory current(dir.Root());
    Program p;
    p.app.Start();
    p.context().lastDirectory = "/was/here";
    // With no open answer queued the dialog is cancelled: the log holds only the end line and the
    // remembered directory is cleared.
    QVERIFY(Click(*p.w.main, "ExecuteMacroButton"));  // the file dialog is cancelled
    QCOMPARE(kvw::test::ReadText(dir.Path("KVw_mac.log")), std::string("\n<== Macro set executed : TERMINATED"));
    QCOMPARE(p.w.macroLog->Text(), QString("\n<== Macro set executed : TERMINATED"));
    QVERIFY(p.context().lastDirectory.empty());
    QVERIFY(p.job().macroMode);
}

void MacroPageTest::undecodableCommandEndsTheProgram() {
    TempDir dir;
    CurrentDirectory current(dir.Root());
    const std::string macro = dir.Path("bad.kvm");
    kvw::test::WriteBytes(macro, "// first ;\nCONVERT everything ;\n// never read ;");
    Program p;
    p.app.Start();
    p.host.AnswerOpen(Q(macro));
    QVERIFY(Click(*p.w.main, "ExecuteMacroButton"));
    // The unreadable command shows one macro error and quits the program. The log stops at Macro
    // 2, so the third line is never read.
    QCOMPARE(p.host.Count("TMacro_error"), 1);
    QVERIFY(!Find<QLabel>(p.w.macroError, widget::message::kText)->text().isEmpty());
    QCOMPARE(p.host.quits, 1);
    const std::string log = kvw::test::ReadText(dir.Path("KVw_mac.log"));
    QVERIFY(QString::fromStdString(log).endsWith(
        "\n=>Macro 2 : CONVERT everything ;\n<== Macro set ABORTED BY USER !"));
}

void MacroPageTest::abortStopsTheRun() {
    TempDir dir;
    CurrentDirectory current(dir.Root());
    QVERIFY(WriteNativeCube(dir.Path("big.kv3"), 0, 20, 30, 8, Ramp(20 * 30 * 8)));
    const std::string macro = dir.Path("long.kvm");
    kvw::test::WriteBytes(macro,
                          "DIZODIRU 3D3D tin=0 tout=5 fin=big.kv3 fout=planes.kv3 ;\n"
                          "DIZODIRU 3D3D tin=0 tout=4 fin=big.kv3 fout=big.fits ;\n");
    Program p;
    p.app.Start();
    p.host.AnswerOpen(Q(macro));
    bool pagesLocked = false;
    // Fires at the first event pumping of the run, records that the tabs and Help are disabled
    // while Quit stays usable, then presses Abort.
    QTimer::singleShot(0, p.w.executing, [&] {
        // Nothing else can start a job while the run goes on.
        pagesLocked = !Find<QWidget>(p.w.main, "Onglets")->isEnabled() &&
                      !Find<QWidget>(p.w.main, "HelpButton")->isEnabled() &&
                      Find<QWidget>(p.w.main, "QuitButton")->isEnabled();
        Find<QPushButton>(p.w.executing, "Bt_abort")->click();
    });
    QVERIFY(Click(*p.w.main, "ExecuteMacroButton"));
    QVERIFY(pagesLocked);
    // After the abort the tabs are enabled again, neither command leaves an output, and the log
    // ends after Macro 1.
    QVERIFY(Find<QWidget>(p.w.main, "Onglets")->isEnabled());
    QVERIFY(!std::filesystem::exists(dir.Path("planes.kv3")));
    QVERIFY(!std::filesystem::exists(dir.Path("big.fits")));
    const QString log = QString::fromStdString(kvw::test::ReadText(dir.Path("KVw_mac.log")));
    QVERIFY(log.endsWith("\n=>Macro 1 : DIZODIRU 3D3D tin=0 tout=5 fin=big.kv3 fout=planes.kv3 ;"
                         "\n<== Macro set ABORTED BY USER !"));
    QCOMPARE(p.w.executing->Text(ProgressField::kStatus), QString("Aborted by user"));
}

int RunMacroPageTest(int argc, char** argv) {
    MacroPageTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace kvw::ui::test

#include "macro_page_test.moc"
#include "ui/widget_names.h"
