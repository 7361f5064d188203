#pragma once

#include <ostream>

namespace kvw {

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitAborted = 130;  // the shell's convention for Ctrl-C
// A run stopped by a signal exits with this plus the signal's number (SIGINT
// 130, SIGHUP 129, SIGTERM 143), as a shell reports a command it killed.
inline constexpr int kExitSignalBase = 128;

// The whole `kvwft` command: parses the arguments, runs the subcommand and
// returns the exit status. Output goes to `out`, messages to `err`.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace kvw
