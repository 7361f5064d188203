#pragma once

#include "ui/kvw_dialog.h"

class QLineEdit;

namespace kvw::ui {

// Asks the dimensions of a raw binary input, which carries none.
// "&Cancel" and the close box set the job's stopRequested.
class DimensionRequestDialog final : public KvwDialog {
    Q_OBJECT

public:
    explicit DimensionRequestDialog(Windows& windows);

    // Empties the boxes; for an image input Z shows "1" and is disabled.
    void Prepare(bool image);
    // Reads the three boxes as integers; a box that does not read leaves its
    // value unchanged.
    void Read(int& x, int& y, int& z) const;

    void reject() override;

private:
    QLineEdit* x_;
    QLineEdit* y_;
    QLineEdit* z_;
};

}  // namespace kvw::ui
