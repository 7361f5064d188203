#include "ui/kvw_dialog.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/main_window.h"

namespace kvw::ui {

KvwDialog::KvwDialog(Windows& windows, const QString& objectName, const QString& caption, QSize designSize)
    : QDialog(nullptr), windows_(windows), designSize_(designSize) {
    setObjectName(objectName);
    setWindowTitle(caption);
}

QSize KvwDialog::ShownSize() const {
    const QSize designed = windows_.main->ScaledSize(designSize_.width(), designSize_.height(), false);
    return FittedSize(windows_.main->Scaling(), designed, sizeHint());
}

QSize KvwDialog::sizeHint() const {
    // A scroll area's own hint stops at a few dozen lines of text; the dialog
    // asks for all its contents and the screen clamp decides what scrolls.
    if (scrollArea_ == nullptr) return QDialog::sizeHint();
    const QWidget* contents = scrollArea_->widget();
    return contents->sizeHint().expandedTo(contents->minimumSizeHint());
}

QSize KvwDialog::OnScreen(QSize size) const {
    const WindowScaling& scaling = windows_.main->Scaling();
    const QSize clamped = ClampedToScreen(scaling, size);
    // A height the screen cuts brings a vertical bar; the width grows by it
    // rather than a second bar appearing underneath.
    if (scrollArea_ == nullptr || clamped.height() >= scrollArea_->widget()->minimumSizeHint().height()) return clamped;
    const int bar = scrollArea_->verticalScrollBar()->sizeHint().width();
    return ClampedToScreen(scaling, {clamped.width() + bar, clamped.height()});
}

void KvwDialog::PutContentsInScrollArea() {
    QLayout* built = layout();
    if (scrollArea_ != nullptr || built == nullptr) return;
    auto* contents = new QWidget;
    contents->setObjectName(objectName() + "Contents");
    // The margins a window's layout has, not the narrower ones of a widget
    // inside it, so the dialog looks as it was built.
    const QMargins margins = built->contentsMargins();
    // Takes the layout off the dialog together with the widgets it holds.
    contents->setLayout(built);
    built->setContentsMargins(margins);
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(objectName() + "ScrollArea");
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setFocusPolicy(Qt::NoFocus);  // the keyboard goes to the controls
    scrollArea_->setWidget(contents);
    contents->installEventFilter(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrollArea_);
}

bool KvwDialog::eventFilter(QObject* watched, QEvent* event) {
    if (scrollArea_ != nullptr && watched == scrollArea_->widget() && event->type() == QEvent::LayoutRequest) {
        // As a window's own layout would: contents that come to need more
        // room (filled on showing, say) grow the window, up to the screen.
        const QSize wanted = size().expandedTo(scrollArea_->widget()->minimumSizeHint());
        if (wanted != size()) resize(OnScreen(wanted));
    }
    return QDialog::eventFilter(watched, event);
}

void KvwDialog::ApplyWindowScale(float scale) {
    PutContentsInScrollArea();
    fonts_.Apply(*this, scale);
    if (isVisible()) resize(OnScreen(ShownSize()));
}

void KvwDialog::showEvent(QShowEvent* event) {
    PutContentsInScrollArea();
    fonts_.Apply(*this, windows_.main->Scaling().windowScale);
    resize(OnScreen(ShownSize()));
    FormShow();
    // What the on-show handler filled in counts as the contents the size is
    // fitted to.
    resize(OnScreen(ShownSize()).expandedTo(size()));
    QDialog::showEvent(event);
}

}  // namespace kvw::ui
