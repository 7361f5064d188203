/*
 * Builds the limitations dialog as a vertical stack: a red title, a line of text, a boxed
 * word-wrapped explanation, and an OK button that accepts the dialog.
 */
#include "ui/zyn_limit_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/frontend.h"
#include "ui/program_texts.h"
#include "ui/widget_helpers.h"

namespace kvw::ui {

ZynLimitDialog::ZynLimitDialog(Windows& windows)
    : KvwDialog(windows, "TZyn_limit", "KVwFT  Limitations", {455, 215}) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeTitle(this, kZynLimitationTexts[0], Qt::red));
    layout->addWidget(MakeLabel(this, kZynLimitationTexts[1]));
    // The object name lets handlers and tests find this label through Child.
    QLabel* explanation = MakeLabel(this, Lines(ZynLimitExplanationLines()), "Explanation");
    explanation->setWordWrap(true);
    explanation->setFrameShape(QFrame::Box);
    layout->addWidget(explanation);
    // The stretch takes up spare height, so the button row stays at the bottom.
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    // The leading stretch pushes OK to the right edge.
    buttons->addStretch(1);
    QPushButton* ok = MakeButton(this, "OK", "OKButton");
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kvw::ui
