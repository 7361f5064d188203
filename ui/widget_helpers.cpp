/*
 * Builds the widgets the windows share and converts their texts. Strings pass between
 * std::string_view and QString as UTF-8. Labels, titles, buttons and group boxes are created under
 * a parent widget, and each is given an object name when one is supplied. Backgrounds are
 * coloured, windows are shown above a running modal dialog, and a verified fixed-pitch font is
 * picked for list-like widgets. The helpers share no state; each new widget is owned by the parent
 * passed in, as Qt's parent-child ownership goes.
 */
#include "ui/widget_helpers.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QWindow>

namespace kvw::ui {

// The length is passed explicitly, so the view need not be null-terminated; an empty view gives an
// empty QString.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string S(const QString& text) { return text.toStdString(); }

// Joins with a newline between entries and none after the last, so {"a", "b"} becomes "a\nb"; an
// empty span gives an empty string.
QString Lines(std::span<const std::string_view> lines) {
    QStringList list;
    for (std::string_view line : lines) list << Q(line);
    return list.join('\n');
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const QString& objectName) {
    auto* label = new QLabel(text, parent);
    // An empty name leaves the default empty objectName, so Child cannot find this label.
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    return label;
}

QLabel* MakeTitle(QWidget* parent, const QString& text, const QColor& colour, const QString& objectName) {
    QLabel* label = MakeLabel(parent, text, objectName);
    QFont font = label->font();
    font.setBold(true);
    // The current size grows by 1.3, so a 9 pt font becomes 11.7 pt.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    QPalette palette = label->palette();
    // Only the text colour changes; the title keeps its parent's background.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const QString& objectName) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // With autoDefault off, pressing Enter in a dialog does not press this button just because it
    // has focus.
    button->setAutoDefault(false);
    return button;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& caption, const QString& objectName) {
    auto* group = new QGroupBox(caption, parent);
    if (!objectName.isEmpty()) group->setObjectName(objectName);
    return group;
}

void SetBackground(QWidget* widget, const QColor& background, const QColor& text) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    // Without autoFillBackground, a child widget does not paint its Window colour, so the
    // background would not show.
    widget->setAutoFillBackground(true);
    widget->setPalette(palette);
}

void ShowModeless(QWidget& window) {
    (void)window.winId();  // the native window, whose transient parent is set
    QWidget* modal = QApplication::activeModalWidget();
    // The window is never made its own transient parent. With no modal dialog running the owner is
    // null, which clears any earlier transient parent.
    QWindow* owner = modal != nullptr && modal != &window ? modal->windowHandle() : nullptr;
    window.windowHandle()->setTransientParent(owner);
    window.show();
    window.raise();
}

QFont FixedPitchFont() {
    constexpr int kPointSize = 8;
    // QFontInfo reports the face actually matched, not the one requested, so this tests what will
    // really be drawn.
    auto fixed = [](const QFont& font) { return QFontInfo(font).fixedPitch(); };
    // The desktop's fixed font is not always fixed-pitch: with some font sets
    // installed, fontconfig answers "monospace" with a proportional face, and
    // the list columns no longer line up. Each candidate is checked.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kPointSize);
    if (fixed(font)) return font;
    for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono", "Noto Sans Mono",
                               "Nimbus Mono PS", "Courier New", "FreeMono", "Courier"}) {
        QFont candidate(QString::fromLatin1(family), kPointSize);
        // The TypeWriter hint steers matching toward a monospace face when the named family is
        // absent; the check still decides.
        candidate.setStyleHint(QFont::TypeWriter);
        if (fixed(candidate)) return candidate;
    }
    for (const QString& family : QFontDatabase::families()) {
        // The database flag is taken only as a filter; the resolved font must pass the same check.
        if (!QFontDatabase::isFixedPitch(family)) continue;
        QFont candidate(family, kPointSize);
        if (fixed(candidate)) return candidate;
    }
    return font;  // no fixed-pitch face at all: the columns are approximate
}

void UseFixedPitch(QWidget* widget) { widget->setFont(FixedPitchFont()); }

}  // namespace kvw::ui
