#pragma once

#include <map>

#include "engine/frontend.h"
#include "ui/kvw_dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kvw::ui {

// The progress window of a running conversion, shown without being modal.
// "&Abort" and its close box ask the running work to stop; "&OK" closes it.
class ProgressWindow final : public KvwDialog {
    Q_OBJECT

public:
    explicit ProgressWindow(Windows& windows);

    void SetText(ProgressField field, std::string_view text);
    [[nodiscard]] QString Text(ProgressField field) const;
    void SetBar(int bar, int percent);
    void SetControlVisible(ProgressControl control, bool visible);
    void SetStatusColour(StatusColour colour);
    [[nodiscard]] StatusColour CurrentStatusColour() const { return colour_; }
    // The counts of a completed conversion under the status line; an empty
    // text hides the line again.
    void SetReport(const QString& text);
    // Empties what a previous job left: names, dimensions, counters, bars.
    void ClearForNewJob();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void RequestStop();

    std::map<ProgressField, QLabel*> labels_;
    QProgressBar* bar1_;
    QProgressBar* bar2_;
    // Each bar has its percentage beside it; the "Done" text the core sends
    // belongs to the bar it moved last.
    QLabel* percent1_;
    QLabel* percent2_;
    int lastBar_ = 1;
    QPushButton* ok_;
    QPushButton* abort_;
    QLabel* report_;
    StatusColour colour_ = StatusColour::kYellow;
};

}  // namespace kvw::ui
