/*
 * Turns seconds into clock text and refreshes the progress window's times, bar and percentage
 * through the Frontend. ShowProgress reads and updates the caller's ProgressMemory: it skips the
 * time fields while the shown elapsed second is unchanged, and the bar while the percentage is.
 */
#include "engine/progress.h"

#include <strings.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/frontend.h"

namespace kvw {

float TimeOfDaySeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // Nanoseconds divided by ten million give hundredths from 0 to 99.
    const int hundredths = static_cast<int>(now.tv_nsec / 10000000);
    return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) +
           static_cast<float>(hundredths) * 0.01f;
}

namespace {

// Hours, minutes and seconds as FormatHms shows them.
std::array<int, 3> HmsParts(float s) {
    // Each part is truncated toward zero: 3725.7 s gives h 1, m 2, sec 5, shown as 01:02:05.
    const float h = std::trunc(s / 3600.0f);
    const float m = std::trunc((s - 3600.0f * h) / 60.0f);
    const float sec = std::trunc(s - 3600.0f * h - 60.0f * m);
    auto part = [](float v) {
        // Far outside a day the parts no longer fit an int; show the limit.
        if (!(v > -1e9f && v < 1e9f)) return 0;
        return static_cast<int>(v);
    };
    return {part(h), part(m), part(sec)};
}

std::string HmsText(const std::array<int, 3>& parts) {
    char text[64];
    std::snprintf(text, sizeof text, "%2.2d:%2.2d:%2.2d", parts[0], parts[1], parts[2]);
    return text;
}

}  // namespace

std::string FormatHms(float s) { return HmsText(HmsParts(s)); }

void ShowProgress(Frontend& frontend, ProgressMemory& memory, float estimatedTotal, float elapsed, int bar, int final) {
    const float remaining = estimatedTotal - elapsed;
    // Routines call this for every few lines or words: while the elapsed
    // second stands still, nothing is formatted.
    const std::array<int, 3> parts = HmsParts(elapsed);
    if (final == 0 && memory.lastElapsedParts == parts && !memory.lastElapsedText.empty()) return;
    const std::string e = HmsText(parts);
    // Equal text also counts as unchanged; final calls always go on.
    if (final == 0 && ::strcasecmp(e.c_str(), memory.lastElapsedText.c_str()) == 0) return;
    frontend.SetProgressText(ProgressField::kTimeEstimated, FormatHms(estimatedTotal));
    frontend.SetProgressText(ProgressField::kTimeElapsed, e);
    frontend.SetProgressText(ProgressField::kTimeRemaining, FormatHms(remaining));
    float percent = 0.0f;
    // Elapsed over total: 30 s of an estimated 120 s is 25%; a zero estimate shows 0%, or 100%
    // when final is 1.
    if (estimatedTotal != 0.0f) {
        percent = elapsed / estimatedTotal * 100.0f;
    } else if (final == 1) {
        percent = 100.0f;
    }
    // An unchanged percentage leaves the bar, the percentage text and the memory as they were; the
    // times above are already written.
    if (percent == memory.lastPercent) return;
    const int whole = (percent > -1e9f && percent < 1e9f) ? static_cast<int>(percent) : 0;
    frontend.SetProgressBar(bar, whole);
    char text[32];
    // Padded to three places: 7 becomes "  7%".
    std::snprintf(text, sizeof text, "%3d%%", whole);
    frontend.SetProgressText(ProgressField::kDonePercent, text);
    memory.lastPercent = percent;
    memory.lastElapsedText = e;
    memory.lastElapsedParts = parts;
}

}  // namespace kvw
