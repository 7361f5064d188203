/*
 * Implements `info`, `header`, `minmax` and `dump`. Each runner builds a TerminalFrontend and
 * Context, calls the library, maps its status to an exit status, and prints the result as text,
 * JSON or CSV. `info` adds a world coordinate summary read from a FITS header, which
 * InformationJson places inside the JSON object. `dump` validates coordinates and `--set` edits
 * against the file's sizes, saves any edits, then reads the values back so the listing shows the
 * file as it now is.
 */
#include "cli/inspect_commands.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

#include "cli/cli_app.h"
#include "cli/json_text.h"
#include "cli/terminal_frontend.h"
#include "command/dump.h"
#include "command/file_information.h"
#include "command/min_max.h"
#include "filesys/fits_header_transfer.h"
#include "filesys/format_catalogue.h"
#include "filesys/status_codes.h"
#include "filesys/status_context.h"

namespace kvw {
namespace {

std::string JsonNumber(const FileParameter& p) {
    // Integer parameters print without a fraction, so a value of 3 gives "3" rather than a float
    // text.
    if (p.isInteger) return std::to_string(static_cast<long long>(p.value));
    return JsonFloat(p.value);
}

// Integers with "%d" and floats with "%f", as the parameter editor shows them.
std::string ParameterText(const FileParameter& p) {
    char text[64];
    if (p.isInteger) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(p.value));
    } else {
        // "%f" always prints six decimals: 0.5 is shown as "0.500000".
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
    // The closing pair ends the parameters and the object; InformationJson relies on the object's
    // last '}' being this final one.
    out << "}}\n";
}

// The primary world coordinate description of a FITS file, axis by axis;
// empty for other files and for FITS files without one.
std::vector<WcsAxisSummary> WcsOf(const std::string& file, const FileInformation& info) {
    const int kind = info.type.kind;
    std::string records;
    // Only FITS value kinds and kFitsOther are read, and a header that cannot be read yields no
    // summary rather than an error.
    if (!(IsFitsValueKind(kind) || IsKind(kind, FileKind::kFitsOther)) || ReadFitsHeaderRecords(file, records) != kOk) return {};
    return SummariseWcs(records);
}

std::string WcsNumber(double value) {
    char text[32];
    // "%.15g" keeps up to 15 significant digits without trailing zeros, so the text is also a
    // valid JSON number for finite values.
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
    // The leading comma is there because this text is spliced into an existing object after its
    // other members.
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

std::string InformationJson(const std::string& file, const FileInformation& info) {
    std::ostringstream text;
    PrintInformationJson(info, text);
    std::string object = text.str();
    // The summary goes inside the object, after everything else.
    const std::size_t end = object.rfind('}');
    std::ostringstream summary;
    if (const std::vector<WcsAxisSummary> wcs = WcsOf(file, info); !wcs.empty()) PrintWcsJson(wcs, summary);
    return object.substr(0, end) + summary.str() + object.substr(end);
}

int RunInfo(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
    TerminalFrontend frontend(out, err);
    Context context(frontend);
    FileInformation info;
    // A failed inspection is reported through the context and exits with 1.
    if (const int status = InspectFile(context.table, file, info); status != kOk) {
        ReportLibraryError(context, status, file);
        return kExitFailed;
    }
    if (json) {
        out << InformationJson(file, info);
    } else {
        PrintInformation(info, out);
        PrintWcs(WcsOf(file, info), out);
    }
    return kExitOk;
}

int RunHeader(const std::string& file, std::ostream& out, std::ostream& err) {
    std::vector<std::string> cards;
    if (const int status = ReadFitsHeaderCards(file, cards); status != kOk) {
        // StatusContext is given errno as it stands just after the read failed, to describe the
        // cause.
        err << ErrorMessage(status) << '\n' << StatusContext(status, file, errno) << '\n';
        return kExitFailed;
    }
    // Every FITS file begins with SIMPLE; anything else would be binary data
    // printed on the terminal.
    if (cards.empty() || cards.front().compare(0, 9, "SIMPLE  =") != 0) {
        err << "kvwft header: " << file << " is not a FITS file (it does not begin with SIMPLE =)\n";
        return kExitFailed;
    }
    for (const auto& card : cards) out << card << '\n';
    return kExitOk;
}

namespace {

// The FITS pixel (NAXIS1, NAXIS2, NAXIS3 from 1) of an extreme found at the
// program's x, y (0 at the top line) and channel z: FITS counts rows from the
// bottom, and a cube by spectra has the channel as its first axis.
std::vector<int> FitsPixel(const MinMaxResult& r, int x, int y, int z) {
    // An image's FITS row counts from the bottom: with ly 100, the top line y 0 is row 100.
    if (r.nbdim == 2) return {x + 1, r.ly - y};
    // A cube by spectra puts the channel first, so z 4, x 9, y 0 with ly 100 give (5, 10, 100).
    if (r.byChannels == 0) return {z + 1, x + 1, r.ly - y};
    return {x + 1, y + 1, z + 1};  // the search reads channel planes bottom up
}

std::string JoinedInts(const std::vector<int>& values, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) text += (i == 0 ? "" : separator) + std::to_string(values[i]);
    return text;
}

void PrintMinMax(const std::string& file, const MinMaxResult& r, ListingFormat format, std::ostream& out) {
    const bool fits = IsFitsValueKind(r.kind);
    struct Extreme {
        const char* name;
        const char* label;  // the dialog's word
        float value;
        int x, y, z;
    };
    const Extreme extremes[] = {{"min", "Mini", r.min, r.minX, r.minY, r.minZ},
                                {"max", "Maxi", r.max, r.maxX, r.maxY, r.maxZ}};
    // The search leaves minX negative when it found no value, and then no position is printed.
    const bool found = r.minX >= 0;  // every value blank: no extreme at all
    switch (format) {
        case ListingFormat::kText:
            // MinMaxLines supplies the text lines; FITS pixel positions follow only when an
            // extreme exists.
            for (const auto& line : MinMaxLines(r)) out << line << '\n';
            if (fits && found) {
                for (const Extreme& e : extremes) {
                    out << e.label << " at FITS pixel ("
                        << JoinedInts(FitsPixel(r, e.x, e.y, e.z), ", ") << ")\n";
                }
            }
            return;
        case ListingFormat::kJson:
            out << "{\"file\": " << JsonString(file) << ", \"scanned\": " << r.scanned << ", \"nulls\": " << r.nulls;
            for (const Extreme& e : extremes) {
                out << ", \"" << e.name << "\": ";
                // Both extremes become JSON null, keeping the object's shape the same when nothing
                // was found.
                if (!found) {
                    out << "null";
                    continue;
                }
                // Positions are shown from 1, while the search reports them from 0.
                out << "{\"value\": " << JsonFloat(e.value) << ", \"x\": " << e.x + 1 << ", \"y\": " << e.y + 1;
                if (r.nbdim == 3) out << ", \"channel\": " << e.z + 1;
                if (fits) out << ", \"fits_pixel\": [" << JoinedInts(FitsPixel(r, e.x, e.y, e.z), ", ") << "]";
                out << '}';
            }
            out << "}\n";
            return;
        case ListingFormat::kCsv:
            out << "extreme,value,x,y,channel,fits_naxis1,fits_naxis2,fits_naxis3\n";
            for (const Extreme& e : extremes) {
                if (!found) continue;
                std::vector<int> pixel = fits ? FitsPixel(r, e.x, e.y, e.z) : std::vector<int>{};
                // Padding to three with zeros lets the loop index every column; non-FITS files and
                // images leave the unused columns empty.
                pixel.resize(3, 0);
                out << e.name << ',' << JsonFloat(e.value) << ',' << e.x + 1 << ',' << e.y + 1 << ','
                    << (r.nbdim == 3 ? std::to_string(e.z + 1) : "") << ',';
                for (std::size_t i = 0; i < 3; ++i) {
                    const bool shown = fits && (i < 2 || r.nbdim == 3);
                    out << (shown ? std::to_string(pixel[i]) : "") << (i < 2 ? "," : "\n");
                }
            }
            return;
    }
}

}  // namespace

// The interrupt handler makes Ctrl-C stop the search, which ends with exit status 130; any other
// failure gives 1.
int RunMinMax(const std::string& file, ListingFormat format, std::ostream& out, std::ostream& err) {
    TerminalFrontend frontend(out, err);
    TerminalFrontend::InstallInterruptHandler();  // Ctrl-C is the window's Abort button
    Context context(frontend);
    MinMaxResult result;
    const int status = SearchMinMax(context, file, result);
    if (status == kSearchStopped) return kExitAborted;
    if (status != kOk) return kExitFailed;
    PrintMinMax(file, result, format, out);
    return kExitOk;
}

namespace {

// "I=VALUE" with I from 1 to count and VALUE a decimal number.
bool ParseSetting(const std::string& setting, std::size_t count, std::size_t& index, float& value) {
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos) return false;
    std::size_t i = 0;
    const char* end = setting.data() + equals;
    // Parsing into an unsigned type makes from_chars refuse a minus sign, so "-1=2" fails here.
    auto r = std::from_chars(setting.data(), end, i);
    if (r.ec != std::errc() || r.ptr != end || i < 1 || i > count) return false;
    const char* valueBegin = end + 1;
    // from_chars does not accept '+', so one is skipped by hand: "3=+1.5" becomes index 2 and
    // value 1.5.
    if (valueBegin < setting.data() + setting.size() && *valueBegin == '+') ++valueBegin;
    const char* valueEnd = setting.data() + setting.size();
    // The general format accepts fixed or exponent form, so "3=2.5e1" stores 25; the whole rest
    // must be consumed, and an empty value fails.
    r = std::from_chars(valueBegin, valueEnd, value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != valueEnd) return false;
    index = i - 1;
    return true;
}

}  // namespace

namespace {

// A coordinate as typed, which must be a whole number from 1 to `limit`.
std::optional<int> Coordinate(const std::string& text, int limit) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The entire text must be a number from 1 to `limit`: "0", "5x" and a value past the edge all
    // fail.
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > limit) return std::nullopt;
    return value;
}

void PrintDump(const DumpFile& file, DumpPoint point, const std::vector<float>& values, ListingFormat format,
               std::ostream& out) {
    switch (format) {
        case ListingFormat::kText:
            for (const auto& line : DumpListing(file, point, values)) out << line << '\n';
            return;
        case ListingFormat::kJson:
            out << "{\"file\": " << JsonString(file.name);
            if (file.nbdim == 2) {
                // An image is addressed by its line alone; a cube by x and y.
                out << ", \"line\": " << point.first;
            } else {
                out << ", \"x\": " << point.first << ", \"y\": " << point.second;
            }
            out << ", \"values\": [";
            for (std::size_t i = 0; i < values.size(); ++i) out << (i == 0 ? "" : ", ") << JsonFloat(values[i]);
            out << "]}\n";
            return;
        case ListingFormat::kCsv:
            out << "index,value\n";
            // CSV indexes start at 1, matching the `--set` numbering.
            for (std::size_t i = 0; i < values.size(); ++i) out << i + 1 << ',' << JsonFloat(values[i]) << '\n';
            return;
    }
}

}  // namespace

int RunDump(const std::string& file, const std::vector<std::string>& coordinates,
            const std::vector<std::string>& settings, ListingFormat format, std::ostream& out, std::ostream& err) {
    TerminalFrontend frontend(out, err);
    Context context(frontend);
    DumpFile dumpFile;
    if (OpenDumpFile(context, file, dumpFile, true) != kOk) return kExitFailed;
    const bool image = dumpFile.nbdim == 2;
    // The word count is checked here, once the file says whether it is an image or a cube.
    if (coordinates.size() != (image ? 1u : 2u)) {
        err << "kvwft dump: " << file << (image ? " is an image: give LINE\n" : " is a cube: give X Y\n");
        return kExitUsage;
    }
    const char* names[] = {image ? "LINE" : "X", "Y"};
    // An image line is chosen among ly lines; a cube's X and Y are bounded by lx and ly. For an
    // image the second slot of `point` stays 1.
    const int limits[] = {image ? dumpFile.ly : dumpFile.lx, dumpFile.ly};
    int point[2] = {1, 1};
    for (std::size_t i = 0; i < coordinates.size(); ++i) {
        const std::optional<int> c = Coordinate(coordinates[i], limits[i]);
        if (!c) {
            err << "kvwft dump: " << names[i] << " " << coordinates[i] << " is outside 1.." << limits[i] << '\n';
            return kExitUsage;
        }
        point[i] = *c;
    }
    const DumpPoint at{point[0], point[1]};
    if (!settings.empty()) {
        // Edits are refused when the file reports an ordering by channels.
        if (dumpFile.byChannels != 0) {
            err << "kvwft dump: --set changes cubes ordered by spectra only\n";
            return kExitUsage;
        }
        // An image line holds lx values and a cube spectrum lz, so these are the valid indexes for
        // `--set`.
        const std::size_t count = static_cast<std::size_t>(image ? dumpFile.lx : dumpFile.lz);
        std::vector<std::optional<float>> edits(count);
        // Every setting is parsed before anything is saved, so one bad setting leaves the file
        // unchanged. A later setting for the same index replaces an earlier one.
        for (const auto& setting : settings) {
            std::size_t index = 0;
            float value = 0.0f;
            if (!ParseSetting(setting, count, index, value)) {
                err << "kvwft dump: --set " << setting << ": expected I=VALUE with I from 1 to " << count << '\n';
                return kExitUsage;
            }
            edits[index] = value;
        }
        // Unset entries stay empty optionals, so only the indexes given are written.
        if (SaveDumpValues(context, dumpFile, at, edits) != kOk) return kExitFailed;
    }
    std::vector<float> values;
    // The values are read after any save, so the listing shows what the file now holds.
    const int read = ReadDumpValues(context, dumpFile, at, values);
    if (read != kOk) return kExitFailed;
    PrintDump(dumpFile, at, values, format, out);
    return kExitOk;
}

}  // namespace kvw
