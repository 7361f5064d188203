/*
 * Routes every slot operation to the native, old-integer or FITS code by the slot's kind:
 * declaring a file, opening, creating and closing it, and reading or writing lines and spectra.
 * The assign calls only fill a FileSlot's dimensions and display parameters. OpenFile and
 * CreateFile then bind a descriptor or a FITS handle and read or write the parameters. The line
 * and spectrum calls turn a pixel position into a Position and pass it to ReadValues or
 * WriteValues, which report failures in the caller's own TransferCodes family. Most public calls
 * check the slot number first and then record it as the table's currentSlot.
 */
#include "filesys/data_access.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "filesys/byte_order.h"
#include "filesys/file_io.h"
#include "filesys/file_names.h"
#include "filesys/fits_access.h"
#include "filesys/native_format.h"
#include "filesys/old_format.h"
#include "filesys/status_codes.h"
#include "filesys/zyn_format.h"

namespace kvw {
namespace {



// The fields a record shares with a slot, each named once for both
// directions: `visit(slot's field, record's field)`. Images and cubes share
// their dimensions and display window.
template <typename Slot, typename Record, typename Visit>
void ForEachWindowField(Slot& s, Record& p, Visit visit) {
    visit(s.lx, p.lx);
    visit(s.ly, p.ly);
    visit(s.scale, p.scale);
    visit(s.ix0, p.ix0);
    visit(s.iy0, p.iy0);
    visit(s.zoom, p.zoom);
}

template <typename Slot, typename Record, typename Visit>
void ForEachImageField(Slot& s, Record& p, Visit visit) {
    // Assign2DFull and the image ReadBackParameters both walk this list, so a field added here
    // moves in both directions at once; it must have the same name in FileSlot and in the record.
    ForEachWindowField(s, p, visit);
    visit(s.modevis, p.modevis);
    visit(s.thrhld, p.thrhld);
    visit(s.step, p.step);
    visit(s.nbiso, p.nbiso);
    visit(s.pal, p.pal);
}

// vr1 is the slot's own when a cube is declared.
template <typename Slot, typename Record, typename Visit>
void ForEachCubeField(Slot& s, Record& p, Visit visit) {
    // A cube carries no display mode, threshold, contours or palette. id, vr1 and xik are also
    // outside this list, so Assign3DFull leaves them as the slot had them.
    ForEachWindowField(s, p, visit);
    visit(s.byChannels, p.byChannels);
    visit(s.lz, p.lz);
    visit(s.p0, p.p0);
    visit(s.xlp0, p.xlp0);
    visit(s.xl0, p.xl0);
    visit(s.vr0, p.vr0);
    visit(s.corrv, p.corrv);
    visit(s.xl1, p.xl1);
    visit(s.xil, p.xil);
}

// CloseFile clears all three of these again.
void SetBuffers(FileSlot& slot, const std::string& comment, const std::string& name) {
    slot.comment = comment;
    slot.fileName = name;
    slot.buffersAssigned = true;
}

// The codes of one data operation's family.
struct TransferCodes {
    int badSlot;
    int cannotSeek;
    int cannotTransfer;
};
// The 2D and 3D operations differ only in these codes, so one transfer routine serves both and
// still answers in the caller's family.
constexpr TransferCodes kRead2DCodes{kRead2DBadSlot, kRead2DCannotSeek, kRead2DCannotRead};
constexpr TransferCodes kWrite2DCodes{kWrite2DBadSlot, kWrite2DCannotSeek, kWrite2DCannotWrite};
constexpr TransferCodes kRead3DCodes{kRead3DBadSlot, kRead3DCannotSeek, kRead3DCannotRead};
constexpr TransferCodes kWrite3DCodes{kWrite3DBadSlot, kWrite3DCannotSeek, kWrite3DCannotWrite};

// Where a line or a spectrum starts: counted in values from the first one for
// native and old files, as CFITSIO's 1-based first element for FITS files,
// whose rows run bottom up.
struct Position {
    // Multiplied by 4 for native floats or by 2 for old 16-bit values to give the byte offset
    // passed to SeekIfNeeded.
    std::int64_t valueIndex;
    // ReadRun2D fills this with startValue + 1, because the numbering starts at 1.
    std::int64_t fitsFirstElement;
};

// Only old-integer reads look at this; native and FITS reads ignore it.
enum class OldBlanks { kKeep, kMapToBlank };

// FITS reads go to FitsReadValues and return its codes rather than those in `codes`. A negative
// count fails before any seek, and a count of zero seeks and reads nothing. A kind that is none of
// native, old-integer or FITS gives cannotTransfer.
int ReadValues(FileSlot& slot, Position at, int count, float* values, const TransferCodes& codes, OldBlanks blanks) {
    if (count < 0) return codes.cannotTransfer;
    if (IsFitsKind(slot.kind)) return FitsReadValues(slot, at.fitsFirstElement, count, values);
    const auto n = static_cast<std::size_t>(count);
    const int fd = slot.file.Get();
    if (slot.kind == static_cast<int>(FileKind::kNative)) {
        if (!SeekIfNeeded(fd, at.valueIndex * 4)) return codes.cannotSeek;
        if (!ReadExact(fd, values, n * 4)) return codes.cannotTransfer;
        // Native values are little-endian, or all reversed in a swapped file.
        auto* bytes = reinterpret_cast<std::uint8_t*>(values);
        // On a little-endian host reading an unswapped file the bytes already are the floats, so
        // the loop is skipped. Otherwise each group of four bytes is rebuilt in place: bytes 00 00
        // 80 3F read little-endian give 1.0f.
        const bool bigEndian = slot.swapped == 1;
        if (bigEndian || std::endian::native != std::endian::little) {
            for (std::size_t i = 0; i < n; ++i) values[i] = std::bit_cast<float>(LoadU32(bytes + 4 * i, bigEndian));
        }
        return kOk;
    }
    if (slot.kind == static_cast<int>(FileKind::kOldInt16)) {
        if (!SeekIfNeeded(fd, at.valueIndex * 2)) return codes.cannotSeek;
        // The floats are twice as wide as the stored values, so the raw bytes go into a separate
        // buffer first.
        std::vector<std::uint8_t> work(n * 2);
        if (!ReadExact(fd, work.data(), work.size())) return codes.cannotTransfer;
        for (std::size_t i = 0; i < n; ++i) {
            // Old values are signed 16-bit little-endian: bytes 00 83 give -32000. With
            // kMapToBlank, any value below kOldBlankLimit becomes BlankValue; with kKeep it stays
            // -32000.0f.
            const auto v = static_cast<std::int16_t>(LoadU16(&work[2 * i], false));
            values[i] = (blanks == OldBlanks::kMapToBlank && v < kOldBlankLimit) ? BlankValue : static_cast<float>(v);
        }
        return kOk;
    }
    return codes.cannotTransfer;
}

// Mirrors ReadValues. On a little-endian host an unswapped file is written straight from the
// caller's array, and a count of zero writes nothing after the seek.
int WriteValues(FileSlot& slot, Position at, int count, float* values, const TransferCodes& codes) {
    if (count < 0) return codes.cannotTransfer;
    if (IsFitsKind(slot.kind)) return FitsWriteValues(slot, at.fitsFirstElement, count, values);
    const auto n = static_cast<std::size_t>(count);
    const int fd = slot.file.Get();
    if (slot.kind == static_cast<int>(FileKind::kNative)) {
        if (!SeekIfNeeded(fd, at.valueIndex * 4)) return codes.cannotSeek;
        // Swapped files are written by reversing the caller's array in place;
        // callers have always seen it come back reversed.
        if (slot.swapped == 1) std::for_each(values, values + n, ReverseFloatBytes);
        if constexpr (std::endian::native == std::endian::little) {
            if (!WriteExact(fd, values, n * 4)) return codes.cannotTransfer;
        } else {
            // On a big-endian host each float is stored little-endian into a scratch buffer, so
            // the caller's array changes only through the swapped reversal above.
            std::vector<std::uint8_t> bytes(n * 4);
            for (std::size_t i = 0; i < n; ++i) StoreU32(&bytes[4 * i], std::bit_cast<std::uint32_t>(values[i]), false);
            if (!WriteExact(fd, bytes.data(), bytes.size())) return codes.cannotTransfer;
        }
        return kOk;
    }
    if (slot.kind == static_cast<int>(FileKind::kOldInt16)) {
        if (!SeekIfNeeded(fd, at.valueIndex * 2)) return codes.cannotSeek;
        std::vector<std::uint8_t> work(n * 2);
        // OldInt16FromFloat does the conversion; each result is stored as two little-endian bytes.
        for (std::size_t i = 0; i < n; ++i) StoreU16(&work[2 * i], static_cast<std::uint16_t>(OldInt16FromFloat(values[i])), false);
        if (!WriteExact(fd, work.data(), work.size())) return codes.cannotTransfer;
        return kOk;
    }
    return codes.cannotTransfer;
}

Position LinePosition(const FileSlot& slot, int line) {
    return {std::int64_t{line} * slot.lx, FitsLineFirstElement(slot, line)};
}

Position SpectrumPosition(const FileSlot& slot, int x, int y) {
    // Spectra lie pixel after pixel in row order, each lz values long. With lx = 100 and lz = 64,
    // pixel (2, 1) starts at (1 * 100 + 2) * 64 = 6528.
    return {(std::int64_t{y} * slot.lx + x) * slot.lz, FitsSpectrumFirstElement(slot, x, y)};
}

// `values` values further into the same line or spectrum, which run the same
// way in every format.
Position Skipped(Position at, int values) { return {at.valueIndex + values, at.fitsFirstElement + values}; }

// Coordinates outside the cube read or write its nearest edge pixel.
void ClampToCube(const FileSlot& slot, int& x, int& y) {
    // std::max(..., 0) keeps the upper bound at 0 for a cube of no size, since std::clamp needs lo
    // <= hi. With lx = 100, x = 150 becomes 99 and x = -3 becomes 0.
    x = std::clamp(x, 0, std::max(slot.lx - 1, 0));
    y = std::clamp(y, 0, std::max(slot.ly - 1, 0));
}

// Callers only compare this result with kOk.
int DeleteDataFile(const std::string& name) { return RemoveFileIfPresent(name) ? kOk : -1; }

// A cube ordered by channels holds no contiguous spectra, so it is refused before any position is
// computed.
int ReadSpectrum(DataFileTable& table, int slotNumber, int x, int y, int count, float* values, OldBlanks blanks) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kRead3DBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    if (s.byChannels != 0) return kRead3DNotBySpectra;
    ClampToCube(s, x, y);
    return ReadValues(s, SpectrumPosition(s, x, y), count, values, kRead3DCodes, blanks);
}

}  // namespace

// Goes through Assign2DFull with the record from AssignedImage, so both entry points fill the slot
// the same way.
int Assign2D(DataFileTable& table, int slotNumber, int lx, int ly, const std::string& comment, const std::string& name) {
    return Assign2DFull(table, slotNumber, AssignedImage(lx, ly), comment, name);
}

int Assign2DFull(DataFileTable& table, int slotNumber, const ImageParameters& p, const std::string& comment,
                 const std::string& name) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kAssign2DBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    s.nbdim = 2;
    // The image record has no lz, and the slot may still hold a cube's depth from an earlier
    // assign.
    s.lz = 1;
    ForEachImageField(s, p, [](auto& slotField, const auto& given) { slotField = given; });
    // MakeFileName transforms the given name here; the Like variants store the name exactly as
    // given.
    SetBuffers(s, comment, MakeFileName(name));
    return kOk;
}

int Assign3D(DataFileTable& table, int slotNumber, int byChannels, int lx, int ly, int lz, const std::string& comment,
             const std::string& name) {
    return Assign3DFull(table, slotNumber, AssignedCube(byChannels, lx, ly, lz), comment, name);
}

int Assign3DFull(DataFileTable& table, int slotNumber, const CubeParameters& p, const std::string& comment,
                 const std::string& name) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kAssign3DBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    // byChannels and lz come from the record through ForEachCubeField.
    s.nbdim = 3;
    ForEachCubeField(s, p, [](auto& slotField, const auto& given) { slotField = given; });
    SetBuffers(s, comment, MakeFileName(name));
    return kOk;
}

void ReadBackParameters(const FileSlot& s, ImageParameters& p) {
    // The visitor runs the other way here, copying slot to record over the same field list the
    // assign uses.
    ForEachImageField(s, p, [](const auto& slotField, auto& read) { read = slotField; });
    p.kindFound = s.kind;
}

void ReadBackParameters(const FileSlot& s, CubeParameters& p) {
    ForEachCubeField(s, p, [](const auto& slotField, auto& read) { read = slotField; });
    // vr1 and the ordering evidence lie outside ForEachCubeField, so they are copied by hand.
    p.vr1 = s.vr1;
    p.kindFound = s.kind;
    p.orderingEvidence = s.orderingEvidence;
}

// Copies field by field rather than assigning a SlotRecord, so the target keeps its kind, comment,
// fileName, buffersAssigned, dataLength, swapped flag and orderingEvidence. It does not set
// currentSlot.
int ModifyParameters(DataFileTable& table, int fromSlot, int toSlot) {
    if (!DataFileTable::ValidSlot(fromSlot) || !DataFileTable::ValidSlot(toSlot)) return kModifyParamsBadSlot;
    const FileSlot& from = table.Slot(fromSlot);
    FileSlot& to = table.Slot(toSlot);
    to.nbdim = from.nbdim;
    to.byChannels = from.byChannels;
    to.lx = from.lx;
    to.ly = from.ly;
    to.lz = from.lz;
    to.id = from.id;
    to.modevis = from.modevis;
    to.thrhld = from.thrhld;
    to.step = from.step;
    to.nbiso = from.nbiso;
    to.ix0 = from.ix0;
    to.iy0 = from.iy0;
    to.zoom = from.zoom;
    to.pal = from.pal;
    to.scale = from.scale;
    to.p0 = from.p0;
    to.xlp0 = from.xlp0;
    to.xl0 = from.xl0;
    to.vr0 = from.vr0;
    to.corrv = from.corrv;
    to.xl1 = from.xl1;
    to.xil = from.xil;
    to.vr1 = from.vr1;
    // Copied too, or a native-to-native conversion would write whatever an
    // earlier command left in the output slot as the interfringe.
    to.xik = from.xik;
    return kOk;
}

int Assign2DLike(DataFileTable& table, int slotNumber, int fromSlot, const std::string& comment,
                 const std::string& name) {
    // A closed source is refused even though its parameters remain in the slot after a close.
    if (!DataFileTable::ValidSlot(slotNumber) || !DataFileTable::ValidSlot(fromSlot)) return kAssign2DBadSlot;
    table.currentSlot = slotNumber;
    if (!table.Slot(fromSlot).InUse()) return kAssign2DSourceNotOpen;
    (void)ModifyParameters(table, fromSlot, slotNumber);  // both numbers checked above
    // Unlike Assign2D, the name does not go through MakeFileName.
    SetBuffers(table.Slot(slotNumber), comment, name);
    return kOk;
}

int Assign3DLike(DataFileTable& table, int slotNumber, int fromSlot, int byChannels, const std::string& comment,
                 const std::string& name) {
    if (!DataFileTable::ValidSlot(slotNumber) || !DataFileTable::ValidSlot(fromSlot)) return kAssign3DBadSlot;
    table.currentSlot = slotNumber;
    if (!table.Slot(fromSlot).InUse()) return kAssign3DSourceNotOpen;
    (void)ModifyParameters(table, fromSlot, slotNumber);
    FileSlot& s = table.Slot(slotNumber);
    // The caller's ordering replaces the copied one; lx, ly and lz are kept as copied.
    s.byChannels = byChannels;
    SetBuffers(s, comment, name);
    return kOk;
}

int ReadParameters(DataFileTable& table, int slotNumber) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kReadParamsBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    if (IsKind(s.kind, FileKind::kNative)) return ReadNativeParameters(table, slotNumber);
    if (IsKind(s.kind, FileKind::kOldInt16)) return ReadOldParameters(table, slotNumber);
    if (IsFitsKind(s.kind)) return FitsReadHeader(s);
    // Zyn files are only read; WriteParameters has no Zyn branch.
    if (IsReadableZynKind(s.kind)) return ReadZynHeader(table, slotNumber);
    return kOpenWrongType;
}

int WriteParameters(DataFileTable& table, int slotNumber) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kWriteParamsBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    if (IsKind(s.kind, FileKind::kNative)) return WriteNativeParameters(table, slotNumber);
    if (IsKind(s.kind, FileKind::kOldInt16)) return WriteOldParameters(table, slotNumber);
    return FitsWriteHeader(s);  // refuses any kind that is not a FITS one with 181
}

int OpenFile(DataFileTable& table, int slotNumber, int kind, int& lx, int& ly, int& lz, int& handle,
             std::string& comment, FileAccess access) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kOpenBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    // The requested kind is stored first so that ReadParameters dispatches on it. A reader may
    // replace it with the kind it finds, which is then compared with the request below.
    s.kind = kind;
    // The outputs get the assigned dimensions before anything can fail, so a caller sees them even
    // after an early error. The copies below keep them for the comparison made after the
    // parameters are read.
    lx = s.lx;
    ly = s.ly;
    lz = s.lz;
    const int assignedLx = s.lx;
    const int assignedLy = s.ly;
    const int assignedLz = s.lz;

    if (IsNativeOrOldKind(kind) || IsReadableZynKind(kind)) {
        s.file = OpenExistingFile(s.fileName, access);
        if (!s.file.IsOpen()) return kOpenCannotOpen;
        const int fd = s.file.Get();
        const std::int64_t length = FileLength(fd);
        // An empty file is refused. With a 1000-byte file, dataLength is 1000 - 128 - 128 = 744;
        // it is computed for the old and Zyn kinds as well.
        if (length < 1) return kOpenNoLength;
        s.dataLength = length - kNativeBlockBytes - kNativeCommentBytes;
        handle = fd;
    } else if (IsFitsKind(kind)) {
        if (const int status = FitsOpen(s, access); status != kOk) return status;
        handle = s.Handle();
    } else {
        return kOpenWrongType;
    }

    // On this failure, or on any later one, the file stays open in the slot.
    if (const int status = ReadParameters(table, slotNumber); status != kOk) return status;
    // Opening as FITS -32 opens any FITS whose values the program converts.
    const bool accepted =
        kind == s.kind || (IsKind(kind, FileKind::kFitsFloat32) && IsFitsValueKind(s.kind));
    if (!accepted) return kOpenWrongType;
    comment = s.comment;
    // The outputs and comment are set before this status is returned, so a caller can accept
    // kOpenDimensionsDisagree and carry on with the file's own dimensions.
    const bool disagree = assignedLx != s.lx || assignedLy != s.ly || assignedLz != s.lz;
    lx = s.lx;
    ly = s.ly;
    lz = s.lz;
    return disagree ? kOpenDimensionsDisagree : kOk;
}

int CreateFile(DataFileTable& table, int slotNumber, int kind, int& handle) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kCreateBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    // Checked before the kind is stored or any file is deleted.
    if (s.nbdim == 3 && s.byChannels != 0 && IsKind(kind, FileKind::kOldInt16)) return kCreateOldByChannels;
    s.kind = kind;
    if (DeleteDataFile(s.fileName) != kOk) return kCreateCannotDelete;
    // Any kind other than native or old-integer is handed to FitsCreate.
    if (!IsNativeOrOldKind(kind)) {
        if (const int status = FitsCreate(s); status != kOk) return status;
        if (const int status = WriteParameters(table, slotNumber); status != kOk) return status;
        handle = s.Handle();
        return kOk;
    }
    const int fd = CreateReadWrite(s.fileName);
    if (fd < 0) return kCreateCannotCreate;
    // The slot owns the descriptor before the parameters are written, so after a write failure it
    // stays open in the slot.
    s.file.Reset(fd);
    if (const int status = WriteParameters(table, slotNumber); status != kOk) return status;
    handle = fd;
    return kOk;
}

int CloseFile(DataFileTable& table, int slotNumber, bool deleteFile) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kCloseBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    // With nothing open this returns at once, even when deleteFile is set: nothing is deleted and
    // the comment and name are not cleared.
    if (!s.InUse()) return kOk;
    // A FITS close error returns before the descriptor is reset and the buffers cleared.
    if (s.fits != nullptr) {
        if (const int status = FitsClose(s); status != kOk) return status;
    }
    // Only a written file's close can fail (its last data never reached the
    // disk), so a failure is a write failure.
    const bool closed = s.file.Reset();
    // Copied because fileName is cleared next and the delete below still needs the name.
    const std::string name = s.fileName;
    s.comment.clear();
    s.fileName.clear();
    s.buffersAssigned = false;
    if (deleteFile) {
        if (DeleteDataFile(name) != kOk) return kCloseCannotDelete;
        // An old-integer file is only whole with its parameter file.
        std::string parameterName;
        // If OldParameterFileName fails, no removal of a parameter file is attempted.
        if (s.kind == static_cast<int>(FileKind::kOldInt16) && OldParameterFileName(name, s.nbdim, parameterName) == kOk &&
            !RemoveFileIfPresent(parameterName)) {
            return kCloseCannotDelete;
        }
    }
    // A delete failure is returned ahead of a close failure.
    return closed ? kOk : kWrite2DCannotWrite;
}

int CloseAllFiles(DataFileTable& table) {
    // Stops at the first failing slot and leaves the later slots open.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!table.Slot(slot).InUse()) continue;
        if (const int status = CloseFile(table, slot, false); status != kOk) return status;
    }
    return kOk;
}

int ReadLine2D(DataFileTable& table, int slotNumber, int line, int count, float* values, int /*clampIgnored*/) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kRead2DBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    // line is not compared with ly; a line beyond the data fails in the seek or the read.
    return ReadValues(s, LinePosition(s, line), count, values, kRead2DCodes, OldBlanks::kMapToBlank);
}

int ReadLine2DNoBlank(DataFileTable& table, int slotNumber, int line, int count, float* values, int /*clampIgnored*/) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kRead2DBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    return ReadValues(s, LinePosition(s, line), count, values, kRead2DCodes, OldBlanks::kKeep);
}

int ReadRun2D(DataFileTable& table, int slotNumber, std::int64_t startValue, int count, float* values) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kRead2DBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    // FITS receives startValue + 1 because its element numbers start at 1.
    if (startValue < 0) return kRead2DCannotSeek;
    return ReadValues(s, Position{startValue, startValue + 1}, count, values, kRead2DCodes, OldBlanks::kMapToBlank);
}

std::int64_t LineStartValue(const FileSlot& slot, int line) {
    const Position at = LinePosition(slot, line);
    // Gives back a count from 0 in the units ReadRun2D takes, so ReadRun2D from this value reads
    // that line in every format.
    return IsFitsKind(slot.kind) ? at.fitsFirstElement - 1 : at.valueIndex;
}

std::int64_t SpectrumStartValue(const FileSlot& slot, int x, int y) {
    const Position at = SpectrumPosition(slot, x, y);
    return IsFitsKind(slot.kind) ? at.fitsFirstElement - 1 : at.valueIndex;
}

int WriteLine2D(DataFileTable& table, int slotNumber, int line, int count, float* values, int /*clampIgnored*/) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kWrite2DBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    return WriteValues(s, LinePosition(s, line), count, values, kWrite2DCodes);
}

int ReadSpectrum3D(DataFileTable& table, int slotNumber, int x, int y, int count, float* values) {
    return ReadSpectrum(table, slotNumber, x, y, count, values, OldBlanks::kMapToBlank);
}

int ReadLinePart2D(DataFileTable& table, int slotNumber, int line, int first, int count, float* values) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kRead2DBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    // first + count must not pass lx. With lx = 512 and first = 500, count 12 passes but count 13
    // fails, because 500 > 499.
    if (first < 0 || first > s.lx - count) return kRead2DCannotSeek;
    return ReadValues(s, Skipped(LinePosition(s, line), first), count, values, kRead2DCodes, OldBlanks::kMapToBlank);
}

int ReadSpectrumPart3D(DataFileTable& table, int slotNumber, int x, int y, int first, int count, float* values) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kRead3DBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    if (s.byChannels != 0) return kRead3DNotBySpectra;
    // Checked before the coordinates are clamped. With lz = 64 and first = 60, count can be at
    // most 4.
    if (first < 0 || first > s.lz - count) return kRead3DCannotSeek;
    ClampToCube(s, x, y);
    return ReadValues(s, Skipped(SpectrumPosition(s, x, y), first), count, values, kRead3DCodes, OldBlanks::kMapToBlank);
}

int ReadSpectrum3DNoBlank(DataFileTable& table, int slotNumber, int x, int y, int count, float* values) {
    return ReadSpectrum(table, slotNumber, x, y, count, values, OldBlanks::kKeep);
}

int WriteSpectrum3D(DataFileTable& table, int slotNumber, int x, int y, int count, float* values) {
    if (!DataFileTable::ValidSlot(slotNumber)) return kWrite3DBadSlot;
    table.currentSlot = slotNumber;
    FileSlot& s = table.Slot(slotNumber);
    if (s.byChannels != 0) return kWrite3DNotBySpectra;
    // For a swapped native file the caller's values come back byte-reversed, as with WriteLine2D.
    ClampToCube(s, x, y);
    return WriteValues(s, SpectrumPosition(s, x, y), count, values, kWrite3DCodes);
}

}  // namespace kvw
