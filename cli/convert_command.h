#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/run_command.h"

namespace kvw {

// `kvwft convert IN OUT [options]` as typed.
struct ConvertOptions {
    std::string in;
    std::string out;
    std::string from;        // NAME or CODE of the input (raw inputs); empty: detected
    std::string to;          // NAME or CODE of the output; empty: from OUT's extension
    std::string inputOrder;  // "spectra", "channels" or empty
    std::string order;       // the output's, likewise
    std::optional<int> bitpix;
    std::optional<int> lx;
    std::optional<int> ly;
    std::optional<int> nc;
    std::optional<float> a;
    std::optional<float> b;
    std::optional<int> first;
    std::optional<int> cfht;
    bool force = false;
    bool dryRun = false;
};

// What composing found: the command, or the reason there is none and the exit
// status that goes with it (2 for what the user typed, 1 for what the files say).
struct ComposedCommand {
    std::string command;
    int forcedFitsInputByChannels = -1;
    std::string problem;
    int status = 0;
};

// Works out the DIZODIRU command for `options`: the input's type from detection
// (or --from), the output's from OUT's extension (or --to), the orderings, the
// dimensions of raw inputs and slice sets. Library errors met on the way are
// written to `err` as the dialogs show them.
[[nodiscard]] ComposedCommand ComposeConvertCommand(const ConvertOptions& options, std::ostream& err);

// The whole subcommand: composes, prints the command on `out` and, unless
// --dry-run, runs it as `kvwft run` does. Returns the exit status.
int RunConvert(const ConvertOptions& options, const RunSettings& settings, std::ostream& out, std::ostream& err);

}  // namespace kvw
