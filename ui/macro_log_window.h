#pragma once

#include <string>

#include "ui/kvw_dialog.h"

class QPlainTextEdit;

namespace kvw::ui {

// The macro log window: the whole log file, reloaded after every record.
class MacroLogWindow final : public KvwDialog {
    Q_OBJECT

public:
    explicit MacroLogWindow(Windows& windows);

    void Clear();
    void Reload(const std::string& logPath);
    // Shown without being modal at the screen's top-left corner.
    void ShowAtCorner();
    [[nodiscard]] QString Text() const;

private:
    QPlainTextEdit* text_;
};

}  // namespace kvw::ui
