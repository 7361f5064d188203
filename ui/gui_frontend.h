/*
 * Declares the GUI implementation of the core's Frontend, with one override for each call the core
 * makes. It keeps only a reference to the shared Windows, which must outlive it.
 */
#pragma once

#include "engine/frontend.h"
#include "ui/windows.h"

namespace kvw::ui {

// The core's front end drawn with the program's windows. Modal dialogs go
// through the dialog host, so tests answer them by script.
class GuiFrontend final : public Frontend {
public:
    // Nothing is shown at construction; every window used is looked up through windows_ on each
    // call.
    explicit GuiFrontend(Windows& windows) : windows_(windows) {}

    void ShowProgressWindow() override;
    void CloseProgressWindow() override;
    void SetProgressText(ProgressField field, std::string_view text) override;
    void SetProgressBar(int bar, int percent) override;
    void SetProgressControlVisible(ProgressControl control, bool visible) override;
    void SetStatusColour(StatusColour colour) override;
    void RepaintProgress() override;
    void ProcessPendingEvents(ConversionJob& job) override;

    void ShowLibraryError(std::string_view message) override;
    void ShowCommandError(std::string_view message) override;
    void ShowSliceError(std::string_view message) override;
    void ShowZynLimitation() override;

    void ShowConversionReport(const ConversionJob& job) override;
    void SetMinMaxProgress(int percent) override;
    void SetSliceStatus(std::string_view text) override;

    void ClearMacroLog() override;
    void ShowMacroLogWindow() override;
    void ReloadMacroLog(const std::string& logPath) override;

    void RequestQuit() override;

private:
    // Not owned: the windows belong to whoever built Windows.
    Windows& windows_;
};

}  // namespace kvw::ui
