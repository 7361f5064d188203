/*
 * Drives the dump page of the main window through a scripted host, one small data file per test in
 * a temporary directory. Each test starts a Program, queues the file's path as the answer to the
 * next open request and presses the open button. It then types coordinates, presses buttons and
 * checks the labels, the text listing, the modify dialog's value grid, printed documents and the
 * file's raw bytes. The modify dialog is driven by answers registered with p.host.Answer before
 * the click that opens it, and the answers are used in the order they were queued.
 */
#include <QtTest>

#include "filesys/data_access.h"
#include "ui_test_support.h"
#include "ui_tests.h"

namespace kvw::ui::test {
namespace {

// Converts std::string paths so they can be compared with widget text.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Looks the line edit up by object name in the main window only.
QLineEdit* EditOf(Program& p, const char* name) { return Find<QLineEdit>(p.w.main, name); }

// QVERIFY fails out of this helper, not out of the calling test, so a failed click shows as a
// failure but the caller keeps running.
void OpenForDump(Program& p, const std::string& name) {
    p.host.AnswerOpen(Q(name));
    QVERIFY(Click(*p.w.main, "OpenFileButton"));
}

QStringList Listing(Program& p) { return Find<QPlainTextEdit>(p.w.main, "ValuesText")->toPlainText().split('\n'); }

// Column 1 holds the value text. Rows are zero-based, so row 3 is the fourth value.
QTableWidgetItem* ValueCell(Program& p, int row) {
    return Find<QTableWidget>(p.w.modify, widget::modify::kValues)->item(row, 1);
}

}  // namespace

class DumpPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsOneImageLine();
    void coordinatesOutOfRangeGiveOne_data();
    void coordinatesOutOfRangeGiveOne();
    void listsOnePixelSpectrum();
    void cubeByChannelsIsRefused();
    void modifyChangesOnlyEditedValues();
    void unchangedSaveKeepsTheFileIdentical();
    void quittingTheModifyDialogSavesNothing();
    void closedFileIsReported();
};

void DumpPageTest::listsOneImageLine() {
    TempDir dir;
    const std::string name = dir.Path("line.kv2");
    QVERIFY(WriteImage(name, 0, 4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 1.5f, 0, -2, 1e6f}));
    Program p;
    p.app.Start();
    OpenForDump(p, name);
    QCOMPARE(Find<QLabel>(p.w.main, "FileNameLabel")->text(), QString("line.kv2"));
    QCOMPARE(Find<QLabel>(p.w.main, "DimensionsLabel")->text(), QString("lx=4     ly=3"));
    QCOMPARE(Find<QLabel>(p.w.main, "XLabel")->text(), QString("Line"));
    QVERIFY(EditOf(p, widget::dump_page::kY)->isHidden());
    QVERIFY(Find<QWidget>(p.w.main, "YLabel")->isHidden());
    QVERIFY(Find<QWidget>(p.w.main, "GetValuesButton")->isEnabled());
    QVERIFY(!Find<QWidget>(p.w.main, "ModifyValuesButton")->isEnabled());
    QVERIFY(!Find<QWidget>(p.w.main, "ValuesBox")->isHidden());
    // Only the first open request is checked; it must offer both the KORVA and FITS extensions in
    // both cases.
    QCOMPARE(p.host.openRequests[0].filter,
             QString("KORVA or FITS files (KV2,KV3,VK2,VK3,FIT,FITS) (*.KV2 *.kv2 *.KV3 *.kv3 *.VK2 *.vk2 *.VK3 *.vk3 "
                     "*.FIT *.fit *.FITS *.fits);;All files (*.*) (*)"));

    EditOf(p, widget::dump_page::kX)->setText("3");
    QVERIFY(Click(*p.w.main, "GetValuesButton"));
    // 1e6 is listed in exponent form as "1E+06". Six empty lines follow the four values.
    QCOMPARE(Listing(p), (QStringList{Q(name), "Line 3", "    1     1.5", "    2     0", "    3     -2",
                                      "    4     1E+06", "", "", "", "", "", ""}));
    QVERIFY(Find<QWidget>(p.w.main, "ModifyValuesButton")->isEnabled());
    // Getting values also loads the modify dialog, and that is what enables its button.
    QCOMPARE(Find<QLabel>(p.w.modify, "CurrentLabel")->text(), QString("Line : 3"));
    QCOMPARE(ValueCell(p, 3)->text(), QString("1E+06"));

    QVERIFY(Click(*p.w.main, "PrintValuesButton"));
    // Printing goes to the host, which records each document's title and text.
    QCOMPARE(p.host.printed[0][0].title, QString("KVwFT dump"));
    QCOMPARE(p.host.printed[0][0].text.split('\n').mid(0, 2), (QStringList{Q(name), "Line 3"}));
}

// Each row types a line outside 1..3, or text that is not a number.
void DumpPageTest::coordinatesOutOfRangeGiveOne_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-2";
    QTest::newRow("beyond the image") << "4";
    QTest::newRow("a word") << "third";
}

void DumpPageTest::coordinatesOutOfRangeGiveOne() {
    QFETCH(QString, typed);
    TempDir dir;
    const std::string name = dir.Path("image.kv2");
    QVERIFY(WriteImage(name, 0, 2, 3, {7, 8, 1, 1, 2, 2}));
    Program p;
    p.app.Start();
    OpenForDump(p, name);
    EditOf(p, widget::dump_page::kX)->setText(typed);
    QVERIFY(Click(*p.w.main, "GetValuesButton"));
    // The edit is rewritten to the line actually listed.
    QCOMPARE(EditOf(p, widget::dump_page::kX)->text(), QString("1"));
    QCOMPARE(Listing(p).mid(1, 3), (QStringList{"Line 1", "    1     7", "    2     8"}));
}

void DumpPageTest::listsOnePixelSpectrum() {
    TempDir dir;
    const std::string name = dir.Path("cube.kv3");
    // lx=3, ly=2, lz=4, with each pixel's four channels stored together.
    QVERIFY(WriteNativeCube(name, 0, 3, 2, 4, Ramp(24)));
    Program p;
    p.app.Start();
    OpenForDump(p, name);
    // For a cube the X label is padded and the Y edit is shown.
    QCOMPARE(Find<QLabel>(p.w.main, "XLabel")->text(), QString("  X"));
    QVERIFY(!EditOf(p, widget::dump_page::kY)->isHidden());
    QCOMPARE(Find<QLabel>(p.w.main, "DimensionsLabel")->text(), QString("lx= 3     ly= 2     lz= 4"));
    EditOf(p, widget::dump_page::kX)->setText("2");
    EditOf(p, widget::dump_page::kY)->setText("2");
    // Pixel index is (2-1)*3 + (2-1) = 4, so its spectrum starts at 4*4 = 16.
    QVERIFY(Click(*p.w.main, "GetValuesButton"));
    // Pixel (2, 2) is the fifth spectrum: values 16 to 19.
    QCOMPARE(Listing(p).mid(1, 5), (QStringList{"Pixel 2 2", "    1     16", "    2     17", "    3     18",
                                                "    4     19"}));
    QCOMPARE(Find<QLabel>(p.w.modify, "CurrentLabel")->text(), QString("Pixel : X= 2     Y= 2"));
}

void DumpPageTest::cubeByChannelsIsRefused() {
    TempDir dir;
    const std::string name = dir.Path("planes.kv3");
    // The second argument 1 writes the cube by channels, which the dump page refuses at open time.
    QVERIFY(WriteNativeCube(name, 1, 3, 2, 4, Ramp(24)));
    Program p;
    p.app.Start();
    OpenForDump(p, name);
    QCOMPARE(p.host.shown, std::vector<QString>{"TError_dump"});
    QVERIFY(Find<QWidget>(p.w.main, "GetValuesButton")->isHidden());
}

void DumpPageTest::modifyChangesOnlyEditedValues() {
    TempDir dir;
    const std::string name = dir.Path("line.kv2");
    // These have more digits than the grid shows.
    const std::vector<float> values = {3.14159265f, 2.71828182f, 1.41421356f, 100.0f};
    QVERIFY(WriteImage(name, 0, 4, 1, values));
    Program p;
    p.app.Start();
    OpenForDump(p, name);
    QVERIFY(Click(*p.w.main, "GetValuesButton"));
    // Registered before the click, since the click runs the dialog.
    p.host.Answer("TModify", [&](QDialog& modify) {
        QCOMPARE(ValueCell(p, 0)->text(), QString("3.14159"));
        ValueCell(p, 1)->setText("-7.25");
        ValueCell(p, 2)->setText("");  // emptied: keeps the file's value
        QVERIFY(Click(modify, "SaveButton"));
    });
    QVERIFY(Click(*p.w.main, "ModifyValuesButton"));
    const std::vector<float> saved = ReadAllLines(name);
    QCOMPARE(saved.size(), std::size_t{4});
    // Exactly (QCOMPARE of floats would be fuzzy): not the 3.14159 the grid shows.
    QVERIFY(saved[0] == values[0]);
    QVERIFY(saved[1] == -7.25f);
    QVERIFY(saved[2] == values[2]);
    QVERIFY(saved[3] == values[3]);
    // Index 0 is the name and 1 the header, so index 3 is value 2. The listing is rebuilt after
    // saving.
    QCOMPARE(Listing(p)[3], QString("    2     -7.25"));
    QCOMPARE(p.job().stopRequested, 0);
}

void DumpPageTest::unchangedSaveKeepsTheFileIdentical() {
    TempDir dir;
    const std::string name = dir.Path("cube.kv3");
    std::vector<float> values = Ramp(3 * 2 * 4, 1.0f / 3.0f);
    values[5] = -3.1e38f;  // a blank among them
    QVERIFY(WriteNativeCube(name, 0, 3, 2, 4, values));
    // Whole-file snapshot, so any rewrite that rounds a value or the blank would show up.
    const std::vector<std::uint8_t> before = ReadBytes(name);
    Program p;
    p.app.Start();
    OpenForDump(p, name);
    EditOf(p, widget::dump_page::kX)->setText("2");
    QVERIFY(Click(*p.w.main, "GetValuesButton"));
    // Saving with no cell edited.
    p.host.Answer("TModify", [](QDialog& modify) { QVERIFY(Click(modify, "SaveButton")); });
    QVERIFY(Click(*p.w.main, "ModifyValuesButton"));
    QVERIFY(ReadBytes(name) == before);
}

// The first opening is left by Quit, the second by the close box.
void DumpPageTest::quittingTheModifyDialogSavesNothing() {
    TempDir dir;
    const std::string name = dir.Path("line.kv2");
    QVERIFY(WriteImage(name, 0, 3, 1, {1, 2, 3}));
    const std::vector<std::uint8_t> before = ReadBytes(name);
    Program p;
    p.app.Start();
    OpenForDump(p, name);
    QVERIFY(Click(*p.w.main, "GetValuesButton"));
    p.host.Answer("TModify", [&](QDialog& modify) {
        ValueCell(p, 0)->setText("99");
        QVERIFY(Click(modify, "QuitButton"));
    });
    p.host.Answer("TModify", [&](QDialog& modify) {
        ValueCell(p, 0)->setText("98");
        modify.close();
    });
    QVERIFY(Click(*p.w.main, "ModifyValuesButton"));
    // The grid shows the file's 1 again, not the discarded 99.
    QCOMPARE(ValueCell(p, 0)->text(), QString("1"));  // the listing and grid are refreshed
    QVERIFY(Click(*p.w.main, "ModifyValuesButton"));
    QVERIFY(ReadBytes(name) == before);
    QCOMPARE(Listing(p)[2], QString("    1     1"));
}

void DumpPageTest::closedFileIsReported() {
    TempDir dir;
    const std::string name = dir.Path("line.kv2");
    QVERIFY(WriteImage(name, 0, 3, 1, {1, 2, 3}));
    Program p;
    p.app.Start();
    OpenForDump(p, name);
    (void)CloseAllFiles(p.context().table);  // as another function does
    // With the file's table slot closed, reading values must fail.
    QVERIFY(Click(*p.w.main, "GetValuesButton"));
    QCOMPARE(p.host.Count("TErrorKVE"), 1);
    // Only the name and header are listed, with no values.
    QCOMPARE(Listing(p), (QStringList{Q(name), "Line 1", "", "", "", "", "", ""}));
    QCOMPARE(Find<QTableWidget>(p.w.modify, widget::modify::kValues)->rowCount(), 0);
}

// Entry point that runs this suite through QTest::qExec.
int RunDumpPageTest(int argc, char** argv) {
    DumpPageTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace kvw::ui::test

#include "dump_page_test.moc"
#include "ui/widget_names.h"
