#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The two codes that name a file type: FormatCode is what users and macro lines
// give (tin=, tout=), FileKind is how the library stores a file in a slot.
namespace kvw {

using FormatCode = int;

enum class FileKind : int {
    kNative = 0,     // float32, either byte order
    kOldInt16 = 1,   // 16-bit integers with an ASCII parameter file
    kFitsFloat32 = 2,  // BITPIX -32; when opening, any FITS
    kFitsFloat64 = 3,
    kFitsInt8 = 4,
    kFitsInt16 = 5,
    kFitsInt32 = 6,
    kFitsOther = 7,  // any other BITPIX, reading only
    kZynOld = 11,
    kZynNew = 12,
    kZynCcdFloat = 13,  // named by the information page, produced by nothing
    kZynOther = 14,
};

// Kinds 7..10 are FITS files the library opens (any BITPIX it meets) but never
// writes; kinds 11..15 are Zyn headers, of which the library reads old and new.
inline constexpr int kLastFitsKind = 10;
inline constexpr int kLastZynKind = 15;

constexpr int KindCode(FileKind kind) { return static_cast<int>(kind); }
constexpr bool IsKind(int kind, FileKind named) { return kind == KindCode(named); }
// FITS whose values the program converts: BITPIX -32, -64, 8, 16 and 32.
constexpr bool IsFitsValueKind(int kind) {
    return kind >= KindCode(FileKind::kFitsFloat32) && kind <= KindCode(FileKind::kFitsInt32);
}
constexpr bool IsFitsKind(int kind) { return kind >= KindCode(FileKind::kFitsFloat32) && kind <= kLastFitsKind; }
constexpr bool IsZynKind(int kind) { return kind >= KindCode(FileKind::kZynOld) && kind <= kLastZynKind; }
constexpr bool IsReadableZynKind(int kind) { return IsKind(kind, FileKind::kZynOld) || IsKind(kind, FileKind::kZynNew); }
constexpr bool IsNativeOrOldKind(int kind) { return IsKind(kind, FileKind::kNative) || IsKind(kind, FileKind::kOldInt16); }

// A job's code before the user has picked one.
inline constexpr int kNoCode = -1;

inline constexpr int kFormatCodeCount = 24;
inline constexpr int kMax3DInputCode = 13;
inline constexpr int kMax2DInputCode = 11;
inline constexpr int kMaxOutputCode = 23;

// Marks an output code that the library does not store (raw binary and IDL).
inline constexpr int kNoLibraryKind = 19;

// The output tables: library kind (or kNoLibraryKind) and cube ordering of each
// output code 0..23. Codes 22 and 23 are kind 0 with the slot's swapped flag set.
inline constexpr int kOutputFileKind[kFormatCodeCount] = {
    0, 1, 12, 2, 2, 0, 19, 19, 19, 19, 19, 19, 19, 19, 3, 3, 4, 4, 5, 5, 6, 6, 0, 0};
inline constexpr int kOutputByChannels[kFormatCodeCount] = {
    0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};

// The families of formats, each with one reader and one writer.
enum class FormatFamily { kNone, kNative, kOld, kZyn, kFits, kRaw };

inline constexpr bool IsRawCode(FormatCode code) { return code >= 6 && code <= 13; }
inline constexpr bool IsSwappedNativeOutput(FormatCode code) { return code == 22 || code == 23; }
// The native output code of the same ordering as a swapped one: the slot's
// byte-order flag says the rest. Other codes come back as they are.
inline constexpr FormatCode UnswappedNativeOutput(FormatCode code) {
    if (code == 22) return 0;
    return code == 23 ? 5 : code;
}

// Row-order rules of the conversion routines between cubes, kept as the first
// versions wrote them because files made since rely on them: FITS inputs
// (codes 3 and 4) are read bottom up into a cube by spectra; of the outputs
// by channels written from spectra only FITS -32 (code 4) is written bottom
// up. (Every FITS output by spectra is written bottom up.)
inline constexpr bool ReadBottomUpIntoSpectra(FormatCode tin) { return tin == 3 || tin == 4; }
inline constexpr bool WrittenBottomUpFromSpectraByChannels(FormatCode tout) { return tout == 4; }

// In a macro, the channel routines take a library input's dimensions from the
// library for input codes below 5 only (a native cube by channels keeps the
// job's, which detection set to the same).
inline constexpr bool MacroDimensionsFromLibrary(FormatCode tin) { return tin >= 0 && tin < 5; }

// Whether a file of the kind that type detection found may be read as input code
// `tin`. Raw codes are never examined and always pass; an unknown code never does.
[[nodiscard]] bool InputCodeAcceptsKind(FormatCode tin, int fileKind);

// Whether the input ordering of code `tin` is by channels (3-D catalogue).
[[nodiscard]] bool InputByChannels(FormatCode tin);

// Raw binary layout of codes 6..13: element size in bytes and byte order.
struct RawLayout {
    int elementBytes;  // 2 for int16, 4 for float32
    bool bigEndian;    // the "Unix" codes
    bool byChannels;
};
[[nodiscard]] std::optional<RawLayout> RawLayoutOf(FormatCode code);

// Which codes the 2-D catalogue uses; the others are "not used" for images and
// slice sets (the decoder still accepts them, only the ranges are checked there).
[[nodiscard]] bool Is2DInputCode(FormatCode code);
[[nodiscard]] bool Is2DOutputCode(FormatCode code);

// Integer outputs: values are clipped to lowest..highest, and a fraction is
// rounded to the nearest integer or cut off toward zero.
struct IntegerStorage {
    double lowest = 0.0;
    double highest = 0.0;
    bool roundsToNearest = false;
};

// What users are told about one code: the short name of its format (shared by
// the two orderings, and for FITS outputs by every BITPIX), the extensions, the
// value type, the byte order and a one-line description. The ordering is
// InputByChannels / kOutputByChannels.
struct FormatDescriptor {
    FormatFamily family = FormatFamily::kNone;
    std::string_view name;
    std::string_view extensions;
    std::string_view values;
    std::string_view byteOrder;
    std::string_view description;
    int bitpix = 0;  // FITS outputs; 0 otherwise
    std::optional<IntegerStorage> integer;  // outputs stored as integers
};

// The descriptor of an input / output code of the 3-D catalogue; nullptr for a
// code that is not one.
[[nodiscard]] const FormatDescriptor* InputFormat(FormatCode code);
[[nodiscard]] const FormatDescriptor* OutputFormat(FormatCode code);

// The code of a format name in an ordering (and, for FITS outputs, a BITPIX;
// 0 means -32). Empty when no code has that name and ordering.
[[nodiscard]] std::optional<FormatCode> FindInputCode(std::string_view name, bool byChannels);
[[nodiscard]] std::optional<FormatCode> FindOutputCode(std::string_view name, bool byChannels, int bitpix);

// A short description of a code for listings, such as "FITS -32 by channels";
// empty when the code is outside the catalogue (or not an input, for inputs).
[[nodiscard]] std::string_view DescribeInputCode(FormatCode code);
[[nodiscard]] std::string_view DescribeOutputCode(FormatCode code);

// The family of an input / output code of the 3-D catalogue, kNone for a code
// that is not one.
[[nodiscard]] FormatFamily InputFamily(FormatCode code);
[[nodiscard]] FormatFamily OutputFamily(FormatCode code);

// The code of the same input format in the other ordering, or the code itself
// when the format has one ordering only.
[[nodiscard]] FormatCode InputCodeInOrdering(FormatCode tin, bool byChannels);

// The name the file information page gives a kind; empty for kinds without one.
[[nodiscard]] std::string_view FileKindName(int fileKind);

}  // namespace kvw
