#pragma once

#include <QDialog>
#include <QSize>

#include "ui/windows.h"

namespace kvw::ui {

// A dialog of the program: it lives from start-up to the end, sizes itself
// from its design size whenever it is shown, then runs its on-show handler.
class KvwDialog : public QDialog {
    Q_OBJECT

public:
    KvwDialog(Windows& windows, const QString& objectName, const QString& caption, QSize designSize);

    [[nodiscard]] QSize DesignSize() const { return designSize_; }

protected:
    void showEvent(QShowEvent* event) override;
    // The size given on each showing; ScaledSize of the design size by default.
    [[nodiscard]] virtual QSize ShownSize() const;
    // Runs after sizing on every showing.
    virtual void FormShow() {}

    [[nodiscard]] Context& ProgramContext() const { return *windows_.context; }
    [[nodiscard]] DialogHost& Host() const { return *windows_.host; }

    Windows& windows_;

private:
    QSize designSize_;
};

}  // namespace kvw::ui
