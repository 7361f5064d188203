/*
 * Shows a file name as plain, fixed-pitch text cut into rows of kRowChars characters, with at most
 * kRows rows; the minimum size fits that whole block.
 */
#include "ui/name_display.h"

#include <QStringList>

#include "ui/widget_helpers.h"

namespace kvw::ui {

NameDisplay::NameDisplay(QWidget* parent, const QString& objectName) : QLabel(parent) {
    setObjectName(objectName);
    UseFixedPitch(this);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setMinimumHeight(fontMetrics().lineSpacing() * kRows);
    setMinimumWidth(fontMetrics().horizontalAdvance(QString(kRowChars, 'M')));
}

void NameDisplay::ShowName(const std::string& name) {
    const QString text = Q(name);
    QStringList rows;
    // A 95-character name gives rows of 40, 40 and 15 characters; characters beyond the last row
    // are dropped.
    for (int i = 0; i < kRows && i * kRowChars < text.size(); ++i) rows << text.mid(i * kRowChars, kRowChars);
    setText(rows.join('\n'));
}

void NameDisplay::Clear() { clear(); }

}  // namespace kvw::ui
