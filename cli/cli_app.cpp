#include "cli/cli_app.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/inspect_commands.h"
#include "cli/terminal_frontend.h"
#include "command/decoder.h"
#include "engine/context.h"
#include "filesys/format_catalogue.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

std::string WithDescription(int code, std::string_view description) {
    std::string text = std::to_string(code);
    if (!description.empty()) text += " (" + std::string(description) + ")";
    return text;
}

void PrintJob(const ConversionJob& job, std::ostream& out) {
    out << "command: " << job.commandText << '\n'
        << "kind: " << job.kindWord << " (" << job.kindLabel << ")\n"
        << "tin: " << WithDescription(job.tin, DescribeInputCode(job.tin)) << '\n'
        << "tout: " << WithDescription(job.tout, DescribeOutputCode(job.tout)) << '\n'
        << "fin: " << job.fin << '\n'
        << "fout: " << job.fout << '\n'
        << "lx: " << job.lx << '\n'
        << "ly: " << job.ly << '\n'
        << "nc: " << job.nc << '\n'
        << "first: " << job.first << '\n'
        << "cfht: " << job.cfht << '\n'
        << "a: " << job.a << '\n'
        << "b: " << job.b << '\n'
        << "dd: " << job.defaultDirectory << '\n';
}

int RunCommand(const std::string& command, std::ostream& out, std::ostream& err) {
    TerminalFrontend frontend(err);
    Context context(frontend);
    context.job.commandText = command;
    const int result = Decode(context, 0);
    if (result == kDecodeError) return kExitFailed;
    if (result == kDecodeNothingToDo) {
        out << "nothing to execute";
        if (!context.job.defaultDirectory.empty()) out << " (dd: " << context.job.defaultDirectory << ")";
        out << '\n';
        return kExitOk;
    }
    PrintJob(context.job, out);
    return kExitOk;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"KVwFT: translates astronomical images and data cubes between file formats", "kvwft"};
    app.set_version_flag("--version", std::string("kvwft ") + KVWFT_VERSION);
    app.require_subcommand(1);

    std::string command;
    CLI::App* run = app.add_subcommand("run", "Decode and execute one DIZODIRU command");
    run->add_option("COMMAND", command, "the command, such as 'DIZODIRU 2D2D tin=3 tout=0 fin=a.fit fout=a.kv2 ;'")
        ->required();

    std::string file;
    bool json = false;
    CLI::App* info = app.add_subcommand("info", "Identify a data file and list its parameters");
    info->add_option("FILE", file, "the data file")->required();
    info->add_flag("--json", json, "one JSON object instead of text");
    CLI::App* header = app.add_subcommand("header", "List the primary header of a FITS file, card by card");
    header->add_option("FILE", file, "the FITS file")->required();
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
    if (run->parsed()) return RunCommand(command, out, err);
    if (info->parsed()) return RunInfo(file, json, out, err);
    if (header->parsed()) return RunHeader(file, out, err);
    if (minmax->parsed()) return RunMinMax(file, out, err);
    if (dump->parsed()) return RunDump(file, coordinates, settings, out, err);
    return kExitUsage;
}

}  // namespace kvw
