/*
 * Holds two fixed 24-entry tables of format descriptors indexed by format code, one for inputs and
 * one for outputs, and answers questions about codes from them. Lookups by code go through
 * Described, which treats an out-of-range code or an entry with an empty name as no format.
 * Lookups by name go through FindCode, which also matches ordering and BITPIX. Both tables take
 * their ordering from kOutputByChannels, which also holds for input codes 0..13. The remaining
 * functions map codes to families, raw layouts and 2-D use, and file kinds to display names.
 */
#include "filesys/format_catalogue.h"

#include <array>

namespace kvw {
namespace {

// Short names are part of the command line's interface: documented, stable,
// shared by the two orderings of a format (and, for FITS outputs, by every
// BITPIX), so that a name plus an ordering plus a BITPIX gives one code.
constexpr std::string_view kLittle = "little-endian (PC)";
constexpr std::string_view kBig = "big-endian (Unix)";
constexpr std::string_view kFitsOrder = "big-endian (FITS)";
constexpr std::string_view kDetected = "PC or Unix (detected)";

constexpr FormatDescriptor kNoFormat{};

// Indexed by input code: 0 and 5 native, 1 old, 2 Zyn, 3 and 4 FITS, 6..13 raw. The trailing ten
// entries pad the table to kFormatCodeCount.
constexpr std::array<FormatDescriptor, kFormatCodeCount> kInputs = {{
    {FormatFamily::kNative, "native", ".KV3 .KV2", "float32", kDetected, "native float32 by spectra (PC or Unix)", 0, {}},
    {FormatFamily::kOld, "old16", ".VK3 .VK2 (+ .%%3 .%%%)", "int16", kLittle, "old int16 by spectra", 0, {}},
    {FormatFamily::kZyn, "zyn", "name ending in \".\"", "int16 (delta-coded)", kBig, "Zyn compressed by channels", 0, {}},
    {FormatFamily::kFits, "fits", ".fits .fit", "any BITPIX", kFitsOrder, "FITS any BITPIX by spectra", 0, {}},
    {FormatFamily::kFits, "fits", ".fits .fit", "any BITPIX", kFitsOrder, "FITS any BITPIX by channels", 0, {}},
    {FormatFamily::kNative, "native", ".KV3 .KV2", "float32", kDetected, "native float32 by channels (PC or Unix)", 0, {}},
    {FormatFamily::kRaw, "raw-pc-i16", "any", "int16", kLittle, "raw PC int16 by spectra", 0, {}},
    {FormatFamily::kRaw, "raw-pc-f32", "any", "float32", kLittle, "raw PC float32 by spectra", 0, {}},
    {FormatFamily::kRaw, "raw-pc-i16", "any", "int16", kLittle, "raw PC int16 by channels", 0, {}},
    {FormatFamily::kRaw, "raw-pc-f32", "any", "float32", kLittle, "raw PC float32 by channels", 0, {}},
    {FormatFamily::kRaw, "raw-unix-i16", "any", "int16", kBig, "raw Unix int16 by spectra", 0, {}},
    {FormatFamily::kRaw, "raw-unix-f32", "any", "float32", kBig, "raw Unix float32 by spectra", 0, {}},
    {FormatFamily::kRaw, "raw-unix-i16", "any", "int16", kBig, "raw Unix int16 by channels", 0, {}},
    {FormatFamily::kRaw, "raw-unix-f32", "any", "float32", kBig, "raw Unix float32 by channels", 0, {}},
    kNoFormat, kNoFormat, kNoFormat, kNoFormat, kNoFormat, kNoFormat, kNoFormat, kNoFormat, kNoFormat, kNoFormat,
}};

// Integer outputs: the range a value is clipped to, and whether a fraction is
// rounded to the nearest integer or cut off (the raw and Zyn writers truncate).
constexpr IntegerStorage kInt16Rounded{-32768.0, 32767.0, true};
// Used by the raw and Zyn int16 outputs; the old format's kInt16Rounded rounds instead.
constexpr IntegerStorage kInt16Truncated{-32768.0, 32767.0, false};
// CFITSIO, which writes the FITS pixels, cuts unscaled values toward zero.
constexpr IntegerStorage kFits8{0.0, 255.0, false};
constexpr IntegerStorage kFits16{-32768.0, 32767.0, false};
// The full int32 range, which a double holds exactly.
constexpr IntegerStorage kFits32{-2147483648.0, 2147483647.0, false};

// Indexed by output code. Only FITS rows set bitpix, which FindCode matches; rows that set integer
// say how their values are clipped and rounded.
constexpr std::array<FormatDescriptor, kFormatCodeCount> kOutputs = {{
    {FormatFamily::kNative, "native", ".KV3 .KV2", "float32", kLittle, "native float32 by spectra (PC)", 0, {}},
    {FormatFamily::kOld, "old16", ".VK3 .VK2 (+ .%%3 .%%%)", "int16", kLittle, "old int16 by spectra", 0, kInt16Rounded},
    {FormatFamily::kZyn, "zyn", "name ending in \".\"", "int16 (delta-coded)", kBig, "Zyn compressed new by channels", 0, kInt16Truncated},
    {FormatFamily::kFits, "fits", ".fits .fit", "BITPIX -32", kFitsOrder, "FITS -32 by spectra", -32, {}},
    {FormatFamily::kFits, "fits", ".fits .fit", "BITPIX -32", kFitsOrder, "FITS -32 by channels", -32, {}},
    {FormatFamily::kNative, "native", ".KV3 .KV2", "float32", kLittle, "native float32 by channels (PC)", 0, {}},
    {FormatFamily::kRaw, "raw-pc-i16", "any", "int16", kLittle, "raw PC int16 by spectra", 0, kInt16Truncated},
    {FormatFamily::kRaw, "raw-pc-f32", "any", "float32", kLittle, "raw PC float32 by spectra", 0, {}},
    {FormatFamily::kRaw, "raw-pc-i16", "any", "int16", kLittle, "raw PC int16 by channels", 0, kInt16Truncated},
    {FormatFamily::kRaw, "raw-pc-f32", "any", "float32", kLittle, "raw PC float32 by channels", 0, {}},
    {FormatFamily::kRaw, "raw-unix-i16", "any", "int16", kBig, "raw Unix int16 by spectra", 0, kInt16Truncated},
    {FormatFamily::kRaw, "raw-unix-f32", "any", "float32", kBig, "raw Unix float32 by spectra", 0, {}},
    {FormatFamily::kRaw, "raw-unix-i16", "any", "int16", kBig, "raw Unix int16 by channels", 0, kInt16Truncated},
    {FormatFamily::kRaw, "raw-unix-f32", "any", "float32", kBig, "raw Unix float32 by channels", 0, {}},
    {FormatFamily::kFits, "fits", ".fits .fit", "BITPIX -64", kFitsOrder, "FITS -64 by spectra", -64, {}},
    {FormatFamily::kFits, "fits", ".fits .fit", "BITPIX -64", kFitsOrder, "FITS -64 by channels", -64, {}},
    {FormatFamily::kFits, "fits", ".fits .fit", "BITPIX 8", kFitsOrder, "FITS 8 by spectra", 8, kFits8},
    {FormatFamily::kFits, "fits", ".fits .fit", "BITPIX 8", kFitsOrder, "FITS 8 by channels", 8, kFits8},
    {FormatFamily::kFits, "fits", ".fits .fit", "BITPIX 16", kFitsOrder, "FITS 16 by spectra", 16, kFits16},
    {FormatFamily::kFits, "fits", ".fits .fit", "BITPIX 16", kFitsOrder, "FITS 16 by channels", 16, kFits16},
    {FormatFamily::kFits, "fits", ".fits .fit", "BITPIX 32", kFitsOrder, "FITS 32 by spectra", 32, kFits32},
    {FormatFamily::kFits, "fits", ".fits .fit", "BITPIX 32", kFitsOrder, "FITS 32 by channels", 32, kFits32},
    {FormatFamily::kNative, "native-swapped", ".KV3 .KV2", "float32", kBig, "native float32 swapped (Unix) by spectra", 0, {}},
    {FormatFamily::kNative, "native-swapped", ".KV3 .KV2", "float32", kBig, "native float32 swapped (Unix) by channels", 0, {}},
}};

const FormatDescriptor* Described(const std::array<FormatDescriptor, kFormatCodeCount>& table, FormatCode code) {
    // Out-of-range codes and placeholder rows both give nullptr, so callers need no separate range
    // check.
    if (code < 0 || code >= kFormatCodeCount) return nullptr;
    const FormatDescriptor& d = table[static_cast<std::size_t>(code)];
    return d.name.empty() ? nullptr : &d;
}

std::optional<FormatCode> FindCode(const std::array<FormatDescriptor, kFormatCodeCount>& table, std::string_view name,
                                   bool byChannels, int bitpix) {
    for (FormatCode code = 0; code < kFormatCodeCount; ++code) {
        const FormatDescriptor& d = table[static_cast<std::size_t>(code)];
        // The ordering comes from kOutputByChannels for both tables; for input codes 0..13 it
        // agrees with each input row's description.
        if (d.name != name || (kOutputByChannels[code] == 1) != byChannels) continue;
        // A bitpix of 0 asks for -32, and rows with bitpix 0 accept any request, so input lookups,
        // which pass 0, match on name and ordering alone. FindOutputCode("fits", true, 16) skips
        // codes 4, 15 and 17 and returns 19.
        if (d.bitpix != 0 && d.bitpix != (bitpix == 0 ? -32 : bitpix)) continue;
        return code;
    }
    // "old16" by channels has no row and ends here.
    return std::nullopt;
}

}  // namespace

bool InputCodeAcceptsKind(FormatCode tin, int fileKind) {
    switch (InputFamily(tin)) {
        case FormatFamily::kNative: return IsKind(fileKind, FileKind::kNative);
        // Old codes require exactly kind 1, Zyn any kind 11..15, FITS only the five value kinds,
        // so FITS kinds 7..10 are refused.
        case FormatFamily::kOld: return IsKind(fileKind, FileKind::kOldInt16);
        case FormatFamily::kZyn: return IsZynKind(fileKind);
        case FormatFamily::kFits: return IsFitsValueKind(fileKind);
        case FormatFamily::kRaw: return true;
        case FormatFamily::kNone: return false;
    }
    // Reached only for a FormatFamily value outside the enumerators.
    return false;
}

FormatFamily InputFamily(FormatCode code) {
    const FormatDescriptor* d = InputFormat(code);
    return d == nullptr ? FormatFamily::kNone : d->family;
}

FormatFamily OutputFamily(FormatCode code) {
    const FormatDescriptor* d = OutputFormat(code);
    return d == nullptr ? FormatFamily::kNone : d->family;
}

FormatCode InputCodeInOrdering(FormatCode tin, bool byChannels) {
    const FormatDescriptor* d = InputFormat(tin);
    if (d == nullptr) return tin;
    // Looks up the same name in the other ordering: 3 with byChannels true gives 4, while old16
    // (code 1) has no by-channels row and comes back as 1.
    return FindInputCode(d->name, byChannels).value_or(tin);
}

bool InputByChannels(FormatCode tin) {
    // Reads the output ordering table, which numbers orderings the same way as the input codes;
    // codes outside 0..13 are never by channels.
    return tin >= 0 && tin <= kMax3DInputCode && kOutputByChannels[tin] == 1;
}

std::optional<RawLayout> RawLayoutOf(FormatCode code) {
    if (!IsRawCode(code)) return std::nullopt;
    // n runs 0..7: even n is int16, n from 4 up is big-endian, and bit 1 of n is the ordering.
    // Code 11 gives n 5: 4 bytes, big-endian, by spectra, as its catalogue row says.
    const int n = code - 6;  // int16/float32 alternate, then ordering, then byte order
    return RawLayout{(n % 2 == 0) ? 2 : 4, n >= 4, (n / 2) % 2 == 1};
}

bool Is2DInputCode(FormatCode code) {
    switch (code) {
        // Exactly the input codes 0..13 whose ordering is by spectra; Zyn, stored by channels
        // only, has none.
        case 0: case 1: case 3: case 6: case 7: case 10: case 11:
            return true;
        default:
            return false;
    }
}

bool Is2DOutputCode(FormatCode code) {
    switch (code) {
        case 0: case 1: case 3: case 6: case 7: case 10: case 11:
        // Exactly the output codes whose kOutputByChannels entry is 0.
        case 14: case 16: case 18: case 20: case 22:
            return true;
        default:
            return false;
    }
}

const FormatDescriptor* InputFormat(FormatCode code) {
    // Codes 14..23 are output-only; negative codes are left to Described.
    return code <= kMax3DInputCode ? Described(kInputs, code) : nullptr;
}

const FormatDescriptor* OutputFormat(FormatCode code) { return Described(kOutputs, code); }

std::string_view DescribeInputCode(FormatCode code) {
    const FormatDescriptor* d = InputFormat(code);
    return d == nullptr ? std::string_view() : d->description;
}

std::string_view DescribeOutputCode(FormatCode code) {
    const FormatDescriptor* d = OutputFormat(code);
    return d == nullptr ? std::string_view() : d->description;
}

std::optional<FormatCode> FindInputCode(std::string_view name, bool byChannels) {
    return FindCode(kInputs, name, byChannels, 0);
}

std::optional<FormatCode> FindOutputCode(std::string_view name, bool byChannels, int bitpix) {
    return FindCode(kOutputs, name, byChannels, bitpix);
}

std::string_view FileKindName(int fileKind) {
    switch (static_cast<FileKind>(fileKind)) {
        case FileKind::kNative: return "KORVAw PC";
        case FileKind::kOldInt16: return "KORVA old (DUVO2/DUVO3)";
        case FileKind::kFitsFloat32: return "FITS -32 (float)";
        case FileKind::kFitsFloat64: return "FITS -64 (float)";
        case FileKind::kFitsInt8: return "FITS 8 (integer)";
        case FileKind::kFitsInt16: return "FITS 16 (integer)";
        // The missing space is the text the information page has always shown.
        case FileKind::kFitsInt32: return "FITS 32(integer)";
        case FileKind::kZynOld: return "Zyn VME old";
        case FileKind::kZynNew: return "Zyn Sun new";
        case FileKind::kZynCcdFloat: return "Zyn CCD float";
        case FileKind::kZynOther: return "Zyn other";
        // kFitsOther has no name; kinds 8..10 and 15, outside the enumerators, fall through to the
        // empty return after the switch.
        case FileKind::kFitsOther: return {};
    }
    return {};
}

}  // namespace kvw
