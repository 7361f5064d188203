#include <QDir>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include <filesystem>

#include "command/min_max.h"
#include "ui_test_support.h"
#include "ui_tests.h"

// Windows used one after the other, as a person does: what one window leaves
// in the shared job or library table must never make the next one read or
// write another file than the one it shows.
namespace kvw::ui::test {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The macro page makes the macro's directory current; put it back.
class CurrentDirectory {
public:
    CurrentDirectory() : saved_(QDir::currentPath()) {}
    ~CurrentDirectory() { QDir::setCurrent(saved_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    QString saved_;
};

// Indexes of the 4-byte words that differ between two versions of a file.
std::vector<std::size_t> ChangedWords(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
    std::vector<std::size_t> words;
    if (before.size() != after.size()) return {SIZE_MAX};
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i] && (words.empty() || words.back() != i / 4)) words.push_back(i / 4);
    }
    return words;
}

QTableWidgetItem* ValueCell(Program& p, int row) { return Find<QTableWidget>(p.w.modify, widget::modify::kValues)->item(row, 1); }

bool ModifyEnabled(Program& p) { return Find<QWidget>(p.w.main, "ModifyValuesButton")->isEnabled(); }

void OpenForDump(Program& p, const std::string& name) {
    p.host.AnswerOpen(Q(name));
    QVERIFY(Click(*p.w.main, "OpenFileButton"));
}

void TypeCoordinates(Program& p, const QString& first, const QString& second = {}) {
    Find<QLineEdit>(p.w.main, widget::dump_page::kX)->setText(first);
    if (!second.isNull()) Find<QLineEdit>(p.w.main, widget::dump_page::kY)->setText(second);
}

// Saves the grid with its first value changed to `value`.
void ModifyFirstValue(Program& p, const QString& value) {
    p.host.Answer("TModify", [&p, value](QDialog& modify) {
        ValueCell(p, 0)->setText(value);
        QVERIFY(Click(modify, "SaveButton"));
    });
    QVERIFY(Click(*p.w.main, "ModifyValuesButton"));
}

// Each bar's percentage beside it is the bar's own value.
void BarsMatchTheirLabels(Program& p) {
    const struct {
        const char* bar;
        const char* label;
    } kRows[] = {{widget::progress::kDone, "DonePercent"}, {widget::progress::kDoneSecond, "DonePercent2"}};
    for (const auto& row : kRows) {
        const auto* bar = Find<QProgressBar>(p.w.executing, row.bar);
        const QString label = Find<QLabel>(p.w.executing, row.label)->text().trimmed();
        QVERIFY2(label == QString("%1%").arg(bar->value()), qPrintable(QString(row.bar) + " " + label));
    }
}

}  // namespace

class ChainedWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageAfterAMacroExecutesTheNamesItShows();
    void secondExecutionOverTheOutputAsksAgain();
    void notCorrectAndCancelledInputKeepTheFileBox();
    void modifyWritesWhereItsValuesWereRead();
    void modifyAfterSwitchingFiles();
    void modifyNeverWritesIntoAFileOpenedByAnotherFunction();
    void progressWindowStartsEachJobCleared();
};

void ChainedWindowsTest::pageAfterAMacroExecutesTheNamesItShows() {
    TempDir dir;
    CurrentDirectory current;
    const std::string cube = dir.Path("c.kv3");
    const std::string fresh = dir.Path("fresh.fits");
    QVERIFY(WriteNativeCube(cube, 0, 5, 3, 4, Ramp(60)));
    Program p;
    p.app.Start();
    Find<QListWidget>(p.w.main, "ListBox_3D3D_output")->setCurrentRow(4);  // FITS by channels
    ChooseAndExecute(p, cube, fresh);
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    const std::vector<float> freshValues = ReadAllLines(fresh);
    QCOMPARE(freshValues.size(), std::size_t{60});

    const std::string macro = dir.Path("there_and_back.kvm");
    kvw::test::WriteBytes(macro,
                          "DIZODIRU 3D3D tin=0 tout=4 fin=c.kv3 fout=m_chan.fits ;\n"
                          "DIZODIRU 3D3D tin=4 tout=0 fin=m_chan.fits fout=m_back.kv3 ;\n");
    p.host.AnswerOpen(Q(macro));
    QVERIFY(Click(*p.w.main, "ExecuteMacroButton"));
    const std::string macroResult = dir.Path("m_back.kv3");
    QCOMPARE(ReadAllLines(macroResult), Ramp(60));
    const std::vector<std::uint8_t> macroBytes = ReadBytes(macroResult);

    // Back on the page: the box still shows c.kv3 and fresh.fits, and those
    // are what runs; fresh.fits exists, so the question comes first.
    p.host.shown.clear();
    std::string executed;
    p.host.Answer("TWarning_already_exists", [](QDialog& d) { QVERIFY(Click(d, "YesButton")); });
    p.host.Answer("TFileBox", [&](QDialog& box) {
        QCOMPARE(Find<QLabel>(&box, widget::file_box::kInputName)->text(), Q(cube).left(40));
        QVERIFY(Click(box, widget::file_box::kExecute));
        executed = p.job().commandText;
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QCOMPARE(Q(executed), Q("DIZODIRU 3D3D tin=0 tout=4 fin=" + cube + " fout=" + fresh + " ;"));
    QCOMPARE(p.host.Count("TWarning_already_exists"), 1);
    QVERIFY(ReadBytes(macroResult) == macroBytes);
    QCOMPARE(ReadAllLines(fresh), freshValues);  // the same conversion again
    const std::vector<std::uint8_t> freshBytes = ReadBytes(fresh);

    // Only the input picked again: the output is still fresh.fits, asked for,
    // and "&No" leaves every file as it was.
    p.host.shown.clear();
    p.host.Answer("TWarning_already_exists", [](QDialog& d) { QVERIFY(Click(d, "NoButton")); });
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(Q(cube));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        QVERIFY(Click(box, widget::file_box::kExecute));
        QVERIFY(box.isVisible());  // nothing ran: back to the choice of files
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QCOMPARE(p.host.shown, (std::vector<QString>{"TFileBox", "TWarning_already_exists"}));
    QVERIFY(p.job().fout.empty());
    QVERIFY(Find<QLabel>(p.w.fileBox, widget::file_box::kOutputName)->text().isEmpty());
    QVERIFY(ReadBytes(macroResult) == macroBytes);
    QVERIFY(ReadBytes(fresh) == freshBytes);
}

void ChainedWindowsTest::secondExecutionOverTheOutputAsksAgain() {
    TempDir dir;
    const std::string input = dir.Path("cube.kv3");
    const std::string output = dir.Path("copy.kv3");
    QVERIFY(WriteNativeCube(input, 0, 3, 2, 4, Ramp(24)));
    Program p;
    p.app.Start();
    ChooseAndExecute(p, input, output);
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QCOMPARE(ReadAllLines(output), Ramp(24));
    QCOMPARE(p.host.Count("TWarning_already_exists"), 0);

    // The same names again: the first run's output exists now.
    QVERIFY(WriteNativeCube(input, 0, 3, 2, 4, Ramp(24, 2.0f)));
    const std::vector<std::uint8_t> firstRun = ReadBytes(output);
    p.host.Answer("TWarning_already_exists", [](QDialog& d) { QVERIFY(Click(d, "NoButton")); });
    p.host.Answer("TFileBox", [](QDialog& box) { QVERIFY(Click(box, widget::file_box::kExecute)); });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QCOMPARE(p.host.Count("TWarning_already_exists"), 1);
    QVERIFY(ReadBytes(output) == firstRun);

    // Chosen again and agreed to when chosen: one question, then it runs.
    p.host.Answer("TWarning_already_exists", [](QDialog& d) { QVERIFY(Click(d, "YesButton")); });
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerSave(Q(output));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
        QVERIFY(Click(box, widget::file_box::kExecute));
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QCOMPARE(p.host.Count("TWarning_already_exists"), 2);
    QCOMPARE(ReadAllLines(output), Ramp(24, 2.0f));

    // And the agreement served that one run only.
    p.host.Answer("TWarning_already_exists", [](QDialog& d) { QVERIFY(Click(d, "YesButton")); });
    p.host.Answer("TFileBox", [](QDialog& box) { QVERIFY(Click(box, widget::file_box::kExecute)); });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QCOMPARE(p.host.Count("TWarning_already_exists"), 3);
    QVERIFY(p.host.AllAnswered());
}

void ChainedWindowsTest::notCorrectAndCancelledInputKeepTheFileBox() {
    TempDir dir;
    const std::string input = dir.Path("cube.kv3");
    QVERIFY(WriteNativeCube(input, 0, 3, 2, 4, Ramp(24)));
    Program p;
    p.app.Start();
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(Q(input));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        p.host.AnswerOpen(QString());  // cancelled
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        QCOMPARE(p.job().fin, input);
        QCOMPARE(Find<QLabel>(&box, widget::file_box::kInputName)->text(), Q(input).left(40));
        QVERIFY(Click(box, widget::file_box::kExecute));  // no output yet
        QVERIFY(box.isVisible());
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QCOMPARE(p.host.shown, (std::vector<QString>{"TFileBox", "TNot_correct"}));
    QCOMPARE(p.job().fin, input);
}

void ChainedWindowsTest::modifyWritesWhereItsValuesWereRead() {
    TempDir dir;
    const std::string cube = dir.Path("cube.kv3");
    const int lx = 6, ly = 4, lz = 3;
    QVERIFY(WriteNativeCube(cube, 0, lx, ly, lz, Ramp(lx * ly * lz)));
    const std::string image = dir.Path("image.kv2");
    QVERIFY(WriteImage(image, 0, 5, 4, Ramp(20)));
    Program p;
    p.app.Start();

    // Pixel X=2 Y=3 listed, then X typed as 5 without "&Get values".
    OpenForDump(p, cube);
    TypeCoordinates(p, "2", "3");
    QVERIFY(Click(*p.w.main, "GetValuesButton"));
    QVERIFY(ModifyEnabled(p));
    for (const QString& typed : {QString("5"), QString("x")}) {
        TypeCoordinates(p, typed);
        QVERIFY2(!ModifyEnabled(p), qPrintable(typed));
    }
    TypeCoordinates(p, "2", "2");
    QVERIFY(!ModifyEnabled(p));
    TypeCoordinates(p, "2", "3");  // back to what is shown
    QVERIFY(ModifyEnabled(p));
    std::vector<std::uint8_t> before = ReadBytes(cube);
    ModifyFirstValue(p, "-1.5");
    // Pixel (2,3) of a cube ordered by spectra: its first channel only.
    QCOMPARE(ChangedWords(before, ReadBytes(cube)), std::vector<std::size_t>{((3 - 1) * lx + (2 - 1)) * lz});
    QCOMPARE(Find<QLabel>(p.w.modify, "CurrentLabel")->text(), QString("Pixel : X= 2     Y= 3"));

    // An image line: line 3 listed, line 1 typed, then line 3 again.
    OpenForDump(p, image);
    TypeCoordinates(p, "3");
    QVERIFY(Click(*p.w.main, "GetValuesButton"));
    TypeCoordinates(p, "1");
    QVERIFY(!ModifyEnabled(p));
    TypeCoordinates(p, "3");
    before = ReadBytes(image);
    ModifyFirstValue(p, "99");
    QCOMPARE(ChangedWords(before, ReadBytes(image)), std::vector<std::size_t>{(3 - 1) * 5});
}

void ChainedWindowsTest::modifyAfterSwitchingFiles() {
    TempDir dir;
    const std::string image = dir.Path("image.kv2");
    const std::string cube = dir.Path("cube.kv3");
    QVERIFY(WriteImage(image, 0, 32, 4, Ramp(128)));
    QVERIFY(WriteNativeCube(cube, 0, 3, 2, 5, Ramp(30)));
    Program p;
    p.app.Start();
    OpenForDump(p, image);
    TypeCoordinates(p, "3");
    QVERIFY(Click(*p.w.main, "GetValuesButton"));
    QVERIFY(ModifyEnabled(p));
    const std::vector<std::uint8_t> imageBytes = ReadBytes(image);

    // Another file: nothing of the image is left to modify.
    OpenForDump(p, cube);
    QVERIFY(!ModifyEnabled(p));
    QVERIFY(!Find<QWidget>(p.w.main, "PrintValuesButton")->isEnabled());
    QCOMPARE(Find<QTableWidget>(p.w.modify, widget::modify::kValues)->rowCount(), 0);
    QVERIFY(Find<QLabel>(p.w.modify, "CurrentLabel")->text().isEmpty());
    QCOMPARE(Find<QLabel>(p.w.modify, "FileNameLabel")->text(), QString("cube.kv3"));

    // Cancelling the next choice keeps the cube on the page.
    p.host.AnswerOpen(QString());
    QVERIFY(Click(*p.w.main, "OpenFileButton"));
    QCOMPARE(Find<QLabel>(p.w.main, "FileNameLabel")->text(), QString("cube.kv3"));

    QVERIFY(Click(*p.w.main, "GetValuesButton"));  // pixel (1,1) of the cube
    QCOMPARE(Find<QTableWidget>(p.w.modify, widget::modify::kValues)->rowCount(), 5);
    const std::vector<std::uint8_t> cubeBytes = ReadBytes(cube);
    ModifyFirstValue(p, "7");
    QCOMPARE(ChangedWords(cubeBytes, ReadBytes(cube)), std::vector<std::size_t>{0});
    QVERIFY(ReadBytes(image) == imageBytes);
}

void ChainedWindowsTest::modifyNeverWritesIntoAFileOpenedByAnotherFunction() {
    TempDir dir;
    const std::string dumped = dir.Path("dumped.kv2");
    const std::string other = dir.Path("other.kv2");
    QVERIFY(WriteImage(dumped, 0, 4, 2, Ramp(8)));
    QVERIFY(WriteImage(other, 0, 4, 2, Ramp(8, 10.0f)));
    Program p;
    p.app.Start();
    OpenForDump(p, dumped);
    QVERIFY(Click(*p.w.main, "GetValuesButton"));
    // The minimum and maximum search leaves its file open in slot 0, as a
    // later function may: the dump page's slot now holds another file.
    MinMaxResult scanned;
    QCOMPARE(SearchMinMax(p.context(), other, scanned), kOk);
    const std::vector<std::uint8_t> dumpedBytes = ReadBytes(dumped);
    const std::vector<std::uint8_t> otherBytes = ReadBytes(other);
    // The save opens the file the window names for the time of the change, so
    // the value lands in that file at the shown pixel and never in the other.
    ModifyFirstValue(p, "-4");
    QCOMPARE(p.host.Count("TErrorKVE"), 0);
    QCOMPARE(ChangedWords(dumpedBytes, ReadBytes(dumped)), std::vector<std::size_t>{0});
    QVERIFY(ReadBytes(other) == otherBytes);
}

void ChainedWindowsTest::progressWindowStartsEachJobCleared() {
    TempDir dir;
    const std::string byChannels = dir.Path("channels.kv3");
    QVERIFY(WriteNativeCube(byChannels, 1, 6, 5, 4, Ramp(120)));
    Program p;
    p.app.Start();
    // A reordering runs in two phases, one bar each.
    QVERIFY(ExecuteCommand(p.context(),
                           "DIZODIRU 3D3D tin=5 tout=0 fin=" + byChannels + " fout=" + dir.Path("spectra.kv3") + " ;", 0)
                .converted);
    QCOMPARE(p.w.executing->Text(ProgressField::kStatus), QString("Terminated"));
    QVERIFY(!p.w.executing->Text(ProgressField::kDimensions).isEmpty());
    BarsMatchTheirLabels(p);
    QCOMPARE(Find<QProgressBar>(p.w.executing, widget::progress::kDone)->value(), 100);

    // Aborted at its first pumping of events: the bars still say what they show.
    QTimer::singleShot(0, p.w.executing, [&] { QVERIFY(Click(*p.w.executing, "Bt_abort")); });
    (void)ExecuteCommand(p.context(),
                         "DIZODIRU 3D3D tin=5 tout=0 fin=" + byChannels + " fout=" + dir.Path("aborted.kv3") + " ;", 0);
    QCOMPARE(p.w.executing->Text(ProgressField::kStatus), QString("Aborted by user"));
    BarsMatchTheirLabels(p);

    // A job that fails before its first figure shows nothing of the last one.
    (void)ExecuteCommand(p.context(),
                         "DIZODIRU 3D3D tin=0 tout=0 fin=" + dir.Path("missing.kv3") + " fout=" + dir.Path("x.kv3") + " ;",
                         0);
    QCOMPARE(p.w.executing->Text(ProgressField::kOutputFile), Q(dir.Path("x.kv3")));
    for (ProgressField field : {ProgressField::kDimensions, ProgressField::kDoneLines, ProgressField::kDoneChannels}) {
        QVERIFY(p.w.executing->Text(field).isEmpty());
    }
    QCOMPARE(Find<QProgressBar>(p.w.executing, widget::progress::kDone)->value(), 0);
    QCOMPARE(Find<QProgressBar>(p.w.executing, widget::progress::kDoneSecond)->value(), 0);
    BarsMatchTheirLabels(p);
}

int RunChainedWindowsTest(int argc, char** argv) {
    ChainedWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace kvw::ui::test

#include "chained_windows_test.moc"
#include "ui/widget_names.h"
