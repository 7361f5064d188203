/*
 * Builds the warning shown when the screen is narrower than 640 pixels or not at 96 pixels per
 * inch, and reports the user's choice through QuitFlag. The caller stores the screen values with
 * SetScreen, and FormShow turns them into the result texts and the OK / Not OK marks, so SetScreen
 * must come first. Continue sets the flag to 0, while Quit and Escape set it to 1. All three
 * accept the dialog, so the dialog result cannot tell the choices apart; only the flag can.
 */
#include "ui/screen_warning_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widget_helpers.h"

namespace kvw::ui {
namespace {

// A read-only multi-line box shows the advice, keeping the explicit line breaks, without letting
// it be edited.
QPlainTextEdit* Advice(QWidget* parent, const QString& text, const char* name) {
    auto* box = new QPlainTextEdit(text, parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

// The mark is green for a passing value and red for a failing one, with white text on both.
void Mark(QLabel* mark, bool ok) {
    mark->setText(ok ? "OK" : "Not OK");
    SetBackground(mark, ok ? Qt::green : Qt::red, Qt::white);
}

}  // namespace

ScreenWarningDialog::ScreenWarningDialog(Windows& windows)
    : KvwDialog(windows, "TWarningScreen", "KVw warning", {473, 460}) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeTitle(this, "Warning", Qt::red));
    layout->addWidget(MakeLabel(this, "Your windows screen is not optimal for KVwFT"));

    auto* grid = new QGridLayout;
    sizeResult_ = MakeLabel(this, {}, "SizeResult");
    sizeMark_ = MakeLabel(this, {}, "SizeMark");
    ppiResult_ = MakeLabel(this, {}, "PpiResult");
    ppiMark_ = MakeLabel(this, {}, "PpiMark");
    // A minimum width keeps the mark column steady whether it reads "OK" or "Not OK".
    for (QLabel* mark : {sizeMark_, ppiMark_}) {
        mark->setAlignment(Qt::AlignCenter);
        mark->setMinimumWidth(60);
    }
    grid->addWidget(MakeLabel(this, "Ideal size is 640x 480"), 0, 0);
    grid->addWidget(sizeResult_, 1, 0);
    // Each mark spans two rows, so it sits beside both the ideal value and the user's value for
    // its check.
    grid->addWidget(sizeMark_, 0, 1, 2, 1);
    grid->addWidget(MakeLabel(this, "Ideal Pixel per Inch value is 96"), 2, 0);
    grid->addWidget(ppiResult_, 3, 0);
    grid->addWidget(ppiMark_, 2, 1, 2, 1);
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);
    layout->addWidget(MakeLabel(this, "But you can work nevertheless like this..."));
    layout->addWidget(Advice(this,
                             "If the screen size is smaller than required, you will need to use \n"
                             "the windows scroll bars to access to the whole window.",
                             "Advice1"));
    layout->addWidget(Advice(this,
                             "If the Pixel per Inch value is not 96, the best is to change it \n"
                             "now: if not, the graphics and the text could be largely distored, \n"
                             "sometimes unreadible.\n"
                             "To change the Pixel Per Inch value, go to the \"Control Pannel\" \n"
                             "and then to the \"Display\" ions of the Window system. Put the \n"
                             "fonts to \"small fonts\" instead of \"large fonts\".",
                             "Advice2"));

    auto* buttons = new QHBoxLayout;
    QPushButton* proceed = MakeButton(this, "&Continue execution", "ContinueButton");
    // Continue is the default button, so Enter continues.
    proceed->setDefault(true);
    QPushButton* quit = MakeButton(this, "&Quit the program now", "QuitButton");
    buttons->addWidget(proceed);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
    // Both buttons accept the dialog and differ only in the flag they leave, which the caller
    // reads with QuitFlag.
    connect(proceed, &QPushButton::clicked, this, [this] {
        quitFlag_ = 0;
        accept();
    });
    connect(quit, &QPushButton::clicked, this, [this] {
        quitFlag_ = 1;
        accept();
    });
}

void ScreenWarningDialog::SetScreen(int ppi, int width, int height) {
    ppi_ = ppi;
    width_ = width;
    height_ = height;
}

QSize ScreenWarningDialog::ShownSize() const {
    // Scales the design size by ppi/96 with integer division, so a 96 ppi screen gets the design
    // size unchanged. At 120 ppi, the 473 x 460 design becomes 591 x 575 (56760/96 and 55200/96).
    return {ppi_ * DesignSize().width() / 96, ppi_ * DesignSize().height() / 96};
}

void ScreenWarningDialog::FormShow() {
    // Only the width is tested; the height is shown in both texts. For example, 1024 x 768 gives
    // "Yours is OK (1024 x 768)", while 600 x 800 gives "Yours is only 600 x 800" and a red mark.
    const bool sizeOk = width_ >= 640;
    sizeResult_->setText(sizeOk ? QString::asprintf("Yours is OK (%d x %d)", width_, height_)
                                : QString::asprintf("Yours is only %d x %d", width_, height_));
    Mark(sizeMark_, sizeOk);
    const bool ppiOk = ppi_ == 96;
    ppiResult_->setText(ppiOk ? QString("Yours is OK (96).") : QString::asprintf("Yours is %d !", ppi_));
    Mark(ppiMark_, ppiOk);
}

// Escape is the quit choice, as the cancel button; the close box continues.
void ScreenWarningDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is caught before QDialog, whose own handling would reject. Here it sets the quit flag
    // and accepts, and all other keys go on to QDialog.
    if (event->key() == Qt::Key_Escape) {
        quitFlag_ = 1;
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kvw::ui
