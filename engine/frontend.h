#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvw {

struct ConversionJob;

// The two lines of the Zyn limitation message. "tranlation" is kept as
// users' scripts and earlier versions have always shown it.
inline constexpr const char* kZynLimitationTexts[] = {"Error due to tranlation limitations",
                                                     "You must execute two successive translations"};

// The progress window's text fields.
enum class ProgressField {
    kInputFile,       // kept, never visible
    kOutputFile,
    kTranslationType,
    kDimensions,
    kMacroCommand,
    kStatus,          // the status line, "Decoding the macro...", "Terminated" ...
    kDoneLines,
    kDoneChannels,
    kDonePercent,
    kTimeEstimated,
    kTimeElapsed,
    kTimeRemaining,
};
inline constexpr std::size_t kProgressFieldCount = static_cast<std::size_t>(ProgressField::kTimeRemaining) + 1;

// The progress window's controls that the core shows and hides.
enum class ProgressControl { kOkButton, kAbortButton, kSecondBar };

enum class StatusColour { kYellow, kGreen, kRed };

// Everything the core asks of a person goes through here: the GUI implements it
// with widgets, the command line on the terminal, the tests as a recorder. The
// core never shows anything itself, so it builds and runs without a window system.
class Frontend {
public:
    virtual ~Frontend() = default;

    // Progress window.
    virtual void ShowProgressWindow() = 0;   // not modal
    virtual void CloseProgressWindow() = 0;
    virtual void SetProgressText(ProgressField field, std::string_view text) = 0;
    virtual void SetProgressBar(int bar, int percent) = 0;  // bar 1 or 2, 0..100
    virtual void SetProgressControlVisible(ProgressControl control, bool visible) = 0;
    virtual void SetStatusColour(StatusColour colour) = 0;
    virtual void RepaintProgress() = 0;

    // Handles what the user did meanwhile; Abort (or closing the progress
    // window, or Ctrl-C on a terminal) sets the job's stopRequested.
    virtual void ProcessPendingEvents(ConversionJob& job) = 0;

    // Modal dialogs, each showing the text exactly as given. Callers use the
    // Report* helpers, which also mark the job's errorShown.
    virtual void ShowLibraryError(std::string_view message) = 0;
    virtual void ShowCommandError(std::string_view message) = 0;
    virtual void ShowSliceError(std::string_view message) = 0;
    // Shows kZynLimitationTexts and an explanation.
    virtual void ShowZynLimitation() = 0;
    // One more line about the message just shown: the file and the system's
    // reason, the valid values of a keyword, the type found. The dialogs keep
    // their texts and leave it out; a terminal prints it under the message.
    virtual void ShowMessageContext(std::string_view text) { (void)text; }

    // A conversion completed: its counts (the job's report) are shown where
    // the progress window's status is.
    virtual void ShowConversionReport(const ConversionJob& job) { (void)job; }

    // Something the user should know that is not an error: the run goes on
    // and errorShown stays as it is (text a macro will not execute, values
    // a Zyn input lacked). A front end with nowhere to say it keeps quiet.
    virtual void ShowNotice(std::string_view /*text*/) {}

    // The minimum and maximum search window's progress bar, 0..100.
    virtual void SetMinMaxProgress(int percent) = 0;

    // The slices dialog's status line while slice files are being checked
    // ("Checking existence...", "Looking FITS header...", empty when done);
    // shown at once, since the check runs without returning to the event loop.
    virtual void SetSliceStatus(std::string_view text) = 0;

    // The macro log window: emptied when a run starts, shown (not modal), and
    // reloaded from the log file after every record.
    virtual void ClearMacroLog() = 0;
    virtual void ShowMacroLogWindow() = 0;
    virtual void ReloadMacroLog(const std::string& logPath) = 0;

    // The program is to end once control returns to its event loop.
    virtual void RequestQuit() = 0;
};

}  // namespace kvw
