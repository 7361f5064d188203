#pragma once

#include <QColor>

#include <string_view>

#include "ui/kvw_dialog.h"

class QLabel;
class QVBoxLayout;
class QPushButton;

// The small modal dialogs that report errors and ask the overwrite question.
// Each is a fixed set of lines; callers fill the variable line before showing.
namespace kvw::ui {

class MessageDialog : public KvwDialog {
    Q_OBJECT

public:
    MessageDialog(Windows& windows, const QString& objectName, const QString& caption, QSize designSize);

protected:
    QLabel* AddTitle(const QString& text, const QColor& colour, Qt::Alignment alignment = Qt::AlignLeft);
    QLabel* AddLine(const QString& text, const QString& objectName = {}, bool wrap = false);
    QPushButton* AddButton(const QString& text, const QString& objectName);
    void MarkErrorShown() const;

private:
    QVBoxLayout* lines_;
    QLayout* buttons_;
};

// An error dialog of a title and one message, which marks the job's
// errorShown when shown.
class ErrorMessageDialog : public MessageDialog {
    Q_OBJECT
public:
    ErrorMessageDialog(Windows& windows, const QString& objectName, const QString& caption, QSize designSize,
                       const QString& title);
    void SetMessage(std::string_view message);
protected:
    void FormShow() override { MarkErrorShown(); }
private:
    QLabel* message_;
};

// The library error dialog: "ERROR  !" and the library's message.
class ErrorKveDialog final : public ErrorMessageDialog {
    Q_OBJECT
public:
    explicit ErrorKveDialog(Windows& windows);
};

class NoFormatDialog final : public MessageDialog {
    Q_OBJECT
public:
    explicit NoFormatDialog(Windows& windows);
protected:
    void FormShow() override { MarkErrorShown(); }
};

class NotCorrectDialog final : public MessageDialog {
    Q_OBJECT
public:
    explicit NotCorrectDialog(Windows& windows);
protected:
    void FormShow() override { MarkErrorShown(); }
};

// The missing input file: the name is shown shortened to 50 characters.
class ErrorDoesNotExistDialog final : public MessageDialog {
    Q_OBJECT
public:
    explicit ErrorDoesNotExistDialog(Windows& windows);
    void SetFileName(const std::string& name);
private:
    QLabel* name_;
};

// The overwrite question. The answer is 1 (do not overwrite) unless "&Yes" was
// pressed during the last showing: closing the dialog otherwise never
// overwrites a file.
class WarningAlreadyExistsDialog final : public MessageDialog {
    Q_OBJECT
public:
    explicit WarningAlreadyExistsDialog(Windows& windows);
    void SetFileName(const std::string& name);
    [[nodiscard]] int OverwriteAnswer() const { return answer_; }
protected:
    void FormShow() override { answer_ = 1; }
private:
    QLabel* name_;
    int answer_ = 1;
};

class ErrorDumpDialog final : public MessageDialog {
    Q_OBJECT
public:
    explicit ErrorDumpDialog(Windows& windows);
};

class ErrorSliceDialog final : public ErrorMessageDialog {
    Q_OBJECT
public:
    explicit ErrorSliceDialog(Windows& windows);
};

// The command error dialog of decoding and file checks.
class MacroErrorDialog final : public MessageDialog {
    Q_OBJECT
public:
    explicit MacroErrorDialog(Windows& windows);
    void SetMessage(std::string_view message, std::string_view secondLine);
protected:
    void FormShow() override { MarkErrorShown(); }
private:
    QLabel* message_;
    QLabel* secondLine_;
};

}  // namespace kvw::ui
