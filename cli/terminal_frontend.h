#pragma once

#include <ostream>

#include "engine/frontend.h"

namespace kvw {

// The front end of the `kvwft` command: every dialog's text goes to the error
// stream exactly as the windows would show it; the progress window is not drawn.
class TerminalFrontend : public Frontend {
public:
    explicit TerminalFrontend(std::ostream& err) : err_(err) {}

    void ShowProgressWindow() override {}
    void CloseProgressWindow() override {}
    void SetProgressText(ProgressField, std::string_view) override {}
    void SetProgressBar(int, int) override {}
    void SetProgressControlVisible(ProgressControl, bool) override {}
    void SetStatusColour(StatusColour) override {}
    void RepaintProgress() override {}
    void ProcessPendingEvents(ConversionJob&) override {}

    void ShowLibraryError(std::string_view message) override { Line(message); }
    void ShowCommandError(std::string_view message) override { Line(message); }
    void ShowSliceError(std::string_view message) override { Line(message); }
    void ShowZynLimitation() override;
    void SetSliceStatus(std::string_view) override {}

    void SetMinMaxProgress(int) override {}

    void RequestQuit() override { quitRequested_ = true; }
    [[nodiscard]] bool QuitRequested() const { return quitRequested_; }

private:
    void Line(std::string_view text) { err_ << text << '\n' << std::flush; }

    std::ostream& err_;
    bool quitRequested_ = false;
};

}  // namespace kvw
