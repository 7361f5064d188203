#include "cli/cli_app.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/terminal_frontend.h"
#include "command/decoder.h"
#include "command/file_information.h"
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

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

std::string JsonNumber(const FileParameter& p) {
    if (p.isInteger) return std::to_string(static_cast<long long>(p.value));
    if (!std::isfinite(p.value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", p.value);
    return text;
}

// Integers with "%d" and floats with "%f", as the parameter editor shows them.
std::string ParameterText(const FileParameter& p) {
    char text[64];
    if (p.isInteger) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(p.value));
    } else {
        std::snprintf(text, sizeof text, "%f", p.value);
    }
    return text;
}

void PrintInformation(const FileInformation& info, std::ostream& out) {
    const FileTypeInfo& t = info.type;
    out << "File name: " << info.name << '\n'
        << "File type: " << info.typeName << '\n'
        << "Nb dim: " << t.nbdim << '\n'
        << "Dimensions: " << info.dimensionsText << '\n';
    if (t.nbdim == 3) out << "3D order: " << info.orderName << '\n';
    out << "Comment: " << t.comment << '\n';
    if (!info.identification.empty()) out << "Identification: " << info.identification << '\n';
    for (const auto& p : info.parameters) out << p.name << ": " << ParameterText(p) << '\n';
}

void PrintInformationJson(const FileInformation& info, std::ostream& out) {
    const FileTypeInfo& t = info.type;
    out << "{\"file\": " << JsonString(info.name) << ", \"type\": " << JsonString(info.typeName)
        << ", \"kind\": " << t.kind << ", \"swapped\": " << (t.swapped != 0 ? "true" : "false")
        << ", \"nbdim\": " << t.nbdim << ", \"dimensions\": " << JsonString(info.dimensionsText)
        << ", \"lx\": " << t.lx << ", \"ly\": " << t.ly << ", \"lz\": " << t.lz;
    if (t.nbdim == 3) out << ", \"order\": " << JsonString(info.orderName);
    out << ", \"comment\": " << JsonString(t.comment);
    if (!info.identification.empty()) out << ", \"identification\": " << JsonString(info.identification);
    out << ", \"parameters\": {";
    for (std::size_t i = 0; i < info.parameters.size(); ++i) {
        out << (i == 0 ? "" : ", ") << JsonString(info.parameters[i].name) << ": " << JsonNumber(info.parameters[i]);
    }
    out << "}}\n";
}

int RunInfo(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
    TerminalFrontend frontend(err);
    Context context(frontend);
    FileInformation info;
    if (const int status = InspectFile(context.table, file, info); status != kOk) {
        ReportLibraryError(context, status);
        return kExitFailed;
    }
    if (json) {
        PrintInformationJson(info, out);
    } else {
        PrintInformation(info, out);
    }
    return kExitOk;
}

int RunHeader(const std::string& file, std::ostream& out, std::ostream& err) {
    std::vector<std::string> cards;
    if (const int status = ReadFitsHeaderCards(file, cards); status != kOk) {
        err << ErrorMessage(status) << '\n';
        return kExitFailed;
    }
    for (const auto& card : cards) out << card << '\n';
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

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out, err);
        return code == 0 ? kExitOk : kExitUsage;
    }
    if (run->parsed()) return RunCommand(command, out, err);
    if (info->parsed()) return RunInfo(file, json, out, err);
    if (header->parsed()) return RunHeader(file, out, err);
    return kExitUsage;
}

}  // namespace kvw
