/*
 * Shows the macro log file in a non-modal, read-only, fixed-pitch text. Reload replaces the whole
 * text with the file's contents and scrolls to its end; ShowAtCorner places the window near the
 * screen's top-left corner before showing it.
 */
#include "ui/macro_log_window.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {

MacroLogWindow::MacroLogWindow(Windows& windows) : KvwDialog(windows, "TMacro_log", "KVwFT  macro log", {560, 330}) {
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(widget::text_windows::kMacroLog);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    UseFixedPitch(text_);
    layout->addWidget(text_);
}

void MacroLogWindow::Clear() { text_->clear(); }

void MacroLogWindow::Reload(const std::string& logPath) {
    QFile log(QString::fromStdString(logPath));
    // A log that cannot be opened leaves the text already shown unchanged.
    if (!log.open(QIODevice::ReadOnly)) return;
    text_->setPlainText(QString::fromLocal8Bit(log.readAll()));
    // Scrolls to the bottom so the latest entries are in view.
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
    if (isVisible()) text_->repaint();
}

void MacroLogWindow::ShowAtCorner() {
    move(1, 1);
    ShowModeless(*this);
}

QString MacroLogWindow::Text() const { return text_->toPlainText(); }

}  // namespace kvw::ui
