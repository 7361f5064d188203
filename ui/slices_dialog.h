#pragma once

#include <string>
#include <string_view>

#include "ui/kvw_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kvw::ui {

class NameDisplay;

// Defines a slice set in three steps (reference and number of channels, mask,
// table) for the slice kinds of the file selection dialog. The table is the
// context's SliceList, edited in place in the grid; the conversion reads it.
class SlicesDialog final : public KvwDialog {
    Q_OBJECT

public:
    explicit SlicesDialog(Windows& windows);

    // The filters of the file selection dialog, for the reference dialogs.
    void SetFilters(const std::string& inputFilter, const std::string& outputFilter);
    // The status line of the slice checks, shown at once.
    void SetStatus(std::string_view text);

    void IndicateReference();  // "Indicate &reference"
    void NextStep();           // "Go to &next step"
    void AcceptMask();         // "Accept &mask"
    void CfhtClicked(bool ticked);
    void AcceptTable();        // "Accept the &table"
    void ContinueForExecution();

protected:
    void FormShow() override;

private:
    void FillGrid();
    void CellEdited(int row, int column);
    [[nodiscard]] bool OutputSlices() const;

    std::string inputFilter_;
    std::string outputFilter_;
    std::string referenceName_;
    bool filling_ = false;

    QLabel* title_;
    QGroupBox* step1_;
    QGroupBox* step2_;
    QGroupBox* step3_;
    NameDisplay* reference_;
    QPushButton* indicate_;
    QLineEdit* channels_;
    QPushButton* next_;
    QLineEdit* referenceBase_;
    QLineEdit* mask_;
    QLineEdit* firstChannel_;
    QPushButton* acceptMask_;
    QTableWidget* grid_;
    QCheckBox* cfht_;
    QLabel* status_;
    QPushButton* continue_;
};

}  // namespace kvw::ui
