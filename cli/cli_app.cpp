/*
 * Parses the `kvwft` command line with CLI11 and hands the work to the subcommand the user named.
 * RunCli registers the global flags `--progress` and `--quiet`, then each subcommand with options
 * bound to local variables. Subcommands that never parse together share some of these variables,
 * such as `file` and `json`. Before parsing, UnknownCommand catches a mistyped command word so the
 * user sees the list of commands. After parsing, exactly one subcommand reports `parsed()` and is
 * dispatched with the progress decision from ShowProgressOn; a macro run first moves into the
 * macro's directory and picks a log name per shard.
 */
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>

#include <fitsio.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "cli/formats_command.h"
#include "cli/inspect_commands.h"
#include "cli/run_command.h"
#include "cli/terminal_frontend.h"
#include "command/decoder.h"
#include "command/execution.h"
#include "command/macro_runner.h"
#include "engine/context.h"
#include "filesys/format_catalogue.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// Decides whether progress is drawn: `--quiet` always wins, `--progress` forces it, and otherwise
// it is drawn only when `err` is the real standard error and that is a terminal.
bool ShowProgressOn(std::ostream& err, bool progress, bool quiet) {
    if (quiet) return false;
    // Comparing addresses means a captured stream, such as an ostringstream, never counts as a
    // terminal even when the process's stderr is one.
    return progress || (&err == &std::cerr && ::isatty(STDERR_FILENO) == 1);
}

// "I/N" with 0 <= I < N: the part of a job array's macro run.
std::optional<MacroShard> ParseShard(const std::string& text) {
    MacroShard shard;
    // Without a slash there is no I/N to split.
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const char* end = text.data() + text.size();
    // Each half must be consumed to its end, so "1/4x" or " 1/4" fail on the pointer test;
    // from_chars also refuses a leading '+'. With "2/4" this yields index 2 and count 4.
    const auto index = std::from_chars(text.data(), text.data() + slash, shard.index);
    const auto count = std::from_chars(text.data() + slash + 1, end, shard.count);
    // The range test rejects "4/4" (index not below count), "0/0" (count below 1) and a negative
    // index.
    if (index.ec != std::errc() || index.ptr != text.data() + slash || count.ec != std::errc() || count.ptr != end ||
        shard.count < 1 || shard.index < 0 || shard.index >= shard.count) {
        return std::nullopt;
    }
    return shard;
}

int RunMacro(const std::string& file, MacroShard shard, bool showProgress, bool quiet, std::ostream& out,
             std::ostream& err) {
    std::error_code error;
    // The path is made absolute before the directory changes, so the name passed to RunMacroFile
    // still points at the macro afterwards.
    const std::filesystem::path macro = std::filesystem::absolute(file, error);
    const std::filesystem::path directory = macro.parent_path();
    // Relative names in the commands, and the log, belong to the macro's directory.
    std::filesystem::current_path(directory, error);
    // With an error_code argument, current_path clears the code on success, so at this point the
    // error reflects the change of directory.
    if (error) {
        err << ErrorMessage(kMacroCannotOpen) << '\n';
        return kExitFailed;
    }
    TerminalFrontend frontend(out, err, showProgress);
    frontend.SetReportShown(!quiet);
    // The handler goes in before the run so that a signal can end the macro and be turned into the
    // exit status below.
    TerminalFrontend::InstallInterruptHandler();
    Context context(frontend);
    // The parts of a job array run side by side in one directory: each keeps its own log.
    const std::string log = shard.count == 1 ? std::string(kMacroLogName)
                                             : "KVw_mac." + std::to_string(shard.index) + "of" +
                                                   std::to_string(shard.count) + ".log";
    // The shard goes to RunMacroFile, which runs that shard's part of the macro and writes to the
    // log name chosen above.
    const MacroEnd end = RunMacroFile(context, macro.string(), log, shard);
    // The macro log is finished whether the run ended normally or not.
    frontend.FinishMacroLog();
    if (end == MacroEnd::kTerminated) return kExitOk;
    // A stop by signal exits with 128 plus the signal's number, for example SIGINT (2) gives 130;
    // any other early end gives 1.
    return TerminalFrontend::InterruptSignal() != 0 ? kExitSignalBase + TerminalFrontend::InterruptSignal() : kExitFailed;
}

// The program's version and the libraries it was built with.
std::string VersionText() {
    // KVWFT_VERSION and KVWFT_QT_VERSION are build-time macros; the CFITSIO numbers come from
    // fitsio.h, so the line reflects the headers compiled in.
    return std::string("kvwft ") + KVWFT_VERSION + "\nCFITSIO " + std::to_string(CFITSIO_MAJOR) + "." +
           std::to_string(CFITSIO_MINOR) + "." + std::to_string(CFITSIO_MICRO) + "\nQt " + KVWFT_QT_VERSION;
}

// The first word that is not an option, when it names no command. The global
// options are flags, so that word is where the command must be.
std::string UnknownCommand(const CLI::App& app, int argc, const char* const* argv) {
    // Scanning stops at the first word that is neither empty nor an option, so option values that
    // follow the command word are never examined. When there is no such word, the empty result
    // lets CLI11 report the missing subcommand.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.empty() || word[0] == '-') continue;
        // An empty filter makes get_subcommands return every registered subcommand.
        for (const CLI::App* command : app.get_subcommands({})) {
            if (command->get_name() == word) return {};
        }
        return word;
    }
    return {};
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"KVwFT: translates astronomical images and data cubes between file formats", "kvwft"};
    // CLI11 prints VersionText on `--version` and signals it through a ParseError, which the catch
    // below turns into exit status 0.
    app.set_version_flag("--version", VersionText());
    // A positive count makes the subcommand count both the minimum and the maximum, so exactly one
    // subcommand must be given.
    app.require_subcommand(1);
    // Options a subcommand does not know pass up to the parent, so `--progress` and `--quiet` may
    // also follow the command word.
    app.fallthrough();

    bool progress = false;
    bool quiet = false;
    app.add_flag("--progress", progress, "show progress on stderr even when it is not a terminal");
    app.add_flag("--quiet", quiet, "show neither progress nor the conversion report's line");

    // Receives the command text for `run`; the other subcommands leave it empty.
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
    std::string shardText;
    macro->add_option("--shard", shardText,
                      "I/N: run only every N-th conversion from the I-th (0 to N-1), for job arrays; log KVw_mac.IofN.log");
    bool csv = false;
    auto listingFlags = [&](CLI::App* listing) {
        auto* jsonFlag = listing->add_flag("--json", json, "one JSON object instead of text");
        listing->add_flag("--csv", csv, "comma-separated values with a heading line")->excludes(jsonFlag);
    };
    CLI::App* minmax = app.add_subcommand("minmax", "Search the minimum and maximum values of a data file");
    minmax->add_option("FILE", file, "the data file")->required();
    listingFlags(minmax);
    std::vector<std::string> coordinates;
    std::vector<std::string> settings;
    CLI::App* dump = app.add_subcommand("dump", "List, and with --set change, the values of an image line or a pixel spectrum");
    dump->add_option("FILE", file, "an image or a cube")->required();
    dump->add_option("COORDINATES", coordinates, "LINE of an image, or X Y of a cube, counted from 1")
        ->required()
        ->expected(1, 2);
    dump->add_option("--set", settings, "I=VALUE: store VALUE as value I (from 1); the others stay as they are")
        ->take_all();
    listingFlags(dump);

    ConvertOptions convertOptions;
    CLI::App* convert = app.add_subcommand("convert", "Convert one file: composes, prints and runs the DIZODIRU command");
    convert->add_option("IN", convertOptions.in, "the input file, or a slice pattern such as s??.fit")->required();
    convert->add_option("OUT", convertOptions.out, "the output file, or a slice pattern")->required();
    convert->add_option("--from", convertOptions.from, "input type NAME or CODE (raw inputs; see kvwft formats)");
    convert->add_option("--to", convertOptions.to, "output type NAME or CODE (default: from OUT's extension)");
    convert->add_option("--input-order", convertOptions.inputOrder, "ordering of a FITS or raw input cube")
        ->check(CLI::IsMember({"spectra", "channels"}));
    convert->add_option("--order", convertOptions.order, "ordering of the output cube (default: the input's)")
        ->check(CLI::IsMember({"spectra", "channels"}));
    convert->add_option("--bitpix", convertOptions.bitpix, "BITPIX of a FITS output (default -32)")
        ->check(CLI::IsMember({8, 16, 32, -32, -64}));
    convert->add_option("--lx", convertOptions.lx, "width of a raw input");
    convert->add_option("--ly", convertOptions.ly, "height of a raw input");
    convert->add_option("--nc", convertOptions.nc, "channels of a raw input cube, or of a slice set");
    convert->add_option("-a", convertOptions.a, "normalisation: new value = a * value + b");
    convert->add_option("-b", convertOptions.b, "normalisation: new value = a * value + b");
    convert->add_option("--first", convertOptions.first, "number of the first slice file (default 1)");
    convert->add_option("--cfht", convertOptions.cfht, "1: order input slices by their CURCHAN cards");
    convert->add_flag("--force", convertOptions.force, "replace an existing OUT");
    convert->add_flag("--dry-run", convertOptions.dryRun, "print the command only");

    RunSettings runSettings;
    // `run` and `convert` share one RunSettings, which only the subcommand that parses fills.
    for (CLI::App* converting : {run, convert}) {
        converting->add_option("--memory", runSettings.memoryBudget,
                               "memory a reordering may use for the cube, such as 256M (default 160M); "
                               "a larger cube goes through a temporary file")
            ->transform(CLI::AsSizeValue(false));
        converting->add_flag("--json", runSettings.json, "the conversion's counts as one JSON object on stdout");
        converting->add_option("--report", runSettings.reportFile, "write that JSON object to FILE");
    }

    CLI::App* formats = app.add_subcommand("formats", "List every input and output type code with its name");
    formats->add_flag("--json", json, "one JSON object instead of text");

    // Checked before parsing so a mistyped command gets its own message and the command list, exit
    // status 2.
    if (const std::string unknown = UnknownCommand(app, argc, argv); !unknown.empty()) {
        err << "unknown command " << unknown << "\ncommands:";
        for (const CLI::App* sub : app.get_subcommands({})) err << " " << sub->get_name();
        err << "\n(kvwft --help describes them)\n";
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11's exit prints help, the version or the error to `out` and `err`; a nonzero code
        // becomes kExitUsage whatever CLI11 chose.
        const int code = app.exit(e, out, err);
        return code == 0 ? kExitOk : kExitUsage;
    }
    const bool showProgress = ShowProgressOn(err, progress, quiet);
    runSettings.showProgress = showProgress;
    runSettings.quiet = quiet;
    // The order of these tests does not matter: only the one subcommand that was given reports
    // parsed().
    if (convert->parsed()) return RunConvert(convertOptions, runSettings, out, err);
    if (formats->parsed()) return RunFormats(json, out);
    if (run->parsed()) return RunCommand(command, runSettings, out, err);
    if (macro->parsed()) {
        // The shard stays default-constructed when `--shard` is absent.
        MacroShard shard;
        if (!shardText.empty()) {
            const std::optional<MacroShard> parsed = ParseShard(shardText);
            if (!parsed) {
                err << "kvwft macro: --shard " << shardText << ": expected I/N with N at least 1 and I from 0 to N-1\n";
                return kExitUsage;
            }
            shard = *parsed;
        }
        return RunMacro(file, shard, showProgress, quiet, out, err);
    }
    if (info->parsed()) return RunInfo(file, json, out, err);
    if (header->parsed()) return RunHeader(file, out, err);
    // `--json` is read first; `--csv` cannot come with it because of the exclusion set in
    // listingFlags.
    const ListingFormat listing = json ? ListingFormat::kJson : csv ? ListingFormat::kCsv : ListingFormat::kText;
    if (minmax->parsed()) return RunMinMax(file, listing, out, err);
    if (dump->parsed()) return RunDump(file, coordinates, settings, listing, out, err);
    return kExitUsage;
}

}  // namespace kvw
