/*
 * Turns the screen's size and logical pixels per inch into window sizes. PrimaryScreenMetrics
 * reads the screen and ScalingFor derives a WindowScaling from it. ScaledSize, FittedSize and
 * ClampedToScreen then compute sizes from that WindowScaling, each ending in ClampedToScreen.
 * ScaledFonts records a window's built fonts on the first Apply and rescales from those records on
 * every later call, so repeated scale changes do not compound.
 */
#include "ui/window_scaling.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace kvw::ui {

ScreenMetrics PrimaryScreenMetrics() {
    ScreenMetrics metrics;
    // With no primary screen, the metrics keep their defaults of 800 by 600 at 96 ppi.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        metrics.width = screen->size().width();
        metrics.height = screen->size().height();
        // The ppi is rounded to a whole number: 120.4 becomes 120, which later gives a factor of
        // 1.25.
        metrics.ppi = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    }
    return metrics;
}

WindowScaling ScalingFor(const ScreenMetrics& screen) {
    WindowScaling scaling;
    // Exactly 1 at 96 ppi, so design sizes come out unchanged there.
    scaling.screenPpiFactor = static_cast<float>(screen.ppi) / 96.0f;
    scaling.screenWidth = screen.width;
    scaling.screenHeight = screen.height;
    return scaling;
}

QSize ScaledSize(const WindowScaling& scaling, int designWidth, int designHeight, bool applyScale) {
    const float s = applyScale ? scaling.windowScale : 1.0f;
    auto truncated = [](float v) {
        // Far beyond any screen the product no longer fits an int; the clamp
        // below brings it back to the screen anyway.
        if (!(v < 1e9f)) return 1000000000;
        if (!(v > -1e9f)) return -1000000000;
        return static_cast<int>(v);
    };
    // The fractions are truncated. At factor 1.25 and scale 1, a 455 by 215 design gives 568 + 5 =
    // 573 wide and 268 + 8 = 276 high, before clamping.
    const int width = truncated(scaling.screenPpiFactor * s * static_cast<float>(designWidth)) + 5;
    const int height = truncated(scaling.screenPpiFactor * s * static_cast<float>(designHeight)) + 8;
    return ClampedToScreen(scaling, {width, height});
}

QSize ClampedToScreen(const WindowScaling& scaling, QSize size) {
    int width = size.width();
    int height = size.height();
    if (width > scaling.screenWidth) width = scaling.screenWidth;
    // On a 600-pixel-high screen the limit is 570.
    const float heightLimit = 0.95f * static_cast<float>(scaling.screenHeight);
    if (static_cast<float>(height) > heightLimit) height = static_cast<int>(heightLimit);
    return {width, height};
}

QSize FittedSize(const WindowScaling& scaling, QSize designed, QSize needed) {
    // isEmpty holds when either side is 0 or less, which also keeps the divisions below from
    // dividing by zero.
    if (designed.isEmpty()) return ClampedToScreen(scaling, needed);
    // Both sides grow by the single largest ratio, never below 1. Designed 400 by 300 with needed
    // 500 by 330 gives growth 1.25, so the result is 500 by 375.
    const double growth = std::max({1.0, static_cast<double>(needed.width()) / designed.width(),
                                    static_cast<double>(needed.height()) / designed.height()});
    return ClampedToScreen(scaling, {static_cast<int>(std::ceil(designed.width() * growth)),
                                     static_cast<int>(std::ceil(designed.height() * growth))});
}

int ScaledLength(const WindowScaling& scaling, double designLength) {
    // The window scale is not applied and the result is not clamped. lround rounds halves away
    // from zero, so 10 at factor 1.25 gives 12.5 and then 13.
    return static_cast<int>(std::lround(static_cast<double>(scaling.screenPpiFactor) * designLength));
}

void ScaledFonts::Apply(QWidget& window, float scale) {
    // Fonts are captured on the first call only. Later calls scale from these originals, so
    // calling Apply with 1.5 and then 2 gives twice the built size, not three times. Children are
    // recorded only if they set their own font; the rest inherit the window's font.
    if (base_.empty()) {
        base_.emplace_back(&window, window.font());
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (w->testAttribute(Qt::WA_SetFont)) base_.emplace_back(w, w->font());
        }
    }
    for (const auto& [widget, base] : base_) {
        // A font sized in pixels has no point size to scale.
        if (widget == nullptr || base.pointSizeF() <= 0) continue;
        QFont scaled = base;
        scaled.setPointSizeF(base.pointSizeF() * static_cast<double>(scale));
        widget->setFont(scaled);
    }
}

double ScaledFonts::SmallestPointSize() const {
    // Zero marks "none found yet"; pixel-sized fonts have no point size and are ignored.
    double smallest = 0;
    for (const auto& [widget, base] : base_) {
        if (base.pointSizeF() > 0 && (smallest == 0 || base.pointSizeF() < smallest)) smallest = base.pointSizeF();
    }
    return smallest;
}

}  // namespace kvw::ui
