#pragma once

#include <QUrl>

#include "ui/kvw_dialog.h"

class QPlainTextEdit;
class QTabWidget;
class QTextBrowser;

namespace kvw::ui {

// The help window: the presentation text, the macro instructions, the formats
// and the versions, printable, and the complete HTML help.
class HelpWindow final : public KvwDialog {
    Q_OBJECT

public:
    explicit HelpWindow(Windows& windows);

    // The complete HTML help, "help/kvwft.htm": first beside the current
    // directory, then in the program's own help folders. Empty when none exists.
    [[nodiscard]] static QUrl HtmlHelpUrl();

protected:
    void FormShow() override;

private:
    void PrintHelp();
    void OpenHtmlHelp();

    QTabWidget* pages_;
    QPlainTextEdit* general_;
    QPlainTextEdit* macros_;
    QPlainTextEdit* formats_;
    QPlainTextEdit* versions_;
    // The program's own viewer of the HTML help, for a desktop that cannot
    // open the page (no browser installed).
    QTextBrowser* viewer_;
};

}  // namespace kvw::ui
