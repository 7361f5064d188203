/*
 * Walks the user through defining a set of 2D slice files in three group boxes: a reference file
 * and channel count, then a "?" mask and first channel number, then an editable channel and file
 * table. Each step writes into the shared context's SliceList and job, locks the widgets of the
 * finished step and shows the next, while FormShow puts everything back to step 1. The grid
 * mirrors slices.rows, whose row 0 holds the column headings: CellEdited copies user edits back,
 * and filling_ stops FillGrid's own insertions from doing so. Continue is enabled only when
 * AcceptTable's checks pass, and ContinueForExecution takes the image size from the first listed
 * slice before accepting.
 */
#include "ui/slices_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "command/remembered_directory.h"
#include "command/slice_set.h"
#include "engine/context.h"
#include "filesys/detection.h"
#include "filesys/format_catalogue.h"
#include "filesys/status_codes.h"
#include "ui/dialog_host.h"
#include "ui/file_filters.h"
#include "ui/main_window.h"
#include "ui/name_display.h"
#include "ui/slices_help_dialog.h"
#include "ui/text_parsing.h"
#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {
namespace {

// Builds a label that wraps its text, for the long explanations under each step.
QLabel* Note(QWidget* parent, const QString& text) {
    QLabel* label = MakeLabel(parent, text);
    label->setWordWrap(true);
    return label;
}

}  // namespace

SlicesDialog::SlicesDialog(Windows& windows)
    : KvwDialog(windows, "TSlices", "KVwFT  Slices definition", {513, 706}) {
    auto* layout = new QVBoxLayout(this);
    title_ = MakeTitle(this, {}, Qt::darkBlue, widget::slices::kTitle);
    layout->addWidget(title_);

    step1_ = MakeGroup(this, "1) 2D slice of reference", widget::slices::kReferenceStep);
    auto* one = new QGridLayout(step1_);
    reference_ = new NameDisplay(step1_, widget::slices::kReferenceName);
    // Reserves three text lines of height so a long reference path stays readable beside the
    // button column.
    reference_->setMinimumHeight(reference_->fontMetrics().lineSpacing() * 3);
    indicate_ = MakeButton(step1_, "Indicate &reference", widget::slices::kIndicateReference);
    channels_ = new QLineEdit(step1_);
    channels_->setObjectName(widget::slices::kChannelCount);
    next_ = MakeButton(step1_, "Go to &next step", widget::slices::kNextStep);
    one->addWidget(Note(step1_, "Indicate the name of a 2D file, the \"2D slice of reference\" (it can be the file of "
                                "one of the channels),\nand the total number of channels."),
                   0, 0, 1, 3);
    // The reference display spans rows 1 and 2 of column 0, next to the button and the channel
    // count.
    one->addWidget(reference_, 1, 0, 2, 1);
    one->addWidget(indicate_, 1, 1, 1, 2);
    one->addWidget(MakeLabel(step1_, "Number of channels"), 2, 1);
    one->addWidget(channels_, 2, 2);
    one->addWidget(next_, 3, 1, 1, 2);
    one->setColumnStretch(0, 1);
    layout->addWidget(step1_);

    step2_ = MakeGroup(this, "2) Slices masks", widget::slices::kMaskStep);
    auto* two = new QGridLayout(step2_);
    referenceBase_ = new QLineEdit(step2_);
    referenceBase_->setObjectName(widget::slices::kReferenceBase);
    referenceBase_->setReadOnly(true);
    mask_ = new QLineEdit(step2_);
    mask_->setObjectName(widget::slices::kMask);
    firstChannel_ = new QLineEdit(step2_);
    firstChannel_->setObjectName(widget::slices::kFirstChannel);
    acceptMask_ = MakeButton(step2_, "Accept &mask", widget::slices::kAcceptMask);
    // Fixed pitch lines the mask's characters up under the reference's characters, which
    // AcceptMask compares position by position.
    for (QLineEdit* edit : {referenceBase_, mask_}) UseFixedPitch(edit);
    two->addWidget(MakeLabel(step2_, "Reference slice name"), 0, 0);
    two->addWidget(referenceBase_, 0, 1);
    two->addWidget(MakeLabel(step2_, "Mask file name"), 1, 0);
    two->addWidget(mask_, 1, 1);
    two->addWidget(MakeLabel(step2_, "First channel number"), 2, 0);
    two->addWidget(firstChannel_, 2, 1);
    // The accept button spans the mask and first-channel rows in column 2.
    two->addWidget(acceptMask_, 1, 2, 2, 1);
    two->addWidget(Note(step2_, "In the mask, the channel number replaces the \"?\" characters, left-padded with "
                                "\"0\". Example: mask B55501??.FIT for B5550101.FIT to B5550124.FIT."),
                   3, 0, 1, 3);
    layout->addWidget(step2_);

    step3_ = MakeGroup(this, "3) Channels order", widget::slices::kOrderStep);
    auto* three = new QGridLayout(step3_);
    grid_ = new QTableWidget(0, 3, step3_);
    grid_->setObjectName(widget::slices::kChannelTable);
    UseFixedPitch(grid_);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(18);
    const int widths[] = {48, 194, 48};
    for (int c = 0; c < 3; ++c) grid_->setColumnWidth(c, widths[c]);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Minimum width is the column widths (48 + 194 + 48 = 290), plus the vertical scroll bar's
    // width, plus 4, so all three columns fit without horizontal scrolling even when the scroll
    // bar shows.
    grid_->setMinimumWidth(widths[0] + widths[1] + widths[2] + grid_->verticalScrollBar()->sizeHint().width() + 4);
    cfht_ = new QCheckBox("Automatic CFHT &ordering", step3_);
    cfht_->setObjectName(widget::slices::kCfhtOrdering);
    status_ = MakeLabel(step3_, {}, widget::slices::kTableStatus);
    QPushButton* acceptTable = MakeButton(step3_, "Accept the &table", widget::slices::kAcceptTable);
    // The grid takes all five rows of column 0, and the controls stack in column 1.
    three->addWidget(grid_, 0, 0, 5, 1);
    three->addWidget(cfht_, 0, 1);
    three->addWidget(MakeLabel(step3_, "Modify channels numbers or\nslice file names if needed."), 1, 1);
    three->addWidget(status_, 2, 1);
    three->addWidget(acceptTable, 3, 1);
    three->addWidget(Note(step3_, "Channels can be reordered and file names changed in the table; the CURCHAN "
                                  "information of FITS slices can be read automatically."),
                     4, 1);
    three->setColumnStretch(0, 3);
    three->setColumnStretch(1, 2);
    // A stretch factor of 20 against the trailing stretch of 1 gives step 3 nearly all the spare
    // height once it is shown.
    layout->addWidget(step3_, 20);
    // Until step 3 shows, the room left goes below the steps.
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    QPushButton* abort = MakeButton(this, "&Abort", widget::slices::kAbort);
    continue_ = MakeButton(this, "&Continue for execution", widget::slices::kContinue);
    QPushButton* help = MakeButton(this, "&Help", widget::slices::kHelp);
    buttons->addWidget(abort);
    buttons->addWidget(continue_);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    connect(indicate_, &QPushButton::clicked, this, &SlicesDialog::IndicateReference);
    connect(next_, &QPushButton::clicked, this, &SlicesDialog::NextStep);
    connect(acceptMask_, &QPushButton::clicked, this, &SlicesDialog::AcceptMask);
    connect(cfht_, &QCheckBox::clicked, this, &SlicesDialog::CfhtClicked);
    connect(acceptTable, &QPushButton::clicked, this, &SlicesDialog::AcceptTable);
    connect(continue_, &QPushButton::clicked, this, &SlicesDialog::ContinueForExecution);
    // Abort rejects the dialog; nothing it has written into the context is undone here.
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
    // Help runs the slices help dialog through the host, and its result is ignored.
    connect(help, &QPushButton::clicked, this, [this] { (void)Host().Exec(*windows_.slicesHelp); });
    // cellChanged also fires for items inserted by code, which is why CellEdited checks filling_.
    connect(grid_, &QTableWidget::cellChanged, this, &SlicesDialog::CellEdited);
}

// True when the job turns a 3D file into slices and false for slices into 3D; it selects the
// titles, the file dialog kind and the checks throughout.
bool SlicesDialog::OutputSlices() const { return ProgramContext().job.conversionKind == ConversionKind::k3DSlices; }

// Stored for IndicateReference, which uses the output filter when writing slices and the input
// filter otherwise.
void SlicesDialog::SetFilters(const std::string& inputFilter, const std::string& outputFilter) {
    inputFilter_ = inputFilter;
    outputFilter_ = outputFilter;
}

// repaint paints right away rather than waiting for the event loop, so the text appears even while
// a long slice check is still running.
void SlicesDialog::SetStatus(std::string_view text) {
    status_->setText(Q(text));
    if (status_->isVisible()) status_->repaint();
}

void SlicesDialog::FormShow() {
    // Centres the dialog on the available area of the main window's screen, or on its own current
    // geometry when that window has no screen.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    windows_.main->screen() != nullptr ? windows_.main->screen()->availableGeometry()
                                                                        : geometry()));
    Context& context = ProgramContext();
    SliceList& slices = context.slices;
    // Every showing starts again from step 1: CFHT ordering off, status, names and mask cleared,
    // first channel back to 1.
    context.job.cfht = 0;
    cfht_->setChecked(false);
    status_->clear();
    referenceBase_->clear();
    mask_->clear();
    slices.firstChannel = 1;
    firstChannel_->setText("1");

    slices.count = 0;
    channels_->clear();
    // For output slices, the channel count is prefilled from the input 3D file's lz; if
    // GetFileType fails the box stays empty and the count stays 0.
    if (OutputSlices()) {
        FileTypeInfo type;
        if (GetFileType(context.table, context.job.fin, type) == kOk) {
            slices.count = type.lz;
            channels_->setText(QString::asprintf("%d", slices.count));
        }
    }

    // Only step 1 is visible, and Continue stays disabled until AcceptTable succeeds.
    step2_->hide();
    step3_->hide();
    continue_->setEnabled(false);
    // Re-enables the widgets that a previous pass through NextStep and AcceptMask disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{step1_, indicate_, channels_, next_}) w->setEnabled(true);
    step2_->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{mask_, firstChannel_, acceptMask_}) w->setEnabled(true);
    slices.baseName.clear();
    referenceName_.clear();

    // CFHT ordering applies only to input slices, and the box can be ticked only when the input
    // format family is FITS.
    if (OutputSlices()) {
        title_->setText("Definition of the output slices");
        cfht_->hide();
    } else {
        title_->setText("Definition of the input slices");
        cfht_->show();
        cfht_->setEnabled(InputFamily(context.job.tin) == FormatFamily::kFits);
    }
    reference_->Clear();
}

void SlicesDialog::IndicateReference() {
    Context& context = ProgramContext();
    const bool output = OutputSlices();
    // Output slices need a save dialog, since their files may not exist yet; input slices need an
    // open dialog.
    const FileDialogRequest request{output ? "Output slice files" : "Open 2D slice reference file",
                                    Q(context.lastDirectory), QtFileFilter(output ? outputFilter_ : inputFilter_)};
    const std::optional<QString> chosen =
        output ? Host().SaveFileName(this, request) : Host().OpenFileName(this, request);
    // The chosen path, or an empty string on cancel, goes to RememberDirectory before the cancel
    // check.
    RememberDirectory(context, chosen ? S(*chosen) : std::string());
    // On cancel the previous reference name and display stay as they were.
    if (!chosen) return;
    referenceName_ = S(*chosen);
    reference_->ShowName(referenceName_);
}

void SlicesDialog::NextStep() {
    Context& context = ProgramContext();
    SliceList& slices = context.slices;
    // The reference is split into directory, base name and extension; an empty base, for example
    // when nothing was indicated, stops at step 1.
    const PathParts parts = SplitPath(referenceName_);
    slices.directory = parts.directory;
    slices.baseName = parts.baseName;
    slices.extension = parts.extension;
    if (slices.baseName.empty()) {
        ReportSliceError(context, "Incorrect reference slice file name");
        return;
    }
    // Text that does not start with a number gives 0 and an error; "12abc" reads as 12, because
    // ParseInteger ignores what follows the number.
    slices.count = ParseInteger(S(channels_->text())).value_or(0);
    if (slices.count <= 0) {
        ReportSliceError(context, "Incorrect number of channels");
        return;
    }
    context.job.nc = slices.count;
    for (QWidget* w : std::initializer_list<QWidget*>{step1_, indicate_, channels_, next_}) w->setEnabled(false);
    step2_->show();
    step2_->setEnabled(true);
    // The mask starts as a copy of the base name, so the user only has to replace the channel
    // digits with "?".
    referenceBase_->setText(Q(slices.baseName));
    mask_->setText(Q(slices.baseName));
    // The input depth is set here only for input slices; for output slices the count was prefilled
    // from the 3D file in FormShow.
    if (!OutputSlices()) context.job.inputLz = slices.count;
}

void SlicesDialog::AcceptMask() {
    Context& context = ProgramContext();
    SliceList& slices = context.slices;
    const std::string reference = S(referenceBase_->text());
    const std::string mask = S(mask_->text());
    if (reference.size() != mask.size()) {
        ReportSliceError(context, "Mask and reference lengths don't fit");
        return;
    }
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != '?' && mask[i] != reference[i]) {
            ReportSliceError(context, "Some permanent characters not \"?\" are not preserved");
            return;
        }
    }
    SlicePattern pattern;
    // Besides the two refused results, SplitSlicePattern fills pattern with the text before, the
    // run of, and the text after the single "?" run.
    const int found = SplitSlicePattern(mask, pattern);
    if (found == kPatternNoRun) {
        ReportSliceError(context, "No \"?\" indicates how to number the channels within the 2D file names");
        return;
    }
    if (found == kPatternTwoRuns) {
        ReportSliceError(context, "More than one set of \"?\" is present in the mask");
        return;
    }
    // An unreadable first channel keeps the previous value (1 after FormShow); 0 is accepted and
    // negatives are refused.
    if (const auto first = ParseInteger(S(firstChannel_->text()))) slices.firstChannel = *first;
    if (slices.firstChannel < 0) {
        ReportSliceError(context, "Incorrect first channel number");
        return;
    }
    context.job.first = slices.firstChannel;
    // Works on a copy, so a failed BuildSliceTable leaves the context's list untouched; the copy
    // is moved in only on success.
    SliceList built = slices;
    built.baseName = mask;
    built.prefix = pattern.prefix;
    built.digits = pattern.digits;
    built.suffix = pattern.suffix;
    // Fails when the "?" run is too short for the largest channel number; for example, two "?"
    // cannot code channel 100.
    if (!BuildSliceTable(built)) {
        ReportSliceError(context, "The number of \"?\" is insufficient to code the largest channel number");
        return;
    }
    built.patternText = SlicePatternText(built);
    slices = std::move(built);

    // Step 2 is locked from here, and in this dialog only FormShow unlocks its edit boxes and
    // button again.
    for (QWidget* w : std::initializer_list<QWidget*>{mask_, firstChannel_, acceptMask_}) w->setEnabled(false);
    step2_->setEnabled(false);
    FillGrid();
    step3_->show();
}

void SlicesDialog::FillGrid() {
    const SliceList& slices = ProgramContext().slices;
    // Set while filling, so the cellChanged signals raised by setItem are not written back into
    // the list.
    filling_ = true;
    grid_->clearContents();
    // Row 0 of slices.rows holds the headings, so the table gets one row fewer: 24 channels give
    // 25 rows and 24 table rows. An empty list gives 0 rows.
    const int rows = static_cast<int>(slices.rows.size()) - 1;
    grid_->setRowCount(std::max(rows, 0));
    if (!slices.rows.empty()) {
        QStringList heading;
        for (const std::string& cell : slices.rows[0]) heading << Q(cell);
        grid_->setHorizontalHeaderLabels(heading);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Reads three cells from each data row, so every row of slices.rows is expected to
            // hold at least three.
            auto* item = new QTableWidgetItem(Q(slices.rows[static_cast<std::size_t>(r) + 1][static_cast<std::size_t>(c)]));
            grid_->setItem(r, c, item);
        }
    }
    filling_ = false;
}

// The grid is the list: whatever the user leaves in a cell is what the
// check and the conversion read.
void SlicesDialog::CellEdited(int row, int column) {
    // Changes made by FillGrid itself are skipped.
    if (filling_) return;
    SliceList& slices = ProgramContext().slices;
    // Table row r is slices row r + 1, because row 0 holds the headings.
    const auto r = static_cast<std::size_t>(row) + 1;
    // Ignores cells outside the list or outside the three columns, so indexing rows cannot run
    // past the end.
    if (r >= slices.rows.size() || column < 0 || column > 2) return;
    slices.rows[r][static_cast<std::size_t>(column)] = S(grid_->item(row, column)->text());
}

void SlicesDialog::CfhtClicked(bool ticked) {
    Context& context = ProgramContext();
    // Unticking only clears the flag; channel numbers already read from the headers stay in the
    // grid.
    if (!ticked) {
        context.job.cfht = 0;
        return;
    }
    context.job.cfht = 1;
    (void)CheckSliceFiles(context, SliceCheck::kChannelFromHeader);
    FillGrid();
}

void SlicesDialog::AcceptTable() {
    Context& context = ProgramContext();
    SliceList& slices = context.slices;
    // The channel column is normalised in the list first, then redisplayed, so the user sees
    // exactly what the checks read.
    NormaliseChannelColumn(slices);
    FillGrid();
    if (!OutputSlices()) {
        // For input slices, every channel from 1 to count must appear in the channel column. A
        // cell that cannot be read counts as 0 and so never matches. With count 3 and channels 1,
        // 3, 3, the error names channel 2; duplicates alone are not refused here.
        for (int k = 1; k <= slices.count; ++k) {
            const bool present =
                std::any_of(slices.rows.begin() + 1, slices.rows.end(), [k](const SliceRow& row) {
                    return ReadCellInteger(row[kSliceChannelColumn]).value_or(0) == k;
                });
            if (!present) {
                char message[128];
                std::snprintf(message, sizeof message,
                              "Channel #%d not mentionned in the \"channel number\" column !", k);
                ReportSliceError(context, message);
                return;
            }
        }
    }
    // Continue is enabled only when the file existence check returns kSliceOk.
    if (CheckSliceFiles(context, SliceCheck::kExistence) == kSliceOk) continue_->setEnabled(true);
}

void SlicesDialog::ContinueForExecution() {
    Context& context = ProgramContext();
    ConversionJob& job = context.job;
    // More than one row means at least one data row after the headings.
    if (!OutputSlices() && context.slices.rows.size() > 1) {
        // The first data row's file name, joined to the slice directory, gives the file from which
        // the image size is read.
        referenceName_ = SlicePath(context.slices, context.slices.rows[1][kSliceFileNameColumn]);
        // Raw slices carry no size: the dimension request asks it afterwards.
        if (!IsRawCode(job.tin)) {
            FileTypeInfo type;
            const int status = GetFileType(context.table, referenceName_, type);
            // A failure reports the library status and leaves the dialog open without accepting.
            if (status != kOk) {
                ReportLibraryError(context, status);
                return;
            }
            job.inputLx = job.lx = type.lx;
            job.inputLy = job.ly = type.ly;
        }
    }
    accept();
}

}  // namespace kvw::ui
