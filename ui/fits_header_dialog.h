#pragma once

#include "ui/kvw_dialog.h"

class QPlainTextEdit;

namespace kvw::ui {

// The primary header of a FITS file, card by card, printable.
class FitsHeaderDialog final : public KvwDialog {
    Q_OBJECT

public:
    explicit FitsHeaderDialog(Windows& windows);

    // "FITS &header" of the information dialog: reads the inspected file's
    // cards and shows them modally.
    void ListFitsHeader();

private:
    void Print();

    QPlainTextEdit* text_;
    QString printed_;  // the listing as printed: the file name, then the cards indented
};

}  // namespace kvw::ui
