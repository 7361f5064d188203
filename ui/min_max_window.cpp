/*
 * Searches a file for its smallest and largest values in a non-modal window with a progress bar,
 * then shows up to four lines of results. SearchMinMax resets the widgets and shows the window,
 * then runs the search synchronously while SetProgress moves the bar. The Abort button and the
 * close box both raise the job's stopRequested flag, which SearchMinMax clears before each search.
 * The searching_ flag marks the duration of that call, so closing the window afterwards leaves the
 * flag alone.
 */
#include "ui/min_max_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "command/file_information.h"
#include "command/min_max.h"
#include "engine/context.h"
#include "filesys/status_codes.h"
#include "ui/main_window.h"
#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {

MinMaxWindow::MinMaxWindow(Windows& windows) : KvwDialog(windows, "TMiniMaxi", "KVwFT  mini & maxi", {407, 267}) {
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeTitle(this, "Searching mini and maxi values of a file", Qt::darkBlue));
    fileName_ = MakeLabel(this, {}, "FileNameLabel");
    layout->addWidget(fileName_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(widget::min_max::kProgress);
    progress_->setRange(0, 100);
    layout->addWidget(progress_);
    results_ = MakeGroup(this, "Results", "ResultsBox");
    auto* resultLayout = new QVBoxLayout(results_);
    // The four labels are named Result1 to Result4 (i + 1) and use a fixed-pitch font, so the
    // columns inside the result lines stay aligned.
    for (std::size_t i = 0; i < resultLines_.size(); ++i) {
        resultLines_[i] = MakeLabel(results_, {}, QString("Result%1").arg(i + 1));
        UseFixedPitch(resultLines_[i]);
        resultLayout->addWidget(resultLines_[i]);
    }
    QLabel* note = MakeLabel(results_, "[note : KORVAw, coordinates are ALWAYS numbered from 1 (and not from 0)]");
    note->setWordWrap(true);
    resultLayout->addWidget(note);
    layout->addWidget(results_, 1);
    auto* buttons = new QHBoxLayout;
    ok_ = MakeButton(this, "&OK", "OKButton");
    abort_ = MakeButton(this, "&Abort", "AbortButton");
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(abort_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QWidget::hide);
    // Abort only sets the flag and does not hide the window; SearchMinMax hides it when the search
    // returns a status other than kOk.
    connect(abort_, &QPushButton::clicked, this, [this] { ProgramContext().job.stopRequested = 1; });
}

void MinMaxWindow::SetProgress(int percent) { progress_->setValue(percent); }

void MinMaxWindow::SearchMinMax() {
    Context& context = ProgramContext();
    const std::string name = windows_.main->Inspected().inspectedName;
    // Results from the previous file stay hidden, and OK stays disabled, until this search
    // succeeds, so old values are not shown beside the new file name.
    results_->hide();
    ok_->setEnabled(false);
    abort_->setEnabled(true);
    context.job.stopRequested = 0;
    progress_->setValue(0);
    fileName_->setText(Q(ShortenName(name)));
    ShowModeless(*this);

    searching_ = true;
    MinMaxResult result;
    const int status = kvw::SearchMinMax(context, name, result);
    searching_ = false;
    // Stopped by the user, or a failure already reported: no results to show.
    if (status != kOk) {
        hide();
        return;
    }
    const std::vector<std::string> lines = MinMaxLines(result);
    // The loop stops at the shorter of the two, so extra lines are dropped; with fewer than four
    // lines, the remaining labels keep their earlier text.
    for (std::size_t i = 0; i < resultLines_.size() && i < lines.size(); ++i) resultLines_[i]->setText(Q(lines[i]));
    results_->show();
    ok_->setEnabled(true);
    abort_->setEnabled(false);
}

// Closing the window during the search stops it, as Abort does.
void MinMaxWindow::closeEvent(QCloseEvent* event) {
    if (searching_) ProgramContext().job.stopRequested = 1;
    QDialog::closeEvent(event);
}

}  // namespace kvw::ui
