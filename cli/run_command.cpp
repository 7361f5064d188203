#include "cli/run_command.h"

#include "cli/cli_app.h"
#include "cli/terminal_frontend.h"
#include "command/decoder.h"
#include "command/execution.h"
#include "engine/context.h"

namespace kvw {

int RunCommand(const std::string& command, const RunSettings& settings, std::ostream& out, std::ostream& err) {
    TerminalFrontend frontend(out, err, settings.showProgress);
    TerminalFrontend::InstallInterruptHandler();
    Context context(frontend);
    // No slices dialog fills the slice set here: a slice command builds it from
    // its pattern, first and nc, as a macro line does.
    context.job.macroMode = 1;
    context.job.forcedFitsInputByChannels = settings.forcedFitsInputByChannels;
    const ExecutionOutcome outcome = ExecuteCommand(context, command, 0);
    if (outcome.decodeResult == kDecodeError) return kExitFailed;
    if (outcome.decodeResult == kDecodeNothingToDo) return kExitOk;
    if (TerminalFrontend::Interrupted() || (outcome.converted && outcome.engineResult == EngineResult::kAborted)) {
        return kExitAborted;
    }
    if (!outcome.converted || context.job.errorShown == 1 || frontend.ZynLimitationShown() ||
        outcome.engineResult != EngineResult::kCompleted) {
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace kvw
