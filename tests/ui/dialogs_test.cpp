/*
 * Qt tests of the program's fixed dialogs and help: each dialog's title and label texts, library
 * errors reaching the error dialog with their message, the progress window's Abort, close box and
 * status colours, the help window's pages and printing, and the HTML help opened by the desktop or
 * in the program's own viewer. Each test builds a Program whose host scripts answers to dialogs
 * and file choices and records what was shown, printed or opened. RunDialogsTest runs them all
 * under QTest.
 */
#include <QDir>
#include <QTextBrowser>
#include <QtTest>

#include <filesystem>

#include "engine/context.h"
#include "ui_test_support.h"
#include "ui_tests.h"

namespace kvw::ui::test {
namespace {

// Collects the non-empty text of every QLabel below the dialog at any depth, so a check finds a
// text wherever it sits in the layout; empty labels are skipped.
QStringList LabelTexts(const QWidget* dialog) {
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) texts << label->text();
    }
    return texts;
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageDialogTexts_data();
    void messageDialogTexts();
    void libraryErrorsAreShownWithTheirMessage();
    void progressWindowButtons();
    void helpWindowPages();
    void htmlHelpOpensWithTheDesktop();
    void htmlHelpFallsBackOnTheProgramsViewer();
};

// Each row names a dialog by object name, its exact window title, and label texts that must all
// appear among its labels; an empty list checks the title only. Texts compare exactly,
// misspellings included, so rewording a label means changing its row.
void DialogsTest::messageDialogTexts_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("format selection") << "TNo_format" << "KVwFT  Error format selection"
                                      << QStringList{"WARNING  !", "The input and/or output formats ",
                                                     "were not correctly selected..."};
    QTest::newRow("files not defined") << "TNot_correct" << "KVwFT  error"
                                       << QStringList{"ERROR  !",
                                                      "Input and/or output files are not correctly defined !"};
    QTest::newRow("missing input") << "TError_doesnot_exist" << "KvwFT  error"
                                   << QStringList{"ERROR  !", "The input file",
                                                  "doesn't exist !     or is open by another process..."};
    QTest::newRow("overwrite") << "TWarning_already_exists" << "KVwFT  warning"
                               << QStringList{"WARNING  !", "The output file", "already exists !", "Overwrite ?"};
    QTest::newRow("dump of a cube by channels")
        << "TError_dump" << "Error_dump"
        << QStringList{"ERROR  !", "The dump function is only available for 3D files ordered by spectra",
                       "This file is ordred by channels !"};
    QTest::newRow("slice error") << "TError_slice" << "KVwFT  error_slice" << QStringList{"Error  !"};
    QTest::newRow("command error") << "TMacro_error" << "KVwFT  macro error" << QStringList{"MACRO ERROR !"};
    QTest::newRow("library error") << "TErrorKVE" << "KVwFT  ErrorKVE" << QStringList{"ERROR  !"};
    QTest::newRow("limitations") << "TZyn_limit" << "KVwFT  Limitations"
                                 << QStringList{"Error due to tranlation limitations",
                                                "You must execute two successive translations"};
    QTest::newRow("dimension request") << "TDemande_dim" << "KVwFT  Request"
                                       << QStringList{"Input file dimensions request",
                                                      "Binary files have no parameter encapsuled...", "Dimension X",
                                                      "Dimension Y", "Dimension Z", "(nb chnnels)"};
    QTest::newRow("mini and maxi") << "TMiniMaxi" << "KVwFT  mini & maxi"
                                   << QStringList{"Searching mini and maxi values of a file",
                                                  "[note : KORVAw, coordinates are ALWAYS numbered from 1 (and not "
                                                  "from 0)]"};
    QTest::newRow("screen check") << "TWarningScreen" << "KVw warning"
                                  << QStringList{"Warning", "Your windows screen is not optimal for KVwFT",
                                                 "Ideal size is 640x 480", "Ideal Pixel per Inch value is 96",
                                                 "But you can work nevertheless like this..."};
    QTest::newRow("about") << "TAboutBox" << "About the KORVAw File Translator" << QStringList{};
    QTest::newRow("macro log") << "TMacro_log" << "KVwFT  macro log" << QStringList{};
    QTest::newRow("file selection") << "TFileBox" << "KVwFT  FileBox 3D3D" << QStringList{};
    QTest::newRow("slices") << "TSlices" << "KVwFT  Slices definition"
                            << QStringList{"Number of channels", "Reference slice name", "Mask file name",
                                           "First channel number", "Modify channels numbers or\nslice file names if needed."};
    QTest::newRow("information") << "TFile_information" << "KVwFT  File information" << QStringList{};
    QTest::newRow("parameters") << "TKVw_parameters" << "KVwFT KVW parameters"
                                << QStringList{"General parameters of KORVAw data files", "2 dimension parameters:",
                                               "3 dimensions parameters", "Scale (\"/pix)",
                                               "Modify if necessary the adquate values"};
    QTest::newRow("FITS header") << "TFITS_header" << "KVwFT  FITS_header" << QStringList{};
    QTest::newRow("modify") << "TModify" << "KVwFT  Modify data" << QStringList{"Edit the values to \nmodify and save them"};
    QTest::newRow("help") << "THelp" << "Help" << QStringList{"KORVAw FT Help"};
    QTest::newRow("slices help") << "THelp_slices" << "KVwFT  Help slices" << QStringList{};
    QTest::newRow("progress") << "TExecuting" << "KvwFT  Executing translation"
                              << QStringList{"Done", "Getting memory space"};
}

// The program is never started here, so the windows are checked as built; the order of texts is
// not checked and extra labels are allowed.
void DialogsTest::messageDialogTexts() {
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QStringList, texts);
    Program p;
    const QWidget* window = nullptr;
    // Every window in creation order is scanned; if two share the object name, the last one wins.
    for (const QWidget* w : p.w.InCreationOrder()) {
        if (w->objectName() == dialog) window = w;
    }
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), caption);
    const QStringList shown = LabelTexts(window);
    for (const QString& text : texts) QVERIFY2(shown.contains(text), qPrintable(text));
}

// Code 0 must show nothing; code 41 shows TErrorKVE with its message prefixed by the code and
// marks the job's errorShown.
void DialogsTest::libraryErrorsAreShownWithTheirMessage() {
    Program p;
    p.app.Start();
    ReportLibraryError(p.context(), 0);
    QVERIFY(p.host.shown.empty());
    ReportLibraryError(p.context(), 41);
    QCOMPARE(p.host.shown, std::vector<QString>{"TErrorKVE"});
    QCOMPARE(Find<QLabel>(p.w.errorKve, widget::message::kText)->text(), QString("KVE41 Open file : cannot open file"));
    QVERIFY(p.job().errorShown);

    // Dialogs that mark an error when shown, whoever shows them.
    for (QDialog* dialog : std::initializer_list<QDialog*>{p.w.noFormat, p.w.notCorrect, p.w.errorSlice}) {
        // Cleared before each Exec, so each dialog proves it sets the flag itself rather than
        // inheriting it from the one before.
        p.job().errorShown = false;
        (void)p.host.Exec(*dialog);
        QVERIFY2(p.job().errorShown, qPrintable(dialog->objectName()));
    }
}

// The input file box starts hidden. Abort and the close box both set stopRequested to 1, but only
// closing hides the window.
void DialogsTest::progressWindowButtons() {
    Program p;
    p.app.Start();
    ProgressWindow& window = *p.w.executing;
    QVERIFY(Find<QWidget>(&window, "InputFileBox")->isHidden());
    window.show();
    p.job().stopRequested = 0;
    QVERIFY(Click(window, "Bt_abort"));
    QCOMPARE(p.job().stopRequested, 1);
    QVERIFY(window.isVisible());  // Abort does not close it
    p.job().stopRequested = 0;
    window.close();  // the close box asks the work to stop too
    QCOMPARE(p.job().stopRequested, 1);
    QVERIFY(!window.isVisible());

    const struct {
        StatusColour colour;
        QColor shown;
    } kColours[] = {{StatusColour::kYellow, Qt::yellow}, {StatusColour::kGreen, Qt::green}, {StatusColour::kRed, Qt::red}};
    // Each status colour must become the Window colour of the status label's palette: yellow,
    // green and red map to the Qt colours of those names.
    for (const auto& c : kColours) {
        window.SetStatusColour(c.colour);
        QCOMPARE(Find<QLabel>(&window, widget::progress::kStatus)->palette().color(QPalette::Window), c.shown);
    }
}

// The presentation text is pinned by its line count of 18 and its first, second and last lines,
// then must be both the General page's text and the first printed document.
void DialogsTest::helpWindowPages() {
    Program p;
    p.app.Start();
    const QString presentation = p.w.main->PresentationText();
    const QStringList lines = presentation.split('\n');
    QCOMPARE(lines.size(), 18);
    QCOMPARE(lines.front(), QString("The KORVAw File Translator allows to convert 2D and 3D files."));
    QCOMPARE(lines[1], QString("It reads and writes various data formats : KORVA, FITS, IDL and others."));
    QCOMPARE(lines.back(), QString("This program manages access to network files on other computer disks."));

    // Answers for the first and second showing of THelp are queued in order. The first leaves the
    // window on the Formats tab; the second checks that the next showing opens on General again.
    p.host.Answer("THelp", [&](QDialog& help) {
        auto* pages = Find<QTabWidget>(&help, widget::text_windows::kHelpPages);
        QCOMPARE(pages->currentIndex(), 0);
        const QStringList captions = {"General", "Macros", "Formats", "Versions and bugs"};
        for (int i = 0; i < pages->count(); ++i) QCOMPARE(pages->tabText(i), captions[i]);
        QCOMPARE(Find<QPlainTextEdit>(&help, "GeneralText")->toPlainText(), presentation);
        QCOMPARE(Find<QPlainTextEdit>(&help, "MacrosText")->toPlainText(), p.w.main->MacroInstructionsText());
        QVERIFY(Find<QPlainTextEdit>(&help, "FormatsText")->toPlainText().contains("parameter block (128 bytes)"));
        pages->setCurrentIndex(2);
        QVERIFY(Click(help, "PrintButton"));
        QVERIFY(Click(help, "QuitButton"));
    });
    p.host.Answer("THelp", [](QDialog& help) { QCOMPARE(Find<QTabWidget>(&help, widget::text_windows::kHelpPages)->currentIndex(), 0); });
    QVERIFY(Click(*p.w.main, "HelpButton"));
    QVERIFY(Click(*p.w.main, "HelpButton"));
    // Printing from the Formats tab still gives one print job of all four pages, one document
    // each, titled by number from 1.
    QCOMPARE(p.host.printed.size(), std::size_t{1});
    const std::vector<PrintDocument>& documents = p.host.printed[0];
    QCOMPARE(documents.size(), std::size_t{4});
    for (std::size_t i = 0; i < documents.size(); ++i) {
        QCOMPARE(documents[i].title, QString("KVwFT Help print #%1").arg(i + 1));
    }
    QCOMPARE(documents[0].text, presentation);
    QVERIFY(documents[3].text.contains("No fault has been reported so far."));
}

// The current directory is switched to the empty temporary directory, where help/kvwft.htm is
// looked for. With no file the button opens nothing and shows no extra dialog; once the file
// exists, one URL opens with the file's canonical path and the built-in viewer stays hidden.
void DialogsTest::htmlHelpOpensWithTheDesktop() {
    TempDir dir;
    const QString saved = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.Root().string()));
    Program p;
    p.app.Start();
    p.host.Answer("THelp", [](QDialog& help) { QVERIFY(Click(help, "HtmlHelpButton")); });
    QVERIFY(Click(*p.w.main, "HelpButton"));
    QVERIFY(p.host.urls.empty());  // no help file anywhere: nothing opened, nothing reported
    QCOMPARE(p.host.shown, std::vector<QString>{"THelp"});

    std::filesystem::create_directory(dir.Path("help"));
    kvw::test::WriteBytes(dir.Path("help/kvwft.htm"), "<html></html>");
    p.host.Answer("THelp", [](QDialog& help) { QVERIFY(Click(help, "HtmlHelpButton")); });
    QVERIFY(Click(*p.w.main, "HelpButton"));
    // Restored before the checks, since a failing QCOMPARE returns at once and would leave the
    // process inside a directory that is about to be removed.
    QDir::setCurrent(saved);
    QCOMPARE(p.host.urls.size(), std::size_t{1});
    QCOMPARE(p.host.urls[0].toLocalFile().toStdString(), std::filesystem::canonical(dir.Path("help/kvwft.htm")).string());
    QVERIFY(!Find<QTextBrowser>(p.w.help, "HelpViewer")->isVisible());
}

// When the host refuses URLs, the URL is still recorded once, and the program falls back on its
// own HelpViewer as a top-level window, whose title and text come from the HTML file.
void DialogsTest::htmlHelpFallsBackOnTheProgramsViewer() {
    TempDir dir;
    const QString saved = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.Root().string()));
    std::filesystem::create_directory(dir.Path("help"));
    kvw::test::WriteBytes(dir.Path("help/kvwft.htm"),
                          "<html><head><title>KVwFT help</title></head><body><p>Translating cubes</p></body></html>");
    Program p;
    p.host.desktopOpensUrls = false;  // no browser on this desktop
    p.app.Start();
    p.host.Answer("THelp", [](QDialog& help) { QVERIFY(Click(help, "HtmlHelpButton")); });
    QVERIFY(Click(*p.w.main, "HelpButton"));
    QDir::setCurrent(saved);
    QCOMPARE(p.host.urls.size(), std::size_t{1});
    auto* viewer = Find<QTextBrowser>(p.w.help, "HelpViewer");
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->documentTitle(), QString("KVwFT help"));
    QVERIFY(viewer->toPlainText().contains("Translating cubes"));
}

// Runs every slot of DialogsTest through QTest::qExec with the given arguments and returns its
// result, 0 when every check passed.
int RunDialogsTest(int argc, char** argv) {
    DialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace kvw::ui::test

#include "dialogs_test.moc"
#include "ui/widget_names.h"
