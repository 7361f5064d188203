#include "cli/cli_app.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/inspect_commands.h"
#include "cli/terminal_frontend.h"
#include "command/decoder.h"
#include "command/execution.h"
#include "command/macro_runner.h"
#include "engine/context.h"
#include "filesys/format_catalogue.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

bool ShowProgressOn(std::ostream& err, bool progress, bool quiet) {
    if (quiet) return false;
    return progress || (&err == &std::cerr && ::isatty(STDERR_FILENO) == 1);
}

int RunCommand(const std::string& command, bool showProgress, std::ostream& out, std::ostream& err) {
    TerminalFrontend frontend(out, err, showProgress);
    TerminalFrontend::InstallInterruptHandler();
    Context context(frontend);
    const ExecutionOutcome outcome = ExecuteCommand(context, command, 0);
    if (outcome.decodeResult == kDecodeError) return kExitFailed;
    if (outcome.decodeResult == kDecodeNothingToDo) return kExitOk;
    const bool completed = outcome.converted && context.job.errorShown == 0 && !frontend.ZynLimitationShown() &&
                           outcome.engineResult == EngineResult::kCompleted;
    // A signal that came after the outputs took their names found nothing to stop.
    if (!completed && TerminalFrontend::InterruptSignal() != 0) return kExitSignalBase + TerminalFrontend::InterruptSignal();
    if (outcome.converted && outcome.engineResult == EngineResult::kAborted) return kExitAborted;
    return completed ? kExitOk : kExitFailed;
}

int RunMacro(const std::string& file, bool showProgress, std::ostream& out, std::ostream& err) {
    std::error_code error;
    const std::filesystem::path macro = std::filesystem::absolute(file, error);
    const std::filesystem::path directory = macro.parent_path();
    // Relative names in the commands, and the log, belong to the macro's directory.
    std::filesystem::current_path(directory, error);
    if (error) {
        err << ErrorMessage(kMacroCannotOpen) << '\n';
        return kExitFailed;
    }
    TerminalFrontend frontend(out, err, showProgress);
    TerminalFrontend::InstallInterruptHandler();
    Context context(frontend);
    const MacroEnd end = RunMacroFile(context, macro.string(), kMacroLogName);
    frontend.FinishMacroLog();
    if (end == MacroEnd::kTerminated) return kExitOk;
    return TerminalFrontend::InterruptSignal() != 0 ? kExitSignalBase + TerminalFrontend::InterruptSignal() : kExitFailed;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"KVwFT: translates astronomical images and data cubes between file formats", "kvwft"};
    app.set_version_flag("--version", std::string("kvwft ") + KVWFT_VERSION);
    app.require_subcommand(1);
    app.fallthrough();

    bool progress = false;
    bool quiet = false;
    app.add_flag("--progress", progress, "show progress on stderr even when it is not a terminal");
    app.add_flag("--quiet", quiet, "show no progress");

    std::string command;
    CLI::App* run = app.add_subcommand("run", "Execute one DIZODIRU command");
    run->add_option("COMMAND", command, "the command, such as 'DIZODIRU 2D2D tin=3 tout=0 fin=a.fit fout=a.kv2 ;'")
        ->required();

    std::string file;
    bool json = false;
    CLI::App* info = app.add_subcommand("info", "Identify a data file and list its parameters");
    info->add_option("FILE", file, "the data file")->required();
    info->add_flag("--json", json, "one JSON object instead of text");
    CLI::App* header = app.add_subcommand("header", "List the primary header of a FITS file, card by card");
    header->add_option("FILE", file, "the FITS file")->required();
    CLI::App* macro = app.add_subcommand("macro", "Run a macro file of commands, with its log KVw_mac.log beside it");
    macro->add_option("FILE", file, "the macro file (.KVM)")->required();
    CLI::App* minmax = app.add_subcommand("minmax", "Search the minimum and maximum values of a data file");
    minmax->add_option("FILE", file, "the data file")->required();
    std::vector<std::string> coordinates;
    std::vector<std::string> settings;
    CLI::App* dump = app.add_subcommand("dump", "List, and with --set change, the values of an image line or a pixel spectrum");
    dump->add_option("FILE", file, "an image or a cube ordered by spectra")->required();
    dump->add_option("COORDINATES", coordinates, "LINE of an image, or X Y of a cube, counted from 1")
        ->required()
        ->expected(1, 2);
    dump->add_option("--set", settings, "I=VALUE: store VALUE as value I (from 1); the others stay as they are")
        ->take_all();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out, err);
        return code == 0 ? kExitOk : kExitUsage;
    }
    const bool showProgress = ShowProgressOn(err, progress, quiet);
    if (run->parsed()) return RunCommand(command, showProgress, out, err);
    if (macro->parsed()) return RunMacro(file, showProgress, out, err);
    if (info->parsed()) return RunInfo(file, json, out, err);
    if (header->parsed()) return RunHeader(file, out, err);
    if (minmax->parsed()) return RunMinMax(file, out, err);
    if (dump->parsed()) return RunDump(file, coordinates, settings, out, err);
    return kExitUsage;
}

}  // namespace kvw
