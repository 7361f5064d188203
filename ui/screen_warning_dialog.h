#pragma once

#include "ui/kvw_dialog.h"

class QLabel;

namespace kvw::ui {

// The screen check of the first showing of the main window.
class ScreenWarningDialog final : public KvwDialog {
    Q_OBJECT

public:
    explicit ScreenWarningDialog(Windows& windows);

    // Copied in by the caller before the dialog is shown.
    void SetScreen(int ppi, int width, int height);
    [[nodiscard]] int QuitFlag() const { return quitFlag_; }

    // Whether a screen needs the warning: not 96 pixels per inch, or narrower
    // than 640 pixels (the height is shown, not tested).
    [[nodiscard]] static bool Needed(int ppi, int width) { return ppi != 96 || width < 640; }

protected:
    [[nodiscard]] QSize ShownSize() const override;
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int ppi_ = 96;
    int width_ = 0;
    int height_ = 0;
    int quitFlag_ = 0;
    QLabel* sizeResult_;
    QLabel* sizeMark_;
    QLabel* ppiResult_;
    QLabel* ppiMark_;
};

}  // namespace kvw::ui
