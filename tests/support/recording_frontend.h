/*
 * A Frontend that records, in public fields, everything the core asks of it instead of showing
 * anything: progress texts and bar percentages by key, the dialogs in the order shown, notices,
 * slice statuses and counts of repaints and event pumps. Tests read the fields after a job,
 * directly or through Text and Visible, which answer empty or false for anything never set. The
 * onEvents hook, when set, gets the job and the running pump count, so a test can act at a chosen
 * pump.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/conversion_job.h"
#include "engine/frontend.h"

namespace kvw::test {

// Records what the core asked of the front end, so tests can assert on the
// dialogs shown and the progress window's last state. `onEvents` runs at each
// ProcessPendingEvents call: a test presses Abort there.
class RecordingFrontend : public Frontend {
public:
    struct Dialog {
        std::string which;  // "library", "command", "slice", "zyn"
        std::string text;
    };

    void ShowProgressWindow() override { progressShown = true; }
    void CloseProgressWindow() override { progressShown = false; }
    void SetProgressText(ProgressField field, std::string_view text) override { texts[field] = text; }
    void SetProgressBar(int bar, int percent) override { bars[bar] = percent; }
    void SetProgressControlVisible(ProgressControl control, bool visible) override { visible_[control] = visible; }
    void SetStatusColour(StatusColour colour) override { statusColour = colour; }
    void RepaintProgress() override { ++repaints; }
    // eventPumps is counted before onEvents runs, so the hook sees 1 at the first pump and can act
    // at an exact one.
    void ProcessPendingEvents(ConversionJob& job) override {
        ++eventPumps;
        if (onEvents) onEvents(job, eventPumps);
    }
    void ShowLibraryError(std::string_view message) override { dialogs.push_back({"library", std::string(message)}); }
    void ShowCommandError(std::string_view message) override { dialogs.push_back({"command", std::string(message)}); }
    void ShowSliceError(std::string_view message) override { dialogs.push_back({"slice", std::string(message)}); }
    void ShowZynLimitation() override { dialogs.push_back({"zyn", {}}); }
    void ShowNotice(std::string_view text) override { notices.emplace_back(text); }
    // Each call is appended, so the whole sequence of percentages is kept, unlike the bars map,
    // which holds only each bar's last value.
    void SetMinMaxProgress(int percent) override { minMaxProgress.push_back(percent); }
    void SetSliceStatus(std::string_view text) override { sliceStatuses.emplace_back(text); }
    void ClearMacroLog() override { ++macroLogClears; }
    void ShowMacroLogWindow() override { macroLogShown = true; }
    void ReloadMacroLog(const std::string& logPath) override { ++macroLogReloads, lastMacroLog = logPath; }
    void RequestQuit() override { quitRequested = true; }

    // A field never set reads as an empty string, the same as one set to empty text.
    [[nodiscard]] std::string Text(ProgressField field) const {
        auto it = texts.find(field);
        return it == texts.end() ? std::string() : it->second;
    }
    // A control never set counts as hidden.
    [[nodiscard]] bool Visible(ProgressControl control) const {
        auto it = visible_.find(control);
        return it != visible_.end() && it->second;
    }

    bool progressShown = false;
    std::map<ProgressField, std::string> texts;
    std::map<int, int> bars;
    StatusColour statusColour = StatusColour::kGreen;
    int repaints = 0;
    int eventPumps = 0;
    std::vector<Dialog> dialogs;
    std::vector<std::string> notices;
    std::vector<std::string> sliceStatuses;  // every text the slices dialog's status line showed
    bool quitRequested = false;
    int macroLogClears = 0;
    bool macroLogShown = false;
    int macroLogReloads = 0;
    std::string lastMacroLog;
    std::vector<int> minMaxProgress;
    std::function<void(ConversionJob&, int)> onEvents;

private:
    std::map<ProgressControl, bool> visible_;
};

}  // namespace kvw::test
