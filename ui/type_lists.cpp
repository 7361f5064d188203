/*
 * Holds the fixed tables behind the four conversion pages. Each page has input and output type
 * lists, description lines and file-dialog captions, and each format code has a filter entry for
 * cubes and for images. CodeOf turns a list selection into a format code: it uses the index itself
 * when a list has no code array, and the parallel code array otherwise. ConversionPageOf indexes
 * kPages by the kind's value. Filter entries have the form "label|patterns", and FilterText
 * appends the all-files choice.
 */
#include "ui/type_lists.h"

#include <array>
#include <string>

namespace kvw::ui {
namespace {

using namespace std::string_view_literals;

// Has no code array, so the list index is the format code and the lines must stay in code order 0
// to 13.
constexpr std::array kInput3D3D = {
    "KORVAw (PC,Unix)   .KV3  floats 32    ordered by spectra  (default)"sv,
    "KORVA old          .VK3  integers 16  ordered by spectra"sv,
    "Zyn compressed     .     any type     ordered by channels"sv,
    "FITS 3D            .FIT  any type     ordered by spectra (uncommon)"sv,
    "FITS 3D            .FIT  any type     ordered by channels (usual)"sv,
    "KORVAw (PC,Unix)   .KV3  floats 32    ordered by channels (uncommon)"sv,
    "Binary or IDL PC         integers 16  ordered by spectra"sv,
    "Binary or IDL PC         floats 32    ordered by spectra"sv,
    "Binary or IDL PC         integers 16  ordered by channels"sv,
    "Binary or IDL PC         floats 32    ordered by channels"sv,
    "Binary or IDL Unix       integers 16  ordered by spectra"sv,
    "Binary or IDL Unix       floats 32    ordered by spectra"sv,
    "Binary or IDL Unix       integers 16  ordered by channels"sv,
    "Binary or IDL Unix       floats 32    ordered by channels"sv,
};

// Also indexed directly by format code, so the order must match kInput3D3D line for line.
constexpr std::array kInput3Ds = {
    "KORVAw (PC, Unix)  .KV3  floats 32    ordered by spectra  (default)"sv,
    "KORVA old          .VK3  integers 16  ordered by spectra"sv,
    "Zyn compressed     .     any type     ordered by channels"sv,
    "FITS 3D            .FIT  any type     ordered by spectra"sv,
    "FITS 3D            .FIT  any type     ordered by channels"sv,
    "KORVAw (PC, Unix)  .KV3  floats 32    ordered by channels (uncommon)"sv,
    "Binary or IDL PC         integers 16  ordered by spectra"sv,
    "Binary or IDL PC         floats 32    ordered by spectra"sv,
    "Binary or IDL PC         integers 16  ordered by channels"sv,
    "Binary or IDL PC         floats 32    ordered by channels"sv,
    "Binary or IDL Unix       integers 16  ordered by spectra"sv,
    "Binary or IDL Unix       floats 32    ordered by spectra"sv,
    "Binary or IDL Unix       integers 16  ordered by channels"sv,
    "Binary or IDL Unix       floats 32    ordered by channels"sv,
};

// Output codes 0 to 23 in order; the first fourteen match the input codes, and the rest add FITS
// data types and the swapped KORVAw variants.
constexpr std::array kOutput3D3D = {
    "KORVAw (PC)        .KV3  floats 32    ordered by spectra  (default)"sv,
    "KORVA old          .VK3  integers 16  ordered by spectra"sv,
    "Zyn compressed     .     new          ordered by channels"sv,
    "FITS 3D            .FIT  floats -32   ordered by spectra (uncommon)"sv,
    "FITS 3D            .FIT  floats -32   ordered by channels (usual)"sv,
    "KORVAw (PC)        .KV3  floats 32    ordered by channels (uncommon)"sv,
    "Binary or IDL PC         integers 16  ordered by spectra"sv,
    "Binary or IDL PC         floats 32    ordered by spectra"sv,
    "Binary or IDL PC         integers 16  ordered by channels"sv,
    "Binary or IDL PC         floats 32    ordered by channels"sv,
    "Binary or IDL Unix       integers 16  ordered by spectra"sv,
    "Binary or IDL Unix       floats 32    ordered by spectra"sv,
    "Binary or IDL Unix       integers 16  ordered by channels"sv,
    "Binary or IDL Unix       floats 32    ordered by channels"sv,
    "FITS 3D            .FIT  floats -64   ordered by spectra"sv,
    "FITS 3D            .FIT  floats -64   ordered by channels"sv,
    "FITS 3D            .FIT  integers 8   ordered by spectra"sv,
    "FITS 3D            .FIT  integers 8   ordered by channels"sv,
    "FITS 3D            .FIT  integers 16  ordered by spectra"sv,
    "FITS 3D            .FIT  integers 16  ordered by channels"sv,
    "FITS 3D            .FIT  integers 32  ordered by spectra"sv,
    "FITS 3D            .FIT  integers 32  ordered by channels"sv,
    "KORVAw (Unix)      .KV3  floats 32 swapped and by spectra"sv,
    "KORVAw (Unix)      .KV3  floats 32 swapped and by channels"sv,
};

constexpr std::array kOutputs3D = {
    "KORVAw (PC)        .KV3  floats 32    ordered by spectra  (default)"sv,
    "KORVA old          .VK3  integers 16  ordered by spectra"sv,
    "Zyn compressed     .     new          ordered by channels"sv,
    "FITS 3D            .FIT  floats -32   ordered by spectra"sv,
    "FITS 3D            .FIT  floats -32   ordered by channels"sv,
    "KORVAw (PC)        .KV3  floats 32    ordered by channels (uncommon)"sv,
    "Binary or IDL PC         integers 16  ordered by spectra"sv,
    "Binary or IDL PC         floats 32    ordered by spectra"sv,
    "Binary or IDL PC         integers 16  ordered by channels"sv,
    "Binary or IDL PC         floats 32    ordered by channels"sv,
    "Binary or IDL Unix       integers 16  ordered by spectra"sv,
    "Binary or IDL Unix       floats 32    ordered by spectra"sv,
    "Binary or IDL Unix       integers 16  ordered by channels"sv,
    "Binary or IDL Unix       floats 32    ordered by channels"sv,
    "FITS 3D            .FIT  floats -64   ordered by spectra"sv,
    "FITS 3D            .FIT  floats -64   ordered by channels"sv,
    "FITS 3D            .FIT  integers 8   ordered by spectra"sv,
    "FITS 3D            .FIT  integers 8   ordered by channels"sv,
    "FITS 3D            .FIT  integers 16  ordered by spectra"sv,
    "FITS 3D            .FIT  integers 16  ordered by channels"sv,
    "FITS 3D            .FIT  integers 32  ordered by spectra"sv,
    "FITS 3D            .FIT  integers 32  ordered by channels"sv,
    "KORVAw (Unix)      .KV3  floats 32 swapped and by spectra"sv,
    "KORVAw (Unix)      .KV3  floats 32 swapped and by channels"sv,
};

// Only seven of the format codes have a 2D input form; kInput2D2DCodes gives the code for each
// line.
constexpr std::array kInput2D2D = {
    "KORVAw (PC, Unix)  .KV2         Floats 32"sv,
    "KORVA old          .VK2         Integers 16"sv,
    "FITS 2D            .FIT/.FITS   any type"sv,
    "Binary or IDL PC                Integers 16"sv,
    "Binary or IDL PC                Floats 32"sv,
    "Binary or IDL Unix              Integers 16"sv,
    "Binary or IDL Unix              Floats 32"sv,
};
// Parallel to kInput2D2D, so both arrays must keep the same length and order; index 5, "Binary or
// IDL Unix Integers 16", gives code 10.
constexpr std::array kInput2D2DCodes = {0, 1, 3, 6, 7, 10, 11};

// Same labels as the 2D input list, but mapped through kInputs3DCodes; index 3 gives code 8
// instead of 6.
constexpr std::array kInputs3D = {
    "KORVAw (PC, Unix)  .KV2  Floats 32"sv,
    "KORVA old          .VK2  Integers 16"sv,
    "FITS 2D            .FIT  any type"sv,
    "Binary or IDL PC         Integers 16"sv,
    "Binary or IDL PC         Floats 32"sv,
    "Binary or IDL Unix       Integers 16"sv,
    "Binary or IDL Unix       Floats 32"sv,
};
// Slices are images of one channel each: raw slices count as ordered by channels.
constexpr std::array kInputs3DCodes = {0, 1, 3, 8, 9, 12, 13};

// Mapped through kImageOutputCodes; index 7, "Floats -64", gives code 14.
constexpr std::array kOutput2D2D = {
    "KORVAw (PC)        .KV2         Floats 32"sv,
    "KORVA old          .VK2         Integers 16"sv,
    "FITS 2D            .FIT/.FITS   Floats -32 (usual)"sv,
    "Binary or IDL PC                Integers16"sv,
    "Binary or IDL PC                Floats 32"sv,
    "Binary or IDL Unix              Integers 16"sv,
    "Binary or IDL Unix              Floats 32"sv,
    "FITS 2D            .FIT/.FITS   Floats -64"sv,
    "FITS 2D            .FIT/.FITS   Integers 8"sv,
    "FITS 2D            .FIT/.FITS   Integers 16"sv,
    "FITS 2D            .FIT/.FITS   Integers 32"sv,
    "KORVAw (Unix)      .KV2         Floats 32 (swapped)"sv,
};

// Shares kImageOutputCodes with kOutput2D2D, so both lists must keep twelve lines in the same
// order.
constexpr std::array kOutput3Ds = {
    "KORVAw (PC)        .KV2  Floats 32"sv,
    "KORVA old          .VK2  Integers 16"sv,
    "FITS 2D            .FIT  Floats -32"sv,
    "Binary or IDL PC         Integers16"sv,
    "Binary or IDL PC         Floats 32"sv,
    "Binary or IDL Unix       Integers 16"sv,
    "Binary or IDL Unix       Floats 32"sv,
    "FITS 2D            .FIT  Floats -64"sv,
    "FITS 2D            .FIT  Integers 8"sv,
    "FITS 2D            .FIT  Integers 16"sv,
    "FITS 2D            .FIT  Integers 32"sv,
    "KORVAw (Unix)      .KV2  Floats 32 (swapped)"sv,
};
// From each FITS pair 14/15 to 20/21, only the first code is used, matching kImageFilters, whose
// second entries are empty.
constexpr std::array kImageOutputCodes = {0, 1, 3, 6, 7, 10, 11, 14, 16, 18, 20, 22};

// Shared as the last line of all four descriptions.
constexpr std::string_view kPcUnixLine = "KORVAw reads PC formats as well as Unix (swapped formats).";

constexpr std::array kDescription3D3D = {
    "This function converts 3D files."sv,
    "Input and output files can be ordered by spectra (as KORVA default) or by channels (as FITS)."sv,
    kPcUnixLine,
};
constexpr std::array kDescription2D2D = {
    "This function converts 2D files."sv,
    kPcUnixLine,
};
constexpr std::array kDescription3Ds = {
    "This function converts 3D files into as many 2D files than channels. (1 slice= 1 channel)."sv,
    "The 3D input file can be ordered by spectra (as KORVA default) or by channels (as FITS)."sv,
    kPcUnixLine,
};
constexpr std::array kDescriptions3D = {
    "This function builds a 3D file from a set of 2D files corresponding to channels."sv,
    "The 3D output fille can be ordered by spectra (as KORVAw default) or by channels."sv,
    kPcUnixLine,
};

// The hint pieces, in order, as ConversionHint returns them.
constexpr std::array kHint = {"Select the "sv, "input and"sv, "output"sv, "file types"sv, "and click"sv, "on Execute"sv};

// ConversionPageOf indexes this array by the kind's value, so entry i must hold the kind whose
// value is i. An empty code array, {}, means the list index is the format code.
const std::array<ConversionPage, kConversionPageCount> kPages = {{
    {ConversionKind::k3D3D, "3D --> 3D", "3D3D", "ListBox_3D3D_input", "ListBox_3D3D_output", "Execute_3D3D",
     {kInput3D3D, {}}, {kOutput3D3D, {}}, kDescription3D3D, "3D input file", "3D output file"},
    {ConversionKind::k2D2D, "2D --> 2D", "2D2D", "ListBox_2D2D_input", "ListBox_2D2D_output", "Execute_2D2D",
     {kInput2D2D, kInput2D2DCodes}, {kOutput2D2D, kImageOutputCodes}, kDescription2D2D, "2D input file",
     "2D output file"},
    {ConversionKind::k3DSlices, "3D --> 2D slices", "3Ds", "ListBox_3Ds_input", "ListBox_3Ds_output", "Execute_3Ds",
     {kInput3Ds, {}}, {kOutput3Ds, kImageOutputCodes}, kDescription3Ds, "3D input file", "Slices output file"},
    {ConversionKind::kSlices3D, "2D slices --> 3D", "s3D", "ListBox_s3D_input", "ListBox_s3D_output", "Execute_s3D",
     {kInputs3D, kInputs3DCodes}, {kOutputs3D, {}}, kDescriptions3D, "Slices input file", "3D output file"},
}};

// One cube filter per format code. Entry 2 stays empty because CubeFilterEntry answers for the Zyn
// family before it indexes this array.
constexpr std::array<std::string_view, kFormatCodeCount> kCubeFilters = {
    "KORVAw default (*.KV3)|*.KV3",
    "KORVA old [DUVO3] (*.VK3)|*.VK3",
    "",  // code 2 differs for input and output
    "FITS 3D [by spectra] (*.FIT,*.FITS)|*.FIT;*.FITS",
    "FITS 3D [by channels] (*.FIT,*.FITS)|*.FIT;*.FITS",
    "KORVAw [by channels, unusual !] (*.KV3)|*.KV3",
    "Binary or IDL PC [int16,spectra] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL PC [float,spectra] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL PC [int16,channels] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL PC [float,channels] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL Unix [int16,spectra] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL Unix [float,spectra] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL Unix [int16,channels] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL Unix [float,channels] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "FITS 3D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "FITS 3D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "FITS 3D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "FITS 3D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "FITS 3D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "FITS 3D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "FITS 3D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "FITS 3D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "KORVAw Unix (*.KV3)|*.KV3",
    "KORVAw Unix (*.KV3)|*.KV3",
};

// Codes with no 2D form keep an empty entry; ImageFilterEntry returns such an entry as it is.
constexpr std::array<std::string_view, kFormatCodeCount> kImageFilters = {
    "KORVAw default (*.KV2)|*.KV2",
    "KORVA old [DUVO2] (*.VK2)|*.VK2",
    "",
    "FITS 2D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "",
    "",
    "Binary or IDL PC [int16] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL PC [float] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL PC [int16] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL PC [float] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL Unix [int16] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL Unix [float] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL Unix [int16] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "Binary or IDL Unix [float] (*.IDL,*.DAT)|*.IDL;*.DAT",
    "FITS 2D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "",
    "FITS 2D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "",
    "FITS 2D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "",
    "FITS 2D (*.FIT,*.FITS)|*.FIT;*.FITS",
    "",
    "KORVAw Unix (*.KV2)|*.KV2",
    "KORVAw Unix (*.KV2)|*.KV2",
};

}  // namespace

// A negative index or one past the list gives kNoCode. In kInput2D2D index 2 gives code 3, while
// in kInput3D3D index 2 gives code 2.
FormatCode CodeOf(const TypeList& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.items.size()) return kNoCode;
    if (list.codes.empty()) return index;
    return list.codes[static_cast<std::size_t>(index)];
}

// No bounds check: kind must be one of the four kinds held in kPages.
const ConversionPage& ConversionPageOf(ConversionKind kind) { return kPages[static_cast<std::size_t>(kind)]; }

std::span<const std::string_view> ConversionHint() { return kHint; }

std::string_view CubeFilterEntry(FormatCode code, bool output) {
    // Zyn is read in either variant and written in the new one only.
    const FormatFamily family = output ? OutputFamily(code) : InputFamily(code);
    // Zyn is recognised by family before the range check, so its entry depends on direction and
    // not on the table.
    if (family == FormatFamily::kZyn) return output ? "Zyn compressed [new] (*.)|" : "Zyn compressed [any kind] (*.)|";
    if (code < 0 || code >= kFormatCodeCount) return {};
    return kCubeFilters[static_cast<std::size_t>(code)];
}

std::string_view ImageFilterEntry(FormatCode code) {
    // Codes outside the table give an empty entry rather than reading past it.
    if (code < 0 || code >= kFormatCodeCount) return {};
    return kImageFilters[static_cast<std::size_t>(code)];
}

std::string FilterText(std::string_view entry) {
    // For "FITS 2D (*.FIT,*.FITS)|*.FIT;*.FITS" the result is the same text followed by "|All
    // files (*.*)|*.*".
    std::string text(entry);
    text += "|All files (*.*)|*.*";
    return text;
}

}  // namespace kvw::ui
