#pragma once

#include <string>

#include "engine/context.h"

// Macro files: ASCII files of DIZODIRU, __PARAMS and comment commands, run one
// after the other with a log.
namespace kvw {

inline constexpr const char* kMacroLogName = "KVw_mac.log";

enum class MacroEnd {
    kTerminated,  // the end of the file was reached
    kStopped,     // a command failed, was refused or was aborted
};

// Runs the macro file (already chosen) command by command, writing the log
// `logPath` and reloading the front end's log window after every record. The
// front end makes the macro file's directory current beforehand, so that
// relative names and the log land there.
MacroEnd RunMacroFile(Context& context, const std::string& macroPath, const std::string& logPath);

// Appends one record to the log, reopening it for that record so the file is
// whole on disk after each one; a log that cannot be opened skips the record
// (and the reload). Returns whether it was written.
bool AppendMacroLog(Context& context, const std::string& logPath, const std::string& record);

}  // namespace kvw
