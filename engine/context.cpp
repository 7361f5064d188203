/*
 * Shows the core's errors through context.frontend. Each reporter marks the job's errorShown
 * before its dialog; library errors may add a context line built from the status, the file and the
 * saved errno.
 */
#include "engine/context.h"

#include <cerrno>

#include "filesys/status_codes.h"
#include "filesys/status_context.h"

namespace kvw {

void ReportLibraryError(Context& context, int status) { ReportLibraryError(context, status, {}); }

void ReportLibraryError(Context& context, int status, std::string_view file) {
    if (status == kOk) return;
    const int systemError = errno;  // before showing anything can change it
    context.job.errorShown = true;
    context.frontend.ShowLibraryError(ErrorMessage(status));
    // The context line appears only when StatusContext has something to add for this status.
    if (const std::string detail = StatusContext(status, file, systemError); !detail.empty()) {
        context.frontend.ShowMessageContext(detail);
    }
}

void ReportCommandError(Context& context, std::string_view message, std::string_view detail) {
    // The message dialog comes first, so the detail shows as its context line.
    ReportCommandError(context, message);
    if (!detail.empty()) context.frontend.ShowMessageContext(detail);
}

void ReportCommandError(Context& context, std::string_view message) {
    context.job.messageText = message;
    context.job.errorShown = true;
    context.frontend.ShowCommandError(message);
}

void ReportSliceError(Context& context, std::string_view message) {
    context.job.errorShown = true;
    context.frontend.ShowSliceError(message);
}

}  // namespace kvw
