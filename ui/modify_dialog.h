#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/kvw_dialog.h"

class QLabel;
class QTableWidget;

namespace kvw::ui {

// The grid of the dump page's values, editable. "&Save modifications" answers
// 99 through the job's stopRequested, "&Quit without saving" -1; the close box
// leaves the 0 of the on-show handler, which saves nothing.
class ModifyDialog final : public KvwDialog {
    Q_OBJECT

public:
    explicit ModifyDialog(Windows& windows);

    static constexpr int kSave = 99;
    static constexpr int kQuitWithoutSaving = -1;

    void SetFileName(const QString& name);
    void SetDimensions(const QString& text);
    void SetCurrent(const QString& text);
    // Fills the grid: row i holds i and the i-th value printed with "%G".
    void SetValues(const std::vector<float>& values);
    // A value for each row whose text the user changed and that reads as a
    // number; nothing for the others, which keep the file's exact value.
    [[nodiscard]] std::vector<std::optional<float>> Edits() const;

protected:
    void FormShow() override;

private:
    void Answer(int result);

    QLabel* fileName_;
    QLabel* dimensions_;
    QLabel* current_;
    QTableWidget* grid_;
    std::vector<QString> shown_;  // the text each value cell was filled with
};

}  // namespace kvw::ui
