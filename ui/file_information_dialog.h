#pragma once

#include <string>

#include "ui/kvw_dialog.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace kvw::ui {

// The file parameters page's dialog: a file's type, dimensions, ordering and
// comment, and the way to its FITS header, native parameters and extremes.
class FileInformationDialog final : public KvwDialog {
    Q_OBJECT

public:
    explicit FileInformationDialog(Windows& windows);

    // "&Information on a data file": choose a file, identify it, show it;
    // again as long as the parameter editor asks for a new file.
    void ShowFileInformation();

    // The comment line, rewritten by the parameter editor.
    void SetComment(const std::string& comment);

protected:
    void FormShow() override;

private:
    void Fill();

    QLabel* name_;
    QLabel* type_;
    QLabel* nbdim_;
    QLabel* dimensions_;
    QGroupBox* orderBox_;
    QLabel* order_;
    QLabel* comment_;
    QPushButton* header_;
    QPushButton* parameters_;
    QPushButton* minMax_;
};

}  // namespace kvw::ui
