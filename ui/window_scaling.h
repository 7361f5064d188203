#pragma once

#include <QFont>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <utility>
#include <vector>

namespace kvw::ui {

// The screen as the program reads it once at start-up.
struct ScreenMetrics {
    int width = 800;
    int height = 600;
    int ppi = 96;  // logical pixels per inch
};

// The primary screen's size and logical pixels per inch.
[[nodiscard]] ScreenMetrics PrimaryScreenMetrics();

// What every window's size is computed from: the screen, its pixels per inch
// relative to 96, and the user's window scale.
struct WindowScaling {
    float screenPpiFactor = 1.0f;
    float windowScale = 1.0f;
    int screenWidth = 800;
    int screenHeight = 600;
};

[[nodiscard]] WindowScaling ScalingFor(const ScreenMetrics& screen);

// The size a window gives itself from its design size: design units times the
// ppi factor (and the window scale when `applyScale`), plus 5 and 8 pixels of
// frame, clamped to the screen width and to 95% of its height.
[[nodiscard]] QSize ScaledSize(const WindowScaling& scaling, int designWidth, int designHeight, bool applyScale);

// The size `designed` grown in its own proportions until it holds `needed`
// (a layout's size hint at the current font), then clamped to the screen as
// ScaledSize clamps. A window whose contents need less keeps its design size.
[[nodiscard]] QSize FittedSize(const WindowScaling& scaling, QSize designed, QSize needed);

// A size clamped to the screen width and to 95% of its height.
[[nodiscard]] QSize ClampedToScreen(const WindowScaling& scaling, QSize size);

// A length of the design drawn at the screen's pixels per inch.
[[nodiscard]] int ScaledLength(const WindowScaling& scaling, double designLength);

// The fonts of a window as built, its own and each one a widget sets, so that
// the window scale can redraw every text at a multiple of its built size
// however often it changes. The fonts are taken on the first Apply, after the
// window is complete.
class ScaledFonts {
public:
    void Apply(QWidget& window, float scale);
    // The smallest built point size; 0 before the first Apply.
    [[nodiscard]] double SmallestPointSize() const;

private:
    std::vector<std::pair<QPointer<QWidget>, QFont>> base_;
};

}  // namespace kvw::ui
