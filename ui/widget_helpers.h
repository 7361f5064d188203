#pragma once

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <span>
#include <string>
#include <string_view>


// Small builders shared by the windows: every widget a test or a handler
// reaches gets its objectName here.
namespace kvw::ui {

[[nodiscard]] QString Q(std::string_view text);
[[nodiscard]] std::string S(const QString& text);
[[nodiscard]] QString Lines(std::span<const std::string_view> lines);

QLabel* MakeLabel(QWidget* parent, const QString& text, const QString& objectName = {});
QLabel* MakeTitle(QWidget* parent, const QString& text, const QColor& colour, const QString& objectName = {});
QPushButton* MakeButton(QWidget* parent, const QString& text, const QString& objectName);
QGroupBox* MakeGroup(QWidget* parent, const QString& caption, const QString& objectName = {});

// Sets a label's background (the status line, the screen check's marks).
void SetBackground(QWidget* widget, const QColor& background, const QColor& text);

// Shows a window without making it modal. While a modal dialog runs, the
// window is made that dialog's transient, or the modal dialog would keep all
// input from it (the progress window's Abort button included).
void ShowModeless(QWidget& window);

// The font of the list boxes, the grids and the listings: the desktop's fixed
// font if it really is fixed-pitch, else the first fixed-pitch face found.
[[nodiscard]] QFont FixedPitchFont();
void UseFixedPitch(QWidget* widget);

// Finds a child by objectName, asserting in debug builds that it exists.
template <typename T>
T* Child(const QWidget* parent, const char* objectName) {
    T* child = parent->findChild<T*>(QString::fromLatin1(objectName));
    Q_ASSERT_X(child != nullptr, "Child", objectName);
    return child;
}

}  // namespace kvw::ui
