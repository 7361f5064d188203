/*
 * Builds the translator's main window: a scroll area holding a header with the window-scale
 * buttons, a tab widget with the presentation page, one page per conversion kind, the file
 * parameters, dump and macro pages, and a bottom row with the normalisation fields and the program
 * buttons. The constructor fills inputLists_ and outputLists_ through BuildConversionPage, selects
 * default rows and sizes the window from the screen metrics. The first showEvent then measures the
 * contents to fix startSize_, and every Enlarge or Reduce multiplies that size. Execute copies the
 * selected type codes into the shared context's job and opens the file selection dialog, while
 * RunMacro hands a chosen command file to the macro runner.
 */
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "command/macro_runner.h"
#include "command/remembered_directory.h"
#include "filesys/data_file_table.h"
#include "ui/about_box.h"
#include "ui/dialog_host.h"
#include "ui/dump_page.h"
#include "ui/file_filters.h"
#include "ui/file_information_dialog.h"
#include "ui/file_selection_dialog.h"
#include "ui/help_window.h"
#include "ui/kvw_dialog.h"
#include "ui/message_dialogs.h"
#include "ui/program_texts.h"
#include "ui/screen_warning_dialog.h"
#include "ui/text_parsing.h"
#include "ui/type_lists.h"
#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {
namespace {

// The design size at scale 1.00, before FirstShow grows it until the contents fit.
constexpr int kDesignWidth = 637;
constexpr int kDesignHeight = 464;
// Used only for the first resize, while startSize_ is still empty and the contents have not been
// measured.
constexpr int kScaledDesignWidth = 790;
constexpr int kScaledDesignHeight = 587;
// The two steps are reciprocal (1.23 × 0.813 ≈ 1.000), so one Enlarge followed by one Reduce
// returns to the same scale.
constexpr float kScaleStep = 1.23f;
constexpr float kScaleStepInverse = 0.81300813008130081f;
// Below this the list columns of the smallest font are no longer legible.
constexpr float kSmallestReadablePoints = 6.0f;

// A label whose WindowText role is red in its own palette; it is used for the hints beside the
// lists.
QLabel* RedText(QWidget* parent, const QString& text) {
    QLabel* label = MakeLabel(parent, text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    return label;
}

// Scales the widget's current point size by 0.9, so a 10-point font becomes 9 points.
void SmallerFont(QWidget* widget) {
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    widget->setFont(font);
}

// A type list as wide as its longest item at its current font, so that no
// column is cut, and as high as its items up to a screenful of them.
class TypeListWidget final : public QListWidget {
public:
    using QListWidget::QListWidget;

    // The minimum height is four rows; the preferred height follows the item count but stops at 14
    // rows. A 20-item list asks for 14 rows, a 3-item list for 3, yet it may not shrink below 4.
    [[nodiscard]] QSize minimumSizeHint() const override { return {ContentWidth(), RowsHeight(4)}; }
    [[nodiscard]] QSize sizeHint() const override { return {ContentWidth(), RowsHeight(std::min(count(), 14))}; }

private:
    // Room is kept for the vertical scroll bar even when none shows, so the widest item is never
    // cut once the rows overflow. The 4 pixels are extra slack.
    [[nodiscard]] int ContentWidth() const {
        return sizeHintForColumn(0) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width() + 4;
    }
    // Both max(1, …) guards keep an empty list, or one whose rows report no height, at a positive
    // height.
    [[nodiscard]] int RowsHeight(int rows) const {
        return std::max(1, rows) * std::max(1, sizeHintForRow(0)) + 2 * frameWidth();
    }
};

// Items are added in list order, so a row index is also an index into list.items; Execute relies
// on this when it passes currentRow to CodeOf.
QListWidget* TypeListBox(QWidget* parent, std::string_view name, const TypeList& list) {
    auto* box = new TypeListWidget(parent);
    box->setObjectName(Q(name));
    UseFixedPitch(box);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (std::string_view item : list.items) box->addItem(Q(item));
    return box;
}

// Read-only and unwrapped by default; the presentation page switches wrapping back on.
QPlainTextEdit* FixedText(QWidget* parent, const QString& text, const char* name) {
    auto* box = new QPlainTextEdit(text, parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

}  // namespace

// Builds every page and then runs the constructor's part of the start-up. The window size is
// provisional until FirstShow.
MainWindow::MainWindow(Windows& windows, const ScreenMetrics& screen)
    : QWidget(nullptr), windows_(windows), frontend_(windows), context_(frontend_), screen_(screen) {
    setObjectName("TKVw");
    setWindowTitle("KVwFT");
    // Other windows reach the shared context through this pointer. context_ is a member, so the
    // pointer stays valid for as long as this window exists.
    windows_.context = &context_;

    // Everything sits in a scroll area: on a screen smaller than the window's
    // contents, scroll bars reach the rest.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName("MainScrollArea");
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // A resizable widget lets the contents stretch when the viewport is larger than their size
    // hint.
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setFocusPolicy(Qt::NoFocus);  // the keyboard goes to the controls
    outer->addWidget(scrollArea_);
    content_ = new QWidget(scrollArea_);
    content_->setObjectName("MainContent");
    scrollArea_->setWidget(content_);

    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    auto* top = new QHBoxLayout;
    QGroupBox* scale = MakeGroup(this, "Window scale", "WindowScaleBox");
    auto* scaleLayout = new QHBoxLayout(scale);
    scaleLayout->setContentsMargins(4, 0, 4, 2);
    auto* enlarge = new QToolButton(scale);
    enlarge->setObjectName(widget::main_window::kEnlarge);
    enlarge->setText("+");
    enlarge->setToolTip("Enlarge the window");
    auto* reduce = new QToolButton(scale);
    reduce->setObjectName(widget::main_window::kReduce);
    reduce->setText("-");
    reduce->setToolTip("Reduce the window");
    // The initial "1.00" is overwritten by ApplyWindowScale on every change of scale.
    scaleLabel_ = MakeLabel(scale, "1.00", "ScaleLabel");
    scaleLayout->addWidget(enlarge);
    scaleLayout->addWidget(reduce);
    scaleLayout->addWidget(scaleLabel_);
    top->addWidget(scale);
    top->addWidget(MakeTitle(this, "KORVAw  File Translator", Qt::darkBlue, "TitleLabel"), 1, Qt::AlignCenter);
    top->addWidget(MakeLabel(this, Q(kVersionText), "VersionLabel"));
    // Left empty here; the constructor's last step fills it with the screen's ppi.
    ppiLabel_ = MakeLabel(this, {}, "PpiLabel");
    top->addWidget(ppiLabel_, 0, Qt::AlignTop | Qt::AlignRight);
    layout->addLayout(top);

    pages_ = new QTabWidget(this);
    pages_->setObjectName("Onglets");
    // Every caption stays in view: the window is as wide as its tab bar.
    SmallerFont(pages_->tabBar());
    pages_->tabBar()->setStyleSheet("QTabBar::tab { padding: 3px 4px; }");
    // Without scroll buttons or elision, the tab bar asks for the full width of every caption, so
    // the window's minimum width covers them all.
    pages_->tabBar()->setUsesScrollButtons(false);
    pages_->tabBar()->setElideMode(Qt::ElideNone);
    pages_->addTab(BuildPresentationPage(), "Presentation");
    // One tab per ConversionKind value, in numeric order. BuildConversionPage stores its lists at
    // that index, and both arrays hold 4 entries, so kConversionPageCount may not exceed 4.
    for (int k = 0; k < kConversionPageCount; ++k) {
        const auto kind = static_cast<ConversionKind>(k);
        pages_->addTab(BuildConversionPage(kind), Q(ConversionPageOf(kind).caption));
    }
    pages_->addTab(BuildFileParametersPage(), "File parameters");
    // Kept as a member so that FirstShow can hide it until it is opened.
    dumpPage_ = new DumpPage(pages_, windows_);
    pages_->addTab(dumpPage_, "Dump and modify");
    pages_->addTab(BuildMacrosPage(), "Macros");
    layout->addWidget(pages_, 1);

    auto* bottom = new QHBoxLayout;
    QGroupBox* normalisation = MakeGroup(this, "Possible normalization of conversions", "NormalisationBox");
    auto* normalisationLayout = new QHBoxLayout(normalisation);
    normalisationLayout->setContentsMargins(4, 0, 4, 2);
    normalisationLayout->addWidget(MakeLabel(normalisation, "new_value= A * old_value + B"));
    normalisationLayout->addWidget(MakeLabel(normalisation, "A="));
    // Read back only by ReadNormalisation; FirstShow puts "1.0" and "0.0" in the two fields.
    editA_ = new QLineEdit(normalisation);
    editA_->setObjectName("EditA");
    editA_->setMaximumWidth(70);
    normalisationLayout->addWidget(editA_);
    normalisationLayout->addWidget(MakeLabel(normalisation, "B="));
    editB_ = new QLineEdit(normalisation);
    editB_->setObjectName("EditB");
    editB_->setMaximumWidth(70);
    normalisationLayout->addWidget(editB_);
    bottom->addWidget(normalisation, 1);
    QPushButton* about = MakeButton(this, "&About", "AboutButton");
    QPushButton* help = MakeButton(this, "&Help", "HelpButton");
    // Kept so that RunMacro can disable these buttons, together with the pages, while a macro
    // runs.
    aboutButton_ = about;
    helpButton_ = help;
    QPushButton* quit = MakeButton(this, "&Quit File Translator", "QuitButton");
    bottom->addWidget(about);
    bottom->addWidget(help);
    bottom->addWidget(quit);
    layout->addLayout(bottom);

    enlarge_ = enlarge;
    reduce_ = reduce;
    connect(enlarge, &QToolButton::clicked, this, &MainWindow::Enlarge);
    connect(reduce, &QToolButton::clicked, this, &MainWindow::Reduce);
    // The dialogs' results are ignored; they only inform the user.
    connect(about, &QPushButton::clicked, this, [this] { (void)windows_.host->Exec(*windows_.about); });
    connect(help, &QPushButton::clicked, this, [this] { (void)windows_.host->Exec(*windows_.help); });
    connect(quit, &QPushButton::clicked, this, [this] {
        // Ends the program; a conversion or search running under it stops
        // first, so no half-written output is left behind.
        context_.job.stopRequested = 1;
        windows_.host->Quit();
    });

    // The constructor's part of the start-up sequence (the context's
    // constructor has initialised the library's table).
    pages_->setCurrentIndex(0);
    // Each conversion page starts with its first rows selected, except the 3D-slices input list,
    // which starts at row 2.
    for (int k = 0; k < kConversionPageCount; ++k) {
        inputLists_[static_cast<std::size_t>(k)]->setCurrentRow(
            static_cast<ConversionKind>(k) == ConversionKind::kSlices3D ? 2 : 0);
        outputLists_[static_cast<std::size_t>(k)]->setCurrentRow(0);
    }
    context_.progress.lastPercent = -1.0f;
    // The screen's scaling with the window scale forced to 1.00. startSize_ is still empty here,
    // so ApplyWindowScale resizes to the 790×587 design, scaled.
    scaling_ = ScalingFor(screen_);
    scaling_.windowScale = 1.0f;
    ApplyWindowScale();
    ppiLabel_->setText(QString::asprintf("ppi=%d", screen_.ppi));
}

// The read-only text spans three rows of column 0; column 1 holds the red prompt, a fixed 110×70
// picture box and two labels. Only column 0 stretches.
QWidget* MainWindow::BuildPresentationPage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    presentation_ = FixedText(page, Lines(PresentationLines()), "PresentationText");
    // This overrides FixedText's NoWrap, so the presentation text wraps at the widget's width.
    presentation_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(presentation_, 0, 0, 3, 1);
    layout->addWidget(RedText(page, "Select a page of menu"), 0, 1, Qt::AlignTop);
    QLabel* picture = MakeLabel(page, "KVwFT", "PictureLabel");
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::Box);
    QFont font = picture->font();
    font.setPointSizeF(font.pointSizeF() * 2.0);
    font.setBold(true);
    picture->setFont(font);
    SetBackground(picture, QColor(0, 0, 96), Qt::yellow);
    picture->setFixedSize(110, 70);
    layout->addWidget(picture, 1, 1);
    auto* labels = new QVBoxLayout;
    labels->addWidget(MakeLabel(page, "File Translator"));
    labels->addWidget(MakeLabel(page, "(Linux 64bits)", "PlatformLabel"));
    layout->addLayout(labels, 2, 1, Qt::AlignTop);
    layout->setColumnStretch(0, 1);
    return page;
}

// Column 0 is the fixed-width "Function" box spanning all five rows; column 1 stacks the two
// labelled lists and the Execute button. Row stretches of 2 and 3 give the output list more height
// than the input list.
QWidget* MainWindow::BuildConversionPage(ConversionKind kind) {
    const ConversionPage& description = ConversionPageOf(kind);
    const auto k = static_cast<std::size_t>(kind);
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setVerticalSpacing(2);
    QGroupBox* function = MakeGroup(page, "Function");
    auto* functionLayout = new QVBoxLayout(function);
    functionLayout->setContentsMargins(4, 2, 4, 2);
    functionLayout->setSpacing(4);
    QStringList lines;
    for (std::string_view line : description.description) lines << Q(line);
    QLabel* text = MakeLabel(function, lines.join('\n'), "FunctionText");
    text->setWordWrap(true);
    SmallerFont(text);
    functionLayout->addWidget(text);
    QLabel* hint = RedText(function, Lines(ConversionHint()));
    hint->setObjectName("HintText");
    SmallerFont(hint);
    functionLayout->addWidget(hint);
    functionLayout->addStretch(1);
    function->setFixedWidth(170);
    layout->addWidget(function, 0, 0, 5, 1);

    // The lists are stored at the kind's index; Execute and the constructor read them back by the
    // same index.
    inputLists_[k] = TypeListBox(page, description.inputListName, description.input);
    outputLists_[k] = TypeListBox(page, description.outputListName, description.output);
    layout->addWidget(MakeLabel(page, "Input file type"), 0, 1);
    layout->addWidget(inputLists_[k], 1, 1);
    layout->addWidget(MakeLabel(page, "Output file type"), 2, 1);
    layout->addWidget(outputLists_[k], 3, 1);
    QPushButton* execute = MakeButton(page, "E&xecute", Q(description.executeName));
    layout->addWidget(execute, 4, 1, Qt::AlignRight);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 2);
    layout->setRowStretch(3, 3);
    // kind is captured by value, so each page's button always executes its own conversion.
    connect(execute, &QPushButton::clicked, this, [this, kind] { Execute(kind); });
    return page;
}

QWidget* MainWindow::BuildFileParametersPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    QPushButton* information = MakeButton(page, "&Information on a data file", "InformationButton");
    layout->addWidget(information, 0, Qt::AlignLeft);
    QLabel* text = MakeLabel(page, Lines(FileParametersLines()), "FileParametersText");
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch(1);
    // The button only delegates to the file information dialog's own ShowFileInformation.
    connect(information, &QPushButton::clicked, this, [this] { windows_.fileInformation->ShowFileInformation(); });
    return page;
}

QWidget* MainWindow::BuildMacrosPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    QLabel* purpose = MakeLabel(page,
                                "This function allows to run automatically an ASCII file containing successive "
                                "commands for translations.\nEach line corresponds to the translation of one file.");
    purpose->setWordWrap(true);
    layout->addWidget(purpose);
    instructions_ = FixedText(page, Lines(MacroInstructionLines()), "MacroInstructions");
    UseFixedPitch(instructions_);
    layout->addWidget(instructions_, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* run = MakeButton(page, "E&xecute a macro from an ASCII command file", "ExecuteMacroButton");
    QPushButton* print = MakeButton(page, "&Print instructions", "PrintInstructionsButton");
    buttons->addWidget(run);
    buttons->addStretch(1);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    // RunMacro locks the pages while the macro runs, including this page's buttons.
    connect(run, &QPushButton::clicked, this, &MainWindow::RunMacro);
    connect(print, &QPushButton::clicked, this, [this] {
        (void)windows_.host->Print(this, {{"KVwFT macro instructions", instructions_->toPlainText(), true}});
    });
    return page;
}

// Delegates to the free ScaledSize with the window's current scaling.
QSize MainWindow::ScaledSize(int designWidth, int designHeight, bool applyScale) const {
    return kvw::ui::ScaledSize(scaling_, designWidth, designHeight, applyScale);
}

// The larger of the size hint and the minimum size hint, taken dimension by dimension.
QSize MainWindow::ContentsSize() const {
    // The scroll area's own frame and bars are not counted: at this size the
    // contents fit and no bar shows.
    return content_->sizeHint().expandedTo(content_->minimumSizeHint());
}

// Rounds each side of startSize_ times the scale; 800×600 at 1.23 gives 984×738.
QSize MainWindow::SizeAtScale(float scale) const {
    return {static_cast<int>(std::lround(startSize_.width() * static_cast<double>(scale))),
            static_cast<int>(std::lround(startSize_.height() * static_cast<double>(scale)))};
}

// The smaller of the window's own font and the smallest font reported by fonts_. A non-positive
// report falls back to the window's font alone.
float MainWindow::SmallestPointSize() const {
    const double built = fonts_.SmallestPointSize();
    return static_cast<float>(built > 0 ? std::min(font().pointSizeF(), built) : font().pointSizeF());
}

// Fonts first, then every KvwDialog at the same scale, then the size. Before FirstShow the window
// takes the design size; afterwards it takes startSize_ times the scale, clamped to the screen.
// The buttons' enabled states are decided last, from the new scale.
void MainWindow::ApplyWindowScale() {
    fonts_.Apply(*this, scaling_.windowScale);
    for (QWidget* window : windows_.InCreationOrder()) {
        // Null while the program is still creating its windows.
        if (auto* dialog = qobject_cast<KvwDialog*>(window)) dialog->ApplyWindowScale(scaling_.windowScale);
    }
    // An empty startSize_ means FirstShow has not yet measured the contents.
    if (startSize_.isEmpty()) {
        resize(ScaledSize(kScaledDesignWidth, kScaledDesignHeight, true));
    } else {
        resize(ClampedToScreen(scaling_, SizeAtScale(scaling_.windowScale)));
    }
    // Two decimals: 1.5129 shows as "1.51".
    scaleLabel_->setText(QString::asprintf("%4.2f", static_cast<double>(scaling_.windowScale)));
    // The range ends where the window would no longer grow (the screen) and
    // where the smallest text would fall under a readable size.
    const QSize larger = SizeAtScale(scaling_.windowScale * kScaleStep);
    // Enlarge stays enabled only while the next step's size would survive clamping unchanged.
    // Before FirstShow it is always enabled.
    enlarge_->setEnabled(startSize_.isEmpty() || larger == ClampedToScreen(scaling_, larger));
    // With a smallest size of 8 points, Reduce stays enabled at scale 1.00 (8 × 0.813 ≈ 6.5) and
    // turns off at 0.81 (8 × 0.81 × 0.813 ≈ 5.3).
    reduce_->setEnabled(SmallestPointSize() * scaling_.windowScale * kScaleStepInverse >= kSmallestReadablePoints);
}

// The button's enabled state is checked again because this method is public. Steps compound: 1.00,
// 1.23, 1.5129.
void MainWindow::Enlarge() {
    if (!enlarge_->isEnabled()) return;
    scaling_.windowScale *= kScaleStep;
    ApplyWindowScale();
}

void MainWindow::Reduce() {
    if (!reduce_->isEnabled()) return;
    scaling_.windowScale *= kScaleStepInverse;
    ApplyWindowScale();
}

// shown_ limits FirstShow to the first showing; later showings keep the scale the user chose.
void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FirstShow();
}

// Offers the screen warning when the screen needs it, then measures the start size and resets the
// job's selection state and normalisation. It ends by restoring the remembered directory.
void MainWindow::FirstShow() {
    ScreenWarningDialog& check = *windows_.screenWarning;
    check.SetScreen(screen_.ppi, screen_.width, screen_.height);
    if (ScreenWarningDialog::Needed(screen_.ppi, screen_.width)) {
        (void)windows_.host->Exec(check);
        // A quit flag of 1 from the warning dialog ends the program through the host.
        if (check.QuitFlag() == 1) windows_.host->Quit();
    }
    // The design's proportions, grown until the contents fit at the current
    // font; the window scale counts from this size.
    scaling_.windowScale = 1.0f;
    fonts_.Apply(*this, 1.0f);
    // startSize_ must be set before ApplyWindowScale, or the resize would use the design size
    // again instead of the measured one.
    startSize_ = FittedSize(scaling_, ScaledSize(kDesignWidth, kDesignHeight, false), ContentsSize());
    ApplyWindowScale();
    // With no kind chosen, the first Execute always clears the file selection.
    conversionKind_ = -1;
    dumpPage_->HideUntilOpened();
    editA_->setText("1.0");
    editB_->setText("0.0");
    context_.job.a = 1.0f;
    context_.job.b = 0.0f;
    RestoreDirectory(context_);
}

// Closing the window acts like the Quit button: it stops any running job, then quits.
void MainWindow::closeEvent(QCloseEvent* event) {
    context_.job.stopRequested = 1;
    windows_.host->Quit();
    event->accept();
}

// Fills the job from the page's two selected rows and opens the file selection dialog. Changing to
// another kind clears the file names first, so names chosen for one conversion are never reused by
// another.
void MainWindow::Execute(ConversionKind kind) {
    ConversionJob& job = context_.job;
    const auto k = static_cast<std::size_t>(kind);
    const ConversionPage& page = ConversionPageOf(kind);
    job.macroMode = false;
    job.defaultDirectory.clear();
    if (conversionKind_ != static_cast<int>(kind)) ResetFileSelection();
    conversionKind_ = static_cast<int>(kind);
    job.conversionKind = kind;
    job.tin = CodeOf(page.input, inputLists_[k]->currentRow());
    job.tout = CodeOf(page.output, outputLists_[k]->currentRow());
    // The captions are set even when the formats fail to resolve, before the check below.
    windows_.fileBox->SetBoxCaptions(Q(page.inputBoxCaption), Q(page.outputBoxCaption));
    // If either list has no valid selection, the warning dialog is shown and the file box is not
    // opened.
    if (job.tin == kNoCode || job.tout == kNoCode) {
        (void)windows_.host->Exec(*windows_.noFormat);
        return;
    }
    (void)windows_.host->Exec(*windows_.fileBox);
}

void MainWindow::ResetFileSelection() {
    windows_.fileBox->ClearNames();
    context_.job.fin.clear();
    context_.job.fout.clear();
}

// An unreadable field falls back to 1 for A and 0 for B; both are then rewritten as "%g" prints
// them, so "2.50" becomes "2.5" and "abc" in A becomes "1". repaint redraws at once rather than
// waiting for the event loop.
void MainWindow::ReadNormalisation() {
    ConversionJob& job = context_.job;
    job.a = ParseFloat(S(editA_->text())).value_or(1.0f);
    editA_->setText(QString::asprintf("%g", static_cast<double>(job.a)));
    job.b = ParseFloat(S(editB_->text())).value_or(0.0f);
    editB_->setText(QString::asprintf("%g", static_cast<double>(job.b)));
    repaint();
}

// The filter is given in the dialogs' pipe-separated form and converted for Qt. A cancelled dialog
// passes an empty string to RememberDirectory.
std::optional<QString> MainWindow::ChooseFile(const std::string& filter) {
    std::optional<QString> chosen =
        windows_.host->OpenFileName(this, {"Open", Q(context_.lastDirectory), QtFileFilter(filter)});
    RememberDirectory(context_, chosen ? S(*chosen) : std::string());
    return chosen;
}

// Marks the job as a macro run before asking for the file. On cancel it appends a termination line
// to the log in the current directory and stops.
void MainWindow::RunMacro() {
    context_.job.macroMode = true;
    const std::optional<QString> chosen = ChooseFile("macro command file (*.KVM)|*.KVM|all files (*.*)|*.*");
    if (!chosen) {
        (void)AppendMacroLog(context_, S(QDir::current().filePath(kMacroLogName)),
                             "\n<== Macro set executed : TERMINATED");
        return;
    }
    // Relative names of the commands, and the log, are in the macro's directory.
    const QFileInfo macro(*chosen);
    // The current directory moves to the macro's directory, so relative names in the commands and
    // the log path resolve there.
    QDir::setCurrent(macro.absolutePath());
    // The run lets events through; nothing else may start a job on the same
    // library table meanwhile. Quit (which stops the run) stays available.
    const std::array<QWidget*, 3> locked = {pages_, aboutButton_, helpButton_};
    // The controls are re-enabled after the run whatever its result, which is ignored.
    for (QWidget* w : locked) w->setEnabled(false);
    (void)RunMacroFile(context_, S(macro.absoluteFilePath()), S(QDir(macro.absolutePath()).filePath(kMacroLogName)));
    for (QWidget* w : locked) w->setEnabled(true);
}

// The displayed text, read back from the widget.
QString MainWindow::PresentationText() const { return presentation_->toPlainText(); }

QString MainWindow::MacroInstructionsText() const { return instructions_->toPlainText(); }

}  // namespace kvw::ui
