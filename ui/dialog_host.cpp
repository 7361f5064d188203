/*
 * Implements the program's dialog host with Qt's own facilities. The file dialogs turn an empty
 * answer into an empty optional, so callers test for a value rather than for an empty string. Exec
 * and OpenUrl pass straight through to Qt. Print asks once for a printer and then prints every
 * document to it. Quit queues the exit rather than calling it directly.
 */
#include "ui/dialog_host.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

namespace kvw::ui {

std::optional<QString> QtDialogHost::OpenFileName(QWidget* parent, const FileDialogRequest& request) {
    const QString name = QFileDialog::getOpenFileName(parent, request.title, request.directory, request.filter);
    // Qt returns an empty name when the user cancels.
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> QtDialogHost::SaveFileName(QWidget* parent, const FileDialogRequest& request) {
    // The program asks its own overwrite question.
    const QString name = QFileDialog::getSaveFileName(parent, request.title, request.directory, request.filter,
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    // Same empty-on-cancel rule as the open dialog.
    if (name.isEmpty()) return std::nullopt;
    return name;
}

int QtDialogHost::Exec(QDialog& dialog) { return dialog.exec(); }

bool QtDialogHost::Print(QWidget* parent, const std::vector<PrintDocument>& documents) {
    // One printer for the whole run, so the settings chosen in the single dialog apply to every
    // document.
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    // When the dialog is cancelled, nothing is printed and the caller gets false.
    if (dialog.exec() != QDialog::Accepted) return false;
    for (const PrintDocument& document : documents) {
        QTextDocument text;
        // The font is set before the text so the whole document takes it.
        if (document.fixedPitch) text.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        text.setPlainText(document.text);
        // The document name is set per document, just before that document is printed.
        printer.setDocName(document.title);
        text.print(&printer);
    }
    return true;
}

bool QtDialogHost::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

void QtDialogHost::Quit() {
    // Queued: the request may come before the event loop runs (the screen
    // check at start-up), when a direct exit() would be forgotten.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace kvw::ui
