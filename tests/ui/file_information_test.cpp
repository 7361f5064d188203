/*
 * Tests the "Information on a data file" dialog and the windows it opens: file type detection,
 * name shortening, the parameter editor, choosing a new file, the FITS header listing and the
 * min/max search with its abort. Each test writes files into a temporary directory, queues
 * open-file answers and per-dialog answers on the scripted host, then presses the information
 * button. Answers for one dialog name are used in the order queued, so several answers script
 * successive openings. Results written to disk are read back through a freshly initialised
 * DataFileTable using the library's own readers.
 */
#include <QTimer>
#include <QtTest>

#include <filesystem>

#include "command/file_information.h"
#include "filesys/detection.h"
#include "ui_test_support.h"
#include "ui_tests.h"

namespace kvw::ui::test {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Reads a label's text; Edit and SetEdit do the same for line edits.
QString Text(const QWidget* parent, const char* name) { return Find<QLabel>(parent, name)->text(); }
QString Edit(const QWidget* parent, const char* name) { return Find<QLineEdit>(parent, name)->text(); }
void SetEdit(const QWidget* parent, const char* name, const QString& text) {
    Find<QLineEdit>(parent, name)->setText(text);
}

// Presses "&Information on a data file" with `name` chosen, the information
// dialog answered by `action`.
void Inform(Program& p, const std::string& name, ScriptedHost::Action action) {
    // Both answers must be queued before the click, because the click runs the dialog at once.
    p.host.AnswerOpen(Q(name));
    p.host.Answer("TFile_information", std::move(action));
    QVERIFY(Click(*p.w.main, "InformationButton"));
}

// Reads the cube parameters back with a fresh table. The status is discarded, so a failed read
// shows only through the compared fields.
CubeParameters CubeParametersOf(const std::string& name) {
    DataFileTable table;
    InitTable(table);
    CubeParameters parameters;
    std::string comment;
    std::string queried = name;
    (void)Get3DParameters(table, 0, parameters, comment, queried);
    return parameters;
}

}  // namespace

class FileInformationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identifiesEachKind_data();
    void identifiesEachKind();
    void longNamesAreShortened();
    void parameterEditorUpdateAndSave();
    void parameterEditorOfAnImage();
    void newFileRequestChoosesAnotherFile();
    void fitsHeaderListing();
    void minAndMax();
    void minAndMaxAbort();
    void minAndMaxAbortOverTheModalInformation();
};

// Each row names a file kind, the labels the dialog should show and which of its three buttons are
// enabled.
void FileInformationTest::identifiesEachKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("nbdim");
    QTest::addColumn<QString>("dimensions");
    QTest::addColumn<QString>("order");  // empty: the box is hidden
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("parameters");
    QTest::addColumn<bool>("minMax");
    // Only FITS enables the header button, and only native KORVAw files enable the parameter
    // editor. Min/max is off for Zyn and for unknown files.
    QTest::newRow("native image") << "native image" << "KORVAw PC" << "2" << "X: 5   Y: 3" << "" << false << true << true;
    QTest::newRow("swapped native cube by channels") << "swapped cube" << "KORVAw Unix (swapped)" << "3"
                                                     << "X: 3   Y: 2   Z: 4" << "by channels" << false << true << true;
    QTest::newRow("FITS of BITPIX 16") << "fits16" << "FITS 16 (integer)" << "2" << "X: 5   Y: 3" << "" << true
                                       << false << true;
    QTest::newRow("old integer cube") << "old cube" << "KORVA old (DUVO2/DUVO3)" << "3" << "X: 3   Y: 2   Z: 4"
                                      << "by spectra" << false << false << true;
    QTest::newRow("Zyn compressed") << "zyn" << "Zyn Sun new" << "3" << "X: 3   Y: 2   Z: 4" << "by channels" << false
                                    << false << false;
    QTest::newRow("not a data file") << "text" << "UNKNOWN" << "" << "" << "" << false << false << false;
}

void FileInformationTest::identifiesEachKind() {
    QFETCH(QString, kind);
    QFETCH(QString, type);
    QFETCH(QString, nbdim);
    QFETCH(QString, dimensions);
    QFETCH(QString, order);
    QFETCH(bool, header);
    QFETCH(bool, parameters);
    QFETCH(bool, minMax);
    TempDir dir;
    // Always written, because the old and Zyn rows convert it with the DIZODIRU 3D3D command.
    const std::string cube = dir.Path("cube.kv3");
    QVERIFY(WriteNativeCube(cube, 0, 3, 2, 4, Ramp(24)));
    std::string name;
    if (kind == "native image") {
        name = dir.Path("image.kv2");
        QVERIFY(WriteImage(name, 0, 5, 3, Ramp(15)));
    } else if (kind == "swapped cube") {
        name = dir.Path("unix.kv3");
        // The trailing 1 gives the swapped Unix type the row expects.
        QVERIFY(WriteNativeCube(name, 1, 3, 2, 4, Ramp(24), 1));
    } else if (kind == "fits16") {
        name = dir.Path("image.fits");
        QVERIFY(WriteImage(name, 5, 5, 3, Ramp(15)));
    } else if (kind == "old cube") {
        name = dir.Path("old.vk3");
        QVERIFY(RunCommand("DIZODIRU 3D3D tin=0 tout=1 fin=" + cube + " fout=" + name + " ;"));
    } else if (kind == "zyn") {
        name = dir.Path("packed.");
        QVERIFY(RunCommand("DIZODIRU 3D3D tin=0 tout=2 fin=" + cube + " fout=" + name + " ;"));
    } else {
        name = dir.Path("notes.txt");
        // Plain text, which the dialog must report as UNKNOWN.
        kvw::test::WriteBytes(name, "not a data file at all\n");
    }
    Program p;
    p.app.Start();
    Inform(p, name, [&](QDialog& info) {
        QCOMPARE(Text(&info, "FileNameLabel"), Q(name));
        QCOMPARE(Text(&info, "FileTypeLabel"), type);
        QCOMPARE(Text(&info, "NbDimLabel"), nbdim);
        QCOMPARE(Text(&info, "DimensionsLabel"), dimensions);
        QCOMPARE(Find<QWidget>(&info, "OrderBox")->isHidden(), order.isEmpty());
        if (!order.isEmpty()) QCOMPARE(Text(&info, "OrderLabel"), order);
        QCOMPARE(Find<QWidget>(&info, "FitsHeaderButton")->isEnabled(), header);
        QCOMPARE(Find<QWidget>(&info, "ParametersButton")->isEnabled(), parameters);
        QCOMPARE(Find<QWidget>(&info, "MinMaxButton")->isEnabled(), minMax);
        QVERIFY(Click(info, "ReturnButton"));
    });
    // An unknown file also raises one KVE error. The inspected name and last directory are still
    // recorded.
    const bool unknown = type == "UNKNOWN";
    QCOMPARE(p.host.Count("TErrorKVE"), unknown ? 1 : 0);
    if (unknown) QVERIFY(Text(p.w.errorKve, widget::message::kText).startsWith("KVE"));
    QCOMPARE(p.w.main->Inspected().inspectedName, name);
    // This filter differs from the dump page's KORVA/FITS filter.
    QCOMPARE(p.host.openRequests[0].filter, QString("any data file (*.*) (*)"));
    QCOMPARE(p.context().lastDirectory, dir.Root().string());
}

void FileInformationTest::longNamesAreShortened() {
    TempDir dir;
    // Pads the name so the full path is exactly 60 characters.
    std::string name = dir.Path("");
    name += std::string(60 - name.size() - 4, 'x') + ".kv2";
    QVERIFY(WriteImage(name, 0, 2, 2, Ramp(4)));
    Program p;
    p.app.Start();
    Inform(p, name, [&](QDialog& info) {
        // The label keeps "..." plus the last 60 - 13 = 47 characters.
        QCOMPARE(Text(&info, "FileNameLabel"), Q("..." + name.substr(60 - 47)));
        QCOMPARE(Text(&info, "CommentLabel"), QString("test image"));
    });
}

// Four editor answers: Update and Save keep the editor open, so each reopening takes the next
// answer, and OK ends it.
void FileInformationTest::parameterEditorUpdateAndSave() {
    TempDir dir;
    const std::string name = dir.Path("cube.kv3");
    QVERIFY(WriteNativeCube(name, 0, 3, 2, 4, Ramp(24)));
    const std::vector<std::uint8_t> data = ReadBytes(name);
    Program p;
    p.app.Start();
    p.host.Answer("TKVw_parameters", [](QDialog& editor) {
        QCOMPARE(Edit(&editor, "Enbdim"), QString("3"));
        QCOMPARE(Edit(&editor, "Elz"), QString("4"));
        // Dimensions are shown but cannot be edited.
        QVERIFY(Find<QLineEdit>(&editor, "Elx")->isReadOnly());
        QVERIFY(!Find<QWidget>(&editor, "EId")->isEnabled());
        QVERIFY(!Find<QWidget>(&editor, "Emodvis")->isEnabled());
        QVERIFY(Edit(&editor, "Emodvis").isEmpty());
        QVERIFY(Find<QLineEdit>(&editor, "Exik")->isReadOnly());
        QVERIFY(Find<QWidget>(&editor, "Exik")->isEnabled());
        SetEdit(&editor, "Ep0", "793");
        SetEdit(&editor, "Exlp0", "6563");
        SetEdit(&editor, "Exl1", "6563");
        // An unreadable zoom keeps the zoom it had before.
        SetEdit(&editor, "Ezoom", "z");  // does not read: the zoom stays
        QVERIFY(Click(editor, "UpdateButton"));
    });
    QString zoomBefore;
    p.host.Answer("TKVw_parameters", [&](QDialog& editor) {
        // Exil is Exl1 / Ep0: 6563 / 793 = 8.276167, printed with six decimals.
        QCOMPARE(Edit(&editor, "Exik"), QString("377.938202"));
        QCOMPARE(Edit(&editor, "Exil"), QString("8.276167"));
        zoomBefore = Edit(&editor, "Ezoom");
        QVERIFY(zoomBefore != "z");
        // A zero Ep0 gives Exik 0 and Exil equal to Exl1 (6563), with no division by zero.
        SetEdit(&editor, "Ep0", "0");
        QVERIFY(Click(editor, "UpdateButton"));
    });
    p.host.Answer("TKVw_parameters", [](QDialog& editor) {
        QCOMPARE(Edit(&editor, "Exik"), QString("0.000000"));
        QCOMPARE(Edit(&editor, "Exil"), QString("6563.000000"));
        SetEdit(&editor, "Ep0", "793");
        SetEdit(&editor, "Evr0", "-12.5");
        SetEdit(&editor, "EComment", "edited comment");
        QVERIFY(Click(editor, "SaveButton"));
    });
    p.host.Answer("TKVw_parameters", [](QDialog& editor) { QVERIFY(Click(editor, "OKButton")); });
    Inform(p, name, [&](QDialog& info) {
        QVERIFY(Click(info, "ParametersButton"));
        // The information dialog shows the saved comment after the editor closes.
        QCOMPARE(Text(&info, "CommentLabel"), QString("edited comment"));
    });
    QCOMPARE(p.host.Count("TKVw_parameters"), 4);
    QCOMPARE(p.job().stopRequested, 0);
    QCOMPARE(p.host.Count("TErrorKVE"), 0);

    const CubeParameters saved = CubeParametersOf(name);
    QCOMPARE(saved.p0, 793.0f);
    QCOMPARE(saved.xl1, 6563.0f);
    QCOMPARE(saved.vr0, -12.5f);
    // The saved xil is compared with the same float division.
    QCOMPARE(saved.xil, 6563.0f / 793.0f);
    FileTypeInfo type;
    DataFileTable table;
    InitTable(table);
    QCOMPARE(GetFileType(table, name, type), 0);
    QCOMPARE(Q(type.comment), QString("edited comment"));
    // Only the parameter block and comment changed: the values are untouched.
    const std::vector<std::uint8_t> after = ReadBytes(name);
    QCOMPARE(after.size(), data.size());
    // Compares all but the final 256 bytes, where the parameter block and comment are expected.
    QVERIFY(std::equal(data.begin(), data.end() - 256, after.begin()));
}

void FileInformationTest::parameterEditorOfAnImage() {
    TempDir dir;
    const std::string name = dir.Path("image.kv2");
    QVERIFY(WriteImage(name, 0, 5, 3, Ramp(15)));
    Program p;
    p.app.Start();
    p.host.Answer("TKVw_parameters", [](QDialog& editor) {
        // Fields that only apply to cubes must be disabled and empty for an image.
        for (const char* cubeOnly : {"Exl1", "Exil", "Evr0", "Ecorrv", "Ep0", "Exlp0", "Exl0", "Evr1", "Exik"}) {
            QVERIFY2(!Find<QWidget>(&editor, cubeOnly)->isEnabled(), cubeOnly);
            QVERIFY2(Edit(&editor, cubeOnly).isEmpty(), cubeOnly);
        }
        QVERIFY(Find<QWidget>(&editor, "Enbiso")->isEnabled());
        SetEdit(&editor, "Enbiso", "7");
        SetEdit(&editor, "Ethrhld", "2.5");
        QVERIFY(Click(editor, "SaveButton"));
    });
    p.host.Answer("TKVw_parameters", [](QDialog& editor) {
        QCOMPARE(Edit(&editor, "Enbiso"), QString("7"));
        // The threshold comes back with six decimals.
        QCOMPARE(Edit(&editor, "Ethrhld"), QString("2.500000"));
        // Queues no further answer, because the close box ends the editor.
        editor.close();  // the close box leaves like "&OK"
    });
    Inform(p, name, [](QDialog& info) { QVERIFY(Click(info, "ParametersButton")); });
    DataFileTable table;
    InitTable(table);
    ImageParameters parameters;
    std::string comment;
    std::string queried = name;
    // Status 0 shows the image parameters were read back successfully.
    QCOMPARE(Get2DParameters(table, 0, parameters, comment, queried), 0);
    QCOMPARE(parameters.nbiso, 7);
    QCOMPARE(parameters.thrhld, 2.5f);
    // Saving the parameters leaves the pixel values as written.
    QCOMPARE(ReadAllLines(name), Ramp(15));
}

void FileInformationTest::newFileRequestChoosesAnotherFile() {
    TempDir dir;
    const std::string first = dir.Path("first.kv3");
    const std::string second = dir.Path("second.kv2");
    QVERIFY(WriteNativeCube(first, 0, 2, 2, 2, Ramp(8)));
    QVERIFY(WriteImage(second, 0, 4, 1, Ramp(4)));
    Program p;
    p.app.Start();
    // "New file" in the editor must close the information dialog and ask for another file.
    p.host.Answer("TKVw_parameters", [](QDialog& editor) { QVERIFY(Click(editor, "NewFileButton")); });
    bool informationClosed = false;
    p.host.Answer("TFile_information", [&](QDialog& info) {
        QVERIFY(Click(info, "ParametersButton"));
        // Checked right after the editor returns, while this answer still runs.
        informationClosed = !info.isVisible();
    });
    p.host.AnswerOpen(Q(first));
    // The first path answers the initial request, the second the editor's new-file request.
    p.host.AnswerOpen(Q(second));
    p.host.Answer("TFile_information", [](QDialog& info) {
        // The reopened dialog describes the second file, 4 by 1.
        QCOMPARE(Text(&info, "DimensionsLabel"), QString("X: 4   Y: 1"));
        QVERIFY(Click(info, "ReturnButton"));
    });
    QVERIFY(Click(*p.w.main, "InformationButton"));
    QVERIFY(informationClosed);
    QCOMPARE(p.host.openRequests.size(), std::size_t{2});
    QCOMPARE(p.w.main->Inspected().inspectedName, second);
    // Every queued answer and open path was used.
    QVERIFY(p.host.AllAnswered());
}

void FileInformationTest::fitsHeaderListing() {
    TempDir dir;
    const std::string name = dir.Path("image.fits");
    QVERIFY(WriteImage(name, 2, 5, 3, Ramp(15)));
    Program p;
    p.app.Start();
    QStringList cards;
    p.host.Answer("TFITS_header", [&](QDialog& header) {
        cards = Find<QPlainTextEdit>(&header, widget::text_windows::kFitsHeaderCards)->toPlainText().split('\n', Qt::SkipEmptyParts);
        QVERIFY(Click(header, "PrintButton"));
        QVERIFY(Click(header, "ReturnButton"));
    });
    Inform(p, name, [](QDialog& info) { QVERIFY(Click(info, "FitsHeaderButton")); });
    QVERIFY(cards.size() > 5);
    // Each FITS card is exactly 80 characters.
    for (const QString& card : cards) QCOMPARE(card.size(), 80);
    QVERIFY(cards.front().startsWith("SIMPLE  ="));
    // The image's lx of 5 appears in exactly one NAXIS1 card.
    QCOMPARE(cards.filter(QRegularExpression("^NAXIS1  = +5 ")).size(), 1);
    QCOMPARE(cards.back().left(3), QString("END"));
    QCOMPARE(p.host.printed.size(), std::size_t{1});
    const PrintDocument& printed = p.host.printed[0][0];
    QCOMPARE(printed.title, QString("KVwFT FITS header"));
    // The printout starts with four blank lines and indents the name and the cards by five spaces.
    QVERIFY(printed.text.startsWith("\n\n\n\n     " + Q(name) + "\n\n     SIMPLE  ="));

    // A file gone meanwhile: error 41, and an empty listing.
    p.host.Answer("TFITS_header", [&](QDialog& header) {
        cards = Find<QPlainTextEdit>(&header, widget::text_windows::kFitsHeaderCards)->toPlainText().split('\n', Qt::SkipEmptyParts);
    });
    Inform(p, name, [&](QDialog& info) {
        // Removed while the dialog is open, so the header read fails.
        std::filesystem::remove(name);
        QVERIFY(Click(info, "FitsHeaderButton"));
    });
    QCOMPARE(Text(p.w.errorKve, widget::message::kText), QString("KVE41 Open file : cannot open file"));
    QVERIFY(cards.isEmpty());
}

void FileInformationTest::minAndMax() {
    TempDir dir;
    const std::string image = dir.Path("image.kv2");
    // Two equal minima (-4): the first met in scan order wins; one blank value.
    QVERIFY(WriteImage(image, 0, 4, 3, {5, 1, -4, 2, 9, -3.1e38f, 3, 9, -4, 0, 7, 1}));
    const std::string cube = dir.Path("cube.kv3");
    std::vector<float> values = Ramp(3 * 2 * 4);
    // Index 13 is pixel 13/4 = 3 and channel 13%4 = 1. With lx=3 that is 1-based x=1 y=2 nc=2.
    values[13] = 100.0f;  // pixel 3 (x=0, y=1), channel 1
    QVERIFY(WriteNativeCube(cube, 0, 3, 2, 4, values));
    Program p;
    p.app.Start();
    Inform(p, image, [](QDialog& info) { QVERIFY(Click(info, "MinMaxButton")); });
    const QWidget* window = p.w.minMax;
    QVERIFY(window->isVisible());
    QVERIFY(!Find<QWidget>(window, "ResultsBox")->isHidden());
    QCOMPARE(Text(window, "Result1"), QString("Nb of scanned values : 12"));
    // The blank value is counted as null, while all 12 are counted as scanned.
    QCOMPARE(Text(window, "Result2"), QString("Nb of null values found : 1"));
    QCOMPARE(Text(window, "Result3"), QString("Mini : -4    at location x= 3  y= 1"));
    QCOMPARE(Text(window, "Result4"), QString("Maxi : 9    at location x= 1  y= 2"));
    // After a finished search only OK remains usable, and the window stays open until OK is
    // pressed.
    QCOMPARE(Find<QProgressBar>(window, widget::min_max::kProgress)->value(), 100);
    QVERIFY(Find<QWidget>(window, "OKButton")->isEnabled());
    QVERIFY(!Find<QWidget>(window, "AbortButton")->isEnabled());

    Inform(p, cube, [](QDialog& info) { QVERIFY(Click(info, "MinMaxButton")); });
    // The ramp's 0 is at index 0, which is the first pixel and first channel.
    QCOMPARE(Text(window, "Result3"), QString("Mini : 0    at location x= 1  y= 1  nc= 1"));
    QCOMPARE(Text(window, "Result4"), QString("Maxi : 100    at location x= 1  y= 2  nc= 2"));
    QVERIFY(Click(*window, "OKButton"));
    QVERIFY(!window->isVisible());
}

void FileInformationTest::minAndMaxAbort() {
    TempDir dir;
    const std::string image = dir.Path("image.kv2");
    QVERIFY(WriteImage(image, 0, 50, 40, Ramp(2000)));
    Program p;
    p.app.Start();
    bool abortWasEnabled = false;
    Inform(p, image, [&](QDialog& info) {
        // Queued with zero delay, so it fires only when the search lets the event loop run.
        QTimer::singleShot(0, p.w.minMax, [&] {
            auto* abort = Find<QPushButton>(p.w.minMax, "AbortButton");
            // Abort must be usable while the search runs.
            abortWasEnabled = abort->isVisible() && abort->isEnabled();
            abort->click();
        });
        QVERIFY(Click(info, "MinMaxButton"));
    });
    QVERIFY(abortWasEnabled);
    QVERIFY(!p.w.minMax->isVisible());
    // An aborted search shows no results and raises no error.
    QVERIFY(Find<QWidget>(p.w.minMax, "ResultsBox")->isHidden());
    QCOMPARE(p.host.Count("TErrorKVE"), 0);
}

// With the information dialog really modal, Abort pressed through the window
// system's input path (which modality filters) still reaches the search.
void FileInformationTest::minAndMaxAbortOverTheModalInformation() {
    TempDir dir;
    const std::string image = dir.Path("image.kv2");
    QVERIFY(WriteImage(image, 0, 50, 40, Ramp(2000)));
    Program p;
    p.app.Start();
    // Makes the information dialog run its real modal loop instead of returning at once.
    p.host.ExecForReal("TFile_information");
    Inform(p, image, [&](QDialog& info) {
        QTimer::singleShot(0, p.w.minMax, [&] {
            auto* abort = Find<QPushButton>(p.w.minMax, "AbortButton");
            // Clicked through the window handle, so the click goes through the same input path
            // modality filters.
            QTest::mouseClick(p.w.minMax->windowHandle(), Qt::LeftButton, {},
                              abort->mapTo(p.w.minMax, abort->rect().center()));
        });
        QVERIFY(Click(info, "MinMaxButton"));
        // Ends the real modal loop.
        QVERIFY(Click(info, "ReturnButton"));
    });
    QVERIFY(!p.w.minMax->isVisible());
    QVERIFY(Find<QWidget>(p.w.minMax, "ResultsBox")->isHidden());
}

// Entry point that runs this suite through QTest::qExec.
int RunFileInformationTest(int argc, char** argv) {
    FileInformationTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace kvw::ui::test

#include "file_information_test.moc"
#include "ui/widget_names.h"
