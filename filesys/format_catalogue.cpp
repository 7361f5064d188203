#include "filesys/format_catalogue.h"

#include <array>

namespace kvw {
namespace {

constexpr std::array<std::string_view, kFormatCodeCount> kInputDescriptions = {
    "native float32 by spectra (PC or Unix)",
    "old int16 by spectra",
    "Zyn compressed by channels",
    "FITS any BITPIX by spectra",
    "FITS any BITPIX by channels",
    "native float32 by channels (PC or Unix)",
    "raw PC int16 by spectra",
    "raw PC float32 by spectra",
    "raw PC int16 by channels",
    "raw PC float32 by channels",
    "raw Unix int16 by spectra",
    "raw Unix float32 by spectra",
    "raw Unix int16 by channels",
    "raw Unix float32 by channels",
};

constexpr std::array<std::string_view, kFormatCodeCount> kOutputDescriptions = {
    "native float32 by spectra (PC)",
    "old int16 by spectra",
    "Zyn compressed new by channels",
    "FITS -32 by spectra",
    "FITS -32 by channels",
    "native float32 by channels (PC)",
    "raw PC int16 by spectra",
    "raw PC float32 by spectra",
    "raw PC int16 by channels",
    "raw PC float32 by channels",
    "raw Unix int16 by spectra",
    "raw Unix float32 by spectra",
    "raw Unix int16 by channels",
    "raw Unix float32 by channels",
    "FITS -64 by spectra",
    "FITS -64 by channels",
    "FITS 8 by spectra",
    "FITS 8 by channels",
    "FITS 16 by spectra",
    "FITS 16 by channels",
    "FITS 32 by spectra",
    "FITS 32 by channels",
    "native float32 swapped (Unix) by spectra",
    "native float32 swapped (Unix) by channels",
};

}  // namespace

bool InputCodeAcceptsKind(FormatCode tin, int fileKind) {
    switch (tin) {
        case 0:
        case 5:
            return fileKind == 0;
        case 1:
            return fileKind == 1;
        case 2:
            return fileKind >= 11 && fileKind <= 15;
        case 3:
        case 4:
            return fileKind >= 2 && fileKind <= 6;
        default:
            return IsRawCode(tin);
    }
}

bool InputByChannels(FormatCode tin) {
    return tin >= 0 && tin <= kMax3DInputCode && kOutputByChannels[tin] == 1;
}

std::optional<RawLayout> RawLayoutOf(FormatCode code) {
    if (!IsRawCode(code)) return std::nullopt;
    const int n = code - 6;  // int16/float32 alternate, then ordering, then byte order
    return RawLayout{(n % 2 == 0) ? 2 : 4, n >= 4, (n / 2) % 2 == 1};
}

bool Is2DInputCode(FormatCode code) {
    switch (code) {
        case 0: case 1: case 3: case 6: case 7: case 10: case 11:
            return true;
        default:
            return false;
    }
}

bool Is2DOutputCode(FormatCode code) {
    switch (code) {
        case 0: case 1: case 3: case 6: case 7: case 10: case 11:
        case 14: case 16: case 18: case 20: case 22:
            return true;
        default:
            return false;
    }
}

std::string_view DescribeInputCode(FormatCode code) {
    if (code < 0 || code >= kFormatCodeCount) return {};
    return kInputDescriptions[static_cast<std::size_t>(code)];
}

std::string_view DescribeOutputCode(FormatCode code) {
    if (code < 0 || code >= kFormatCodeCount) return {};
    return kOutputDescriptions[static_cast<std::size_t>(code)];
}

std::string_view FileKindName(int fileKind) {
    switch (fileKind) {
        case 0: return "KORVAw PC";
        case 1: return "KORVA old (DUVO2/DUVO3)";
        case 2: return "FITS -32 (float)";
        case 3: return "FITS -64 (float)";
        case 4: return "FITS 8 (integer)";
        case 5: return "FITS 16 (integer)";
        case 6: return "FITS 32(integer)";
        case 11: return "Zyn VME old";
        case 12: return "Zyn Sun new";
        case 13: return "Zyn CCD float";
        case 14: return "Zyn other";
        default: return {};
    }
}

}  // namespace kvw
