#pragma once

#include <chrono>
#include <map>
#include <ostream>
#include <string>

#include "engine/frontend.h"

namespace kvw {

// The front end of the `kvwft` command. Every dialog's text goes to the error
// stream exactly as the windows show it; the progress window becomes one line
// on the error stream, redrawn in place, when `showProgress` is set; Ctrl-C is
// the Abort button; the macro log window echoes each new record to `out`.
class TerminalFrontend : public Frontend {
public:
    TerminalFrontend(std::ostream& out, std::ostream& err, bool showProgress = false)
        : out_(out), err_(err), showProgress_(showProgress) {}
    ~TerminalFrontend() override { EndProgressLine(); }

    void ShowProgressWindow() override {}
    void CloseProgressWindow() override { EndProgressLine(); }
    void SetProgressText(ProgressField field, std::string_view text) override;
    void SetProgressBar(int, int) override {}
    void SetProgressControlVisible(ProgressControl, bool) override {}
    void SetStatusColour(StatusColour) override {}
    void RepaintProgress() override { Draw(false); }
    void ProcessPendingEvents(ConversionJob& job) override;

    void ShowLibraryError(std::string_view message) override { Line(message); }
    void ShowCommandError(std::string_view message) override { Line(message); }
    void ShowSliceError(std::string_view message) override { Line(message); }
    void ShowZynLimitation() override;
    void ShowMessageContext(std::string_view text) override { Line(text); }
    void ShowConversionReport(const ConversionJob& job) override;
    void ShowNotice(std::string_view text) override { Line(text); }
    void SetMinMaxProgress(int) override {}
    void SetSliceStatus(std::string_view) override {}

    void ClearMacroLog() override { logEchoed_ = 0; }
    void ShowMacroLogWindow() override {}
    void ReloadMacroLog(const std::string& logPath) override;

    void RequestQuit() override { quitRequested_ = true; }

    // Whether each completed conversion's counts go to the error stream.
    void SetReportShown(bool shown) { reportShown_ = shown; }

    [[nodiscard]] bool QuitRequested() const { return quitRequested_; }
    // The signal (SIGINT, SIGTERM or SIGHUP) that asked to stop since the
    // handler was installed; 0 when none did.
    [[nodiscard]] static int InterruptSignal();
    // Makes Ctrl-C, SIGTERM and SIGHUP set the stop request instead of killing
    // the process, and a file-size limit fail writes instead of killing it.
    static void InstallInterruptHandler();

    // Ends the output of the log echo with a line end (the log's last record
    // has none).
    void FinishMacroLog();

private:
    void Line(std::string_view text);
    void Draw(bool force);
    void EndProgressLine();

    std::ostream& out_;
    std::ostream& err_;
    bool showProgress_;
    bool lineOpen_ = false;
    bool quitRequested_ = false;
    bool reportShown_ = true;
    std::map<ProgressField, std::string> texts_;
    std::chrono::steady_clock::time_point lastDraw_{};
    std::size_t logEchoed_ = 0;
};

}  // namespace kvw
