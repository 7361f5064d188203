#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace kvw::ui {

// What a file dialog is opened with. `filter` is in Qt's form ("Text (*.A *.B);;...").
struct FileDialogRequest {
    QString title;
    QString directory;
    QString filter;
};

// One document of a print run: its title (the printer's document name) and its
// text, printed as plain text.
struct PrintDocument {
    QString title;
    QString text;
    bool fixedPitch = false;
};

// Everything that would block on the user or leave the program: modal dialogs,
// file dialogs, the print dialog, the desktop's URL handler and the end of the
// program. The program passes the real one; tests pass a scripted one, so no
// test ever waits on a real modal dialog.
class DialogHost {
public:
    virtual ~DialogHost() = default;

    // The chosen path, or nothing when the dialog was cancelled.
    virtual std::optional<QString> OpenFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFileName(QWidget* parent, const FileDialogRequest& request) = 0;

    // Shows the dialog modally and returns its QDialog result.
    virtual int Exec(QDialog& dialog) = 0;

    // One print dialog; when confirmed, every document is printed in turn.
    // Returns whether the user confirmed.
    virtual bool Print(QWidget* parent, const std::vector<PrintDocument>& documents) = 0;

    // Opens a document with the desktop's default program; false when that failed.
    virtual bool OpenUrl(const QUrl& url) = 0;

    // Ends the program with status 0 once control is back in its event loop.
    virtual void Quit() = 0;
};

// The host of the real program: exec(), QFileDialog, QPrintDialog,
// QDesktopServices and the application's event loop.
class QtDialogHost final : public DialogHost {
public:
    std::optional<QString> OpenFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> SaveFileName(QWidget* parent, const FileDialogRequest& request) override;
    int Exec(QDialog& dialog) override;
    bool Print(QWidget* parent, const std::vector<PrintDocument>& documents) override;
    bool OpenUrl(const QUrl& url) override;
    void Quit() override;
};

}  // namespace kvw::ui
