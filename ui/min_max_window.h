#pragma once

#include <array>

#include "ui/kvw_dialog.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kvw::ui {

// The minimum and maximum search, shown without being modal: the search runs
// inside the button's handler and lets events through once per row, so its
// "&Abort" button (or its close box) stops it.
class MinMaxWindow final : public KvwDialog {
    Q_OBJECT

public:
    explicit MinMaxWindow(Windows& windows);

    // "&mini and maxi" of the information dialog, on the inspected file.
    void SearchMinMax();
    void SetProgress(int percent);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* fileName_;
    QProgressBar* progress_;
    QGroupBox* results_;
    std::array<QLabel*, 4> resultLines_{};
    QPushButton* ok_;
    QPushButton* abort_;
    bool searching_ = false;
};

}  // namespace kvw::ui
