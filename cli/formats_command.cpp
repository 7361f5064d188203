/*
 * Lists the format catalogues for `kvwft formats`. Four fixed sections (3-D inputs and outputs,
 * 2-D inputs and outputs) each scan every format code, keep those the input or output catalogue
 * defines, and, for image sections, only codes with a 2-D form. Each kept code becomes a row with
 * its ordering, printed either as a fixed-width table or as one JSON object with one array per
 * section.
 */
#include "cli/formats_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/json_text.h"
#include "filesys/format_catalogue.h"

namespace kvw {
namespace {

struct Section {
    const char* key;      // the JSON member
    const char* heading;  // the text listing's title
    bool output;
    bool image;
};

// The order of this array is the order of the sections in both listings.
constexpr Section kSections[] = {
    {"inputs_3d", "3-D inputs: tin= of 3D3D and 3Ds", false, false},
    {"outputs_3d", "3-D outputs: tout= of 3D3D and s3D", true, false},
    {"inputs_2d", "2-D inputs: tin= of 2D2D and s3D (the slices)", false, true},
    {"outputs_2d", "2-D outputs: tout= of 2D2D and 3Ds (the slices)", true, true},
};

struct Row {
    FormatCode code;
    const FormatDescriptor* format;
    const char* ordering;
};

std::vector<Row> RowsOf(const Section& section) {
    std::vector<Row> rows;
    for (FormatCode code = 0; code < kFormatCodeCount; ++code) {
        const FormatDescriptor* format = section.output ? OutputFormat(code) : InputFormat(code);
        // Codes without a descriptor on this side are gaps in the catalogue and produce no row.
        if (format == nullptr) continue;
        if (section.image && !(section.output ? Is2DOutputCode(code) : Is2DInputCode(code))) continue;
        // Output orderings come from the kOutputByChannels table (1 meaning by channels); input
        // orderings from InputByChannels.
        const bool byChannels = section.output ? kOutputByChannels[code] == 1 : InputByChannels(code);
        rows.push_back({code, format, section.image ? "image" : (byChannels ? "channels" : "spectra")});
    }
    return rows;
}

void PrintText(std::ostream& out) {
    bool firstSection = true;
    for (const Section& section : kSections) {
        if (!firstSection) out << '\n';
        firstSection = false;
        out << section.heading << '\n';
        char line[256];
        std::snprintf(line, sizeof line, "%4s  %-14s  %-8s  %-19s  %-21s  %s", "code", "name", "ordering", "values",
                      "byte order", "extensions");
        out << line << '\n';
        for (const Row& row : RowsOf(section)) {
            const FormatDescriptor& f = *row.format;
            // The "%.*s" precision is needed because string_view text has no terminating zero;
            // widths only pad, so a longer name widens its column, and the whole line is cut at
            // 255 characters.
            std::snprintf(line, sizeof line, "%4d  %-14.*s  %-8s  %-19.*s  %-21.*s  %.*s", row.code,
                          static_cast<int>(f.name.size()), f.name.data(), row.ordering,
                          static_cast<int>(f.values.size()), f.values.data(), static_cast<int>(f.byteOrder.size()),
                          f.byteOrder.data(), static_cast<int>(f.extensions.size()), f.extensions.data());
            out << line << '\n';
        }
    }
}

void PrintJson(std::ostream& out) {
    out << '{';
    bool firstSection = true;
    for (const Section& section : kSections) {
        out << (firstSection ? "" : ", ") << JsonString(section.key) << ": [";
        firstSection = false;
        bool firstRow = true;
        for (const Row& row : RowsOf(section)) {
            const FormatDescriptor& f = *row.format;
            out << (firstRow ? "" : ", ") << "{\"code\": " << row.code << ", \"name\": " << JsonString(f.name)
                << ", \"ordering\": " << JsonString(row.ordering) << ", \"values\": " << JsonString(f.values)
                << ", \"byte_order\": " << JsonString(f.byteOrder) << ", \"extensions\": " << JsonString(f.extensions)
                << ", \"description\": " << JsonString(f.description);
            // A bitpix of 0 means the format has none, and the member is then left out.
            if (f.bitpix != 0) out << ", \"bitpix\": " << f.bitpix;
            out << '}';
            firstRow = false;
        }
        out << ']';
    }
    out << "}\n";
}

}  // namespace

int RunFormats(bool json, std::ostream& out) {
    if (json) {
        PrintJson(out);
    } else {
        PrintText(out);
    }
    return kExitOk;
}

}  // namespace kvw
