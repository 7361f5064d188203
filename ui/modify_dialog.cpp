/*
 * Builds the editor for one page of float values: three captioned labels describe the file, and a
 * two-column table lists a row number and a value. SetValues fills the table and records in shown_
 * the exact text it put in each value cell. After the dialog closes, Edits compares the cells with
 * those texts to find what the user changed. The buttons write their answer into the job's
 * stopRequested and accept the dialog, and FormShow resets that answer to 0 each time the dialog
 * is shown.
 */
#include "ui/modify_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/context.h"
#include "ui/text_parsing.h"
#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {
namespace {

// Wraps a single label in a captioned group box; the label is returned through the reference so
// the constructor can store it directly in its member.
QGroupBox* Boxed(QWidget* parent, const QString& caption, QLabel*& label, const char* name) {
    QGroupBox* box = MakeGroup(parent, caption);
    label = MakeLabel(box, {}, name);
    (new QVBoxLayout(box))->addWidget(label);
    return box;
}

}  // namespace

ModifyDialog::ModifyDialog(Windows& windows) : KvwDialog(windows, "TModify", "KVwFT  Modify data", {390, 411}) {
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(Boxed(this, "File name ", fileName_, "FileNameLabel"));
    left->addWidget(Boxed(this, "Dimensions ", dimensions_, "DimensionsLabel"));
    left->addWidget(Boxed(this, "Current ", current_, "CurrentLabel"));
    QLabel* hint = MakeLabel(this, "Edit the values to \nmodify and save them");
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    hint->setPalette(palette);
    left->addWidget(hint);
    left->addStretch(1);
    QPushButton* save = MakeButton(this, "&Save modifications", "SaveButton");
    QPushButton* quit = MakeButton(this, "&Quit without saving", "QuitButton");
    left->addWidget(save);
    left->addWidget(quit);
    layout->addLayout(left);

    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(widget::modify::kValues);
    grid_->setHorizontalHeaderLabels({"#", "Value (float)"});
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(18);
    UseFixedPitch(grid_);
    // The value column is never narrower than its heading at the grid's font.
    QHeaderView* header = grid_->horizontalHeader();
    grid_->setColumnWidth(0, 64);
    grid_->setColumnWidth(1, std::max(158, header->sectionSizeHint(1)));
    header->setStretchLastSection(true);
    // The minimum width adds both columns, the frame on each side and the width of a vertical
    // scroll bar, so a scroll bar appearing for a long page does not squeeze the value column.
    grid_->setMinimumWidth(grid_->columnWidth(0) + grid_->columnWidth(1) + 2 * grid_->frameWidth() +
                           grid_->verticalScrollBar()->sizeHint().width());
    layout->addWidget(grid_, 1);

    connect(save, &QPushButton::clicked, this, [this] { Answer(kSave); });
    connect(quit, &QPushButton::clicked, this, [this] { Answer(kQuitWithoutSaving); });
}

void ModifyDialog::FormShow() { ProgramContext().job.stopRequested = 0; }

void ModifyDialog::Answer(int result) {
    ProgramContext().job.stopRequested = result;
    accept();
}

void ModifyDialog::SetFileName(const QString& name) { fileName_->setText(name); }
void ModifyDialog::SetDimensions(const QString& text) { dimensions_->setText(text); }
void ModifyDialog::SetCurrent(const QString& text) { current_->setText(text); }

void ModifyDialog::SetValues(const std::vector<float>& values) {
    grid_->clearContents();
    // clearContents deletes the old items but keeps the row count, so the count is set again here;
    // shown_ is rebuilt in the same loop, so index i matches table row i.
    grid_->setRowCount(static_cast<int>(values.size()));
    shown_.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int row = static_cast<int>(i);
        // Row numbers start at 1 and are not editable, so only column 1 can be changed.
        auto* number = new QTableWidgetItem(QString::asprintf("%d", row + 1));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(row, 0, number);
        // With "%G", 0.5 appears as "0.5" and 0.0000125 as "1.25E-05"; the recorded text is
        // exactly what the cell starts with.
        shown_.push_back(QString::asprintf("%G", static_cast<double>(values[i])));
        grid_->setItem(row, 1, new QTableWidgetItem(shown_.back()));
    }
}

std::vector<std::optional<float>> ModifyDialog::Edits() const {
    std::vector<std::optional<float>> edits(shown_.size());
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const QTableWidgetItem* item = grid_->item(static_cast<int>(i), 1);
        // A missing item reads as empty text, and since a "%G" text is never empty, that row
        // counts as changed.
        const QString text = item != nullptr ? item->text() : QString();
        // Only a changed text is taken: the "%G" of an untouched cell keeps six
        // significant digits and would round the file's value.
        if (text != shown_[i]) edits[i] = ParseFloat(S(text));
    }
    return edits;
}

}  // namespace kvw::ui
