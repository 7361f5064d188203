/*
 * Tests the FITS layer under the program's file slots: whole files of every kind and shape written
 * and read back, first-element positions, header reading and writing, value range and bounds
 * checks, DATAMAX and DATAMIN updates, and failures at open, create and close. Files are checked
 * with a small reader and writer of its own (ReadRawFits, WriteRawFits, ValueCards), so each check
 * sees the bytes on disk rather than CFITSIO's view of them. A FileSlot goes through FitsOpen or
 * FitsCreate, then FitsReadHeader or FitsWriteHeader, then value calls, then FitsClose, which
 * leaves slot.fits null. CFITSIO statuses come back raised by kFitsStatusBase.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>  // ctime_r

#include "filesys/fits_access.h"
#include "filesys/status_codes.h"
#include "support/fits_test_support.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;
using fits_test::ReadWholeFile;
using fits_test::SetUpSlot;
using fits_test::Shape;
using fits_test::WriteWholeFile;

// CFITSIO statuses the cases expect, plus the 1000 the library adds.
constexpr int kFileNotOpened = kFitsStatusBase + 104;
constexpr int kFileNotCreated = kFitsStatusBase + 105;
constexpr int kReadOnlyFile = kFitsStatusBase + 112;
constexpr int kNullInput = kFitsStatusBase + 115;
constexpr int kKeyNoExist = kFitsStatusBase + 202;
constexpr int kNoNaxes = kFitsStatusBase + 224;
constexpr int kBadElement = kFitsStatusBase + 308;

// The kinds as plain ints, the form FileSlot::kind and CreateFile take.
constexpr int kFloat32 = static_cast<int>(FileKind::kFitsFloat32);
constexpr int kFloat64 = static_cast<int>(FileKind::kFitsFloat64);
constexpr int kInt8 = static_cast<int>(FileKind::kFitsInt8);
constexpr int kInt16 = static_cast<int>(FileKind::kFitsInt16);
constexpr int kInt32 = static_cast<int>(FileKind::kFitsInt32);
constexpr int kOther = static_cast<int>(FileKind::kFitsOther);

// A directory of its own per test, removed afterwards.
class TempDir {
public:
    // mkdtemp fills in the X characters in place, so the buffer then holds the created name;
    // without a directory no case can run, hence the abort.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kvwft_fits_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Copying is deleted so two objects never remove the same directory.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] std::string Path(const std::string& name) const { return (path_ / name).string(); }
    [[nodiscard]] const fs::path& Dir() const { return path_; }

private:
    fs::path path_;
};

// --- FITS files as bytes, without CFITSIO, to see what is really on disk ----------

constexpr std::size_t kBlock = 2880;
constexpr std::size_t kCardLength = 80;

// cards holds every card before END, data every byte from the block after the header, and fileSize
// the whole length.
struct RawFits {
    std::vector<std::string> cards;  // up to, not including, END
    std::vector<unsigned char> data;
    std::size_t fileSize = 0;
};

std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Cards are read 80 bytes at a time until one starts with END. Data begin at the next 2880
// boundary: an END card at offset 400 gives 400 / 2880 = 0, so data at 2880; one at offset 2880
// puts data at 5760.
RawFits ReadRawFits(const std::string& path) {
    const std::vector<unsigned char> bytes = FileBytes(path);
    RawFits raw;
    raw.fileSize = bytes.size();
    std::size_t offset = 0;
    for (; offset + kCardLength <= bytes.size(); offset += kCardLength) {
        std::string card(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                         bytes.begin() + static_cast<std::ptrdiff_t>(offset + kCardLength));
        // rfind with position 0 is a prefix test; the trailing space keeps a keyword that merely
        // begins with END from ending the header.
        if (card.rfind("END ", 0) == 0) break;
        raw.cards.push_back(card);
    }
    const std::size_t dataStart = (offset / kBlock + 1) * kBlock;
    // A file that ends with its header leaves data empty.
    if (dataStart < bytes.size()) raw.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(dataStart), bytes.end());
    return raw;
}

// A primary HDU of the given cards and data, padded as FITS wants.
void WriteRawFits(const std::string& path, const std::vector<std::string>& cards, std::size_t dataBytes) {
    std::string header;
    // Each card is padded or cut to exactly 80 characters.
    for (const std::string& card : cards) header += (card + std::string(kCardLength, ' ')).substr(0, kCardLength);
    header += (std::string("END") + std::string(kCardLength, ' ')).substr(0, kCardLength);
    // The header is rounded up to whole 2880-byte blocks with spaces, as FITS requires.
    header.resize((header.size() + kBlock - 1) / kBlock * kBlock, ' ');
    std::ofstream out(path, std::ios::binary);
    out << header;
    // The data are zeros rounded up to whole blocks, so zero bytes of data add nothing.
    out << std::string((dataBytes + kBlock - 1) / kBlock * kBlock, '\0');
}

// The name is padded to 8 columns and the number right-justified in 20 columns after "= ", ending
// in column 30, FITS's fixed format for integers.
std::string IntCard(const std::string& name, long long value) {
    std::ostringstream card;
    card << (name + "        ").substr(0, 8) << "= ";
    std::string text = std::to_string(value);
    card << std::string(20 - text.size(), ' ') << text;
    return card.str();
}

std::string StringCard(const std::string& name, const std::string& value) {
    return (name + "        ").substr(0, 8) + "= '" + value + "'";
}

// SIMPLE, BITPIX, NAXIS and then one NAXISn per axis, the order FITS requires at the start of a
// primary header.
std::vector<std::string> MandatoryCards(int bitpix, const std::vector<long long>& axes) {
    std::vector<std::string> cards{"SIMPLE  =                    T", IntCard("BITPIX", bitpix),
                                   IntCard("NAXIS", static_cast<long long>(axes.size()))};
    for (std::size_t i = 0; i < axes.size(); ++i) cards.push_back(IntCard("NAXIS" + std::to_string(i + 1), axes[i]));
    return cards;
}

// No axes means no data at all; BITPIX -32 over {3, 2} gives 6 elements of 4 bytes, 24 bytes.
std::size_t DataBytes(int bitpix, const std::vector<long long>& axes) {
    if (axes.empty()) return 0;
    long long count = 1;
    for (long long axis : axes) count *= axis;
    return static_cast<std::size_t>(count) * static_cast<std::size_t>(std::abs(bitpix) / 8);
}

// Element `index` (0-based) of a big-endian data array.
double RawElement(const RawFits& raw, int bitpix, std::size_t index) {
    // Bytes are gathered most significant first into 64 bits and then read as the type BITPIX
    // names.
    const std::size_t size = static_cast<std::size_t>(std::abs(bitpix) / 8);
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < size; ++i) bits = (bits << 8) | raw.data.at(index * size + i);
    switch (bitpix) {
        // BITPIX 8 is unsigned in FITS, so the byte is taken as is.
        case 8: return static_cast<double>(bits);
        case 16: return static_cast<std::int16_t>(bits);
        case 32: return static_cast<std::int32_t>(bits);
        case -32: return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        case -64: return std::bit_cast<double>(bits);
    }
    // NaN for a BITPIX this reader does not know, such as 64.
    return std::nan("");
}

// One header card taken apart: name, value (a string without its quotes and with
// doubled quotes undone, else the bare text) and comment.
struct ParsedCard {
    std::string name;
    std::string value;
    std::string comment;
    // isString tells a quoted value from a bare one, such as the number on DATAMAX.
    bool isString = false;
};

// An all-blank text gives an empty string.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Cards with a value indicator only; CFITSIO's own commentary COMMENT cards have none.
std::vector<ParsedCard> ValueCards(const RawFits& raw) {
    std::vector<ParsedCard> parsed;
    for (const std::string& card : raw.cards) {
        // Only cards with "= " in columns 9 and 10 carry a value; others are skipped.
        if (card.compare(8, 2, "= ") != 0) continue;
        ParsedCard p;
        p.name = Trim(card.substr(0, 8));
        std::size_t pos = card.find_first_not_of(' ', 10);
        // Inside quotes a doubled quote is one quote and a single quote closes the string. pos
        // then stands past the closing quote, so a slash inside the string is never taken as the
        // comment's start.
        if (pos != std::string::npos && card[pos] == '\'') {
            p.isString = true;
            for (++pos; pos < card.size(); ++pos) {
                if (card[pos] == '\'') {
                    if (pos + 1 < card.size() && card[pos + 1] == '\'') {
                        p.value += '\'';
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                p.value += card[pos];
            }
        } else {
            // A bare value runs to the first slash, and the comment search below starts there.
            const std::size_t slash = card.find('/', 10);
            p.value = Trim(card.substr(10, slash == std::string::npos ? std::string::npos : slash - 10));
            pos = slash == std::string::npos ? card.size() : slash;
        }
        const std::size_t slash = card.find('/', pos);
        if (slash != std::string::npos) p.comment = Trim(card.substr(slash + 1));
        parsed.push_back(p);
    }
    return parsed;
}

std::vector<ParsedCard> CardsNamed(const RawFits& raw, const std::string& name) {
    std::vector<ParsedCard> cards;
    for (const ParsedCard& card : ValueCards(raw)) {
        if (card.name == name) cards.push_back(card);
    }
    return cards;
}

long long IntValue(const RawFits& raw, const std::string& name) {
    const std::vector<ParsedCard> cards = CardsNamed(raw, name);
    // -999999 stands for a missing or repeated card, so a check against it fails unless exactly
    // one card exists.
    return cards.size() == 1 ? std::stoll(cards[0].value) : -999999;
}

// 0 for any kind that has no FITS BITPIX of its own.
int BitpixOf(int kind) {
    switch (kind) {
        case kFloat32: return -32;
        case kFloat64: return -64;
        case kInt8: return 8;
        case kInt16: return 16;
        case kInt32: return 32;
    }
    return 0;
}

// --- write and read back, every kind and shape --------------------------------------

// Dimensions that all differ and keep lz below ly, so a cube ordered by spectra
// is recognised as such on reading.
constexpr int kLx = 5;
constexpr int kLy = 7;
constexpr int kLz = 3;

struct RoundTripCase {
    int kind;
    Shape shape;
};
// Lets GoogleTest print a case readably when it fails.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << "kind " << c.kind << " " << fits_test::ShapeName(c.shape); }

// Distinct values in range for the kind, fractions for floats, and two blanks.
std::vector<float> PatternFor(int kind, std::size_t count) {
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float n = static_cast<float>(i);
        switch (kind) {
            case kInt8: values[i] = n + 100.0f; break;
            case kInt16: values[i] = n * 300.0f - 15000.0f; break;
            case kInt32: values[i] = n * 100000.0f - 5000000.0f; break;
            default: values[i] = n * 0.5f - 20.25f;
        }
        if (i == 7 || i == count - 1) values[i] = BlankValue;
    }
    return values;
}

// The BLANK value integer files declare; none for float files.
long long BlankOf(int kind) {
    // 255 is the top of FITS's unsigned byte; the 16- and 32-bit blanks are each type's minimum.
    switch (kind) {
        case kInt8: return 255;
        case kInt16: return -32768;
        case kInt32: return -2147483648LL;
    }
    return -999999;  // IntValue's "no such card"
}

// Where pixel x of line y of channel c lies in the FITS array, worked out from the
// FITS axes: rows run bottom up; by channels the axes are (x, row, channel), by
// spectra (channel, x, row).
std::size_t FitsIndex(Shape shape, int x, int y, int c) {
    // FITS rows run bottom up, so y 0 is row 6. On an image, x 2 at y 0 is 2 + 5 * 6 = 32; by
    // spectra, channel 1 of that pixel is 1 + 3 * 32 = 97.
    const std::size_t row = static_cast<std::size_t>(kLy - 1 - y);
    const std::size_t ux = static_cast<std::size_t>(x);
    const std::size_t uc = static_cast<std::size_t>(c);
    switch (shape) {
        case Shape::kImage: return ux + kLx * row;
        case Shape::kCubeByChannels: return ux + kLx * (row + kLy * uc);
        case Shape::kCubeBySpectra: return uc + kLz * (ux + kLx * row);
    }
    return 0;
}

class FitsRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Writes a patterned file, checks its header and every pixel's stored place and value with the raw
// reader, then reads it back through a fresh slot.
TEST_P(FitsRoundTripTest, StoresEveryPixelWhereFitsReadersLookAndReadsItBack) {
    const RoundTripCase& param = GetParam();
    TempDir dir;
    const std::string path = dir.Path("file.fits");
    FileSlot written;
    SetUpSlot(written, path, param.shape, param.kind, kLx, kLy, kLz, "round trip");
    const std::vector<float> values = PatternFor(param.kind, fits_test::ValueCount(written));
    ASSERT_EQ(WriteWholeFile(written, values), 0);
    // WriteWholeFile must leave the file closed.
    EXPECT_EQ(written.fits, nullptr);

    const RawFits raw = ReadRawFits(path);
    const int bitpix = BitpixOf(param.kind);
    EXPECT_EQ(IntValue(raw, "BITPIX"), bitpix);
    // By spectra the channel axis comes first in FITS, so the axes are (lz, lx, ly).
    const std::vector<long long> axes = param.shape == Shape::kImage           ? std::vector<long long>{kLx, kLy}
                                        : param.shape == Shape::kCubeByChannels ? std::vector<long long>{kLx, kLy, kLz}
                                                                                : std::vector<long long>{kLz, kLx, kLy};
    EXPECT_EQ(IntValue(raw, "NAXIS"), static_cast<long long>(axes.size()));
    for (std::size_t i = 0; i < axes.size(); ++i) EXPECT_EQ(IntValue(raw, "NAXIS" + std::to_string(i + 1)), axes[i]);
    const long long blank = BlankOf(param.kind);
    EXPECT_EQ(IntValue(raw, "BLANK"), blank);
    for (int c = 0; c < written.lz; ++c) {
        for (int y = 0; y < kLy; ++y) {
            for (int x = 0; x < kLx; ++x) {
                const float expected = values[fits_test::LogicalIndex(written, x, y, c)];
                const double stored = RawElement(raw, bitpix, FitsIndex(param.shape, x, y, c));
                // Float kinds store a blank as NaN and integer kinds as their BLANK value.
                if (expected == BlankValue && bitpix < 0) {
                    EXPECT_TRUE(std::isnan(stored)) << "x " << x << " y " << y << " c " << c;
                } else if (expected == BlankValue) {
                    EXPECT_EQ(stored, static_cast<double>(blank)) << "x " << x << " y " << y << " c " << c;
                } else {
                    EXPECT_EQ(stored, static_cast<double>(expected)) << "x " << x << " y " << y << " c " << c;
                }
            }
        }
    }

    FileSlot read;
    // The reading slot starts with only a name and a comment; kind and dimensions must come from
    // the file.
    read.fileName = path;
    read.comment = "assigned text";
    std::vector<float> readBack;
    ASSERT_EQ(ReadWholeFile(read, readBack), 0);
    EXPECT_EQ(read.kind, param.kind);
    EXPECT_EQ(read.nbdim, written.nbdim);
    EXPECT_EQ(read.lx, kLx);
    EXPECT_EQ(read.ly, kLy);
    EXPECT_EQ(read.lz, written.lz);
    // Images report byChannels 1 just as cubes ordered by channels do.
    EXPECT_EQ(read.byChannels, param.shape == Shape::kCubeBySpectra ? 0 : 1);
    // The comment comes back from the file's own COMMENT cards, not the assign.
    EXPECT_EQ(read.comment, "round trip");
    ASSERT_EQ(readBack.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Comparing bits holds the blank value and every float to exact equality.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(readBack[i]), std::bit_cast<std::uint32_t>(values[i]))
            << "value " << i << ": " << readBack[i] << " instead of " << values[i];
    }
}

// Five kinds by three shapes, fifteen cases.
std::vector<RoundTripCase> AllRoundTrips() {
    std::vector<RoundTripCase> cases;
    for (int kind : {kFloat32, kFloat64, kInt8, kInt16, kInt32}) {
        for (Shape shape : {Shape::kImage, Shape::kCubeByChannels, Shape::kCubeBySpectra}) cases.push_back({kind, shape});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, FitsRoundTripTest, ::testing::ValuesIn(AllRoundTrips()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& p) {
                             // Names read like BitpixMinus32 followed by the shape's name.
                             return "Bitpix" + std::string(BitpixOf(p.param.kind) < 0 ? "Minus" : "") +
                                    std::to_string(std::abs(BitpixOf(p.param.kind))) +
                                    fits_test::ShapeName(p.param.shape);
                         });

// --- positions ----------------------------------------------------------------------

struct PositionCase {
    const char* name;
    int nbdim;
    int byChannels;
    int lx, ly, lz;
    bool spectrum;
    // For a line, a is the line number counted on through the channels and b is unused; for a
    // spectrum, a is x and b is y.
    int a, b;  // line, or x and y
    // The 1-based first FITS element; the case that is refused expects -4 here.
    std::int64_t expected;
};

// Mostly the cases that need 64 bits; the small ones are covered on disk above.
const PositionCase kPositions[] = {
    {"ImageLastLineIsFirstRow", 2, 1, 5, 7, 1, false, 6, 0, 1},
    {"ImageLinePastTheEndIsRefused", 2, 1, 5, 7, 1, false, 7, 0, -4},
    {"LaterChannelIsAPlaneLikeAnImage", 3, 1, 5, 7, 3, false, 7, 0, 66},
    {"ChannelPlaneBeyond4GElements", 3, 1, 40000, 40000, 8, false, 7 * 40000, 0, 12799960001},
    {"SpectrumBeyond4GElements", 3, 0, 40000, 40000, 2000, true, 0, 0, 3199920000001},
    {"SpectrumOfTopRightPixelIsTheLast", 3, 0, 5, 7, 3, true, 4, 0, 103},
};

TEST(FitsPositionsTest, FirstElements) {
    for (const PositionCase& c : kPositions) {
        FileSlot slot;
        slot.nbdim = c.nbdim;
        slot.byChannels = c.byChannels;
        slot.lx = c.lx;
        slot.ly = c.ly;
        slot.lz = c.lz;
        // A spectrum's first element depends on x and y; a line's on the line alone.
        const std::int64_t got = c.spectrum ? FitsSpectrumFirstElement(slot, c.a, c.b) : FitsLineFirstElement(slot, c.a);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// --- reading headers ----------------------------------------------------------------

struct HeaderCase {
    const char* name;
    int bitpix;
    std::vector<long long> axes;
    std::vector<std::string> cards;  // after the mandatory ones
    int kind, nbdim, lx, ly, lz, byChannels;
    // Which rule decided the cube's ordering: none for an image, the program's keyword, a spectral
    // CTYPE, or the axis lengths.
    OrderingEvidence evidence;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

constexpr OrderingEvidence kNoEvidence = OrderingEvidence::kNone;
constexpr OrderingEvidence kKeyword = OrderingEvidence::kKeyword;
constexpr OrderingEvidence kWcs = OrderingEvidence::kSpectralAxis;
constexpr OrderingEvidence kLengths = OrderingEvidence::kAxisLengths;

// A shorter first axis means spectra first, and equal first and third lengths mean channels.
// Length-1 axes after the second are dropped, so {12, 10, 1, 16} is a 16-channel cube. A spectral
// CTYPE on exactly one of axes 1 and 3 decides ahead of the lengths, and a KVORDER of SPECTRA or
// CHANNELS decides ahead of both, even keeping the length-1 axis of {5, 7, 1}.
const HeaderCase kHeaders[] = {
    {"ShortFirstAxisIsSpectraFirst", 16, {32, 100, 100}, {}, kInt16, 3, 100, 100, 32, 0, kLengths},
    {"ShortThirdAxisIsByChannels", -32, {100, 100, 32}, {}, kFloat32, 3, 100, 100, 32, 1, kLengths},
    {"EqualFirstAndThirdAxesAreByChannels", 8, {40, 30, 40}, {}, kInt8, 3, 40, 30, 40, 1, kLengths},
    {"ImageCountsAsByChannels", -64, {30, 20}, {}, kFloat64, 2, 30, 20, 1, 1, kNoEvidence},
    {"Int32", 32, {3, 4}, {}, kInt32, 2, 3, 4, 1, 1, kNoEvidence},
    {"Bitpix64IsAKindOfItsOwn", 64, {3, 4}, {}, kOther, 2, 3, 4, 1, 1, kNoEvidence},
    // Length-1 axes beyond the second never count, wherever they stand.
    {"LengthOneThirdAxisIsAnImage", -32, {30, 20, 1}, {}, kFloat32, 2, 30, 20, 1, 1, kNoEvidence},
    {"LengthOneAxesOnlyAreAnImage", -32, {30, 20, 1, 1}, {}, kFloat32, 2, 30, 20, 1, 1, kNoEvidence},
    {"StokesAfterFrequency", -32, {12, 10, 16, 1}, {}, kFloat32, 3, 12, 10, 16, 1, kLengths},
    {"StokesBeforeFrequency", 16, {12, 10, 1, 16}, {}, kInt16, 3, 12, 10, 16, 1, kLengths},
    // A spectral axis type says which axis holds the channels.
    {"SpectralThirdAxis", -32, {64, 48, 256}, {StringCard("CTYPE3", "VELO-LSR")}, kFloat32, 3, 64, 48, 256, 1, kWcs},
    {"SpectralFirstAxis", -32, {300, 40, 30}, {StringCard("CTYPE1", "FREQ-LSR")}, kFloat32, 3, 40, 30, 300, 0, kWcs},
    {"SpectralFourthAxisAfterStokes", -32, {12, 10, 1, 16},
     {StringCard("CTYPE3", "STOKES"), StringCard("CTYPE4", "FREQ")}, kFloat32, 3, 12, 10, 16, 1, kWcs},
    {"SpectralFirstAxisOfFourWithStokes", -32, {16, 12, 10, 1},
     {StringCard("CTYPE1", "VRAD"), StringCard("CTYPE4", "STOKES")}, kFloat32, 3, 12, 10, 16, 0, kWcs},
    {"SpectralOnBothLeavesItToTheLengths", -32, {32, 100, 100},
     {StringCard("CTYPE1", "WAVE"), StringCard("CTYPE3", "FREQ")}, kFloat32, 3, 100, 100, 32, 0, kLengths},
    {"CelestialAxesAreNotSpectral", -32, {32, 100, 100},
     {StringCard("CTYPE1", "RA---TAN"), StringCard("CTYPE3", "DEC--TAN")}, kFloat32, 3, 100, 100, 32, 0, kLengths},
    // The program's own keyword comes first.
    {"KeywordOverridesTheWcs", -32, {300, 40, 30},
     {StringCard("CTYPE1", "FREQ"), StringCard("KVORDER", "CHANNELS")}, kFloat32, 3, 300, 40, 30, 1, kKeyword},
    {"KeywordSpectraKeepsACubeOfOneLine", -32, {5, 7, 1}, {StringCard("KVORDER", "SPECTRA")}, kFloat32, 3, 7, 1, 5, 0,
     kKeyword},
    {"UnknownKeywordValueIsIgnored", -32, {32, 100, 100}, {StringCard("KVORDER", "ROWS")}, kFloat32, 3, 100, 100, 32, 0,
     kLengths},
};

class FitsHeaderReadTest : public ::testing::TestWithParam<HeaderCase> {};

// FitsReadHeader leaves the comment given at assign in the slot, unlike the round trip above,
// whose comment came back from the file.
TEST_P(FitsHeaderReadTest, TakesKindAndAxesFromTheFileAndKeepsTheComment) {
    const HeaderCase& c = GetParam();
    TempDir dir;
    FileSlot slot;
    slot.fileName = dir.Path("made.fits");
    slot.comment = "given at assign";
    std::vector<std::string> cards = MandatoryCards(c.bitpix, c.axes);
    cards.insert(cards.end(), c.cards.begin(), c.cards.end());
    WriteRawFits(slot.fileName, cards, DataBytes(c.bitpix, c.axes));
    ASSERT_EQ(FitsOpen(slot), 0);
    EXPECT_NE(slot.fits, nullptr);
    ASSERT_EQ(FitsReadHeader(slot), 0);
    EXPECT_EQ(slot.kind, c.kind);
    EXPECT_EQ(slot.nbdim, c.nbdim);
    EXPECT_EQ(slot.lx, c.lx);
    EXPECT_EQ(slot.ly, c.ly);
    EXPECT_EQ(slot.lz, c.lz);
    EXPECT_EQ(slot.byChannels, c.byChannels);
    EXPECT_EQ(slot.orderingEvidence, c.evidence);
    EXPECT_EQ(slot.comment, "given at assign");
    EXPECT_EQ(FitsClose(slot), 0);
    EXPECT_EQ(slot.fits, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Axes, FitsHeaderReadTest, ::testing::ValuesIn(kHeaders),
                         [](const ::testing::TestParamInfo<HeaderCase>& p) { return std::string(p.param.name); });

struct BrokenHeaderCase {
    const char* name;
    std::vector<std::string> cards;
    std::size_t dataBytes;
    int openStatus;
    // Checked only when the open succeeds.
    int headerStatus;  // when the open succeeds
};

TEST(FitsHeaderReadTest, MissingAxisKeywordsAndTooManyAxesFail) {
    // NAXIS says 2 but NAXIS2 is absent, which CFITSIO itself refuses at the open.
    const std::vector<std::string> withoutNaxis2{"SIMPLE  =                    T", IntCard("BITPIX", 16),
                                                 IntCard("NAXIS", 2), IntCard("NAXIS1", 10)};
    // One or no axes open fine and fail only when the header read looks for NAXIS2 or NAXIS1. Two
    // axes longer than 1 beyond the second fail however many length-1 axes lie between.
    const BrokenHeaderCase cases[] = {
        {"OneAxisHasNoNaxis2", MandatoryCards(16, {10}), 20, 0, kKeyNoExist},
        {"NoAxesHasNoNaxis1", MandatoryCards(16, {}), 0, 0, kKeyNoExist},
        {"Naxis2AbsentThoughNaxisIs2", withoutNaxis2, 20, kNoNaxes, 0},
        {"TwoAxesBeyondTheSecondCount", MandatoryCards(-32, {4, 3, 3, 2}), DataBytes(-32, {4, 3, 3, 2}), 0,
         kFitsNot2DOr3D},
        {"TwoCountingAmongLengthOneAxes", MandatoryCards(-32, {4, 3, 1, 3, 1, 2}), DataBytes(-32, {4, 3, 3, 2}), 0,
         kFitsNot2DOr3D},
    };
    for (const BrokenHeaderCase& c : cases) {
        TempDir dir;
        FileSlot slot;
        slot.fileName = dir.Path("broken.fits");
        WriteRawFits(slot.fileName, c.cards, c.dataBytes);
        const int openStatus = FitsOpen(slot);
        EXPECT_EQ(openStatus, c.openStatus) << c.name;
        if (openStatus == 0) {
            EXPECT_EQ(FitsReadHeader(slot), c.headerStatus) << c.name;
        } else {
            EXPECT_EQ(slot.fits, nullptr) << c.name;
        }
        // Closing returns 0 even after a failed open.
        EXPECT_EQ(FitsClose(slot), 0) << c.name;
    }
}

// Values no number can be read from, long enough that CFITSIO's own converter
// would overflow its message buffer and abort: a status for the cards the
// program needs, the default for its optional ones, never an abort.
TEST(FitsHeaderReadTest, MalformedNumbersEndInAStatus) {
    // A value with no number in it, long enough to reach past the buffer CFITSIO's own converter
    // uses for its message.
    const std::string junk = "= " + std::string(30, '~') + "-" + std::string(14, '~');
    struct Case {
        const char* name;
        std::vector<std::string> cards;
        int headerStatus;
    };
    const auto with = [](std::vector<std::string> cards, const std::string& extra) {
        cards.push_back(extra);
        return cards;
    };
    // KVIX0, KVZOOM and BLANK fall back to their defaults with status 0, while PCOUNT and a second
    // BITPIX fail with CFITSIO statuses. A real 7.0 is accepted where a whole number is wanted.
    const Case cases[] = {
        {"ParameterCard", with(MandatoryCards(-32, {3, 2}), "KVIX0   " + junk), 0},
        {"RealParameterCard", with(MandatoryCards(-32, {3, 2}), "KVZOOM  " + junk), 0},
        {"Blank", with(MandatoryCards(16, {3, 2}), "BLANK   " + junk), 0},
        {"Pcount", with(MandatoryCards(16, {3, 2}), "PCOUNT  " + junk), kFitsStatusBase + 407},
        {"RepeatedBitpix", with(MandatoryCards(16, {3, 2}), "BITPIX  " + junk), kFitsStatusBase + 403},
        {"WholeRealAxis", with(MandatoryCards(-32, {3, 2}), "KVIX0   =                  7.0"), 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        FileSlot slot;
        slot.fileName = dir.Path("junk.fits");
        // 48 bytes of data cover the 3 by 2 array at any BITPIX in these cases.
        WriteRawFits(slot.fileName, c.cards, 2 * 3 * 8);
        const std::vector<unsigned char> before = FileBytes(slot.fileName);
        const int opened = FitsOpen(slot);
        const int header = opened == 0 ? FitsReadHeader(slot) : opened;
        EXPECT_EQ(header, c.headerStatus) << c.name;
        if (header == 0) {
            EXPECT_EQ(slot.lx * slot.ly, 6) << c.name;
        }
        EXPECT_EQ(FitsClose(slot), 0) << c.name;
        // A read-only open and header read must leave the file byte for byte as it was.
        EXPECT_EQ(FileBytes(slot.fileName), before) << c.name;
    }
}

// --- writing headers ----------------------------------------------------------------

std::string Repeat(const std::string& text, std::size_t length) {
    // Repeats text and cuts it to exactly length characters, so Repeat("ABCD", 40) is 40
    // characters long.
    std::string result;
    while (result.size() < length) result += text;
    return result.substr(0, length);
}

struct CommentCase {
    const char* name;
    Shape shape;
    std::string comment;
    // The four COMMENT string values expected for the comment.
    std::array<std::string, 4> pieces;
};
void PrintTo(const CommentCase& c, std::ostream* os) { *os << c.name; }

// An unused piece is 32 blanks.
const std::string kSpaces32(32, ' ');
// A 130-character comment, longer than the 127 the header keeps.
const std::string kLong = Repeat("0123456789abcdefghijklmnopqrstuvwxyz", 130);

// A 40-character comment gives 32 characters and then the last 8 without padding; a 130-character
// one gives 32, 32, 32 and 31. The trailing CR and LF come back as two blanks.
const CommentCase kComments[] = {
    {"Short", Shape::kImage, "M31 H-alpha", {"M31 H-alpha", kSpaces32, kSpaces32, kSpaces32}},
    {"SecondPieceEndsAtTheTerminator", Shape::kCubeByChannels, Repeat("ABCD", 40),
     {Repeat("ABCD", 32), "ABCDABCD", kSpaces32, kSpaces32}},
    {"LongerThanTheBufferKeeps127", Shape::kCubeBySpectra, kLong,
     {kLong.substr(0, 32), kLong.substr(32, 32), kLong.substr(64, 32), kLong.substr(96, 31)}},
    // Old parameter files hand over their comment with its line end.
    {"LineEndOfAnOldParameterFile", Shape::kImage, "NGC 7331\r\n", {"NGC 7331  ", kSpaces32, kSpaces32, kSpaces32}},
};

class FitsHeaderWriteTest : public ::testing::TestWithParam<CommentCase> {};

// Checks the order of every card with a value, then each group's values and comments.
TEST_P(FitsHeaderWriteTest, WritesTheLibraryCardsInOrder) {
    const CommentCase& c = GetParam();
    TempDir dir;
    FileSlot slot;
    SetUpSlot(slot, dir.Path("header.fits"), c.shape, kFloat32, 4, 6, 2, c.comment);
    // The clock is read before and after, so TIME_FIL can be matched against any second between.
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(FitsCreate(slot), 0);
    ASSERT_EQ(FitsWriteHeader(slot), 0);
    ASSERT_EQ(FitsClose(slot), 0);
    const std::time_t after = std::time(nullptr);

    const RawFits raw = ReadRawFits(slot.fileName);
    std::vector<std::string> names;
    for (const ParsedCard& card : ValueCards(raw)) names.push_back(card.name);
    std::vector<std::string> expectedNames{"SIMPLE", "BITPIX", "NAXIS", "NAXIS1", "NAXIS2"};
    if (c.shape != Shape::kImage) expectedNames.push_back("NAXIS3");
    // These COMMENT cards are keyword cards with "= " and a quoted value, which is why ValueCards
    // lists them.
    for (const char* name : {"EXTEND", "COMMENT", "COMMENT", "COMMENT", "COMMENT"}) expectedNames.push_back(name);
    // Cubes name their ordering, so that no reader has to guess it from the axes.
    if (c.shape != Shape::kImage) expectedNames.push_back("KVORDER");
    for (const char* name : {"DATAMAX", "DATAMIN", "TIME_FIL", "KORVA", "KORVA", "KORVA", "KORVA"}) {
        expectedNames.push_back(name);
    }
    EXPECT_EQ(names, expectedNames);
    if (c.shape != Shape::kImage) {
        const std::vector<ParsedCard> order = CardsNamed(raw, "KVORDER");
        ASSERT_EQ(order.size(), 1u);
        // FITS strings are at least 8 characters; trailing blanks do not count.
        EXPECT_EQ(Trim(order[0].value), c.shape == Shape::kCubeBySpectra ? "SPECTRA" : "CHANNELS");
    }

    const std::vector<ParsedCard> comments = CardsNamed(raw, "COMMENT");
    ASSERT_EQ(comments.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Each piece is a quoted string with no comment after it.
        EXPECT_TRUE(comments[i].isString);
        EXPECT_EQ(comments[i].value, c.pieces[i]) << "piece " << i;
        EXPECT_EQ(comments[i].comment, "");
    }

    for (const auto& [name, comment] : {std::pair{"DATAMAX", "max pixel value"}, std::pair{"DATAMIN", "min pixel value"}}) {
        const std::vector<ParsedCard> cards = CardsNamed(raw, name);
        ASSERT_EQ(cards.size(), 1u) << name;
        EXPECT_FALSE(cards[0].isString) << name;
        // The header write stores 0 in both extremes; ModifyFitsParameters replaces them later.
        EXPECT_EQ(std::stod(cards[0].value), 0.0) << name;
        EXPECT_EQ(cards[0].comment, comment) << name;
    }

    // ctime_r writes 24 characters, a newline and a terminator into its 26-byte buffer; the first
    // 24 are the text the card must equal.
    std::set<std::string> possibleTimes;
    for (std::time_t t = before; t <= after; ++t) {
        std::array<char, 26> text{};
        ASSERT_NE(ctime_r(&t, text.data()), nullptr);
        possibleTimes.insert(std::string(text.data(), 24));
    }
    const std::vector<ParsedCard> time = CardsNamed(raw, "TIME_FIL");
    ASSERT_EQ(time.size(), 1u);
    EXPECT_EQ(possibleTimes.count(time[0].value), 1u) << time[0].value;
    EXPECT_EQ(time[0].comment, "written at");

    const std::vector<ParsedCard> korva = CardsNamed(raw, "KORVA");
    ASSERT_EQ(korva.size(), 4u);
    // The first KORVA value carries its trailing blanks as stored.
    const std::string first = c.shape == Shape::kImage ? "2-D KORVA file                         "
                                                       : "3-D KORVA file                         ";
    EXPECT_EQ(korva[0].value, first);
    EXPECT_EQ(korva[0].comment, "KORVA file");
    EXPECT_EQ(korva[1].value, "KORVA software FITS interface vers. 1.00");
    EXPECT_EQ(korva[2].value, "KVwFT file translator");
    EXPECT_EQ(korva[3].value, "the KVwFT developers");
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(korva[i].comment, "KORVA software");
}

INSTANTIATE_TEST_SUITE_P(Comments, FitsHeaderWriteTest, ::testing::ValuesIn(kComments),
                         [](const ::testing::TestParamInfo<CommentCase>& p) { return std::string(p.param.name); });

// FitsCreate succeeds for all of these; only the header write refuses. Native, old and 64-bit
// kinds have no BITPIX it writes, and anything other than 2 or 3 dimensions is refused.
TEST(FitsHeaderWriteTest, RefusesKindsAndDimensionsItCannotWrite) {
    struct Case {
        int kind;
        int nbdim;
        int expected;
    };
    const Case cases[] = {
        {static_cast<int>(FileKind::kNative), 2, kFitsBadBitpix},
        {static_cast<int>(FileKind::kOldInt16), 3, kFitsBadBitpix},
        {kOther, 2, kFitsBadBitpix},
        {kFloat32, 0, kFitsNot2DOr3D},
        {kInt16, 1, kFitsNot2DOr3D},
        {kInt8, 4, kFitsNot2DOr3D},
    };
    for (const Case& c : cases) {
        TempDir dir;
        FileSlot slot;
        slot.fileName = dir.Path("refused.fits");
        slot.kind = c.kind;
        slot.nbdim = c.nbdim;
        slot.lx = slot.ly = slot.lz = 3;
        ASSERT_EQ(FitsCreate(slot), 0);
        EXPECT_EQ(FitsWriteHeader(slot), c.expected) << "kind " << c.kind << " nbdim " << c.nbdim;
        (void)FitsClose(slot);
        EXPECT_EQ(slot.fits, nullptr);
    }
}

// --- values -------------------------------------------------------------------------

TEST(FitsValuesTest, IntegerFilesRefuseValuesOutsideTheirRange) {
    // An int8 file holds 0 to 255, so -1 overflows and 255 fits; int16 takes 32767 but not 40000
    // or -40000, int32 not 3e9, while float takes 3e38. Blanks and NaN do not overflow because
    // they become BLANK.
    struct Case {
        int kind;
        float value;
        int expected;
    };
    const Case cases[] = {
        {kInt16, 40000.0f, kFitsOverflow}, {kInt16, -40000.0f, kFitsOverflow}, {kInt16, 32767.0f, 0},
        {kInt8, -1.0f, kFitsOverflow},     {kInt8, 256.0f, kFitsOverflow},     {kInt8, 255.0f, 0},
        {kInt32, 3.0e9f, kFitsOverflow},   {kFloat32, 3.0e38f, 0},
        // Blanks and NaN are stored as the file's BLANK value.
        {kInt16, BlankValue, 0},           {kInt8, BlankValue, 0},             {kInt32, std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        FileSlot slot;
        SetUpSlot(slot, dir.Path("range.fits"), Shape::kImage, c.kind, 3, 2, 1, "");
        ASSERT_EQ(FitsCreate(slot), 0);
        ASSERT_EQ(FitsWriteHeader(slot), 0);
        const float line[3] = {1.0f, c.value, 2.0f};
        EXPECT_EQ(FitsWriteValues(slot, FitsLineFirstElement(slot, 0), 3, line), c.expected)
            << "kind " << c.kind << " value " << c.value;
        (void)FitsClose(slot);
    }
}

// A 16-bit file written without a BLANK card has nowhere to put a blank, so the write is refused
// as an overflow.
TEST(FitsValuesTest, IntegerFileWithoutBlankRefusesBlanks) {
    TempDir dir;
    FileSlot slot;
    slot.fileName = dir.Path("foreign.fits");
    WriteRawFits(slot.fileName, MandatoryCards(16, {3, 1}), DataBytes(16, {3, 1}));
    // kUpdate is needed for any write to be tried at all.
    ASSERT_EQ(FitsOpen(slot, FileAccess::kUpdate), 0);
    ASSERT_EQ(FitsReadHeader(slot), 0);
    const float line[3] = {1.0f, BlankValue, 2.0f};
    EXPECT_EQ(FitsWriteValues(slot, 1, 3, line), kFitsOverflow);
    (void)FitsClose(slot);
}

TEST(FitsValuesTest, RefusesRangesOutsideTheArrayAndLeavesTheFileAlone) {
    TempDir dir;
    FileSlot slot;
    SetUpSlot(slot, dir.Path("bounds.fits"), Shape::kImage, kInt16, kLx, kLy, 1, "");
    const std::vector<float> values = PatternFor(kInt16, kLx * kLy);
    ASSERT_EQ(WriteWholeFile(slot, values), 0);
    const std::vector<unsigned char> before = FileBytes(slot.fileName);

    ASSERT_EQ(FitsOpen(slot), 0);
    ASSERT_EQ(FitsReadHeader(slot), 0);
    struct Case {
        const char* name;
        std::int64_t first;
        int count;
    };
    // Element numbers are 1-based, so 0 lies outside; a line past the last gives the refused
    // position; 33 plus 5 values run past element 35; 36 starts past it.
    const Case cases[] = {
        {"ElementZero", 0, 1},
        {"LinePastTheLast", FitsLineFirstElement(slot, kLy), kLx},
        {"RunsPastTheEnd", kLx * kLy - 2, 5},
        {"StartsPastTheEnd", kLx * kLy + 1, 1},
    };
    // Eight values cover the largest count of any case.
    std::vector<float> junk(8, 7.0f);
    for (const Case& c : cases) {
        EXPECT_EQ(FitsWriteValues(slot, c.first, c.count, junk.data()), kBadElement) << c.name;
        EXPECT_EQ(FitsReadValues(slot, c.first, c.count, junk.data()), kBadElement) << c.name;
    }
    ASSERT_EQ(FitsClose(slot), 0);
    // CFITSIO would have put the values into the fill after the data and said 0.
    EXPECT_EQ(FileBytes(slot.fileName), before);
}

// --- DATAMAX and DATAMIN ------------------------------------------------------------

// Extremes that 7 significant digits would round inwards, leaving the extreme
// pixels outside DATAMIN..DATAMAX.
constexpr float kMinNeeding9Digits = -1.00000012f;
constexpr float kMaxNeeding9Digits = 2147483520.0f;

// The extremes need nine significant digits, so the check shows that the cards hold the exact
// floats, last in the header, and that the slot becomes the current one.
TEST(ModifyFitsParametersTest, ReplacesBothKeywordsAtTheEndWithTheExactFloats) {
    TempDir dir;
    DataFileTable table;
    InitTable(table);
    FileSlot& slot = table.Slot(1);
    SetUpSlot(slot, dir.Path("minmax.fits"), Shape::kCubeByChannels, kFloat32, 4, 3, 2, "");
    ASSERT_EQ(FitsCreate(slot), 0);
    ASSERT_EQ(FitsWriteHeader(slot), 0);
    EXPECT_EQ(ModifyFitsParameters(table, 1, kMinNeeding9Digits, kMaxNeeding9Digits), 0);
    EXPECT_EQ(table.currentSlot, 1);
    ASSERT_EQ(FitsClose(slot), 0);

    const RawFits raw = ReadRawFits(slot.fileName);
    const std::vector<ParsedCard> all = ValueCards(raw);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2].name, "DATAMAX");
    EXPECT_EQ(all[all.size() - 1].name, "DATAMIN");
    const std::vector<ParsedCard> max = CardsNamed(raw, "DATAMAX");
    const std::vector<ParsedCard> min = CardsNamed(raw, "DATAMIN");
    ASSERT_EQ(max.size(), 1u);
    ASSERT_EQ(min.size(), 1u);
    // std::stof of the card's text must give back the very float, not a neighbour of it.
    EXPECT_EQ(std::stof(max[0].value), kMaxNeeding9Digits) << max[0].value;
    EXPECT_EQ(max[0].comment, "max pixel value");
    EXPECT_EQ(std::stof(min[0].value), kMinNeeding9Digits) << min[0].value;
    EXPECT_EQ(min[0].comment, "min pixel value");
}

// Slot numbers run from 0 to kSlotCount - 1, so -1 and kSlotCount are both bad slots.
TEST(ModifyFitsParametersTest, Failures) {
    TempDir dir;
    DataFileTable table;
    InitTable(table);
    EXPECT_EQ(ModifyFitsParameters(table, -1, 0.0f, 1.0f), kModifyFitsBadSlot);
    EXPECT_EQ(ModifyFitsParameters(table, kSlotCount, 0.0f, 1.0f), kModifyFitsBadSlot);
    // Nothing open in the slot: refused rather than handed to CFITSIO.
    EXPECT_EQ(ModifyFitsParameters(table, 2, 0.0f, 1.0f), kNullInput);

    // A file written elsewhere, without the two keywords.
    FileSlot& slot = table.Slot(2);
    slot.fileName = dir.Path("foreign.fits");
    WriteRawFits(slot.fileName, MandatoryCards(-32, {3, 2}), DataBytes(-32, {3, 2}));
    ASSERT_EQ(FitsOpen(slot, FileAccess::kUpdate), 0);
    // A file without DATAMAX and DATAMIN fails with CFITSIO's missing-keyword status, which the
    // table also keeps as its last status.
    EXPECT_EQ(ModifyFitsParameters(table, 2, 0.0f, 1.0f), kKeyNoExist);
    EXPECT_EQ(table.lastStatus, kKeyNoExist);
    EXPECT_EQ(FitsClose(slot), 0);
}

// --- opening, creating, closing -----------------------------------------------------

TEST(FitsFileTest, OpenCreateAndCloseFailures) {
    TempDir dir;
    FileSlot slot;
    slot.fileName = dir.Path("absent.fits");
    // A missing file gives CFITSIO's open status, leaves no handle, and closing then has nothing
    // to do.
    EXPECT_EQ(FitsOpen(slot), kFileNotOpened);
    EXPECT_EQ(slot.fits, nullptr);
    EXPECT_EQ(FitsClose(slot), 0);  // nothing open

    // Nothing open: every call that needs a file says so.
    float value = 0.0f;
    slot.kind = kFloat32;
    slot.nbdim = 2;
    slot.lx = slot.ly = 1;
    EXPECT_EQ(FitsReadHeader(slot), kNullInput);
    EXPECT_EQ(FitsWriteHeader(slot), kNullInput);
    EXPECT_EQ(FitsReadValues(slot, 1, 1, &value), kNullInput);
    EXPECT_EQ(FitsWriteValues(slot, 1, 1, &value), kNullInput);

    // The caller deletes an old file first; creating never overwrites.
    slot.fileName = dir.Path("present.fits");
    // An existing file is kept: the create fails and the bytes stay as they were.
    std::ofstream(slot.fileName) << "precious";
    EXPECT_EQ(FitsCreate(slot), kFileNotCreated);
    EXPECT_EQ(slot.fits, nullptr);
    EXPECT_EQ(FileBytes(slot.fileName), (std::vector<unsigned char>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
}

TEST(FitsFileTest, NamesAreTakenLiterally) {
    // Brackets, a leading "!", parentheses and a lone "-" have meanings in CFITSIO's extended file
    // names; here each name must be a plain file of exactly that name.
    for (const char* name : {"m31[2].fits", "!clobber.fits", "cube.fits(template)", "-"}) {
        TempDir dir;
        FileSlot slot;
        SetUpSlot(slot, dir.Path(name), Shape::kImage, kInt16, 3, 2, 1, "");
        ASSERT_EQ(WriteWholeFile(slot, {1, 2, 3, 4, 5, 6}), 0) << name;
        EXPECT_TRUE(fs::is_regular_file(dir.Path(name))) << name;
        // Exactly one entry, so no file was made under part of the name or another name.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Dir()), fs::directory_iterator()), 1) << name;
        std::vector<float> values;
        EXPECT_EQ(ReadWholeFile(slot, values), 0) << name;
        EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4, 5, 6})) << name;
    }
}

// Headers that claim more than the file holds, or no real image at all: refused
// at the open, before CFITSIO reads data or, open for writing, fills the missing
// records in on disk when closing.
TEST(FitsFileTest, OpenRefusesDataUnitsTheFileDoesNotHoldWhole) {
    struct Case {
        const char* name;
        int bitpix;
        std::vector<long long> axes;
        // The whole file's size: 2880 header bytes plus whatever data follow.
        std::uintmax_t fileBytes;  // the header's one block included
        int status;
        std::vector<std::string> extraCards;
    };
    // A 3 by 2 float array needs 24 bytes, one data record, so two blocks in all. 2048 by 2048
    // floats need 16 MiB. The two huge cases claim far more data than any file holds, and a
    // zero-length axis or a PCOUNT on a primary array is refused as not 2-D or 3-D.
    const Case cases[] = {
        {"Complete", -32, {3, 2}, 2 * kBlock, 0, {}},
        {"NoAxesNoData", 16, {}, kBlock, 0, {}},
        {"HeaderOnly", -32, {2048, 2048}, kBlock, kOpenDataShort, {}},
        {"MidData", 16, {100, 100}, kBlock + 10000, kOpenDataShort, {}},
        // CFITSIO reads whole records: the data are there but the last one fails.
        {"LastRecordShort", -32, {3, 2}, kBlock + 24, kOpenDataShort, {}},
        {"BeyondAnyFile", 64, {2147483647, 2147483648}, kBlock, kOpenDataShort, {}},
        {"CubeOfAPetabyte", 8, {100000, 100000, 100000}, kBlock, kOpenDataShort, {}},
        {"AxisOfZero", -32, {0, 4}, kBlock, kFitsNot2DOr3D, {}},
        // CFITSIO would read every pixel four places further on.
        {"GroupParametersOfAPrimaryArray", 16, {5, 30, 33}, 2 * kBlock, kFitsNot2DOr3D, {IntCard("PCOUNT", 4)}},
    };
    for (const Case& c : cases) {
        for (const FileAccess access : {FileAccess::kReadOnly, FileAccess::kUpdate}) {
            TempDir dir;
            FileSlot slot;
            slot.fileName = dir.Path("claims.fits");
            std::vector<std::string> cards = MandatoryCards(c.bitpix, c.axes);
            cards.insert(cards.end(), c.extraCards.begin(), c.extraCards.end());
            // The header is written without data, then resize_file cuts or zero-extends the file
            // to the case's exact length.
            WriteRawFits(slot.fileName, cards, 0);
            fs::resize_file(slot.fileName, c.fileBytes);
            const std::vector<unsigned char> before = FileBytes(slot.fileName);
            EXPECT_EQ(FitsOpen(slot, access), c.status) << c.name;
            // A handle is kept only when the open succeeds.
            EXPECT_EQ(slot.fits != nullptr, c.status == 0) << c.name;
            EXPECT_EQ(FitsClose(slot), 0) << c.name;
            EXPECT_EQ(FileBytes(slot.fileName), before) << c.name;
        }
    }
}

// A file cut short while open: CFITSIO keeps the record it failed to read among
// its buffers, and would return it as data the second time.
TEST(FitsValuesTest, AReadThatFailedFailsAgain) {
    TempDir dir;
    FileSlot slot;
    // 10 by 300 floats are 12000 bytes of data; cutting to 6000 leaves the first 1500 elements.
    SetUpSlot(slot, dir.Path("cut.fits"), Shape::kImage, kFloat32, 10, 300, 1, "");
    ASSERT_EQ(WriteWholeFile(slot, std::vector<float>(3000, 1.0f)), 0);
    ASSERT_EQ(FitsOpen(slot), 0);
    ASSERT_EQ(FitsReadHeader(slot), 0);
    fs::resize_file(slot.fileName, kBlock + 6000);
    std::vector<float> line(10, 0.0f);
    const std::int64_t missing = FitsLineFirstElement(slot, 0);  // the last row, stored last
    EXPECT_NE(FitsReadValues(slot, missing, 10, line.data()), 0);
    // The second read must fail as the first did rather than return the buffered record.
    EXPECT_NE(FitsReadValues(slot, missing, 10, line.data()), 0);
    // Element 1 lies in the part kept, so reading it still works and gives the written ones.
    EXPECT_EQ(FitsReadValues(slot, 1, 10, line.data()), 0);  // still there
    EXPECT_EQ(line, std::vector<float>(10, 1.0f));
    EXPECT_EQ(FitsClose(slot), 0);
}

// Runs in a child process that cannot write the file even when the tests run as
// root (root opens any file read-write whatever its mode). Exits with the number
// of failed checks, each described on stderr.
[[noreturn]] void CheckReadOnlyFile(const std::string& path, const std::vector<float>& expected) {
    int failures = 0;
    auto check = [&failures](bool ok, const std::string& what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what.c_str());
            ++failures;
        }
    };
    // The group is dropped before the user, since once the user is no longer root setgid would be
    // refused.
    if (geteuid() == 0) {
        constexpr gid_t kNoGroup = 65534;
        constexpr uid_t kNobody = 65534;
        check(setgid(kNoGroup) == 0 && setuid(kNobody) == 0, "dropping root");
    }
    // If the file can still be written, every later check would pass without proving anything.
    check(access(path.c_str(), W_OK) != 0, "the file is still writable, the case proves nothing");

    DataFileTable table;
    InitTable(table);
    FileSlot& slot = table.Slot(0);
    slot.fileName = path;
    // An update open of the read-only file is expected to succeed; only writes are refused.
    check(FitsOpen(slot, FileAccess::kUpdate) == 0, "open");
    check(FitsReadHeader(slot) == 0, "header");
    std::vector<float> line(expected.size(), 0.0f);
    check(FitsReadValues(slot, 1, static_cast<int>(line.size()), line.data()) == 0, "read");
    check(line == expected, "values read");
    check(FitsWriteValues(slot, 1, 1, expected.data()) == kReadOnlyFile, "write refused");
    check(ModifyFitsParameters(table, 0, 0.0f, 1.0f) == kReadOnlyFile, "keywords refused");
    (void)FitsClose(slot);
    check(slot.fits == nullptr, "handle released");
    struct stat info {};
    // The permission bits must still be 0444.
    check(stat(path.c_str(), &info) == 0 && (info.st_mode & 07777) == 0444, "mode untouched");
    std::fflush(stderr);
    // _Exit runs no destructors or atexit handlers and flushes no streams, so stderr is flushed
    // first and the child leaves the directory to the parent.
    std::_Exit(failures);
}

// EXPECT_EXIT runs CheckReadOnlyFile in a child; exit code 0 means every check there passed.
TEST(FitsFileTest, ReadOnlyFileOpensAndReadsButRefusesWrites) {
    TempDir dir;
    FileSlot slot;
    SetUpSlot(slot, dir.Path("protected.fits"), Shape::kImage, kFloat32, 3, 1, 1, "");
    const std::vector<float> values{1.5f, BlankValue, -2.0f};
    ASSERT_EQ(WriteWholeFile(slot, values), 0);
    const std::vector<unsigned char> before = FileBytes(slot.fileName);
    // chmod 0444 takes write access away from everyone but root.
    ASSERT_EQ(chmod(slot.fileName.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.Dir().c_str(), 0755), 0);  // reachable for the unprivileged child

    EXPECT_EXIT(CheckReadOnlyFile(slot.fileName, values), ::testing::ExitedWithCode(0), "");
    // The parent checks that nothing the child did reached the file.
    EXPECT_EQ(FileBytes(slot.fileName), before);
}

}  // namespace
}  // namespace kvw
