/*
 * Builds the about dialog: a fixed-size window whose sunken, framed and word-wrapped label shows
 * the program's about lines, with one OK button that accepts the dialog.
 */
#include "ui/about_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/program_texts.h"
#include "ui/widget_helpers.h"

namespace kvw::ui {

AboutBox::AboutBox(Windows& windows) : KvwDialog(windows, "TAboutBox", "About the KORVAw File Translator", {400, 196}) {
    auto* layout = new QVBoxLayout(this);
    QLabel* text = MakeLabel(this, Lines(AboutLines()), "AboutText");
    text->setFrameShape(QFrame::Panel);
    text->setFrameShadow(QFrame::Sunken);
    text->setWordWrap(true);
    text->setMargin(6);
    // Stretch factor 1 gives the text all extra height, so the button row stays at the bottom.
    layout->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    // The stretch before the button pushes OK to the right edge.
    buttons->addStretch(1);
    QPushButton* ok = MakeButton(this, "&OK", "OKButton");
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kvw::ui
