/*
 * Drives the conversion pages of the main window end to end. Each test picks input and output
 * types in a page's two list boxes, queues scripted answers for the dialogs the run will open, and
 * presses that page's Execute button. Once the click returns, it compares the command text kept in
 * the job, the progress window's fields and the files written. Program bundles the windows (p.w),
 * a dialog host, and job and context state that persist across runs within one test. The host
 * records every dialog shown and serves queued answers in order, so answers must be queued before
 * the click that opens their dialog.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include <filesystem>

#include "command/file_information.h"
#include "ui/file_filters.h"
#include "ui/file_selection_dialog.h"
#include "ui/progress_window.h"
#include "ui/type_lists.h"
#include "ui_test_support.h"
#include "ui_tests.h"

namespace kvw::ui::test {
namespace {

// Converts a path built with std::string into the QString form that the widgets and the recorded
// file requests hold, decoding it as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

bool Exists(const std::string& name) { return std::filesystem::exists(name); }

// Sets the current rows of the list boxes named ListBox_<page>_input and ListBox_<page>_output,
// which the Execute click reads, so it must run before that click. A row is a list position, not
// the type code in the command: on 2D2D, output row 9 yields tout=18.
void SelectTypes(Program& p, const char* page, int inputRow, int outputRow) {
    const QString name(page);
    Find<QListWidget>(p.w.main, qPrintable("ListBox_" + name + "_input"))->setCurrentRow(inputRow);
    Find<QListWidget>(p.w.main, qPrintable("ListBox_" + name + "_output"))->setCurrentRow(outputRow);
}

// Reads one field of the progress window, so a test can check the status or the echoed command
// after the run has ended.
QString ProgressText(Program& p, ProgressField field) { return p.w.executing->Text(field); }

}  // namespace

// Each private slot is one QtTest case, run in declaration order by qExec; the one with a _data
// twin runs once per row of its table.
class FileSelectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cubeToCubeFromThe3D3DPage();
    void imageToImageFromThe2D2DPage();
    void cubeToSlicesFromThe3DsPage();
    void slicesToCubeFromThes3DPage();
    void rawInputsAskTheirDimensions_data();
    void rawInputsAskTheirDimensions();
    void dimensionRequestRepeatsUntilPositiveOrCancelled();
    void normalisationIsComposedWithSixDecimals();
    void fileDialogsUseTheFiltersOfTheTypes();
    void missingInputFileIsRefused();
    void overwriteQuestion();
    void cancelledOutputShowsNotCorrect();
    void spacesInNamesAreRefused();
    void namesAreShownInRowsOfForty();
    void abortDuringAConversionLeavesNoOutput();
    void abortReachesTheProgressWindowOverTheModalDialog();
};

void FileSelectionTest::cubeToCubeFromThe3D3DPage() {
    TempDir dir;
    // A 3×2 cube of 4 channels keeps every dimension distinct, so any swapped index in the
    // reordering check below fails.
    const int lx = 3, ly = 2, lz = 4;
    const std::vector<float> values = Ramp(lx * ly * lz);
    const std::string input = dir.Path("cube.kv3");
    const std::string output = dir.Path("cube_by_channels.kv3");
    QVERIFY(WriteNativeCube(input, 0, lx, ly, lz, values));
    Program p;
    p.app.Start();
    // Input row 0 and output row 5 of the 3D3D lists appear as tin=0 and tout=5 in the command
    // below.
    SelectTypes(p, "3D3D", 0, 5);
    ChooseAndExecute(p, input, output);
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));

    // Paths are written without quotes and the command ends with a space and a semicolon; the
    // progress window echoes the same text.
    const std::string command = "DIZODIRU 3D3D tin=0 tout=5 fin=" + input + " fout=" + output + " ;";
    QCOMPARE(p.job().commandText, command);
    QCOMPARE(ProgressText(p, ProgressField::kMacroCommand), Q(command));
    QCOMPARE(ProgressText(p, ProgressField::kStatus), QString("Terminated"));
    QVERIFY(p.w.executing->isVisible());
    QVERIFY(!p.w.fileBox->isVisible());
    // Only the file box was shown, so no error dialog was recorded during the run.
    QCOMPARE(p.host.shown, std::vector<QString>{"TFileBox"});  // no error on the way
    // The counts of the conversion, under the status line.
    const auto* report = p.w.executing->findChild<QLabel*>("ReportLabel");
    // The expected 24 is lx·ly·lz = 3·2·4. isVisibleTo checks that the label is not hidden inside
    // the progress window itself.
    QVERIFY(report != nullptr && report->isVisibleTo(p.w.executing));
    QVERIFY2(report->text().startsWith("24 values written, 0 blank, 0 clipped, 0 truncated to integers"),
             qPrintable(report->text()));

    // By channels: line c*ly + y holds the x values of channel c.
    const std::vector<float> converted = ReadAllLines(output);
    QCOMPARE(converted.size(), values.size());
    for (int c = 0; c < lz; ++c) {
        for (int y = 0; y < ly; ++y) {
            for (int x = 0; x < lx; ++x) {
                // The input is ordered by spectra, so channel c of pixel (x, y) sits at (y·lx +
                // x)·lz + c. Example: c=1, y=1, x=2 compares converted[(1·2+1)·3+2 = 11] with
                // values[(1·3+2)·4+1 = 21].
                QCOMPARE(converted[static_cast<std::size_t>((c * ly + y) * lx + x)],
                         values[static_cast<std::size_t>((y * lx + x) * lz + c)]);
            }
        }
    }

    // "&OK" closes the progress window and clears the stop request.
    p.job().stopRequested = 1;
    // stopRequested is set to 1 just before, so a 0 afterwards proves the OK button itself reset
    // it.
    QVERIFY(Click(*p.w.executing, "Bt_OK"));
    QVERIFY(!p.w.executing->isVisible());
    QCOMPARE(p.job().stopRequested, 0);
}

void FileSelectionTest::imageToImageFromThe2D2DPage() {
    TempDir dir;
    const std::string input = dir.Path("image.kv2");
    const std::string output = dir.Path("image.fits");
    const std::string reference = dir.Path("reference.fits");
    QVERIFY(WriteImage(input, 0, 5, 3, Ramp(15, 0.5f)));
    Program p;
    p.app.Start();
    SelectTypes(p, "2D2D", 0, 9);  // FITS 16-bit integers
    ChooseAndExecute(p, input, output);
    QVERIFY(Click(*p.w.main, "Execute_2D2D"));
    // Output row 9 is written as tout=18: the command carries the type code, not the list
    // position.
    const std::string command = "DIZODIRU 2D2D tin=0 tout=18 fin=" + input + " fout=" + output + " ;";
    QCOMPARE(p.job().commandText, command);
    QCOMPARE(ProgressText(p, ProgressField::kStatus), QString("Terminated"));
    // The same command run by the core alone writes the same file.
    QVERIFY(RunCommand("DIZODIRU 2D2D tin=0 tout=18 fin=" + input + " fout=" + reference + " ;"));
    QVERIFY(!ReadBytes(output).empty());
    QVERIFY(ReadBytes(output) == ReadBytes(reference));
    FileInformation info;
    DataFileTable table;
    InitTable(table);
    // The expected 0 and the reported type name confirm that the output is read back as a 16-bit
    // integer FITS file, not merely one with a .fits suffix.
    QCOMPARE(InspectFile(table, output, info), 0);
    QCOMPARE(Q(info.typeName), QString("FITS 16 (integer)"));
}

void FileSelectionTest::cubeToSlicesFromThe3DsPage() {
    TempDir dir;
    const int lx = 4, ly = 3, lz = 5;
    const std::vector<float> values = Ramp(lx * ly * lz);
    const std::string input = dir.Path("cube.kv3");
    QVERIFY(WriteNativeCube(input, 1, lx, ly, lz, values));  // by channels: plane after plane
    Program p;
    p.app.Start();
    // Input row 5 gives tin=5, the same code the 3D3D test uses for its by-channels output,
    // matching how this cube was written. Output row 0 gives tout=0.
    SelectTypes(p, "3Ds", 5, 0);
    // On this page, choosing the output opens the slices dialog instead of a save dialog. Its
    // answer is queued separately and runs nested inside this one.
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(Q(input));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));  // the slices dialog
        QVERIFY(Click(box, widget::file_box::kExecute));
    });
    p.host.Answer("TSlices", [&](QDialog& slices) {
        QCOMPARE(Find<QLabel>(&slices, widget::slices::kTitle)->text(), QString("Definition of the output slices"));
        QCOMPARE(Find<QLineEdit>(&slices, widget::slices::kChannelCount)->text(), QString("5"));  // from the input cube
        QVERIFY(Find<QWidget>(&slices, widget::slices::kCfhtOrdering)->isHidden());
        p.host.AnswerSave(Q(dir.Path("plane01.kv2")));
        QVERIFY(Click(slices, widget::slices::kIndicateReference));
        QVERIFY(Click(slices, widget::slices::kNextStep));
        Find<QLineEdit>(&slices, widget::slices::kMask)->setText("plane??");
        QVERIFY(Click(slices, widget::slices::kAcceptMask));
        QVERIFY(Click(slices, widget::slices::kAcceptTable));
        QVERIFY(Click(slices, widget::slices::kContinue));
    });
    QVERIFY(Click(*p.w.main, "Execute_3Ds"));
    const std::string pattern = dir.Path("plane??.kv2");
    QCOMPARE(p.job().fout, pattern);
    QCOMPARE(p.job().commandText, "DIZODIRU 3Ds tin=5 tout=0 fin=" + input + " fout=" + pattern + " ;");
    QCOMPARE(ProgressText(p, ProgressField::kStatus), QString("Terminated"));
    // The two ? of the mask are filled with the channel number from 01, so channel c goes to
    // plane<c+1>. The input was written plane by plane, so slice c must equal values[c·12 ..
    // c·12+11], since lx·ly = 12.
    for (int c = 0; c < lz; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "plane%02d.kv2", c + 1);
        const std::vector<float> slice = ReadAllLines(dir.Path(name));
        QCOMPARE(slice.size(), std::size_t{lx * ly});
        for (std::size_t i = 0; i < slice.size(); ++i) QCOMPARE(slice[i], values[static_cast<std::size_t>(c * lx * ly) + i]);
    }
    // With lz = 5, no sixth slice may be written.
    QVERIFY(!Exists(dir.Path("plane06.kv2")));
}

void FileSelectionTest::slicesToCubeFromThes3DPage() {
    TempDir dir;
    const int lx = 3, ly = 4, lz = 3;
    for (int c = 0; c < lz; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "s%02d.kv2", c + 1);
        // Slice c, counted from 0, is written to s<c+1> in two digits, with its ramp scaled by
        // c+1. The check below expects pixel i of that slice to hold i·(c+1).
        QVERIFY(WriteImage(dir.Path(name), 0, lx, ly, Ramp(lx * ly, static_cast<float>(c + 1))));
    }
    const std::string output = dir.Path("built.kv3");
    Program p;
    p.app.Start();
    SelectTypes(p, "s3D", 0, 0);  // native slices to a native cube by spectra
    // Here the input side opens the slices dialog and the output uses the plain save dialog, the
    // reverse of the 3Ds case.
    p.host.Answer("TFileBox", [&](QDialog& box) {
        QVERIFY(Click(box, widget::file_box::kSelectInput));  // the slices dialog
        p.host.AnswerSave(Q(output));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
        QVERIFY(Click(box, widget::file_box::kExecute));
    });
    p.host.Answer("TSlices", [&](QDialog& slices) {
        QCOMPARE(Find<QLabel>(&slices, widget::slices::kTitle)->text(), QString("Definition of the input slices"));
        QVERIFY(!Find<QWidget>(&slices, widget::slices::kCfhtOrdering)->isEnabled());  // FITS slices only
        p.host.AnswerOpen(Q(dir.Path("s01.kv2")));
        QVERIFY(Click(slices, widget::slices::kIndicateReference));
        // The channel count is typed here because, unlike the 3Ds case, no input cube supplies it.
        Find<QLineEdit>(&slices, widget::slices::kChannelCount)->setText("3");
        QVERIFY(Click(slices, widget::slices::kNextStep));
        Find<QLineEdit>(&slices, widget::slices::kMask)->setText("s??");
        QVERIFY(Click(slices, widget::slices::kAcceptMask));
        QVERIFY(Click(slices, widget::slices::kAcceptTable));
        QVERIFY(Click(slices, widget::slices::kContinue));
    });
    QVERIFY(Click(*p.w.main, "Execute_s3D"));
    // lx=3 and ly=4 match the size of the reference slice and nc=3 the typed count. fin carries
    // the pattern, not a single file name.
    const std::string pattern = dir.Path("s??.kv2");
    QCOMPARE(p.job().commandText,
             "DIZODIRU s3D tin=0 tout=0 lx=3 ly=4 nc=3 first=1 cfht=0 fin=" + pattern + " fout=" + output + " ;");
    QCOMPARE(ProgressText(p, ProgressField::kStatus), QString("Terminated"));
    // By spectra: the lz values of pixel (x, y) follow each other.
    const std::vector<float> cube = ReadAllLines(output);
    QCOMPARE(cube.size(), std::size_t{lx * ly * lz});
    for (int i = 0; i < lx * ly; ++i) {
        for (int c = 0; c < lz; ++c) {
            // Example: pixel i=5 of channel c=2 sits at 5·3+2 = 17 and must hold 5·3 = 15.
            QCOMPARE(cube[static_cast<std::size_t>(i * lz + c)], static_cast<float>(i) * static_cast<float>(c + 1));
        }
    }
}

// Each row gives a page, the input row of a raw type on it, that type's element size in bytes,
// whether the data are an image, and the options the command must carry after tout=0.
void FileSelectionTest::rawInputsAskTheirDimensions_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("inputRow");
    QTest::addColumn<int>("elementBytes");
    QTest::addColumn<bool>("image");
    QTest::addColumn<QString>("options");
    QTest::newRow("3D3D raw PC int16") << "3D3D" << 6 << 2 << false << " lx=5 ly=4 nc=3";
    QTest::newRow("2D2D raw Unix float") << "2D2D" << 6 << 4 << true << " lx=5 ly=4";
    QTest::newRow("3Ds raw PC float") << "3Ds" << 7 << 4 << false << " lx=5 ly=4 first=1 cfht=0";
}

void FileSelectionTest::rawInputsAskTheirDimensions() {
    QFETCH(QString, page);
    QFETCH(int, inputRow);
    QFETCH(int, elementBytes);
    QFETCH(bool, image);
    QFETCH(QString, options);
    TempDir dir;
    const std::string input = dir.Path("raw.dat");
    // The file holds 5·4·nc elements of the given size, with nc = 1 for images and 3 otherwise.
    // For the first row that is 5·4·3·2 = 120 zero bytes.
    kvw::test::WriteBytes(input, std::string(static_cast<std::size_t>(5 * 4 * (image ? 1 : 3) * elementBytes), '\0'));
    Program p;
    p.app.Start();
    SelectTypes(p, qPrintable(page), inputRow, 0);
    // For an image the Z field is disabled and preset to 1; for a cube it starts empty and must be
    // filled.
    p.host.Answer("TDemande_dim", [image](QDialog& request) {
        auto* z = Find<QLineEdit>(&request, "EditZ");
        QCOMPARE(z->isEnabled(), !image);
        QCOMPARE(z->text(), image ? QString("1") : QString());
        Find<QLineEdit>(&request, "EditX")->setText("5");
        Find<QLineEdit>(&request, "EditY")->setText("4");
        if (!image) z->setText("3");
        QVERIFY(Click(request, "OKButton"));
    });
    // On 3Ds the output is a set of slices chosen in TSlices, so the file box queues no save
    // answer and a slices answer is queued instead.
    const bool slices = page == "3Ds";
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(Q(input));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        if (!slices) p.host.AnswerSave(Q(dir.Path("out.kv" + std::string(image ? "2" : "3"))));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
        QVERIFY(Click(box, widget::file_box::kExecute));
    });
    if (slices) {
        p.host.Answer("TSlices", [&](QDialog& dialog) {
            p.host.AnswerSave(Q(dir.Path("slice1.kv2")));
            QVERIFY(Click(dialog, widget::slices::kIndicateReference));
            Find<QLineEdit>(&dialog, widget::slices::kChannelCount)->setText("3");
            QVERIFY(Click(dialog, widget::slices::kNextStep));
            Find<QLineEdit>(&dialog, widget::slices::kMask)->setText("slice?");
            QVERIFY(Click(dialog, widget::slices::kAcceptMask));
            QVERIFY(Click(dialog, widget::slices::kAcceptTable));
            QVERIFY(Click(dialog, widget::slices::kContinue));
        });
    }
    QVERIFY(Click(*p.w.main, qPrintable("Execute_" + page)));
    const ConversionJob& job = p.job();
    QCOMPARE(job.rawDims, image ? 2 : 3);
    // tin, fin and fout are taken from the job itself, so only the page, tout and the dimension
    // options are pinned by each row.
    const std::string expected = "DIZODIRU " + page.toStdString() + " tin=" + std::to_string(job.tin) +
                                 " tout=0" + options.toStdString() + " fin=" + job.fin + " fout=" + job.fout + " ;";
    QCOMPARE(job.commandText, expected);
    QCOMPARE(ProgressText(p, ProgressField::kStatus), QString("Terminated"));
    // AllAnswered fails if any queued answer, such as the TSlices one, was never consumed by a
    // dialog.
    QVERIFY(p.host.AllAnswered());
}

void FileSelectionTest::dimensionRequestRepeatsUntilPositiveOrCancelled() {
    TempDir dir;
    const std::string input = dir.Path("raw.dat");
    kvw::test::WriteBytes(input, std::string(5 * 4 * 3 * 2, '\0'));
    Program p;
    p.app.Start();
    SelectTypes(p, "3D3D", 6, 0);
    // Y = 0 is refused, so the request opens again. The later answers do not retype X or Z, yet
    // the job ends with 5 and 3, so the repeated request keeps them.
    p.host.Answer("TDemande_dim", [](QDialog& request) {
        Find<QLineEdit>(&request, "EditX")->setText("5");
        Find<QLineEdit>(&request, "EditY")->setText("0");
        Find<QLineEdit>(&request, "EditZ")->setText("3");
        QVERIFY(Click(request, "OKButton"));
    });
    p.host.Answer("TDemande_dim", [](QDialog& request) {
        Find<QLineEdit>(&request, "EditY")->setText("four");  // does not read: Y stays 0
        QVERIFY(Click(request, "OKButton"));
    });
    p.host.Answer("TDemande_dim", [](QDialog& request) {
        Find<QLineEdit>(&request, "EditY")->setText("4");
        QVERIFY(Click(request, "OKButton"));
    });
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(Q(input));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        // After accepted dimensions the file box stays open for the next choice.
        QVERIFY(box.isVisible());
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    // Three requests are expected: the zero, the unreadable text, then the accepted 4.
    QCOMPARE(p.host.Count("TDemande_dim"), 3);
    QCOMPARE(p.job().lx, 5);
    QCOMPARE(p.job().ly, 4);
    QCOMPARE(p.job().nc, 3);

    // Cancel closes the file selection dialog.
    p.host.Answer("TDemande_dim", [](QDialog& request) { QVERIFY(Click(request, "CancelButton")); });
    // stillOpen starts true, so the check below passes only if the box was really seen closed
    // after Cancel.
    bool stillOpen = true;
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(Q(input));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        stillOpen = box.isVisible();
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QVERIFY(!stillOpen);
    // Cancelling the dimension request also raises the stop request in the job.
    QCOMPARE(p.job().stopRequested, 1);
}

void FileSelectionTest::normalisationIsComposedWithSixDecimals() {
    TempDir dir;
    const std::string input = dir.Path("image.kv2");
    const std::string output = dir.Path("scaled.kv2");
    QVERIFY(WriteImage(input, 0, 2, 2, {1.0f, 2.0f, -3.1e38f, 4.0f}));
    Program p;
    p.app.Start();
    auto* editA = Find<QLineEdit>(p.w.main, "EditA");
    auto* editB = Find<QLineEdit>(p.w.main, "EditB");
    editA->setText("2");
    // Unreadable text in B is taken as 0, and the field is rewritten to show it.
    editB->setText("nonsense");
    ChooseAndExecute(p, input, output);
    QVERIFY(Click(*p.w.main, "Execute_2D2D"));
    // Although b is 0, both values are written with six decimals once a differs from 1. The data
    // 1, 2 and 4 become 2, 4 and 8.
    QCOMPARE(p.job().commandText,
             "DIZODIRU 2D2D tin=0 tout=0 a=2.000000 b=0.000000 fin=" + input + " fout=" + output + " ;");
    QCOMPARE(editA->text(), QString("2"));
    QCOMPARE(editB->text(), QString("0"));
    const std::vector<float> scaled = ReadAllLines(output);
    QCOMPARE(scaled.size(), std::size_t{4});
    QCOMPARE(scaled[0], 2.0f);
    QCOMPARE(scaled[1], 4.0f);
    QCOMPARE(scaled[2], -3.1e38f);  // the blank value is never normalised
    QCOMPARE(scaled[3], 8.0f);

    // Back to the identity: neither a nor b is written.
    editA->setText("1.0");
    editB->setText("0");
    ChooseAndExecute(p, input, dir.Path("plain.kv2"));
    QVERIFY(Click(*p.w.main, "Execute_2D2D"));
    QCOMPARE(p.job().commandText,
             "DIZODIRU 2D2D tin=0 tout=0 fin=" + input + " fout=" + dir.Path("plain.kv2") + " ;");
    // A, given as 1.0, is shown back as 1, the same rewriting that turned B into 0.
    QCOMPARE(editA->text(), QString("1"));
}

void FileSelectionTest::fileDialogsUseTheFiltersOfTheTypes() {
    Program p;
    p.app.Start();
    // The remembered directory becomes the starting folder of the open dialog, as openRequests
    // shows below.
    p.context().lastDirectory = "/somewhere";
    SelectTypes(p, "3D3D", 2, 2);  // Zyn in, Zyn out
    // No open or save answer is queued, so both file dialogs come back cancelled.
    p.host.Answer("TFileBox", [](QDialog& box) {
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    // Filters are kept as description and pattern pairs separated by |. The Zyn types have the
    // pattern *., so their pattern slot is empty.
    QCOMPARE(p.w.fileBox->InputFilter(), std::string("Zyn compressed [any kind] (*.)||All files (*.*)|*.*"));
    QCOMPARE(p.w.fileBox->OutputFilter(), std::string("Zyn compressed [new] (*.)||All files (*.*)|*.*"));
    // Only one open request is recorded; the output button's dialog is recorded among the save
    // requests.
    QCOMPARE(p.host.openRequests.size(), std::size_t{1});
    QCOMPARE(p.host.openRequests[0].title, QString("Open input data file"));
    QCOMPARE(p.host.openRequests[0].directory, QString("/somewhere"));
    // For the dialog, each pair becomes Qt's "description (patterns)" form joined by ;;. *.* turns
    // into *, and the empty Zyn slot is shown as (*.).
    QCOMPARE(p.host.openRequests[0].filter, QString("Zyn compressed [any kind] (*.) (*.);;All files (*.*) (*)"));
    QCOMPARE(p.host.saveRequests[0].title, QString("Create output data file"));
    // Both dialogs were cancelled: the remembered directory is emptied.
    QVERIFY(p.context().lastDirectory.empty());

    SelectTypes(p, "2D2D", 2, 7);
    p.host.Answer("TFileBox", [](QDialog& box) {
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
    });
    QVERIFY(Click(*p.w.main, "Execute_2D2D"));
    QCOMPARE(p.w.fileBox->InputFilter(), std::string("FITS 2D (*.FIT,*.FITS)|*.FIT;*.FITS|All files (*.*)|*.*"));
    // Each upper-case pattern gains its lower-case twin, so *.FIT;*.FITS becomes *.FIT *.fit
    // *.FITS *.fits.
    QCOMPARE(p.host.openRequests[1].filter,
             QString("FITS 2D (*.FIT,*.FITS) (*.FIT *.fit *.FITS *.fits);;All files (*.*) (*)"));
    QCOMPARE(p.w.fileBox->OutputFilter(), std::string("FITS 2D (*.FIT,*.FITS)|*.FIT;*.FITS|All files (*.*)|*.*"));

    // Cube entries are looked up by type code, not by list row, always with true as the second
    // argument.
    const struct {
        int code;
        const char* entry;
    } kCubeEntries[] = {{0, "KORVAw default (*.KV3)|*.KV3"},
                        {5, "KORVAw [by channels, unusual !] (*.KV3)|*.KV3"},
                        {12, "Binary or IDL Unix [int16,channels] (*.IDL,*.DAT)|*.IDL;*.DAT"},
                        {17, "FITS 3D (*.FIT,*.FITS)|*.FIT;*.FITS"},
                        {23, "KORVAw Unix (*.KV3)|*.KV3"}};
    for (const auto& c : kCubeEntries) QCOMPARE(std::string(CubeFilterEntry(c.code, true)), std::string(c.entry));
    QCOMPARE(std::string(ImageFilterEntry(8)), std::string("Binary or IDL PC [int16] (*.IDL,*.DAT)|*.IDL;*.DAT"));
    // Code 15 has no image entry and yields an empty string.
    QVERIFY(ImageFilterEntry(15).empty());
}

void FileSelectionTest::missingInputFileIsRefused() {
    TempDir dir;
    // The path is padded with m to exactly 70 characters whatever the temporary directory's
    // length. This assumes that directory path is shorter than 66 characters.
    std::string missing = dir.Path("");
    missing += std::string(70 - missing.size() - 4, 'm') + ".kv3";
    QCOMPARE(missing.size(), std::size_t{70});
    Program p;
    p.app.Start();
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(Q(missing));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QCOMPARE(p.host.shown, (std::vector<QString>{"TFileBox", "TError_doesnot_exist"}));
    // A long name is cut from the front: "..." is followed by its last 47 characters, here from
    // index 70 − 47 = 23.
    QCOMPARE(Find<QLabel>(p.w.errorDoesNotExist, "FileNameLabel")->text(), Q("..." + missing.substr(70 - 47)));
    // A refused input leaves both the job's fin and the file box's input label empty.
    QVERIFY(p.job().fin.empty());
    QVERIFY(Find<QLabel>(p.w.fileBox, widget::file_box::kInputName)->text().isEmpty());
}

void FileSelectionTest::overwriteQuestion() {
    TempDir dir;
    const std::string existing = dir.Path("existing.kv3");
    kvw::test::WriteBytes(existing, "old");
    Program p;
    p.app.Start();
    // Each call queues a file box answer that only chooses the output, then opens the box through
    // Execute_3D3D.
    auto chooseOutput = [&p](const std::string& name) {
        p.host.Answer("TFileBox", [&p, name](QDialog& box) {
            p.host.AnswerSave(Q(name));
            QVERIFY(Click(box, widget::file_box::kCreateOutput));
        });
        QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    };
    // "&No" rejects the name: fout stays empty, OverwriteAnswer reads 1, and the question shows
    // the full path.
    p.host.Answer("TWarning_already_exists", [](QDialog& d) { QVERIFY(Click(d, "NoButton")); });
    chooseOutput(existing);
    QVERIFY(p.job().fout.empty());
    QCOMPARE(p.w.warningAlreadyExists->OverwriteAnswer(), 1);
    QCOMPARE(Find<QLabel>(p.w.warningAlreadyExists, "FileNameLabel")->text(), Q(existing));

    chooseOutput(dir.Path("new.kv3"));  // a new name after "&No" is kept, without a question
    QCOMPARE(p.job().fout, dir.Path("new.kv3"));
    QCOMPARE(p.host.Count("TWarning_already_exists"), 1);

    // "&Yes" keeps the existing name and sets OverwriteAnswer to 0.
    p.host.Answer("TWarning_already_exists", [](QDialog& d) { QVERIFY(Click(d, "YesButton")); });
    chooseOutput(existing);
    QCOMPARE(p.job().fout, existing);
    QCOMPARE(p.w.warningAlreadyExists->OverwriteAnswer(), 0);

    chooseOutput(existing);  // closing the question never overwrites
    QVERIFY(p.job().fout.empty());
    QCOMPARE(p.w.warningAlreadyExists->OverwriteAnswer(), 1);
    // No conversion ran in any of these rounds, so the existing file still holds its old content.
    QCOMPARE(kvw::test::ReadText(existing), std::string("old"));
}

void FileSelectionTest::cancelledOutputShowsNotCorrect() {
    TempDir dir;
    const std::string input = dir.Path("cube.kv3");
    QVERIFY(WriteNativeCube(input, 0, 2, 2, 2, Ramp(8)));
    Program p;
    p.app.Start();
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(Q(input));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        p.host.AnswerSave(QString());  // cancelled
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
        QVERIFY(Click(box, widget::file_box::kExecute));
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QVERIFY(p.job().fout.empty());
    // Execute with no output shows TNot_correct, marks the error in the job, and never shows the
    // progress window.
    QCOMPARE(p.host.shown, (std::vector<QString>{"TFileBox", "TNot_correct"}));
    QVERIFY(p.job().errorShown);
    QVERIFY(!p.w.executing->isVisible());
}

void FileSelectionTest::spacesInNamesAreRefused() {
    TempDir dir;
    const std::string input = dir.Path("my cube.kv3");
    QVERIFY(WriteNativeCube(input, 0, 2, 2, 2, Ramp(8)));
    Program p;
    p.app.Start();
    // commandText is preset so the check below can tell that no command was composed.
    p.job().commandText = "untouched";
    ChooseAndExecute(p, input, dir.Path("out.kv3"));
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    // The space check comes before any conversion: the macro error dialog is the only one shown
    // after the file box.
    QCOMPARE(p.host.shown, (std::vector<QString>{"TFileBox", "TMacro_error"}));
    QCOMPARE(Find<QLabel>(p.w.macroError, widget::message::kText)->text(),
             QString("SPACES are not allowed in file or directory names"));
    QVERIFY(Find<QLabel>(p.w.macroError, widget::message::kSecondLine)->text().isEmpty());
    QCOMPARE(p.job().commandText, std::string("untouched"));  // nothing decoded
    QVERIFY(!p.w.executing->isVisible());
    QVERIFY(!Exists(dir.Path("out.kv3")));
}

void FileSelectionTest::namesAreShownInRowsOfForty() {
    TempDir dir;
    std::string name = dir.Path("");
    // A 100-character path is shown in lines of 40, 40 and then the remaining 20, assuming the
    // directory path is under 96 characters.
    name += std::string(100 - name.size() - 4, 'n') + ".kv3";
    QVERIFY(WriteNativeCube(name, 0, 2, 2, 2, Ramp(8)));
    Program p;
    p.app.Start();
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(Q(name));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    const QString shown = Find<QLabel>(p.w.fileBox, widget::file_box::kInputName)->text();
    QCOMPARE(shown.split('\n'), (QStringList{Q(name.substr(0, 40)), Q(name.substr(40, 40)), Q(name.substr(80))}));
}

void FileSelectionTest::abortDuringAConversionLeavesNoOutput() {
    TempDir dir;
    // This cube is much larger than in the other tests; the queued abort only lands if the
    // conversion pumps events before it ends.
    const int lx = 20, ly = 30, lz = 8;
    const std::string input = dir.Path("cube.kv3");
    const std::string output = dir.Path("aborted.kv3");
    QVERIFY(WriteNativeCube(input, 0, lx, ly, lz, Ramp(lx * ly * lz)));
    Program p;
    p.app.Start();
    SelectTypes(p, "3D3D", 0, 0);
    bool abortWasVisible = false;
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(Q(input));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        p.host.AnswerSave(Q(output));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
        // Delivered at the first pumping of events during the conversion.
        QTimer::singleShot(0, p.w.executing, [&] {
            auto* abort = Find<QPushButton>(p.w.executing, "Bt_abort");
            abortWasVisible = abort->isVisible();
            abort->click();
        });
        QVERIFY(Click(box, widget::file_box::kExecute));
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QVERIFY(abortWasVisible);
    // A user abort is shown in red, and no output file remains.
    QCOMPARE(ProgressText(p, ProgressField::kStatus), QString("Aborted by user"));
    QCOMPARE(p.w.executing->CurrentStatusColour(), StatusColour::kRed);
    QVERIFY(!Exists(output));
    // Abort does not close the window; its OK button is back.
    QVERIFY(p.w.executing->isVisible());
    QVERIFY(Find<QPushButton>(p.w.executing, "Bt_OK")->isVisible());
    QVERIFY(!Find<QPushButton>(p.w.executing, "Bt_abort")->isVisible());
}

// The same, with the file selection dialog really modal and Abort pressed
// through the window system's input path, which modality filters.
void FileSelectionTest::abortReachesTheProgressWindowOverTheModalDialog() {
    TempDir dir;
    const int lx = 20, ly = 30, lz = 8;
    const std::string input = dir.Path("cube.kv3");
    const std::string output = dir.Path("aborted.kv3");
    QVERIFY(WriteNativeCube(input, 0, lx, ly, lz, Ramp(lx * ly * lz)));
    Program p;
    p.app.Start();
    SelectTypes(p, "3D3D", 0, 0);
    // After ExecForReal the file box runs as a true modal dialog. modal records that it was the
    // active modal widget while its answer ran.
    p.host.ExecForReal("TFileBox");
    bool modal = false;
    p.host.Answer("TFileBox", [&](QDialog& box) {
        modal = QApplication::activeModalWidget() == &box;
        p.host.AnswerOpen(Q(input));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        p.host.AnswerSave(Q(output));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
        // The click goes to the progress window's QWindow at Abort's centre, mapped into window
        // coordinates, so it takes the same route as a real mouse press.
        QTimer::singleShot(0, p.w.executing, [&] {
            auto* abort = Find<QPushButton>(p.w.executing, "Bt_abort");
            QTest::mouseClick(p.w.executing->windowHandle(), Qt::LeftButton, {},
                              abort->mapTo(p.w.executing, abort->rect().center()));
        });
        QVERIFY(Click(box, widget::file_box::kExecute));
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QVERIFY(modal);
    QCOMPARE(ProgressText(p, ProgressField::kStatus), QString("Aborted by user"));
    QVERIFY(!Exists(output));
}

// Runs every slot of the class with the given command line and returns qExec's result, which is 0
// when all cases pass.
int RunFileSelectionTest(int argc, char** argv) {
    FileSelectionTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace kvw::ui::test

#include "file_selection_test.moc"
#include "ui/widget_names.h"
