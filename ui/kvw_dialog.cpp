#include "ui/kvw_dialog.h"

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

void KvwDialog::showEvent(QShowEvent* event) {
    resize(ShownSize());
    FormShow();
    QDialog::showEvent(event);
}

}  // namespace kvw::ui
