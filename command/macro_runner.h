#pragma once

#include <string>
#include <vector>

#include "engine/context.h"

// Macro files: ASCII files of DIZODIRU, __PARAMS and comment commands, run one
// after the other with a log.
namespace kvw {

inline constexpr const char* kMacroLogName = "KVw_mac.log";

enum class MacroEnd {
    kTerminated,  // the end of the file was reached
    kStopped,     // a command failed, was refused or was aborted
};

// The part of a macro's conversions that one run executes, for job arrays:
// every `count`-th DIZODIRU command from the `index`-th (from 0), comments and
// __PARAMS not counted. The whole macro is still decoded in order, so that a
// command leaving out a, b, lx, ly or nc takes them from the lines before it
// as in a run of every command; the union of the `count` parts is that run.
struct MacroShard {
    int index = 0;
    int count = 1;
};

// Runs the macro file (already chosen) command by command, writing the log
// `logPath` and reloading the front end's log window after every record. The
// front end makes the macro file's directory current beforehand, so that
// relative names and the log land there.
MacroEnd RunMacroFile(Context& context, const std::string& macroPath, const std::string& logPath,
                      MacroShard shard = {});

// A decoded DIZODIRU job as one command that needs no line before it: every
// keyword written out, the names joined to the __PARAMS directory in force
// (which, as they are, are relative to the current directory) and, when
// `directory` is given, relative names joined to it.
[[nodiscard]] std::string StandaloneCommand(const ConversionJob& job, const std::string& directory = {});

// Decodes every command of the macro in order, as a run would, and gives each
// DIZODIRU command as StandaloneCommand writes it, relative names joined to the
// macro's directory (where a run resolves them), so that the conversions can
// run in any order, anywhere. Nothing is opened but the macro. Returns 0, 510
// (macro not readable; reported) or kDecodeError (the decode error shown; the
// commands before it are given, as a run would have reached them).
[[nodiscard]] int DecodeMacroCommands(Context& context, const std::string& macroPath, std::vector<std::string>& commands);

// Appends one record to the log, reopening it for that record so the file is
// whole on disk after each one; a log that cannot be opened skips the record
// (and the reload). Returns whether it was written.
bool AppendMacroLog(Context& context, const std::string& logPath, const std::string& record);

}  // namespace kvw
