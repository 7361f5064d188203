#include "filesys/fits_access.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <time.h>  // ctime_r

#include "filesys/file_io.h"
#include "filesys/fits_data_unit.h"
#include "filesys/fits_file.h"
#include "filesys/fits_keywords.h"
#include "filesys/fits_parameter_cards.h"
#include "filesys/raw_layout.h"
#include "filesys/status_codes.h"

namespace kvw {

namespace {

// The slot's CFITSIO handle, or null when nothing is open.
fitsfile* Handle(const FileSlot& slot) { return slot.fits != nullptr ? slot.fits->fptr : nullptr; }

void Adopt(FileSlot& slot, fitsfile* fptr) { slot.fits.reset(new FitsFile(fptr)); }

int BitpixOfKind(int kind) {
    switch (kind) {
        case static_cast<int>(FileKind::kFitsFloat32): return FLOAT_IMG;
        case static_cast<int>(FileKind::kFitsFloat64): return DOUBLE_IMG;
        case static_cast<int>(FileKind::kFitsInt8): return BYTE_IMG;
        case static_cast<int>(FileKind::kFitsInt16): return SHORT_IMG;
        case static_cast<int>(FileKind::kFitsInt32): return LONG_IMG;
        default: return 0;
    }
}

int KindOfBitpix(int bitpix) {
    switch (bitpix) {
        case FLOAT_IMG: return static_cast<int>(FileKind::kFitsFloat32);
        case DOUBLE_IMG: return static_cast<int>(FileKind::kFitsFloat64);
        case BYTE_IMG: return static_cast<int>(FileKind::kFitsInt8);
        case SHORT_IMG: return static_cast<int>(FileKind::kFitsInt16);
        case LONG_IMG: return static_cast<int>(FileKind::kFitsInt32);
        default: return static_cast<int>(FileKind::kFitsOther);
    }
}

bool IsFloatKind(int kind) {
    return kind == static_cast<int>(FileKind::kFitsFloat32) || kind == static_cast<int>(FileKind::kFitsFloat64);
}

// The axis lengths of the current HDU's image, none for NAXIS 0; sets `status`
// when CFITSIO cannot tell them.
std::vector<LONGLONG> ImageAxes(fitsfile* fptr, int* status) {
    int naxis = 0;
    if (ffgidm(fptr, &naxis, status) > 0 || naxis <= 0) return {};
    std::vector<LONGLONG> axes(static_cast<std::size_t>(naxis));
    if (ffgiszll(fptr, naxis, axes.data(), status) > 0) return {};
    return axes;
}

// The number of elements of an array of these axes: 0 for none, -1 when an axis
// is below 1 or the array is beyond any file (a header may claim anything).
std::int64_t ElementCount(const std::vector<LONGLONG>& axes) {
    std::int64_t count = axes.empty() ? 0 : 1;
    for (LONGLONG axis : axes) {
        count = DataBytes(count, axis, 1, 1);
        if (count < 0) return -1;
    }
    return count;
}

// Whether elements first .. first+count-1 (1-based) all lie in the data array of
// the current HDU. Sets `status` only when CFITSIO cannot tell the array's size.
bool InsideDataArray(fitsfile* fptr, std::int64_t first, int count, int* status) {
    const std::int64_t total = ElementCount(ImageAxes(fptr, status));
    if (*status > 0 || total <= 0) return false;
    return first >= 1 && first <= total && count - 1 <= total - first;
}

// An integer card's value, `absent` when the header has none, and -1 when it
// holds no integer.
LONGLONG OptionalCount(fitsfile* fptr, const char* keyword, LONGLONG absent) {
    long long value = absent;
    if (const int status = ReadIntegerCard(fptr, keyword, value); status != 0) {
        ffcmsg();
        return status == KEY_NO_EXIST ? absent : -1;
    }
    return value;
}

// Whether the file of `fileLength` bytes holds the whole primary data unit that
// the open file's header describes. Checked before anything else is read: a
// header may claim any size, and CFITSIO would read the records it lacks as
// zeros, or, in a file open for writing, fill them in on disk when closing.
int CheckDataUnit(fitsfile* fptr, std::int64_t fileLength) {
    constexpr std::int64_t kRecordBytes = 2880;
    int status = 0;
    int bitpix = 0;
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    ffgidt(fptr, &bitpix, &status);
    const std::vector<LONGLONG> axes = ImageAxes(fptr, &status);
    ffghadll(fptr, &headStart, &dataStart, &dataEnd, &status);
    if (status > 0) return FitsResult(status);
    if (std::any_of(axes.begin(), axes.end(), [](LONGLONG axis) { return axis < 1; })) return kFitsNot2DOr3D;
    // Counted from the axes, refusing any size beyond every file: CFITSIO's own
    // end of the unit may have overflowed.
    const std::int64_t elements = ElementCount(axes);
    const std::int64_t bytes = elements == 0 ? 0 : DataBytes(elements, std::abs(bitpix) / 8, 1, 1);
    if (bytes < 0) return kOpenDataShort;
    const std::int64_t padded = (bytes + kRecordBytes - 1) / kRecordBytes * kRecordBytes;
    // CFITSIO takes PCOUNT and GCOUNT cards of a primary array as random-group
    // parameters around the pixels, and would read every value shifted: such a
    // unit is no plain image or cube.
    if (OptionalCount(fptr, "PCOUNT", 0) != 0 || OptionalCount(fptr, "GCOUNT", 1) != 1 ||
        dataEnd - dataStart != padded) {
        return kFitsNot2DOr3D;
    }
    if (dataStart < 0 || dataStart > fileLength || padded > fileLength - dataStart) return kOpenDataShort;
    return kOk;
}

// The text of the C library's time-to-text conversion without its line end.
std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::array<char, 26> text{};
    if (ctime_r(&now, text.data()) == nullptr) return {};
    std::string result(text.data());
    if (!result.empty() && result.back() == '\n') result.pop_back();
    return result;
}

// DATAMAX and DATAMIN as floats with the 9 significant digits that give back the
// very float: CFITSIO's float keywords keep 7, which can put DATAMIN above the
// darkest pixel and DATAMAX below the brightest, so that readers that trust them
// take the extreme pixels for invalid ones.
constexpr int kFloatKeywordDigits = -9;  // negative: significant digits, E format when needed

void PutFloat(fitsfile* fptr, const char* keyword, float value, const char* comment, int* status) {
    ffpkye(fptr, keyword, value, kFloatKeywordDigits, comment, status);
}

// ffpky takes a string value through a non-const pointer; it only reads it.
void PutString(fitsfile* fptr, const char* keyword, std::string value, const char* comment, int* status) {
    ffpky(fptr, TSTRING, keyword, value.data(), comment, status);
}

// The card naming the ordering of every cube this program writes.
constexpr const char* kOrderingKeyword = "KVORDER";
constexpr const char* kBySpectraValue = "SPECTRA";
constexpr const char* kByChannelsValue = "CHANNELS";

enum class CubeOrdering { kUnknown, kSpectra, kChannels };

std::string AxisKeyword(const char* root, int axis) { return root + std::to_string(axis); }

// A string keyword's value without trailing blanks, empty when the header has
// none (which is no failure here).
std::string OptionalString(fitsfile* fptr, const char* keyword) {
    std::array<char, FLEN_VALUE> value{};
    int status = 0;
    if (ffgky(fptr, TSTRING, keyword, value.data(), nullptr, &status) > 0) {
        ffcmsg();
        return {};
    }
    std::string text(value.data());
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

CubeOrdering DeclaredOrdering(fitsfile* fptr) {
    const std::string value = OptionalString(fptr, kOrderingKeyword);
    if (value == kBySpectraValue) return CubeOrdering::kSpectra;
    if (value == kByChannelsValue) return CubeOrdering::kChannels;
    return CubeOrdering::kUnknown;
}

// The spectral axis types of the FITS WCS conventions, with or without an
// algorithm code ("FREQ", "VRAD", "VELO-LSR", "WAVE-F2W").
bool IsSpectralAxisType(std::string_view ctype) {
    constexpr std::array<std::string_view, 11> kSpectralTypes = {"FREQ", "VRAD", "VOPT", "ZOPT", "VELO", "WAVE",
                                                                 "AWAV", "WAVN", "ENER", "BETA", "FELO"};
    if (ctype.size() < 4 || (ctype.size() > 4 && ctype[4] != '-')) return false;
    return std::find(kSpectralTypes.begin(), kSpectralTypes.end(), ctype.substr(0, 4)) != kSpectralTypes.end();
}

// By spectra when the first axis is the spectral one, by channels when the
// third counting axis is; unknown when neither or both are.
CubeOrdering SpectralAxisOrdering(fitsfile* fptr, int thirdAxis) {
    const bool first = IsSpectralAxisType(OptionalString(fptr, "CTYPE1"));
    const bool third = IsSpectralAxisType(OptionalString(fptr, AxisKeyword("CTYPE", thirdAxis).c_str()));
    if (first == third) return CubeOrdering::kUnknown;
    return first ? CubeOrdering::kSpectra : CubeOrdering::kChannels;
}

// The value that stands for an undefined pixel in an integer file, declared
// as BLANK in its header: the most negative value of the signed types, and
// for 8-bit files the top one, 0 being the commonest real value of byte images.
// 0 for the float kinds, whose undefined pixels are NaN.
LONGLONG BlankOfKind(int kind) {
    switch (kind) {
        case static_cast<int>(FileKind::kFitsInt8): return 255;
        case static_cast<int>(FileKind::kFitsInt16): return std::numeric_limits<std::int16_t>::min();
        case static_cast<int>(FileKind::kFitsInt32): return std::numeric_limits<std::int32_t>::min();
        default: return 0;
    }
}

// Whether the file declares a value for undefined integer pixels.
bool HasBlank(fitsfile* fptr) {
    long long blank = 0;
    if (ReadIntegerCard(fptr, "BLANK", blank) != 0) {
        ffcmsg();
        return false;
    }
    return true;
}

// The BITPIX whose pixels are read without CFITSIO's converters: -32, the
// commonest of real files, when no BSCALE or BZERO card asks for scaling.
int DirectReadBitpix(fitsfile* fptr) {
    int bitpix = 0;
    int status = 0;
    if (ffgidt(fptr, &bitpix, &status) > 0 || bitpix != FLOAT_IMG) {
        ffcmsg();
        return 0;
    }
    double ignored = 0.0;
    const bool unscaled =
        ReadRealCard(fptr, "BSCALE", ignored) == KEY_NO_EXIST && ReadRealCard(fptr, "BZERO", ignored) == KEY_NO_EXIST;
    ffcmsg();
    return unscaled ? bitpix : 0;
}

// Calls `block(byteOffset, byteCount, firstValue, values)` for the values
// [0, count) of the data unit from `firstElement` on, a block of at most
// 256 Ki values at a time converted in the file's scratch bytes; stops when it
// returns false.
template <typename Block>
void ForEachBlock(FitsFile& file, int bitpix, std::int64_t firstElement, int count, Block block) {
    constexpr std::size_t kBlockValues = std::size_t{1} << 18;
    const std::size_t width = FitsValueBytes(bitpix);
    const auto total = static_cast<std::size_t>(count);
    file.bytes.resize(std::min(total, kBlockValues) * width);
    for (std::size_t done = 0; done < total; done += kBlockValues) {
        const std::size_t n = std::min(kBlockValues, total - done);
        const auto offset = static_cast<LONGLONG>((firstElement - 1 + static_cast<std::int64_t>(done)) *
                                                  static_cast<std::int64_t>(width));
        if (!block(offset, static_cast<LONGLONG>(n * width), done, n)) return;
    }
}

}  // namespace

int FitsResult(int cfitsioStatus) {
    if (cfitsioStatus == 0) return kOk;
    ffcmsg();
    return kFitsStatusBase + cfitsioStatus;
}

int FitsOpen(FileSlot& slot, FileAccess access) {
    slot.fits.reset();  // a file still open here is closed first
    // CFITSIO opens by name and would wait for ever on a FIFO: only a regular
    // file gets that far, and its length bounds what the header may claim.
    std::int64_t length = -1;
    {
        const FileDescriptor file = OpenExistingFile(slot.fileName, FileAccess::kReadOnly);
        if (!file.IsOpen()) return FitsResult(FILE_NOT_OPENED);
        length = FileLength(file.Get());
    }
    // The disk-file variants take the name literally: a user's file called
    // "m31[2].fits" or "!x.fit" is that file, not a CFITSIO filter or a clobber.
    const char* name = slot.fileName.c_str();
    fitsfile* fptr = nullptr;
    int status = 0;
    if (ffdkopn(&fptr, name, READONLY, &status) > 0) return FitsResult(status);
    Adopt(slot, fptr);
    if (const int checked = CheckDataUnit(fptr, length); checked != kOk) {
        (void)FitsClose(slot);  // read-only: the close writes nothing
        return checked;
    }
    if (access == FileAccess::kReadOnly) {
        slot.fits->directReadBitpix = DirectReadBitpix(fptr);
        return kOk;
    }

    // Read-write only once the file is known to hold what its header says, for
    // CFITSIO completes the data unit on disk when it closes such a file. It
    // refuses to open a file read-write while it has it open read-only.
    (void)FitsClose(slot);
    if (ffdkopn(&fptr, name, READWRITE, &status) > 0) {
        ffcmsg();
        status = 0;
        if (ffdkopn(&fptr, name, READONLY, &status) > 0) return FitsResult(status);
    }
    Adopt(slot, fptr);
    slot.fits->directReadBitpix = DirectReadBitpix(fptr);
    return kOk;
}

int FitsCreate(FileSlot& slot) {
    slot.fits.reset();
    fitsfile* fptr = nullptr;
    int status = 0;
    if (ffdkinit(&fptr, slot.fileName.c_str(), &status) > 0) return FitsResult(status);
    Adopt(slot, fptr);
    return kOk;
}

int FitsReadHeader(FileSlot& slot) {
    fitsfile* fptr = Handle(slot);
    if (fptr == nullptr) return FitsResult(NULL_INPUT_PTR);
    int status = 0;
    int bitpix = 0;
    if ((status = ReadIntCard(fptr, "BITPIX", bitpix)) != 0) return FitsResult(status);
    slot.kind = KindOfBitpix(bitpix);

    int naxis = 0;
    if ((status = ReadIntCard(fptr, "NAXIS", naxis)) != 0) return FitsResult(status);
    int naxis1 = 0;
    if ((status = ReadIntCard(fptr, "NAXIS1", naxis1)) != 0) return FitsResult(status);
    slot.lx = naxis1;
    int naxis2 = 0;
    if ((status = ReadIntCard(fptr, "NAXIS2", naxis2)) != 0) return FitsResult(status);
    slot.ly = naxis2;

    // Axes of length 1 beyond the second (a Stokes axis, a single plane) do not
    // change where any value lies, so they never count: a file has at most one
    // axis beyond the second that does, the channel axis of a cube ordered by
    // channels or the line axis of one ordered by spectra.
    const CubeOrdering declared = DeclaredOrdering(fptr);
    int third = 0;  // the axis beyond the second that counts, 0 for none
    int thirdLength = 1;
    for (int axis = 3; axis <= naxis; ++axis) {
        int length = 1;
        if ((status = ReadIntCard(fptr, AxisKeyword("NAXIS", axis).c_str(), length)) != 0) {
            return FitsResult(status);
        }
        if (length == 1) continue;
        if (third != 0) return kFitsNot2DOr3D;
        third = axis;
        thirdLength = length;
    }
    // A cube this program wrote by spectra with a single line has only length-1
    // axes beyond the second; its keyword says that it is a cube all the same.
    if (third == 0 && naxis >= 3 && declared == CubeOrdering::kSpectra) third = 3;

    slot.nbdim = third == 0 ? 2 : 3;
    slot.lz = thirdLength;
    slot.byChannels = 1;
    slot.orderingEvidence = OrderingEvidence::kNone;
    ReadParameterCards(slot);
    if (third == 0) return kOk;

    CubeOrdering ordering = declared;
    slot.orderingEvidence = OrderingEvidence::kKeyword;
    if (ordering == CubeOrdering::kUnknown) {
        ordering = SpectralAxisOrdering(fptr, third);
        slot.orderingEvidence = OrderingEvidence::kSpectralAxis;
    }
    if (ordering == CubeOrdering::kUnknown) {
        // Old writers that store the channel first wrote three axes and a short
        // first one: a real image plane is practically never narrower than the
        // channel count. Files of more axes come from pipelines that order by
        // channels.
        ordering = naxis == 3 && naxis1 < thirdLength ? CubeOrdering::kSpectra : CubeOrdering::kChannels;
        slot.orderingEvidence = OrderingEvidence::kAxisLengths;
    }
    if (ordering == CubeOrdering::kSpectra) {
        slot.lx = naxis2;
        slot.ly = thirdLength;
        slot.lz = naxis1;
        slot.byChannels = 0;
    }
    return kOk;
}

void SetFitsCubeOrdering(FileSlot& slot, int byChannels) {
    if (slot.nbdim != 3 || slot.byChannels == byChannels) return;
    const bool was = slot.byChannels != 0;
    const int naxis1 = was ? slot.lx : slot.lz;
    const int naxis2 = was ? slot.ly : slot.lx;
    const int naxis3 = was ? slot.lz : slot.ly;
    if (byChannels != 0) {
        slot.lx = naxis1, slot.ly = naxis2, slot.lz = naxis3;
    } else {
        slot.lz = naxis1, slot.lx = naxis2, slot.ly = naxis3;
    }
    slot.byChannels = byChannels;
}

int FitsWriteHeader(FileSlot& slot) {
    const int bitpix = BitpixOfKind(slot.kind);
    if (bitpix == 0) return kFitsBadBitpix;
    std::array<LONGLONG, 3> axes{};
    int naxis = 0;
    if (slot.nbdim == 2) {
        naxis = 2;
        axes = {slot.lx, slot.ly, 0};
    } else if (slot.nbdim == 3) {
        naxis = 3;
        if (slot.byChannels != 0) {
            axes = {slot.lx, slot.ly, slot.lz};
        } else {
            axes = {slot.lz, slot.lx, slot.ly};
        }
    } else {
        return kFitsNot2DOr3D;
    }
    fitsfile* fptr = Handle(slot);
    if (fptr == nullptr) return FitsResult(NULL_INPUT_PTR);
    int status = 0;
    if (ffcrimll(fptr, bitpix, naxis, axes.data(), &status) > 0) return FitsResult(status);
    if (!IsFloatKind(slot.kind)) {
        // CFITSIO writes pixels equal to the null value given with the data as
        // this value once it knows it; the card tells every reader.
        const LONGLONG blank = BlankOfKind(slot.kind);
        ffpkyj(fptr, "BLANK", blank, "value of undefined pixels", &status);
        ffpnul(fptr, blank, &status);
    }

    // The comment goes out 32 characters a card, each piece up to its first zero
    // byte, as files of earlier versions hold it.
    const std::array<char, kNativeCommentBytes> comment = CommentBuffer(slot.comment);
    constexpr std::size_t kPieceLength = 32;
    for (std::size_t start = 0; start < comment.size(); start += kPieceLength) {
        const char* piece = comment.data() + start;
        PutString(fptr, "COMMENT", std::string(piece, std::find(piece, piece + kPieceLength, '\0')), "", &status);
    }
    if (naxis == 3) {
        PutString(fptr, kOrderingKeyword, slot.byChannels != 0 ? kByChannelsValue : kBySpectraValue,
                  "cube ordered by SPECTRA or by CHANNELS", &status);
    }
    PutFloat(fptr, "DATAMAX", 0.0f, "max pixel value", &status);
    PutFloat(fptr, "DATAMIN", 0.0f, "min pixel value", &status);
    PutString(fptr, "TIME_FIL", LocalTimeText(), "written at", &status);

    std::array<char, 48> korvaFile{};
    std::snprintf(korvaFile.data(), korvaFile.size(), "%1d-D KORVA file                         ", slot.nbdim);
    PutString(fptr, "KORVA", korvaFile.data(), "KORVA file", &status);
    PutString(fptr, "KORVA", "KORVA software FITS interface vers. 1.00", "KORVA software", &status);
    PutString(fptr, "KORVA", "KVwFT file translator", "KORVA software", &status);
    PutString(fptr, "KORVA", "the KVwFT developers", "KORVA software", &status);
    if (status == 0) {
        slot.fits->directWriteBitpix = bitpix;
        slot.fits->blank = BlankOfKind(slot.kind);
    }
    return FitsResult(status);
}

int FitsReadValues(FileSlot& slot, std::int64_t firstElement, int count, float* values) {
    fitsfile* fptr = Handle(slot);
    if (fptr == nullptr) return FitsResult(NULL_INPUT_PTR);
    int status = 0;
    if (count > 0 && !InsideDataArray(fptr, firstElement, count, &status)) {
        return FitsResult(status > 0 ? status : BAD_ELEM_NUM);
    }
    // Undefined pixels are NaN in float files and those equal to BLANK in
    // integer files that declare it; CFITSIO finds both, or the program itself
    // for the arrays it converts.
    const int direct = slot.fits->directReadBitpix;
    int anyNull = 0;
    if (direct != 0 && count > 0) {
        ForEachBlock(*slot.fits, direct, firstElement, count,
                     [&](LONGLONG offset, LONGLONG size, std::size_t done, std::size_t n) {
            std::uint8_t* bytes = slot.fits->bytes.data();
            if (ffgextn(fptr, offset, size, bytes, &status) > 0) return false;
            DecodeFitsFloat32(bytes, n, BlankValue, values + done);
            return true;
        });
    } else {
        ffgpve(fptr, 0, firstElement, count, BlankValue, values, &anyNull, &status);
    }
    if (status > 0) {
        // CFITSIO keeps a record that it failed to read among its buffers, so a
        // second read of it would succeed with whatever the buffer held. Drop
        // them all; the next read goes to the file again.
        int ignored = 0;
        ffflsh(fptr, TRUE, &ignored);
    }
    return FitsResult(status);
}

int FitsWriteValues(FileSlot& slot, std::int64_t firstElement, int count, const float* values) {
    fitsfile* fptr = Handle(slot);
    if (fptr == nullptr) return FitsResult(NULL_INPUT_PTR);
    int status = 0;
    if (count > 0 && !InsideDataArray(fptr, firstElement, count, &status)) {
        return FitsResult(status > 0 ? status : BAD_ELEM_NUM);
    }
    // CFITSIO buffers writes, so a file opened read-only would only refuse
    // them when flushed; refuse at once instead.
    int mode = READWRITE;
    if (ffflmd(fptr, &mode, &status) > 0) return FitsResult(status);
    if (mode == READONLY) return FitsResult(READONLY_FILE);
    if (const int direct = slot.fits->directWriteBitpix; direct != 0 && count > 0) {
        int converted = 0;
        ForEachBlock(*slot.fits, direct, firstElement, count,
                     [&](LONGLONG offset, LONGLONG size, std::size_t done, std::size_t n) {
            std::uint8_t* bytes = slot.fits->bytes.data();
            const int blockStatus = EncodeFitsValues(direct, values + done, n, BlankValue, slot.fits->blank, bytes);
            if (converted == 0) converted = blockStatus;
            return ffpextn(fptr, offset, size, bytes, &status) <= 0;
        });
        return FitsResult(status > 0 ? status : converted);
    }
    // CFITSIO's writers take a non-const array and may byte-swap in place; the
    // caller's values stay untouched in a copy.
    std::vector<float> scratch(values, values + (count > 0 ? count : 0));
    if (IsFloatKind(slot.kind)) {
        ffppne(fptr, 0, firstElement, count, scratch.data(), BlankValue, &status);
    } else if (HasBlank(fptr)) {
        // NaN is undefined too, and has no integer of its own.
        std::replace_if(scratch.begin(), scratch.end(), [](float v) { return std::isnan(v); }, BlankValue);
        ffppne(fptr, 0, firstElement, count, scratch.data(), BlankValue, &status);
    } else {
        // A file without BLANK cannot hold an undefined pixel: CFITSIO's range
        // check refuses it as it refuses any value that does not fit.
        ffppre(fptr, 0, firstElement, count, scratch.data(), &status);
    }
    // No flush per line or spectrum: flushing rewrites CFITSIO's buffers every
    // time and made FITS outputs several times slower. The data reach the disk
    // when the file is closed, and a failure there is reported by CloseFile.
    return FitsResult(status);
}

std::int64_t FitsLineFirstElement(const FileSlot& slot, int line) {
    const std::int64_t lx = slot.lx;
    const std::int64_t ly = slot.ly;
    if (slot.nbdim == 3 && slot.byChannels != 0 && ly > 0 && line >= 0) {
        const std::int64_t plane = line / ly;
        const std::int64_t row = line % ly;
        return plane * lx * ly + (ly - row - 1) * lx + 1;
    }
    return (ly - line - 1) * lx + 1;
}

std::int64_t FitsSpectrumFirstElement(const FileSlot& slot, int x, int y) {
    const std::int64_t lx = slot.lx;
    const std::int64_t ly = slot.ly;
    const std::int64_t lz = slot.lz;
    return ((ly - y - 1) * lx + x) * lz + 1;
}

int FitsClose(FileSlot& slot) {
    FitsHandle file = std::move(slot.fits);
    if (file == nullptr || file->fptr == nullptr) return kOk;
    int status = 0;
    ffclos(file->fptr, &status);
    // ffclos frees the handle even when it fails; the closer must not close it again.
    file->fptr = nullptr;
    return FitsResult(status);
}

int ModifyFitsParameters(DataFileTable& table, int slot, float min, float max) {
    if (!DataFileTable::ValidSlot(slot)) return kModifyFitsBadSlot;
    table.currentSlot = slot;
    fitsfile* fptr = Handle(table.Slot(slot));
    int status = fptr == nullptr ? NULL_INPUT_PTR : 0;
    // Every CFITSIO call returns at once when the status is already set, so the
    // chain stops at its first failure. Deleting first keeps one card of each even
    // when the file already had them; the new cards go to the end of the header.
    ffdkey(fptr, "DATAMAX", &status);
    ffdkey(fptr, "DATAMIN", &status);
    PutFloat(fptr, "DATAMAX", max, "max pixel value", &status);
    PutFloat(fptr, "DATAMIN", min, "min pixel value", &status);
    ffflus(fptr, &status);
    table.lastStatus = FitsResult(status);
    return table.lastStatus;
}

}  // namespace kvw
