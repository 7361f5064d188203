/*
 * Shows the slices help lines as read-only text in a box that takes all spare height, above a
 * right-aligned OK button that accepts the dialog.
 */
#include "ui/slices_help_dialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/program_texts.h"
#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {

SlicesHelpDialog::SlicesHelpDialog(Windows& windows)
    : KvwDialog(windows, "THelp_slices", "KVwFT  Help slices", {560, 420}) {
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(Lines(SlicesHelpLines()), this);
    text->setObjectName(widget::text_windows::kSlicesHelpText);
    text->setReadOnly(true);
    layout->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = MakeButton(this, "&OK", "OKButton");
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kvw::ui
