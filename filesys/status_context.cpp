/*
 * Builds the line printed under a status's fixed text from the file name and a reason. A status
 * above the FITS base gets CFITSIO's text for its status less that base. An unknown file type gets
 * a fixed sentence. A status raised right after a failed system call gets strerror of the caller's
 * errno; any other status adds only the file.
 */
#include "filesys/status_context.h"

#include <fitsio.h>

#include <cstring>

#include "filesys/status_codes.h"

namespace kvw {
namespace {

// Statuses raised right after an open, create, delete, seek, read or write of
// the system failed: errno still says why.
bool ComesFromASystemCall(int status) {
    switch (status) {
        case kOpenCannotOpen: case kOpenNoLength: case kOpenCannotReopen: case kCreateCannotDelete:
        case kCreateCannotCreate: case kCloseCannotDelete: case kWrite2DCannotSeek: case kWrite2DCannotWrite:
        case kRead2DCannotSeek: case kRead2DCannotRead: case kRewindCannotSeek: case kRead3DCannotSeek:
        case kRead3DCannotRead: case kWrite3DCannotSeek: case kWrite3DCannotWrite: case kReadParamsCannotSeek:
        case kReadParamsCannotRead: case kReadCommentCannotSeek: case kReadCommentCannotRead:
        case kWriteParamsCannotSeek: case kWriteParamsCannotWrite: case kWriteCommentCannotSeek:
        case kWriteCommentCannotWrite: case kOldParamsCannotCreate: case kOldParamsCannotOpen: case kFileTypeNoLength:
        case kTempCannotCreate: case kTempCannotWrite: case kTempCannotRead: case kZynCannotWrite: case kMacroCannotOpen:
            return true;
        default:
            return status > kOld2DCannotWriteLineBase && status <= kOld3DCannotWriteLineBase + 5;
    }
}

}  // namespace

std::string StatusContext(int status, std::string_view file, int systemError) {
    std::string reason;
    // 1412 reports CFITSIO status 412.
    if (status > kFitsStatusBase) {
        char text[FLEN_STATUS] = {};
        fits_get_errstatus(status - kFitsStatusBase, text);
        reason = "CFITSIO status " + std::to_string(status - kFitsStatusBase) + ": " + text;
    } else if (status == kFileTypeUnknown) {
        reason = "neither its name nor its contents match a format this program reads";
    } else if (systemError != 0 && ComesFromASystemCall(status)) {
        reason = std::strerror(systemError);
    }
    // Without a file only the reason is returned, possibly empty; with a file but no reason the
    // result is "file: " and the name.
    if (file.empty()) return reason;
    if (reason.empty()) return "file: " + std::string(file);
    return std::string(file) + ": " + reason;
}

}  // namespace kvw
