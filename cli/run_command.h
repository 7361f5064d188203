#pragma once

#include <ostream>
#include <string>

namespace kvw {

// How `kvwft run` and `kvwft convert` run their one command.
struct RunSettings {
    bool showProgress = false;
    // A FITS input cube's ordering given by the user, or -1 (see ConversionJob).
    int forcedFitsInputByChannels = -1;
};

// Decodes and executes one DIZODIRU command the way a macro line runs (slice
// sets are built from their pattern) and returns the exit status: 0 when the
// job completed, 1 when a failure was reported, 130 when interrupted.
int RunCommand(const std::string& command, const RunSettings& settings, std::ostream& out, std::ostream& err);

}  // namespace kvw
