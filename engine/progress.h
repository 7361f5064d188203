#pragma once

#include <array>
#include <chrono>
#include <string>

namespace kvw {

class Frontend;

// Carried from one run to the next, as the progress window has always done.
struct ProgressMemory {
    float lastPercent = -1.0f;
    std::string lastElapsedText;
    std::array<int, 3> lastElapsedParts{};  // hours, minutes, seconds of that text
};

// Local time of day in seconds, to the hundredth: hour*3600 + minute*60 +
// second + hundredths*0.01. Names the temporary ordering file.
[[nodiscard]] float TimeOfDaySeconds();

// "hh:mm:ss" of a number of seconds, each part truncated toward zero in single
// precision; negative inputs give negative parts, shown as they are.
[[nodiscard]] std::string FormatHms(float seconds);

// Updates the progress window's times, bar and percentage, but only when the
// elapsed second or the percentage changed since the last update (or on the
// final call, which shows the elapsed time as the total and 100%).
void ShowProgress(Frontend& frontend, ProgressMemory& memory, float estimatedTotal, float elapsed, int bar, int final);

// Elapsed seconds since start or the last Restart. A monotonic clock: runs that
// pass midnight, or a clock change, do not get negative times.
class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    void Restart() { start_ = std::chrono::steady_clock::now(); }
    [[nodiscard]] float Seconds() const {
        return std::chrono::duration<float>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace kvw
