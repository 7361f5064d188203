/*
 * Builds the program's small modal message dialogs on one base, MessageDialog: a column of lines,
 * a stretch, and a row of buttons pushed to the right. Each subclass calls AddTitle, AddLine and
 * AddButton in its constructor, and the order of these calls is the order on screen. Dialogs with
 * a variable part keep that label so that SetMessage or SetFileName can fill it before showing.
 * MarkErrorShown sets errorShown on the shared context's job.
 */
#include "ui/message_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "command/dump.h"
#include "command/file_information.h"
#include "engine/context.h"
#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {

// The button row starts with a stretch, so every button AddButton appends is aligned to the right.
MessageDialog::MessageDialog(Windows& windows, const QString& objectName, const QString& caption, QSize designSize)
    : KvwDialog(windows, objectName, caption, designSize) {
    auto* layout = new QVBoxLayout(this);
    lines_ = new QVBoxLayout;
    layout->addLayout(lines_);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    layout->addLayout(buttons);
    buttons_ = buttons;
}

QLabel* MessageDialog::AddTitle(const QString& text, const QColor& colour, Qt::Alignment alignment) {
    QLabel* label = MakeTitle(this, text, colour, "Title");
    label->setAlignment(alignment);
    lines_->addWidget(label);
    return label;
}

QLabel* MessageDialog::AddLine(const QString& text, const QString& objectName, bool wrap) {
    QLabel* label = MakeLabel(this, text, objectName);
    label->setWordWrap(wrap);
    lines_->addWidget(label);
    return label;
}

QPushButton* MessageDialog::AddButton(const QString& text, const QString& objectName) {
    QPushButton* button = MakeButton(this, text, objectName);
    // The cast holds because buttons_ is always the QHBoxLayout created in the constructor.
    static_cast<QHBoxLayout*>(buttons_)->addWidget(button);
    return button;
}

void MessageDialog::MarkErrorShown() const { ProgramContext().job.errorShown = true; }

ErrorMessageDialog::ErrorMessageDialog(Windows& windows, const QString& objectName, const QString& caption,
                                       QSize designSize, const QString& title)
    : MessageDialog(windows, objectName, caption, designSize) {
    AddTitle(title, Qt::red);
    // The message label wraps, so a long library message stays inside the dialog's width.
    message_ = AddLine({}, widget::message::kText, true);
    // OK only accepts; the dialog keeps no answer.
    connect(AddButton("OK", "OKButton"), &QPushButton::clicked, this, &QDialog::accept);
}

void ErrorMessageDialog::SetMessage(std::string_view message) { message_->setText(Q(message)); }

ErrorKveDialog::ErrorKveDialog(Windows& windows)
    : ErrorMessageDialog(windows, "TErrorKVE", "KVwFT  ErrorKVE", {435, 170}, "ERROR  !") {}

NoFormatDialog::NoFormatDialog(Windows& windows)
    : MessageDialog(windows, "TNo_format", "KVwFT  Error format selection", {283, 185}) {
    AddTitle("WARNING  !", Qt::red);
    AddLine("The input and/or output formats ");
    AddLine("were not correctly selected...");
    connect(AddButton("OK", "OKButton"), &QPushButton::clicked, this, &QDialog::accept);
}

NotCorrectDialog::NotCorrectDialog(Windows& windows)
    : MessageDialog(windows, "TNot_correct", "KVwFT  error", {319, 158}) {
    AddTitle("ERROR  !", Qt::red, Qt::AlignHCenter);
    AddLine("Input and/or output files are not correctly defined !");
    connect(AddButton("OK", "OKButton"), &QPushButton::clicked, this, &QDialog::accept);
}

ErrorDoesNotExistDialog::ErrorDoesNotExistDialog(Windows& windows)
    : MessageDialog(windows, "TError_doesnot_exist", "KvwFT  error", {411, 191}) {
    AddTitle("ERROR  !", Qt::red);
    AddLine("The input file");
    name_ = AddLine({}, "FileNameLabel");
    AddLine("doesn't exist !     or is open by another process...");
    connect(AddButton("OK", "OKButton"), &QPushButton::clicked, this, &QDialog::accept);
}

// ShortenName shortens the name before display; the full name is not kept.
void ErrorDoesNotExistDialog::SetFileName(const std::string& name) { name_->setText(Q(ShortenName(name))); }

WarningAlreadyExistsDialog::WarningAlreadyExistsDialog(Windows& windows)
    : MessageDialog(windows, "TWarning_already_exists", "KVwFT  warning", {363, 201}) {
    AddTitle("WARNING  !", Qt::red);
    AddLine("The output file");
    name_ = AddLine({}, "FileNameLabel", true);
    AddLine("already exists !");
    AddLine("Overwrite ?");
    // No stores 1 and Yes stores 0; both accept, so callers read OverwriteAnswer rather than the
    // dialog's result.
    connect(AddButton("&No", "NoButton"), &QPushButton::clicked, this, [this] {
        answer_ = 1;
        accept();
    });
    connect(AddButton("&Yes", "YesButton"), &QPushButton::clicked, this, [this] {
        answer_ = 0;
        accept();
    });
}

void WarningAlreadyExistsDialog::SetFileName(const std::string& name) { name_->setText(Q(ShortenName(name))); }

ErrorDumpDialog::ErrorDumpDialog(Windows& windows) : MessageDialog(windows, "TError_dump", "Error_dump", {349, 165}) {
    // The three texts come from kDumpByChannelsTexts, at indices 0 to 2, in order.
    AddTitle(kDumpByChannelsTexts[0], Qt::red);
    AddLine(kDumpByChannelsTexts[1], {}, true);
    AddLine(kDumpByChannelsTexts[2]);
    connect(AddButton("OK", "OKButton"), &QPushButton::clicked, this, &QDialog::accept);
}

ErrorSliceDialog::ErrorSliceDialog(Windows& windows)
    : ErrorMessageDialog(windows, "TError_slice", "KVwFT  error_slice", {442, 172}, "Error  !") {}

MacroErrorDialog::MacroErrorDialog(Windows& windows)
    : MessageDialog(windows, "TMacro_error", "KVwFT  macro error", {430, 190}) {
    AddTitle("MACRO ERROR !", Qt::red);
    message_ = AddLine({}, widget::message::kText, true);
    secondLine_ = AddLine({}, widget::message::kSecondLine, true);
    // Abort is the only button, and it rejects the dialog rather than accepting it.
    connect(AddButton("&Abort", "AbortButton"), &QPushButton::clicked, this, &QDialog::reject);
}

// Both labels are replaced on every call; an empty second line blanks the label left from the
// previous error.
void MacroErrorDialog::SetMessage(std::string_view message, std::string_view secondLine) {
    message_->setText(Q(message));
    secondLine_->setText(Q(secondLine));
}

}  // namespace kvw::ui
