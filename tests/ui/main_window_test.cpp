/*
 * Qt Test cases that build the program through a Program fixture and check its main window and
 * dialogs: the order windows are created in, list contents, the format codes a conversion takes
 * from list rows, defaults on first start, size scaling, the screen warning, and that no text is
 * cut or placed outside its scroll area. Each case builds a fresh Program. Most call p.app.Start()
 * before clicking, then read results from p.job(), p.context() and the recording host p.host
 * (shown, printed, quits). CutTexts, CollectPlaced and Dialogs are helpers shared by the layout
 * checks. RunMainWindowTest runs the whole class through QTest::qExec.
 */
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <filesystem>
#include <fstream>

#include "command/remembered_directory.h"
#include "ui/file_selection_dialog.h"
#include "ui/screen_warning_dialog.h"
#include "ui/window_scaling.h"
#include "ui_test_support.h"
#include "ui_tests.h"

namespace kvw::ui::test {
namespace {

// What `window` shows cut at its present size: each label, button, group
// caption, tab, list item and grid heading compared with its size hint.
QStringList CutTexts(const QWidget* window) {
    // One entry per failure, formatted as "objectName 'text' (WxH)" with the widget's present
    // size; an empty list means everything fits.
    QStringList cut;
    // Records only the failures, so the caller states the fit condition and passes the text to
    // report.
    auto check = [&cut](bool fits, const QWidget* w, const QString& text) {
        if (!fits) cut << QString("%1 '%2' (%3x%4)").arg(w->objectName(), text).arg(w->width()).arg(w->height());
    };
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo(window) skips widgets hidden themselves or under a hidden ancestor, such as
        // widgets on tab pages that are not current. Each page is therefore checked only while it
        // is the one shown.
        if (!w->isVisibleTo(window)) continue;
        if (const auto* label = qobject_cast<const QLabel*>(w); label != nullptr && !label->text().isEmpty()) {
            // A word-wrapped label may be narrower than its one-line hint if it is tall enough, so
            // its height is compared with what heightForWidth needs at its present width.
            if (label->wordWrap()) {
                check(label->height() >= label->heightForWidth(label->width()), w, label->text());
            } else {
                // A single-line label cannot wrap, so it needs the full width of its size hint.
                check(label->width() >= label->sizeHint().width(), w, label->text());
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            check(button->width() >= button->sizeHint().width(), w, button->text());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            // Group boxes are held to minimumSizeHint, which covers the caption as well as the
            // minimums of the contents.
            check(group->width() >= group->minimumSizeHint().width(), w, group->title());
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                // A tab counts as cut when its rectangle reaches beyond the bar.
                check(tabs->rect().contains(tabs->tabRect(i)), w, tabs->tabText(i));
            }
        } else if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            // The viewport must be as wide as the widest item in column 0; a list that needs
            // horizontal scrolling counts as cut.
            check(list->viewport()->width() >= list->sizeHintForColumn(0), w, "items");
        } else if (const auto* grid = qobject_cast<const QTableWidget*>(w)) {
            const QHeaderView* header = grid->horizontalHeader();
            for (int c = 0; c < grid->columnCount(); ++c) {
                // Each column section is compared with its header's hint. A column without a
                // header item is reported with an empty text.
                check(header->sectionSize(c) >= header->sectionSizeHint(c), w,
                      grid->horizontalHeaderItem(c) != nullptr ? grid->horizontalHeaderItem(c)->text() : "");
            }
        }
    }
    return cut;
}

// The widgets `layout` places, through its inner layouts and the layouts of
// the widgets it holds.
void CollectPlaced(const QLayout* layout, QList<QWidget*>& placed) {
    // A widget without a layout yields a null pointer here, which ends the recursion.
    if (layout == nullptr) return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Spacer items have neither a widget nor a layout, so they reach the recursive call below
        // with null and add nothing.
        if (QWidget* w = item->widget()) {
            placed << w;
            CollectPlaced(w->layout(), placed);
        } else {
            // Nested layouts are walked for the widgets they place.
            CollectPlaced(item->layout(), placed);
        }
    }
}

// The program's dialogs, every window but the main one.
std::vector<QWidget*> Dialogs(const Windows& w) {
    // This relies on the main window coming first in creation order, which
    // windowsAreCreatedOnceInTheirOrder checks ("TKVw" leads the list).
    std::vector<QWidget*> dialogs = w.InCreationOrder();
    dialogs.erase(dialogs.begin());
    return dialogs;
}

}  // namespace

// Each private slot is one test case; a slot ending in _data supplies the rows that its same-named
// case reads with QFETCH.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowsAreCreatedOnceInTheirOrder();
    void startsOnThePresentationWithTheListsSelected();
    void listIndexesMapToFormatCodes_data();
    void listIndexesMapToFormatCodes();
    void listBoxesShowTheirItemsInAFixedPitchFont();
    void noSelectedFormatShowsTheFormatError();
    void changingPageClearsTheChosenNames();
    void firstShowSetsDefaultsAndRestoresTheDirectory();
    void scaledSizeFigures_data();
    void scaledSizeFigures();
    void scaleButtonsResizeTheWindow();
    void screenCheck_data();
    void screenCheck();
    void screenCheckQuitEndsTheProgram();
    void buttonsOfTheMainWindow();
    void windowsHoldTheirTextsAtScaleOne();
    void smallScreenScrollsTheContents();
    void dialogsScrollOnASmallScreen_data();
    void dialogsScrollOnASmallScreen();
    void windowScaleReachesEveryDialog();
};

void MainWindowTest::windowsAreCreatedOnceInTheirOrder() {
    Program p;
    QStringList names;
    for (QWidget* window : p.w.InCreationOrder()) {
        QVERIFY(window != nullptr);
        QVERIFY(window->isWindow());
        names << window->objectName();
    }
    // QCOMPARE on the whole list fails on any extra, missing or reordered window among the 24
    // names.
    const QStringList expected = {
        "TKVw",         "TAboutBox",   "TFileBox",     "TWarning_already_exists", "TError_doesnot_exist",
        "TNo_format",   "TExecuting",  "TNot_correct", "TMacro_error",            "TFile_information",
        "TErrorKVE",    "TFITS_header", "TKVw_parameters", "TDemande_dim",         "THelp",
        "TSlices",      "TError_slice", "THelp_slices", "TZyn_limit",             "TModify",
        "TMacro_log",   "TError_dump", "TMiniMaxi",    "TWarningScreen"};
    QCOMPARE(names, expected);
    QCOMPARE(p.w.main->windowTitle(), QString("KVwFT"));
}

void MainWindowTest::startsOnThePresentationWithTheListsSelected() {
    Program p;
    auto* pages = Find<QTabWidget>(p.w.main, "Onglets");
    QVERIFY(pages != nullptr);
    // The tab widget opens on its first page, "Presentation".
    QCOMPARE(pages->currentIndex(), 0);
    const QStringList captions = {"Presentation",    "3D --> 3D",       "2D --> 2D",      "3D --> 2D slices",
                                  "2D slices --> 3D", "File parameters", "Dump and modify", "Macros"};
    for (int i = 0; i < pages->count(); ++i) QCOMPARE(pages->tabText(i), captions[i]);
    for (const char* name : {"ListBox_3D3D_input", "ListBox_3D3D_output", "ListBox_2D2D_input", "ListBox_2D2D_output",
                             "ListBox_3Ds_input", "ListBox_3Ds_output", "ListBox_s3D_output"}) {
        QCOMPARE(Find<QListWidget>(p.w.main, name)->currentRow(), 0);
    }
    // The s3D input list alone starts on row 2, the "FITS 2D" item listed in
    // listBoxesShowTheirItemsInAFixedPitchFont; every other list starts on row 0.
    QCOMPARE(Find<QListWidget>(p.w.main, "ListBox_s3D_input")->currentRow(), 2);
    // A Program built without screen metrics reports 96 ppi and a scale of 1.00.
    QCOMPARE(Find<QLabel>(p.w.main, "PpiLabel")->text(), QString("ppi=96"));
    QCOMPARE(Find<QLabel>(p.w.main, "ScaleLabel")->text(), QString("1.00"));
}

// Each row gives the Execute button, one input and one output list with the rows chosen there, and
// the codes the job must receive. For example, the 3D3D rows pass 13 and 23 through unchanged,
// while on the 2D2D page input row 2 gives tin 11 and output row 11 gives tout 22. kind is the
// conversionKind as an int: 0 to 3 for the four pages in these rows.
void MainWindowTest::listIndexesMapToFormatCodes_data() {
    QTest::addColumn<QString>("execute");
    QTest::addColumn<QString>("inputList");
    QTest::addColumn<int>("inputRow");
    QTest::addColumn<QString>("outputList");
    QTest::addColumn<int>("outputRow");
    QTest::addColumn<int>("tin");
    QTest::addColumn<int>("tout");
    QTest::addColumn<int>("kind");
    QTest::newRow("3D3D last lines") << "Execute_3D3D" << "ListBox_3D3D_input" << 13 << "ListBox_3D3D_output" << 23
                                     << 13 << 23 << 0;
    QTest::newRow("2D2D native Unix output") << "Execute_2D2D" << "ListBox_2D2D_input" << 2 << "ListBox_2D2D_output"
                                             << 11 << 3 << 22 << 1;
    QTest::newRow("2D2D raw Unix floats") << "Execute_2D2D" << "ListBox_2D2D_input" << 6 << "ListBox_2D2D_output" << 7
                                          << 11 << 14 << 1;
    QTest::newRow("3Ds FITS 32 slices") << "Execute_3Ds" << "ListBox_3Ds_input" << 4 << "ListBox_3Ds_output" << 10
                                        << 4 << 20 << 2;
    QTest::newRow("s3D raw PC int16 slices") << "Execute_s3D" << "ListBox_s3D_input" << 3 << "ListBox_s3D_output"
                                             << 19 << 8 << 19 << 3;
    QTest::newRow("s3D raw Unix float slices") << "Execute_s3D" << "ListBox_s3D_input" << 6 << "ListBox_s3D_output"
                                               << 4 << 13 << 4 << 3;
}

void MainWindowTest::listIndexesMapToFormatCodes() {
    QFETCH(QString, execute);
    QFETCH(QString, inputList);
    QFETCH(int, inputRow);
    QFETCH(QString, outputList);
    QFETCH(int, outputRow);
    QFETCH(int, tin);
    QFETCH(int, tout);
    QFETCH(int, kind);
    Program p;
    // Start runs first because it resets the edits and the selected kind, as
    // firstShowSetsDefaultsAndRestoresTheDirectory shows, and that reset would overwrite
    // selections made earlier.
    p.app.Start();
    Find<QListWidget>(p.w.main, qPrintable(inputList))->setCurrentRow(inputRow);
    Find<QListWidget>(p.w.main, qPrintable(outputList))->setCurrentRow(outputRow);
    QVERIFY(Click(*p.w.main, qPrintable(execute)));
    QCOMPARE(p.job().tin, tin);
    QCOMPARE(p.job().tout, tout);
    QCOMPARE(static_cast<int>(p.job().conversionKind), kind);
    QVERIFY(!p.job().macroMode);
    // No answer is scripted, so ScriptedHost only shows and closes the file box. No error dialog
    // appears for a valid pair of formats.
    QCOMPARE(p.host.shown, std::vector<QString>{"TFileBox"});
}

void MainWindowTest::listBoxesShowTheirItemsInAFixedPitchFont() {
    Program p;
    // Each case gives a list, its item count, one row and that row's exact text; the columns
    // inside the texts are aligned with spaces.
    const struct {
        const char* list;
        int count;
        int row;
        const char* item;
    } kCases[] = {
        {"ListBox_3D3D_input", 14, 4, "FITS 3D            .FIT  any type     ordered by channels (usual)"},
        {"ListBox_3Ds_input", 14, 0, "KORVAw (PC, Unix)  .KV3  floats 32    ordered by spectra  (default)"},
        {"ListBox_3D3D_output", 24, 22, "KORVAw (Unix)      .KV3  floats 32 swapped and by spectra"},
        {"ListBox_s3D_output", 24, 3, "FITS 3D            .FIT  floats -32   ordered by spectra"},
        {"ListBox_2D2D_input", 7, 2, "FITS 2D            .FIT/.FITS   any type"},
        {"ListBox_2D2D_output", 12, 3, "Binary or IDL PC                Integers16"},
        {"ListBox_3Ds_output", 12, 11, "KORVAw (Unix)      .KV2  Floats 32 (swapped)"},
        {"ListBox_s3D_input", 7, 2, "FITS 2D            .FIT  any type"},
    };
    for (const auto& c : kCases) {
        auto* list = Find<QListWidget>(p.w.main, c.list);
        QVERIFY2(list != nullptr, c.list);
        QCOMPARE(list->count(), c.count);
        QCOMPARE(list->item(c.row)->text(), QString(c.item));
        // QFontInfo describes the font actually matched on this machine, so this checks the font
        // that was resolved, not just the one requested.
        QVERIFY(QFontInfo(list->font()).fixedPitch());
    }
}

void MainWindowTest::noSelectedFormatShowsTheFormatError() {
    Program p;
    p.app.Start();
    // A row of -1 clears the selection, leaving no output format chosen.
    Find<QListWidget>(p.w.main, "ListBox_2D2D_output")->setCurrentRow(-1);
    QVERIFY(Click(*p.w.main, "Execute_2D2D"));
    QCOMPARE(p.host.shown, std::vector<QString>{"TNo_format"});
    QCOMPARE(p.job().tout, -1);
    QVERIFY(p.job().errorShown);
    // The 2D2D kind stays selected even though the conversion stops at the format error.
    QCOMPARE(p.w.main->SelectedConversionKind(), 1);
}

void MainWindowTest::changingPageClearsTheChosenNames() {
    TempDir dir;
    const std::string input = dir.Path("in.kv3");
    const std::string output = dir.Path("out.kv3");
    // Writes a small native cube for the input dialog to return.
    QVERIFY(WriteNativeCube(input, 0, 3, 2, 2, Ramp(12)));
    Program p;
    p.app.Start();
    // A single action is queued for TFileBox. It queues one open and one save answer, which the
    // two buttons then consume in order. The second Execute_3D3D click finds no action left, so
    // the box is only closed and the earlier names survive.
    p.host.Answer("TFileBox", [&](QDialog& box) {
        p.host.AnswerOpen(QString::fromStdString(input));
        p.host.AnswerSave(QString::fromStdString(output));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
    });
    QVERIFY(Click(*p.w.main, "Execute_3D3D"));
    QCOMPARE(p.job().fin, input);
    QCOMPARE(p.job().fout, output);
    auto* text1 = Find<QLabel>(p.w.fileBox, widget::file_box::kInputName);
    // The input label shows at most the first 40 characters of the path.
    QCOMPARE(text1->text(), QString::fromStdString(input).left(40));
    QCOMPARE(Find<QGroupBox>(p.w.fileBox, widget::file_box::kInputGroup)->title(), QString("3D input file"));

    QVERIFY(Click(*p.w.main, "Execute_3D3D"));  // the same page keeps the names
    QCOMPARE(p.job().fin, input);
    QCOMPARE(p.job().fout, output);

    // Switching to another page empties both names and both labels, and the group captions are
    // retitled for that page (here "2D output file").
    QVERIFY(Click(*p.w.main, "Execute_2D2D"));  // another page forgets them
    QVERIFY(p.job().fin.empty());
    QVERIFY(p.job().fout.empty());
    QVERIFY(text1->text().isEmpty());
    QVERIFY(Find<QLabel>(p.w.fileBox, widget::file_box::kOutputName)->text().isEmpty());
    QCOMPARE(Find<QGroupBox>(p.w.fileBox, widget::file_box::kOutputGroup)->title(), QString("2D output file"));
}

void MainWindowTest::firstShowSetsDefaultsAndRestoresTheDirectory() {
    TempDir dir;
    {
        // A directory remembered by an earlier run.
        const std::filesystem::path file = DirectoryFilePath();
        // The inner block closes the stream, so the file is complete before Start reads it.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << dir.Root().string() << "\n";
    }
    Program p;
    auto* editA = Find<QLineEdit>(p.w.main, "EditA");
    // Non-default values are set in both the edit and the job, so the checks below prove that
    // Start overwrites each of them.
    editA->setText("7");
    p.job().a = 7.0f;
    p.app.Start();
    QCOMPARE(editA->text(), QString("1.0"));
    QCOMPARE(Find<QLineEdit>(p.w.main, "EditB")->text(), QString("0.0"));
    QCOMPARE(p.job().a, 1.0f);
    QCOMPARE(p.job().b, 0.0f);
    // -1 means no conversion kind is selected after the first show.
    QCOMPARE(p.w.main->SelectedConversionKind(), -1);
    QCOMPARE(p.context().lastDirectory, dir.Root().string());
    // At least the design size; more where the contents need it.
    QVERIFY(p.w.main->width() >= 642);
    QVERIFY(p.w.main->height() >= 472);
    QVERIFY(p.host.shown.empty());  // 96 ppi and wide enough: no screen warning
    for (const char* name : {"ValuesBox", "FileNameBox", "CoordinatesBox", "DimensionsBox"}) {
        // The value, file name, coordinate and dimension groups stay hidden until a file is
        // opened. Only OpenFileButton is visible among the file buttons.
        QVERIFY2(Find<QWidget>(p.w.main, name)->isHidden(), name);
    }
    for (const char* name : {"GetValuesButton", "PrintValuesButton", "ModifyValuesButton"}) {
        QVERIFY2(Find<QWidget>(p.w.main, name)->isHidden(), name);
    }
    QVERIFY(!Find<QWidget>(p.w.main, "PrintValuesButton")->isEnabled());
    QVERIFY(!Find<QWidget>(p.w.main, "ModifyValuesButton")->isEnabled());
    QVERIFY(!Find<QWidget>(p.w.main, "OpenFileButton")->isHidden());
}

void MainWindowTest::scaledSizeFigures_data() {
    QTest::addColumn<int>("ppi");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<float>("windowScale");
    QTest::addColumn<bool>("applyScale");
    QTest::addColumn<QSize>("design");
    QTest::addColumn<QSize>("expected");
    // In these rows the expected size is the design size times ppi / 96 (and the window scale when
    // applied), plus 5 × 8, then limited by the screen. For example, 400 × 196 at 120 ppi gives
    // 500 + 5 by 245 + 8, which is 505 × 253. The 800 × 600 row stops at 570 (95% of 600), and the
    // 640 row stops at the screen width.
    QTest::newRow("main window at 96 ppi") << 96 << 1280 << 1024 << 1.0f << false << QSize(637, 464) << QSize(642, 472);
    QTest::newRow("one enlargement") << 96 << 1280 << 1024 << 1.23f << true << QSize(790, 587) << QSize(976, 730);
    QTest::newRow("scale ignored without the flag")
        << 96 << 1280 << 1024 << 1.23f << false << QSize(790, 587) << QSize(795, 595);
    QTest::newRow("120 ppi") << 120 << 1280 << 1024 << 1.0f << false << QSize(400, 196) << QSize(505, 253);
    QTest::newRow("800 x 600 screen clamps the height")
        << 96 << 800 << 600 << 1.0f << false << QSize(513, 706) << QSize(518, 570);
    QTest::newRow("clamped to the screen width") << 96 << 640 << 480 << 1.0f << false << QSize(790, 300)
                                                 << QSize(640, 308);
}

void MainWindowTest::scaledSizeFigures() {
    QFETCH(int, ppi);
    QFETCH(int, screenWidth);
    QFETCH(int, screenHeight);
    QFETCH(float, windowScale);
    QFETCH(bool, applyScale);
    QFETCH(QSize, design);
    QFETCH(QSize, expected);
    // windowScale is set after ScalingFor, so the scale is tested apart from the one ScalingFor
    // picks for the screen.
    WindowScaling scaling = ScalingFor({screenWidth, screenHeight, ppi});
    scaling.windowScale = windowScale;
    QCOMPARE(ScaledSize(scaling, design.width(), design.height(), applyScale), expected);
}

void MainWindowTest::scaleButtonsResizeTheWindow() {
    // A screen large enough for several enlargement steps before the limit.
    const ScreenMetrics screen{1920, 1200, 96};
    Program p(screen);
    p.app.Start();
    const QSize start = p.w.main->size();
    auto* label = Find<QLabel>(p.w.main, "ScaleLabel");
    auto* list = Find<QListWidget>(p.w.main, "ListBox_3D3D_input");
    auto* enlarge = Find<QToolButton>(p.w.main, widget::main_window::kEnlarge);
    auto* reduce = Find<QToolButton>(p.w.main, widget::main_window::kReduce);
    // Base point sizes are taken after Start, so every ratio below is measured from the start-up
    // scale of 1.00.
    const double listPoints = list->font().pointSizeF();
    const double windowPoints = p.w.main->font().pointSizeF();
    // The label states the factor the window and its texts have, from start-up.
    auto scaledAsLabelled = [&] {
        const double scale = label->text().toDouble();
        // A 0.6% margin allows for whole-pixel sizes and the two-decimal label; at a scale of 1.23
        // it accepts differences up to about 0.0074.
        const double tolerance = 0.006 * scale;
        return std::abs(p.w.main->width() / static_cast<double>(start.width()) - scale) <= tolerance &&
               std::abs(p.w.main->height() / static_cast<double>(start.height()) - scale) <= tolerance &&
               std::abs(list->font().pointSizeF() / listPoints - scale) <= tolerance &&
               std::abs(p.w.main->font().pointSizeF() / windowPoints - scale) <= tolerance;
    };

    QVERIFY(Click(*p.w.main, widget::main_window::kEnlarge));
    QCOMPARE(label->text(), QString("1.23"));
    QVERIFY(scaledAsLabelled());
    QVERIFY(Click(*p.w.main, widget::main_window::kReduce));
    QCOMPARE(label->text(), QString("1.00"));
    // These are exact comparisons, so one reduce step must undo one enlarge step with no drift in
    // size or font.
    QCOMPARE(p.w.main->size(), start);
    QCOMPARE(list->font().pointSizeF(), listPoints);

    // Up to the screen: the last step still grows the window as much as it says.
    int steps = 0;
    // The 30-step cap ends the loop if the button never disables. The check after the loop then
    // requires it to have disabled before that cap.
    while (enlarge->isEnabled() && steps < 30) {
        QVERIFY(Click(*p.w.main, widget::main_window::kEnlarge));
        ++steps;
        QVERIFY2(scaledAsLabelled(), qPrintable(label->text()));
    }
    QVERIFY(steps > 0 && steps < 30);
    QVERIFY(p.w.main->width() <= screen.width);
    // At the largest scale the window stays within the screen width and within 95% of its height
    // (1140 of 1200 pixels).
    QVERIFY(p.w.main->height() <= screen.height * 95 / 100);
    // Down to the smallest readable text.
    while (reduce->isEnabled() && steps > -30) {
        QVERIFY(Click(*p.w.main, widget::main_window::kReduce));
        --steps;
        QVERIFY2(scaledAsLabelled(), qPrintable(label->text()));
    }
    QVERIFY(steps < 0 && steps > -30);
    QVERIFY(label->text().toDouble() < 1.0);
    // Reduction stops before the list text drops below 6 points.
    QVERIFY(list->font().pointSizeF() >= 6.0);
}

void MainWindowTest::screenCheck_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("ppi");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("sizeResult");
    QTest::addColumn<QString>("sizeMark");
    QTest::addColumn<QString>("ppiResult");
    QTest::addColumn<QString>("ppiMark");
    // The warning appears only when the ppi differs from 96 or the screen is too small; the marks
    // name which of the two failed.
    QTest::newRow("96 ppi, wide enough") << 1024 << 768 << 96 << false << "" << "" << "" << "";
    QTest::newRow("120 ppi on a large screen") << 1024 << 768 << 120 << true << "Yours is OK (1024 x 768)" << "OK"
                                               << "Yours is 120 !" << "Not OK";
    QTest::newRow("600 pixels wide at 96 ppi") << 600 << 800 << 96 << true << "Yours is only 600 x 800" << "Not OK"
                                               << "Yours is OK (96)." << "OK";
}

void MainWindowTest::screenCheck() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, ppi);
    QFETCH(bool, shown);
    QFETCH(QString, sizeResult);
    QFETCH(QString, sizeMark);
    QFETCH(QString, ppiResult);
    QFETCH(QString, ppiMark);
    Program p({width, height, ppi});
    QSize dialogSize;
    // The size is read inside the action, after Exec has shown the dialog and its on-show sizing
    // has run.
    p.host.Answer("TWarningScreen", [&](QDialog& dialog) {
        dialogSize = dialog.size();
        QVERIFY(Click(dialog, "ContinueButton"));
    });
    p.app.Start();
    QCOMPARE(p.host.Count("TWarningScreen"), shown ? 1 : 0);
    // Continuing never ends the program.
    QCOMPARE(p.host.quits, 0);
    if (!shown) return;
    const QWidget* dialog = p.w.screenWarning;
    QCOMPARE(Find<QLabel>(dialog, "SizeResult")->text(), sizeResult);
    QCOMPARE(Find<QLabel>(dialog, "SizeMark")->text(), sizeMark);
    QCOMPARE(Find<QLabel>(dialog, "PpiResult")->text(), ppiResult);
    QCOMPARE(Find<QLabel>(dialog, "PpiMark")->text(), ppiMark);
    const QColor ok = Qt::green;
    const QColor bad = Qt::red;
    // Marks are coloured through the Window palette role: green for "OK", red otherwise.
    QCOMPARE(Find<QLabel>(dialog, "SizeMark")->palette().color(QPalette::Window), sizeMark == "OK" ? ok : bad);
    QCOMPARE(Find<QLabel>(dialog, "PpiMark")->palette().color(QPalette::Window), ppiMark == "OK" ? ok : bad);
    const QSize design = p.w.screenWarning->DesignSize();
    // The dialog is its design size times ppi / 96 with integer division; at 120 ppi a dimension d
    // becomes 120 × d / 96, rounded down.
    QCOMPARE(dialogSize, QSize(ppi * design.width() / 96, ppi * design.height() / 96));
}

void MainWindowTest::screenCheckQuitEndsTheProgram() {
    Program p({1024, 768, 120});
    // Quit on the warning calls the host's Quit exactly once.
    p.host.Answer("TWarningScreen", [](QDialog& dialog) { QVERIFY(Click(dialog, "QuitButton")); });
    p.app.Start();
    QCOMPARE(p.host.quits, 1);

    // With no answer scripted, ScriptedHost closes the dialog through its close box, which must
    // count as continuing.
    Program closed({1024, 768, 120});  // the close box continues
    closed.app.Start();
    QCOMPARE(closed.host.Count("TWarningScreen"), 1);
    QCOMPARE(closed.host.quits, 0);
}

void MainWindowTest::buttonsOfTheMainWindow() {
    Program p;
    p.app.Start();
    QVERIFY(Click(*p.w.main, "AboutButton"));
    QVERIFY(Click(*p.w.main, "HelpButton"));
    // Each button runs its dialog once, in click order; with no answers scripted they are only
    // shown and closed.
    QCOMPARE(p.host.shown, (std::vector<QString>{"TAboutBox", "THelp"}));

    QVERIFY(Click(*p.w.main, "PrintInstructionsButton"));
    // One print call with one document, whose text is the main window's macro instructions.
    QCOMPARE(p.host.printed.size(), std::size_t{1});
    QCOMPARE(p.host.printed[0].size(), std::size_t{1});
    QCOMPARE(p.host.printed[0][0].title, QString("KVwFT macro instructions"));
    QCOMPARE(p.host.printed[0][0].text, p.w.main->MacroInstructionsText());

    QVERIFY(Click(*p.w.main, "QuitButton"));
    QCOMPARE(p.host.quits, 1);
    // Quit both asks the host to quit and sets the job's stop request to 1.
    QCOMPARE(p.job().stopRequested, 1);
}

void MainWindowTest::windowsHoldTheirTextsAtScaleOne() {
    Program p({1280, 1024, 96});
    p.app.Start();
    // The window is shown so that layouts take real geometry before CutTexts measures it.
    p.w.main->show();
    QCOMPARE(Find<QLabel>(p.w.main, "ScaleLabel")->text(), QString("1.00"));
    auto* pages = Find<QTabWidget>(p.w.main, "Onglets");
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        // Processing events lets the new page lay itself out before it is measured.
        QApplication::processEvents();
        const QStringList cut = CutTexts(p.w.main);
        QVERIFY2(cut.isEmpty(), qPrintable(pages->tabText(i) + ": " + cut.join("; ")));
    }
    // The window keeps the proportions of its design size (642 x 472 at 96 ppi).
    const QSize size = p.w.main->size();
    // Dividing by 642 turns this into |w × 472 / 642 − h| ≤ 1: the height is within one pixel of
    // the design proportion. A 642 × 472 window gives 0.
    QVERIFY2(std::abs(size.width() * 472 - size.height() * 642) <= 642,
             qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));

    for (QWidget* window : p.w.InCreationOrder()) {
        if (window == p.w.main) continue;
        window->show();
        QApplication::processEvents();
        const QStringList cut = CutTexts(window);
        // The window is hidden before the check, so a failing QVERIFY2 does not leave it open.
        window->hide();
        QVERIFY2(cut.isEmpty(), qPrintable(window->objectName() + ": " + cut.join("; ")));
    }
}

void MainWindowTest::smallScreenScrollsTheContents() {
    // A screen lower than the contents can be squeezed to. The text is made
    // large so that this holds whatever fonts the machine has (with DejaVu
    // alone the pages fit in 304 pixels at the default size).
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSizeF(before.pointSizeF() * 1.5);
    QApplication::setFont(large);
    // The guard puts the application font back even when a QVERIFY returns early.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    Program p({640, 320, 96});
    p.app.Start();
    p.w.main->show();
    QApplication::processEvents();
    QVERIFY(p.w.main->width() <= 640);
    // 304 is 95% of the 320-pixel screen height.
    QVERIFY(p.w.main->height() <= 304);
    auto* area = Find<QScrollArea>(p.w.main, "MainScrollArea");
    const QSize needed = area->widget()->minimumSizeHint();
    QVERIFY(needed.height() > area->viewport()->height());  // the contents do not fit...
    QVERIFY(area->verticalScrollBar()->isVisible());        // ...and a bar reaches the rest
    // The contents keep their minimum height inside the area instead of being squeezed to the
    // viewport.
    QVERIFY(area->widget()->height() >= needed.height());
}

void MainWindowTest::dialogsScrollOnASmallScreen_data() {
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<bool>("someScroll");
    // At 600 pixels every dialog's contents fit in 95% of the screen, squeezed
    // from the design size where their lists and grids can give; lower, the
    // tallest need their bars.
    QTest::newRow("600 pixels high") << 600 << false;
    // At 400 pixels at least one dialog must show a vertical bar.
    QTest::newRow("400 pixels high") << 400 << true;
}

void MainWindowTest::dialogsScrollOnASmallScreen() {
    QFETCH(int, screenHeight);
    QFETCH(bool, someScroll);
    Program p({800, screenHeight, 96});
    p.app.Start();
    QStringList scrolled;
    for (QWidget* dialog : Dialogs(p.w)) {
        dialog->show();
        QApplication::processEvents();
        const QString name = dialog->objectName();
        // Every dialog holds a scroll area named after it with "ScrollArea" appended.
        auto* area = Find<QScrollArea>(dialog, qPrintable(name + "ScrollArea"));
        QVERIFY2(area != nullptr, qPrintable(name));
        QVERIFY2(dialog->height() <= screenHeight * 95 / 100, qPrintable(name));
        QWidget* contents = area->widget();
        const QSize needed = contents->minimumSizeHint();
        // Nothing is squeezed under what it needs: what does not fit scrolls.
        QVERIFY2(contents->height() >= needed.height() && contents->width() >= needed.width(), qPrintable(name));
        // The bar shows exactly when the contents' minimum height exceeds the viewport, neither
        // more nor less often.
        QCOMPARE(area->verticalScrollBar()->isVisible(), needed.height() > area->viewport()->height());
        if (area->verticalScrollBar()->isVisible()) scrolled << name;
        const QStringList cut = CutTexts(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(name + ": " + cut.join("; ")));
        // The bars reach the whole of the contents, and every widget the
        // dialog's layouts place lies within them.
        const QSize reach(area->viewport()->width() + area->horizontalScrollBar()->maximum(),
                          area->viewport()->height() + area->verticalScrollBar()->maximum());
        QVERIFY2(reach.width() >= contents->width() && reach.height() >= contents->height(), qPrintable(name));
        QList<QWidget*> placed;
        CollectPlaced(contents->layout(), placed);
        QVERIFY2(!placed.isEmpty(), qPrintable(name));
        for (const QWidget* w : placed) {
            if (!w->isVisibleTo(dialog)) continue;
            // Maps the widget's origin into the contents' coordinates, so nested widgets are
            // compared with the contents' own rectangle.
            const QRect where(w->mapTo(contents, QPoint(0, 0)), w->size());
            QVERIFY2(contents->rect().contains(where),
                     qPrintable(name + ": " + w->objectName() + " " + w->metaObject()->className()));
        }
        dialog->hide();
    }
    // At 600 pixels no dialog may scroll; at 400 at least one must.
    QCOMPARE(!scrolled.isEmpty(), someScroll);
}

void MainWindowTest::windowScaleReachesEveryDialog() {
    Program p({1920, 1200, 96});
    p.app.Start();
    // The dialog itself and each widget with a font of its own (fixed-pitch
    // texts, titles); the others follow the dialog's font.
    std::vector<std::pair<QWidget*, double>> built;
    for (QWidget* dialog : Dialogs(p.w)) {
        built.emplace_back(dialog, dialog->font().pointSizeF());
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            if (w->testAttribute(Qt::WA_SetFont)) built.emplace_back(w, w->font().pointSizeF());
        }
    }
    const double mainPoints = p.w.main->font().pointSizeF();
    auto scaledBy = [&](double factor) {
        QStringList wrong;
        for (const auto& [w, points] : built) {
            // The tolerance is 1% of each widget's original size in points.
            if (std::abs(w->font().pointSizeF() - points * factor) > 0.01 * points) {
                wrong << QString("%1 %2: %3").arg(w->window()->objectName(), w->objectName()).arg(w->font().pointSizeF());
            }
        }
        return wrong.join("; ");
    };
    // One on screen as the scale changes, the others hidden. Its first showing
    // is sized before its on-show handler fills it, so the size compared is a
    // later showing's.
    p.w.slices->show();
    p.w.slices->hide();
    p.w.slices->show();
    QApplication::processEvents();
    const QSize slicesBefore = p.w.slices->size();

    QVERIFY(Click(*p.w.main, widget::main_window::kEnlarge));
    // The factor is measured from the main window's font, not taken from the label.
    const double factor = p.w.main->font().pointSizeF() / mainPoints;
    QVERIFY(std::abs(factor - 1.23) < 0.01);
    QCOMPARE(scaledBy(factor), QString());
    QVERIFY(p.w.slices->width() > slicesBefore.width());  // sized again for its larger texts
    // Showing a dialog after the change must not reset its fonts to the built sizes.
    p.w.fitsHeader->show();  // showing keeps the scale
    QApplication::processEvents();
    QCOMPARE(scaledBy(factor), QString());
    p.w.fitsHeader->hide();

    QVERIFY(Click(*p.w.main, widget::main_window::kReduce));
    QCOMPARE(Find<QLabel>(p.w.main, "ScaleLabel")->text(), QString("1.00"));
    QCOMPARE(scaledBy(1.0), QString());
    // Going back to 1.00 must restore the slices dialog to exactly its earlier size.
    QCOMPARE(p.w.slices->size(), slicesBefore);
    p.w.slices->hide();
}

int RunMainWindowTest(int argc, char** argv) {
    MainWindowTest test;
    // qExec runs every test slot of the class and returns 0 only when all of them pass.
    return QTest::qExec(&test, argc, argv);
}

}  // namespace kvw::ui::test

#include "main_window_test.moc"
#include "ui/widget_names.h"
