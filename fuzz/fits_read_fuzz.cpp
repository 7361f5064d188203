// FITS files built from the input: detection, the open, every line or spectrum
// read and the close, as a conversion runs them. Whatever the header claims,
// the program must end in a status, leave the file as it was, accept only
// positive dimensions that the file holds, and read the values stored there.
//
// Input layout (see README.md): byte 0 flags; in raw mode the rest is the file.
// Otherwise byte 1 picks BITPIX, byte 2 NAXIS, then per axis one byte (below
// 0xF0: a small length, 0 included; else 8 bytes of a big-endian int64 follow),
// two bytes of a length for the data modes, and the rest is text, one extra
// header card per line, placed after the mandatory cards.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filesys/data_access.h"
#include "filesys/detection.h"
#include "filesys/fits_access.h"
#include "filesys/status_codes.h"
#include "fuzz/scratch_directory.h"

namespace {

constexpr std::size_t kCard = 80;
constexpr std::size_t kBlock = 2880;
constexpr std::size_t kMostDataBytes = std::size_t{1} << 20;
constexpr std::size_t kMostExtraCards = 60;

constexpr std::uint8_t kRawFile = 1;
constexpr std::uint8_t kShortExtension = 2;
constexpr std::uint8_t kNoEnd = 4;
constexpr int kDataModeShift = 3;  // two bits: padded, exact, short by n, n bytes

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int64_t Int64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | Byte();
        return static_cast<std::int64_t>(v);
    }
    std::string_view Rest() const {
        return at_ < size_ ? std::string_view(reinterpret_cast<const char*>(data_ + at_), size_ - at_) : std::string_view();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::string Card(std::string_view text) {
    std::string card(text.substr(0, kCard));
    card.resize(kCard, ' ');
    return card;
}

std::string IntCard(const char* keyword, std::int64_t value) {
    char text[kCard + 1];
    std::snprintf(text, sizeof text, "%-8s= %20lld", keyword, static_cast<long long>(value));
    return Card(text);
}

// The value of element `index` as stored: small exact numbers for the float
// types, every bit pattern for the integer ones.
double StoredValue(int bitpix, std::size_t index) {
    const std::uint64_t bits = (index + 1) * 0x9E3779B97F4A7C15ull;
    switch (bitpix) {
        case 8: return static_cast<double>(bits >> 56);
        case 16: return static_cast<std::int16_t>(bits >> 48);
        case 32: return static_cast<std::int32_t>(bits >> 32);
        case -32:
        case -64: return static_cast<double>(index % 2000) - 1000.25;
        default: return static_cast<double>(bits >> 56);
    }
}

void AppendElement(std::string& data, int bitpix, std::size_t index) {
    const double value = StoredValue(bitpix, index);
    std::uint64_t bits = 0;
    std::size_t size = static_cast<std::size_t>(std::abs(bitpix) / 8);
    if (bitpix == -32) {
        std::uint32_t f = 0;
        const auto single = static_cast<float>(value);
        std::memcpy(&f, &single, 4);
        bits = f;
    } else if (bitpix == -64) {
        std::memcpy(&bits, &value, 8);
    } else if (size > 0) {
        bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    } else {
        size = 1;
    }
    for (std::size_t i = size; i-- > 0;) data.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < word.size() && std::toupper(static_cast<unsigned char>(text[i + k])) == word[k]) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

// A FITS file and what its data area holds, when the input was built.
struct Built {
    std::string bytes;
    int bitpix = 0;
    std::size_t dataStart = 0;
    bool valuesKnown = false;  // no card that changes how stored values read
};

Built Build(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t flags = in.Byte();
    Built built;
    if ((flags & kRawFile) != 0) {
        built.bytes = std::string(in.Rest());
        return built;
    }
    static constexpr int kBitpix[] = {8, 16, 32, -32, -64, 64, -16, 24};
    built.bitpix = kBitpix[in.Byte() % 8];
    const int naxis = in.Byte() % 6;
    std::string header = Card("SIMPLE  =                    T") + IntCard("BITPIX", built.bitpix) + IntCard("NAXIS", naxis);
    std::int64_t elements = naxis > 0 ? 1 : 0;
    constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();
    for (int i = 1; i <= naxis; ++i) {
        const std::uint8_t b = in.Byte();
        const std::int64_t axis = b < 0xF0 ? b % 40 : in.Int64();
        header += IntCard(("NAXIS" + std::to_string(i)).c_str(), axis);
        elements = axis <= 0 ? 0 : (elements > kHuge / axis ? kHuge : elements * axis);
    }
    const std::size_t n = in.Byte() * 256u + in.Byte();
    const std::string_view extra = in.Rest();
    std::size_t cards = 0;
    for (std::size_t start = 0; start < extra.size() && cards < kMostExtraCards; ++cards) {
        const std::size_t end = std::min(extra.find('\n', start), extra.size());
        header += Card(extra.substr(start, end - start));
        start = end + 1;
    }
    if ((flags & kNoEnd) == 0) header += Card("END");
    header.resize((header.size() + kBlock - 1) / kBlock * kBlock, ' ');
    built.dataStart = header.size();
    built.valuesKnown = !ContainsIgnoringCase(extra, "BSCALE") && !ContainsIgnoringCase(extra, "BZERO") &&
                        !ContainsIgnoringCase(extra, "BLANK");

    const std::size_t elementBytes = static_cast<std::size_t>(std::max(std::abs(built.bitpix) / 8, 1));
    const std::int64_t claimed = elements > kHuge / 8 ? kHuge : elements * static_cast<std::int64_t>(elementBytes);
    const auto padded = static_cast<std::int64_t>((static_cast<std::uint64_t>(claimed) + kBlock - 1) / kBlock * kBlock);
    std::int64_t length = 0;
    switch ((flags >> kDataModeShift) & 3) {
        case 0: length = padded; break;
        case 1: length = claimed; break;
        case 2: length = claimed - static_cast<std::int64_t>(n); break;
        default: length = static_cast<std::int64_t>(n); break;
    }
    length = std::clamp<std::int64_t>(length, 0, kMostDataBytes);
    std::string values;
    for (std::size_t i = 0; values.size() < static_cast<std::size_t>(length); ++i) AppendElement(values, built.bitpix, i);
    values.resize(static_cast<std::size_t>(length));
    built.bytes = header + values;
    return built;
}

// What reading element `index` (0-based) must give, or nothing when the file
// does not hold it.
std::optional<float> Expected(const Built& built, std::int64_t index) {
    const auto size = static_cast<std::int64_t>(std::abs(built.bitpix) / 8);
    if (index < 0 || static_cast<std::int64_t>(built.dataStart) + (index + 1) * size >
                         static_cast<std::int64_t>(built.bytes.size())) {
        return std::nullopt;
    }
    return static_cast<float>(StoredValue(built.bitpix, static_cast<std::size_t>(index)));
}

void Check(bool ok) {
    if (!ok) std::abort();
}

// A read of `count` values from element `first` (1-based): when the values are
// known it must succeed and give them; it may never read past the file.
void CheckRead(const Built& built, int status, std::int64_t first, const std::vector<float>& values) {
    if (!built.valuesKnown) return;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::optional<float> expected = Expected(built, first - 1 + static_cast<std::int64_t>(i));
        Check(expected.has_value());
        Check(status == kvw::kOk && values[i] == *expected);
    }
}

void ReadEverything(kvw::DataFileTable& table, const Built& built) {
    const kvw::FileSlot& s = table.Slot(0);
    Check(s.lx > 0 && s.ly > 0 && s.lz > 0);
    // Values read are checked against the data written; the file holds at
    // most kMostDataBytes of them, so these loops stay short.
    if (s.nbdim == 3 && s.byChannels == 0) {
        std::vector<float> spectrum(static_cast<std::size_t>(s.lz));
        for (int y = 0; y < s.ly; ++y) {
            for (int x = 0; x < s.lx; ++x) {
                const int status = kvw::ReadSpectrum3D(table, 0, x, y, s.lz, spectrum.data());
                CheckRead(built, status, kvw::FitsSpectrumFirstElement(s, x, y), spectrum);
            }
        }
        return;
    }
    std::vector<float> line(static_cast<std::size_t>(s.lx));
    const std::int64_t lines = std::int64_t{s.ly} * s.lz;
    for (int n = 0; n < lines; ++n) {
        const int status = kvw::ReadLine2D(table, 0, n, s.lx, line.data(), 0);
        CheckRead(built, status, kvw::FitsLineFirstElement(s, n), line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Built built = Build(data, size);
    const char* name = (data[0] & kShortExtension) != 0 ? "F.FIT" : "F.fits";
    const std::string path = kvw::fuzz::WriteScratch(name, built.bytes);

    kvw::DataFileTable table;
    kvw::InitTable(table);
    kvw::FileTypeInfo type;
    const int detected = kvw::GetFileType(table, path, type);
    Check(!table.Slot(kvw::kDetectionSlot).InUse());
    if (detected == kvw::kOk) {
        Check(type.lx > 0 && type.ly > 0 && type.lz > 0 && (type.nbdim == 2 || type.nbdim == 3));
        Check(type.kind >= 2 && type.kind <= 6);
    }
    // The conversion's open: with the dimensions found, or, for a file that
    // detection refused, with any, to reach the open's own checks.
    const bool cube = detected == kvw::kOk && type.nbdim == 3;
    const int assigned = cube ? kvw::Assign3D(table, 0, type.byChannels, type.lx, type.ly, type.lz, "", path)
                              : kvw::Assign2D(table, 0, std::max(type.lx, 1), std::max(type.ly, 1), "", path);
    Check(assigned == kvw::kOk);
    int lx = 0, ly = 0, lz = 0, handle = 0;
    std::string comment;
    const int opened = kvw::OpenFile(table, 0, 2, lx, ly, lz, handle, comment);
    if (detected == kvw::kOk) Check(opened == kvw::kOk);
    if (opened == kvw::kOk || opened == kvw::kOpenDimensionsDisagree) ReadEverything(table, built);
    Check(kvw::CloseAllFiles(table) == kvw::kOk);

    // Reading changed nothing: not a byte, not the length.
    Check(kvw::fuzz::ReadScratch(name) == built.bytes);
    kvw::fuzz::RemoveScratch(name);
    return 0;
}
