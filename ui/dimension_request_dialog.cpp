/*
 * Asks the user for the X, Y and Z sizes of a raw binary input, which carries none of its own.
 * Callers call Prepare before showing the dialog and Read after it closes. Read leaves a value
 * untouched when its box does not parse, so the caller's previous value survives an empty box.
 * Cancelling records a stop in the shared job state, so the caller learns of it after the modal
 * run returns.
 */
#include "ui/dimension_request_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/context.h"
#include "ui/text_parsing.h"
#include "ui/widget_helpers.h"

namespace kvw::ui {

DimensionRequestDialog::DimensionRequestDialog(Windows& windows)
    : KvwDialog(windows, "TDemande_dim", "KVwFT  Request", {237, 255}) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeTitle(this, "Input file dimensions request", Qt::blue));
    QLabel* note = MakeLabel(this, "Binary files have no parameter encapsuled...");
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* grid = new QGridLayout;
    x_ = new QLineEdit(this);
    x_->setObjectName("EditX");
    y_ = new QLineEdit(this);
    y_->setObjectName("EditY");
    z_ = new QLineEdit(this);
    z_->setObjectName("EditZ");
    grid->addWidget(MakeLabel(this, "Dimension X"), 0, 0);
    grid->addWidget(x_, 0, 1);
    grid->addWidget(MakeLabel(this, "Dimension Y"), 1, 0);
    grid->addWidget(y_, 1, 1);
    grid->addWidget(MakeLabel(this, "Dimension Z"), 2, 0);
    grid->addWidget(z_, 2, 1);
    grid->addWidget(MakeLabel(this, "(nb chnnels)"), 3, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = MakeButton(this, "&OK", "OKButton");
    QPushButton* cancel = MakeButton(this, "&Cancel", "CancelButton");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes through the overridden reject, the same path the close box and Escape take.
    connect(cancel, &QPushButton::clicked, this, &DimensionRequestDialog::reject);
}

void DimensionRequestDialog::Prepare(bool image) {
    x_->clear();
    y_->clear();
    // An image has a single plane, so Z is fixed at 1 and cannot be edited.
    z_->setText(image ? "1" : "");
    z_->setEnabled(!image);
}

void DimensionRequestDialog::Read(int& x, int& y, int& z) const {
    // ParseInteger gives no value for text that does not read; the output then keeps what the
    // caller put in.
    if (const auto v = ParseInteger(S(x_->text()))) x = *v;
    if (const auto v = ParseInteger(S(y_->text()))) y = *v;
    if (const auto v = ParseInteger(S(z_->text()))) z = *v;
}

// Closing the request cancels it, or it would come back until answered.
void DimensionRequestDialog::reject() {
    // The stop flag is set before QDialog::reject so it is already visible when the caller's modal
    // run returns.
    ProgramContext().job.stopRequested = 1;
    QDialog::reject();
}

}  // namespace kvw::ui
