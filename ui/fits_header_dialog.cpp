/*
 * Lists the primary header of the main window's inspected file as raw cards in a read-only,
 * non-wrapping, fixed-pitch text, and prints that listing. ListFitsHeader fills both the shown
 * text and printed_ before running the dialog modally; Print uses printed_ from the last listing.
 */
#include "ui/fits_header_dialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "command/file_information.h"
#include "engine/context.h"
#include "filesys/data_access.h"
#include "filesys/status_codes.h"
#include "ui/dialog_host.h"
#include "ui/main_window.h"
#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {

FitsHeaderDialog::FitsHeaderDialog(Windows& windows)
    : KvwDialog(windows, "TFITS_header", "KVwFT  FITS_header", {626, 416}) {
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(widget::text_windows::kFitsHeaderCards);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    UseFixedPitch(text_);
    layout->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* close = MakeButton(this, "&Return", "ReturnButton");
    QPushButton* print = MakeButton(this, "&Print FITS header", "PrintButton");
    buttons->addWidget(close);
    buttons->addStretch(1);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, &FitsHeaderDialog::Print);
}

void FitsHeaderDialog::ListFitsHeader() {
    Context& context = ProgramContext();
    const std::string& name = windows_.main->Inspected().inspectedName;
    // Every file in the context's table is closed first. Errors from both steps only go to
    // ReportLibraryError, and the listing goes on with whatever cards were read.
    ReportLibraryError(context, CloseAllFiles(context.table));
    // The cards are read as raw 80-character records, read-only: listing a
    // header needs no write access.
    std::vector<std::string> cards;
    ReportLibraryError(context, ReadFitsHeaderCards(name, cards));

    QString shown;
    // The print copy starts with four blank lines, then the name indented five spaces and a blank
    // line; each card below is indented the same way.
    printed_ = "\n\n\n\n     " + Q(name) + "\n\n";
    for (const std::string& card : cards) {
        shown += Q(card) + "\n";
        printed_ += "     " + Q(card) + "\n";
    }
    text_->setPlainText(shown);
    (void)Host().Exec(*this);
}

void FitsHeaderDialog::Print() { (void)Host().Print(this, {{"KVwFT FITS header", printed_, true}}); }

}  // namespace kvw::ui
