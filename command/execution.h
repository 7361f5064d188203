#pragma once

#include <string>

#include "engine/context.h"
#include "engine/engine_result.h"

// Executing a decoded DIZODIRU job: the file selection dialog, a macro line and
// `kvwft run` all go through here.
namespace kvw {

// Results of OpenJobFiles.
inline constexpr int kOpenJobReady = 0;
inline constexpr int kOpenJobCheckFailed = 1;    // shown in the command error dialog
inline constexpr int kOpenJobLibraryFailed = 2;  // shown in the library error dialog

// Checks the input against the requested type, opens it (slot 0 or the raw
// input handle) and creates the output (slot 1, or the raw/Zyn output handle;
// slice outputs are created later, one per channel).
[[nodiscard]] int OpenJobFiles(Context& context);

// Runs the engine routine for the job's input and output orderings.
[[nodiscard]] EngineResult RunConversion(Context& context);

struct ExecutionOutcome {
    int decodeResult = 0;   // of Decode: 0, 1 or 1947
    bool converted = false; // an engine routine ran
    EngineResult engineResult = EngineResult::kCompleted;
};

// The whole sequence for one command: decode it with `lineNumber`, open the
// files, run the conversion. A command that does not decode asks the front end
// to end the program, as the dialogs always have.
[[nodiscard]] ExecutionOutcome ExecuteCommand(Context& context, const std::string& command, int lineNumber);

// Steps 3 and 4 of that sequence for a job already decoded: open the files
// unless the job is stopped, then run the conversion unless it is stopped.
[[nodiscard]] ExecutionOutcome ExecuteDecodedJob(Context& context);

}  // namespace kvw
