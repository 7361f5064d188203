#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "engine/conversion_job.h"

namespace kvw {

struct ConversionJob;

// How `kvwft run` and `kvwft convert` run their one command.
struct RunSettings {
    bool showProgress = false;
    bool quiet = false;      // no progress, no counts on the error stream
    bool json = false;       // the counts as one JSON object on the output stream
    std::string reportFile;  // the same object written to this file
    std::string echoed;      // a line for the output stream before the run (not with json)
    // A FITS input cube's ordering given by the user, or -1 (see ConversionJob).
    int forcedFitsInputByChannels = -1;
    // Bytes a reordering may hold in memory (see ConversionJob).
    std::int64_t memoryBudget = kDefaultMemoryBudget;
};

// The object of --json and --report: the command, its exit status, whether it
// completed and, when it did, the counts of the job's report.
[[nodiscard]] std::string ConversionReportJson(const std::string& command, int status, bool completed,
                                               const ConversionJob& job);

// Decodes and executes one DIZODIRU command the way a macro line runs (slice
// sets are built from their pattern) and returns the exit status: 0 when the
// job completed, 1 when a failure was reported, 130 when interrupted.
int RunCommand(const std::string& command, const RunSettings& settings, std::ostream& out, std::ostream& err);

}  // namespace kvw
