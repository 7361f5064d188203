#include "engine/context.h"

#include "filesys/status_codes.h"

namespace kvw {

void ReportLibraryError(Context& context, int status) {
    if (status == kOk) return;
    context.job.errorShown = 1;
    context.frontend.ShowLibraryError(ErrorMessage(status));
}

void ReportCommandError(Context& context, std::string_view message) {
    context.job.messageText = message;
    context.job.errorShown = 1;
    context.frontend.ShowCommandError(message);
}

void ReportSliceError(Context& context, std::string_view message) {
    context.job.errorShown = 1;
    context.frontend.ShowSliceError(message);
}

}  // namespace kvw
