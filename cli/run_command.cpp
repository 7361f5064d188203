/*
 * Runs one command through the decoder and the execution engine behind a terminal front end, and
 * maps the outcome to an exit status. RunCommand first sets up the front end, the interrupt
 * handler and a macro-mode context, and then calls Run. When asked, it also renders the job's
 * report as one JSON object, which goes to the output stream, to a report file, or to both.
 */
#include "cli/run_command.h"

#include <fstream>

#include "cli/cli_app.h"
#include "cli/json_text.h"
#include "cli/terminal_frontend.h"
#include "command/decoder.h"
#include "command/execution.h"
#include "engine/context.h"

namespace kvw {

std::string ConversionReportJson(const std::string& command, int status, bool completed, const ConversionJob& job) {
    const ConversionReport& r = job.report;
    std::string json = "{\"command\": " + JsonString(command) + ", \"exit_status\": " + std::to_string(status) +
                       ", \"completed\": " + (completed ? "true" : "false");
    // The counts are added only when the job completed. Min and max are null when no defined value
    // was seen, and JsonFloat also gives null for non-finite values.
    if (completed) {
        json += ", \"written\": " + std::to_string(r.written) + ", \"blank\": " + std::to_string(r.blank) +
                ", \"clipped\": " + std::to_string(r.clipped) + ", \"truncated\": " + std::to_string(r.truncated) +
                ", \"min\": " + (r.anyDefined ? JsonFloat(r.min) : "null") +
                ", \"max\": " + (r.anyDefined ? JsonFloat(r.max) : "null") +
                ", \"zyn_missing\": " + std::to_string(job.zynMissingValues) +
                ", \"integer_output\": " + (r.integer ? "true" : "false");
    }
    return json + "}\n";
}

namespace {

int Run(Context& context, const std::string& command) {
    const ExecutionOutcome outcome = ExecuteCommand(context, command, 0);
    if (outcome.decodeResult == kDecodeError) return kExitFailed;
    if (outcome.decodeResult == kDecodeNothingToDo) return kExitOk;
    // Decode errors fail and a nothing-to-do line (a // comment or __PARAMS) succeeds before
    // anything is converted. After that, an interrupt outranks abort and failure, so an
    // interrupted run exits with kExitSignalBase plus the signal number.
    const bool completed =
        outcome.converted && !context.job.errorShown && outcome.engineResult == EngineResult::kCompleted;
    // A signal that came after the outputs took their names found nothing to stop.
    if (!completed && TerminalFrontend::InterruptSignal() != 0) return kExitSignalBase + TerminalFrontend::InterruptSignal();
    if (outcome.converted && outcome.engineResult == EngineResult::kAborted) return kExitAborted;
    return completed ? kExitOk : kExitFailed;
}

}  // namespace

int RunCommand(const std::string& command, const RunSettings& settings, std::ostream& out, std::ostream& err) {
    if (!settings.echoed.empty() && !settings.json) out << settings.echoed << '\n' << std::flush;
    TerminalFrontend frontend(out, err, settings.showProgress);
    frontend.SetReportShown(!settings.quiet);
    TerminalFrontend::InstallInterruptHandler();
    Context context(frontend);
    // No slices dialog fills the slice set here: a slice command builds it from
    // its pattern, first and nc, as a macro line does.
    context.job.macroMode = true;
    context.job.forcedFitsInputByChannels = settings.forcedFitsInputByChannels;
    context.job.memoryBudget = settings.memoryBudget;
    const int status = Run(context, command);
    if (!settings.json && settings.reportFile.empty()) return status;
    // Completion for the report also needs at least one written value, so a status of kExitOk with
    // nothing written reports completed as false.
    const bool completed = status == kExitOk && context.job.report.written > 0;
    const std::string json = ConversionReportJson(command, status, completed, context.job);
    if (settings.json) out << json << std::flush;
    if (!settings.reportFile.empty()) {
        std::ofstream report(settings.reportFile, std::ios::binary | std::ios::trunc);
        report << json;
        if (!report.flush()) {
            err << "kvwft: cannot write the report " << settings.reportFile << '\n';
            // A failed report write turns success into failure but keeps an earlier failing status
            // as it is.
            return status == kExitOk ? kExitFailed : status;
        }
    }
    return status;
}

}  // namespace kvw
