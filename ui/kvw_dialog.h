#pragma once

#include <QDialog>
#include <QSize>

#include "ui/window_scaling.h"
#include "ui/windows.h"

class QScrollArea;

namespace kvw::ui {

// A dialog of the program: it lives from start-up to the end, sizes itself
// from its design size whenever it is shown, then runs its on-show handler.
// Its contents sit in a scroll area, so that on a screen lower than they need
// scroll bars reach the rest, and its texts follow the main window's scale.
class KvwDialog : public QDialog {
    Q_OBJECT

public:
    KvwDialog(Windows& windows, const QString& objectName, const QString& caption, QSize designSize);

    [[nodiscard]] QSize DesignSize() const { return designSize_; }
    // Every text of the dialog at `scale` times its size as built; a dialog on
    // screen is sized again for its new texts.
    void ApplyWindowScale(float scale);
    // What the contents need, without the scroll area's bars.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The size given on each showing; ScaledSize of the design size by default.
    [[nodiscard]] virtual QSize ShownSize() const;
    // Runs after sizing on every showing.
    virtual void FormShow() {}

    [[nodiscard]] Context& ProgramContext() const { return *windows_.context; }
    [[nodiscard]] DialogHost& Host() const { return *windows_.host; }

    Windows& windows_;

private:
    // Moves the layout the dialog was built with into a scroll area; once,
    // after the dialog's own constructor has built it.
    void PutContentsInScrollArea();
    // `size` clamped to the screen, with room for the bar that the clamp
    // brings.
    [[nodiscard]] QSize OnScreen(QSize size) const;

    QSize designSize_;
    QScrollArea* scrollArea_ = nullptr;
    ScaledFonts fonts_;
};

}  // namespace kvw::ui
