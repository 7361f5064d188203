/*
 * Builds the non-modal progress window of a conversion and gives the core a field-based way to
 * fill it. The constructor registers each field's label in labels_, so SetText, Text and
 * ClearForNewJob look fields up there. The one exception is the "Done" percentage, which goes to
 * the label of whichever bar SetBar moved last (lastBar_). OK clears the shared stop flag in
 * ProgramContext().job and hides the window, while Abort, the close box and Escape all set that
 * flag to 1 through RequestStop. ClearForNewJob resets names, counters, bars and the report
 * between jobs, and leaves the times and the status colour to the caller.
 */
#include "ui/progress_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/context.h"
#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {
namespace {

// Wraps one label in a captioned group box. The box is parented to parent and owns the vertical
// layout, and adding the label to that layout reparents it into the box.
QGroupBox* Boxed(QWidget* parent, const QString& caption, QLabel* label) {
    QGroupBox* box = MakeGroup(parent, caption);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(label);
    return box;
}

}  // namespace

ProgressWindow::ProgressWindow(Windows& windows)
    : KvwDialog(windows, "TExecuting", "KvwFT  Executing translation", {525, 393}) {
    setModal(false);
    // Creates a named label and records it in labels_ under its field, so later lookups by field
    // find it, then returns it for placement. A field registered twice would keep only the last
    // label.
    auto label = [this](ProgressField field, const char* name, bool wrap = false) {
        QLabel* l = MakeLabel(this, {}, name);
        l->setWordWrap(wrap);
        labels_[field] = l;
        return l;
    };
    auto* layout = new QVBoxLayout(this);

    // The input name was always kept above the visible area: it is kept, never shown.
    QGroupBox* input = Boxed(this, "Input fle", label(ProgressField::kInputFile, widget::progress::kInputFile));
    // The object name lets the box be found by name. Hiding it hides its label too, but labels_
    // still holds that label, so SetText and Text on kInputFile keep working.
    input->setObjectName("InputFileBox");
    input->hide();

    layout->addWidget(Boxed(this, "Output file", label(ProgressField::kOutputFile, widget::progress::kOutputFile, true)));
    auto* row = new QHBoxLayout;
    row->addWidget(Boxed(this, "Translation type", label(ProgressField::kTranslationType, widget::progress::kTranslationType)));
    row->addWidget(Boxed(this, "Dimensions", label(ProgressField::kDimensions, widget::progress::kDimensions)));
    layout->addLayout(row);
    QLabel* command = label(ProgressField::kMacroCommand, widget::progress::kMacroCommand, true);
    // Reserves three text lines for the macro command, so the window keeps its height as commands
    // of different lengths wrap. Top-left alignment keeps a short command at the top of that
    // space.
    command->setMinimumHeight(command->fontMetrics().lineSpacing() * 3);
    command->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(Boxed(this, "Macro command", command));

    auto* counters = new QHBoxLayout;
    // The counters and times are nested boxes: each inner Boxed group is parented to its outer
    // group, not to the window.
    QGroupBox* done = MakeGroup(this, "Already done");
    auto* doneLayout = new QHBoxLayout(done);
    doneLayout->addWidget(Boxed(done, "Lines or pixels", label(ProgressField::kDoneLines, "DoneLines")));
    doneLayout->addWidget(Boxed(done, "Channels", label(ProgressField::kDoneChannels, "DoneChannels")));
    counters->addWidget(done);
    QGroupBox* time = MakeGroup(this, "Time");
    auto* timeLayout = new QHBoxLayout(time);
    timeLayout->addWidget(Boxed(time, "Estimated", label(ProgressField::kTimeEstimated, "TimeEstimated")));
    timeLayout->addWidget(Boxed(time, "Elapsed", label(ProgressField::kTimeElapsed, "TimeElapsed")));
    timeLayout->addWidget(Boxed(time, "Remaining", label(ProgressField::kTimeRemaining, "TimeRemaining")));
    counters->addWidget(time);
    layout->addLayout(counters);

    auto* bars = new QGridLayout;
    bars->addWidget(MakeLabel(this, "Done"), 0, 0);
    // The percentage labels sit in column 0, rows 1 and 2, beside their bars under the "Done"
    // heading in row 0. They are not in labels_, so SetText and Text route kDonePercent to them by
    // hand.
    percent1_ = MakeLabel(this, {}, "DonePercent");
    percent2_ = MakeLabel(this, {}, "DonePercent2");
    bars->addWidget(percent1_, 1, 0);
    bars->addWidget(percent2_, 2, 0);
    bar1_ = new QProgressBar(this);
    bar1_->setObjectName(widget::progress::kDone);
    bar2_ = new QProgressBar(this);
    bar2_->setObjectName(widget::progress::kDoneSecond);
    // Both bars run from 0 to 100, so SetBar's percent is the bar value unchanged. Their own text
    // is off because the labels beside them show the percentage.
    for (QProgressBar* bar : {bar1_, bar2_}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }
    bars->addWidget(bar1_, 1, 1);
    bars->addWidget(bar2_, 2, 1);
    // Only the bar column stretches, so the bars take the spare width and the percentages keep
    // their natural width.
    bars->setColumnStretch(1, 1);
    layout->addLayout(bars);

    QLabel* status = label(ProgressField::kStatus, widget::progress::kStatus);
    status->setText("Getting memory space");
    status->setAlignment(Qt::AlignCenter);
    status->setMargin(3);
    layout->addWidget(status);
    // SetStatusColour looks up kStatus in labels_, so it can only run after the status label has
    // been registered just above. It also records yellow for CurrentStatusColour.
    SetStatusColour(StatusColour::kYellow);
    // The report line stays hidden until SetReport receives a non-empty text.
    report_ = new QLabel(this);
    report_->setObjectName("ReportLabel");
    report_->setAlignment(Qt::AlignCenter);
    report_->setWordWrap(true);
    report_->hide();
    layout->addWidget(report_);

    auto* buttons = new QHBoxLayout;
    ok_ = MakeButton(this, "&OK", "Bt_OK");
    abort_ = MakeButton(this, "&Abort", "Bt_abort");
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(abort_);
    layout->addLayout(buttons);

    // OK writes 0 to the shared stop flag, cancelling an earlier Abort. It then hides rather than
    // closes, because hide does not send a close event, and closeEvent would set the flag back to
    // 1.
    connect(ok_, &QPushButton::clicked, this, [this] {
        ProgramContext().job.stopRequested = 0;
        hide();
    });
    connect(abort_, &QPushButton::clicked, this, &ProgressWindow::RequestStop);
}

void ProgressWindow::SetReport(const QString& text) {
    report_->setText(text);
    // Visibility follows emptiness, which is how SetReport({}) in ClearForNewJob hides the line.
    report_->setVisible(!text.isEmpty());
}

void ProgressWindow::SetText(ProgressField field, std::string_view text) {
    // kDonePercent has no entry in labels_. Its text goes to the percentage beside the bar last
    // moved; for example, after SetBar(2, 40), SetText(kDonePercent, "40%") writes percent2_.
    if (field == ProgressField::kDonePercent) {
        (lastBar_ == 2 ? percent2_ : percent1_)->setText(Q(text));
        return;
    }
    // labels_.at throws std::out_of_range for any field the constructor did not register.
    labels_.at(field)->setText(Q(text));
}

QString ProgressWindow::Text(ProgressField field) const {
    if (field == ProgressField::kDonePercent) return (lastBar_ == 2 ? percent2_ : percent1_)->text();
    return labels_.at(field)->text();
}

// Any bar number other than 2, including 0, 3 or a negative one, selects the first bar. percent is
// passed as given, and QProgressBar ignores a value outside 0..100.
void ProgressWindow::SetBar(int bar, int percent) {
    lastBar_ = bar == 2 ? 2 : 1;
    (lastBar_ == 2 ? bar2_ : bar1_)->setValue(percent);
}

void ProgressWindow::ClearForNewJob() {
    // The times, the status and its colour are set by the core before it shows the window.
    for (ProgressField field : {ProgressField::kInputFile, ProgressField::kOutputFile, ProgressField::kTranslationType,
                                ProgressField::kDimensions, ProgressField::kMacroCommand, ProgressField::kDoneLines,
                                ProgressField::kDoneChannels}) {
        labels_.at(field)->clear();
    }
    // Both bars return to 0 and both percentages to "0%". lastBar_ goes back to 1, so the first
    // "Done" text of the new job lands beside the first bar.
    for (QProgressBar* bar : {bar1_, bar2_}) bar->setValue(0);
    for (QLabel* percent : {percent1_, percent2_}) percent->setText("0%");
    lastBar_ = 1;
    SetReport({});
}

void ProgressWindow::SetControlVisible(ProgressControl control, bool visible) {
    switch (control) {
        case ProgressControl::kOkButton: ok_->setVisible(visible); break;
        case ProgressControl::kAbortButton: abort_->setVisible(visible); break;
        // The second bar and its percentage are shown or hidden together, so no percentage is left
        // without its bar.
        case ProgressControl::kSecondBar:
            bar2_->setVisible(visible);
            percent2_->setVisible(visible);
            break;
    }
}

void ProgressWindow::SetStatusColour(StatusColour colour) {
    // The colour is recorded before painting, so CurrentStatusColour reports it. The status text
    // is black on each of the three backgrounds.
    colour_ = colour;
    QColor background;
    switch (colour) {
        case StatusColour::kYellow: background = Qt::yellow; break;
        case StatusColour::kGreen: background = Qt::green; break;
        case StatusColour::kRed: background = Qt::red; break;
    }
    SetBackground(labels_.at(ProgressField::kStatus), background, Qt::black);
}

// Only writes the shared flag; nothing here waits for the work to stop.
void ProgressWindow::RequestStop() { ProgramContext().job.stopRequested = 1; }

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // Closing through the close box counts as Abort. The event is then handed on so the window
    // closes normally.
    RequestStop();
    QDialog::closeEvent(event);
}

// Escape closes the window as its close box does.
void ProgressWindow::reject() {
    RequestStop();
    QDialog::reject();
}

}  // namespace kvw::ui
