#include "cli/inspect_commands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

#include "cli/cli_app.h"
#include "cli/terminal_frontend.h"
#include "command/dump.h"
#include "command/file_information.h"
#include "command/min_max.h"
#include "filesys/fits_header_transfer.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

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
    if (!info.orderFrom.empty()) out << "3D order from: " << info.orderFrom << '\n';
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
    if (!info.orderFrom.empty()) out << ", \"order_from\": " << JsonString(info.orderFrom);
    out << ", \"comment\": " << JsonString(t.comment);
    if (!info.identification.empty()) out << ", \"identification\": " << JsonString(info.identification);
    out << ", \"parameters\": {";
    for (std::size_t i = 0; i < info.parameters.size(); ++i) {
        out << (i == 0 ? "" : ", ") << JsonString(info.parameters[i].name) << ": " << JsonNumber(info.parameters[i]);
    }
    out << "}}\n";
}

// The primary world coordinate description of a FITS file, axis by axis;
// empty for other files and for FITS files without one.
std::vector<WcsAxisSummary> WcsOf(const std::string& file, const FileInformation& info) {
    const int kind = info.type.kind;
    std::string records;
    if (kind < 2 || kind > 7 || ReadFitsHeaderRecords(file, records) != kOk) return {};
    return SummariseWcs(records);
}

std::string WcsNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

void PrintWcs(const std::vector<WcsAxisSummary>& axes, std::ostream& out) {
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const WcsAxisSummary& a = axes[i];
        out << "WCS axis " << i + 1 << ": " << (a.type.empty() ? "(linear)" : a.type);
        if (!a.unit.empty()) out << " [" << a.unit << "]";
        out << ", " << WcsNumber(a.referenceValue) << " at pixel " << WcsNumber(a.referencePixel) << ", step "
            << WcsNumber(a.increment) << '\n';
    }
}

void PrintWcsJson(const std::vector<WcsAxisSummary>& axes, std::ostream& out) {
    out << ", \"wcs\": [";
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const WcsAxisSummary& a = axes[i];
        out << (i == 0 ? "" : ", ") << "{\"type\": " << JsonString(a.type) << ", \"unit\": " << JsonString(a.unit)
            << ", \"crval\": " << WcsNumber(a.referenceValue) << ", \"crpix\": " << WcsNumber(a.referencePixel)
            << ", \"cdelt\": " << WcsNumber(a.increment) << "}";
    }
    out << "]";
}

}  // namespace

int RunInfo(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
    TerminalFrontend frontend(out, err);
    Context context(frontend);
    FileInformation info;
    if (const int status = InspectFile(context.table, file, info); status != kOk) {
        ReportLibraryError(context, status);
        return kExitFailed;
    }
    const std::vector<WcsAxisSummary> wcs = WcsOf(file, info);
    if (json) {
        std::ostringstream text;
        PrintInformationJson(info, text);
        std::string object = text.str();
        // The summary goes inside the object, after everything else.
        const std::size_t end = object.rfind('}');
        std::ostringstream summary;
        if (!wcs.empty()) PrintWcsJson(wcs, summary);
        out << object.substr(0, end) << summary.str() << object.substr(end);
    } else {
        PrintInformation(info, out);
        PrintWcs(wcs, out);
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

int RunMinMax(const std::string& file, std::ostream& out, std::ostream& err) {
    TerminalFrontend frontend(out, err);
    TerminalFrontend::InstallInterruptHandler();  // Ctrl-C is the window's Abort button
    Context context(frontend);
    MinMaxResult result;
    const int status = SearchMinMax(context, file, result);
    if (status == kSearchStopped) return kExitAborted;
    if (status != kOk) return kExitFailed;
    for (const auto& line : MinMaxLines(result)) out << line << '\n';
    return kExitOk;
}

namespace {

// "I=VALUE" with I from 1 to count and VALUE a decimal number.
bool ParseSetting(const std::string& setting, std::size_t count, std::size_t& index, float& value) {
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos) return false;
    std::size_t i = 0;
    const char* end = setting.data() + equals;
    auto r = std::from_chars(setting.data(), end, i);
    if (r.ec != std::errc() || r.ptr != end || i < 1 || i > count) return false;
    const char* valueBegin = end + 1;
    if (valueBegin < setting.data() + setting.size() && *valueBegin == '+') ++valueBegin;
    const char* valueEnd = setting.data() + setting.size();
    r = std::from_chars(valueBegin, valueEnd, value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != valueEnd) return false;
    index = i - 1;
    return true;
}

}  // namespace

int RunDump(const std::string& file, const std::vector<std::string>& coordinates,
            const std::vector<std::string>& settings, std::ostream& out, std::ostream& err) {
    TerminalFrontend frontend(out, err);
    Context context(frontend);
    DumpFile dumpFile;
    const int status = OpenDumpFile(context, file, dumpFile);
    if (status == kDumpByChannels) {
        for (const char* text : kDumpByChannelsTexts) err << text << '\n';
        return kExitFailed;
    }
    if (status != kOk) return kExitFailed;
    DumpPoint point;
    if (dumpFile.nbdim == 2) {
        point.first = ParseDumpCoordinate(coordinates.at(0), dumpFile.ly);
    } else {
        point.first = ParseDumpCoordinate(coordinates.at(0), dumpFile.lx);
        point.second = ParseDumpCoordinate(coordinates.size() > 1 ? coordinates[1] : "", dumpFile.ly);
    }
    if (!settings.empty()) {
        const std::size_t count = static_cast<std::size_t>(dumpFile.nbdim == 2 ? dumpFile.lx : dumpFile.lz);
        std::vector<std::optional<float>> edits(count);
        for (const auto& setting : settings) {
            std::size_t index = 0;
            float value = 0.0f;
            if (!ParseSetting(setting, count, index, value)) {
                err << "kvwft dump: --set " << setting << ": expected I=VALUE with I from 1 to " << count << '\n';
                return kExitUsage;
            }
            edits[index] = value;
        }
        if (SaveDumpValues(context, dumpFile, point, edits) != kOk) return kExitFailed;
    }
    std::vector<float> values;
    const int read = ReadDumpValues(context, dumpFile, point, values);
    for (const auto& line : DumpListing(dumpFile, point, values)) out << line << '\n';
    return read == kOk ? kExitOk : kExitFailed;
}

}  // namespace kvw
