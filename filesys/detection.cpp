/*
 * Identifies a data file's type and reads an image's or cube's parameters through one reserved
 * table slot. Each parameter query declares the file there, opens it, checks that lz fits an image
 * or a cube, reads the parameters back and closes it. GetFileType guards the slot, then runs those
 * queries in a fixed order picked by the upper-cased extension, trying a Zyn header for names
 * whose extension is empty.
 */
#include "filesys/detection.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

#include "filesys/data_access.h"
#include "filesys/file_descriptor.h"
#include "filesys/file_io.h"
#include "filesys/file_names.h"
#include "filesys/input_file.h"
#include "filesys/raw_layout.h"
#include "filesys/status_codes.h"
#include "filesys/zyn_format.h"

namespace kvw {
namespace {

// Kinds tried in this order, as images and then as cubes, only for a FIT or FITS extension.
constexpr int kFitsKinds[] = {2, 3, 4, 5, 6};

// Puts slot 9 back as it was found, whatever a query did to it.
class DetectionSlotGuard {
public:
    // Copies only the SlotRecord part; the destructor closes whatever a query left open and then
    // writes the copy back, on every return of GetFileType, early ones included.
    explicit DetectionSlotGuard(DataFileTable& table)
        : table_(table), saved_(static_cast<const SlotRecord&>(table.Slot(kDetectionSlot))) {}
    ~DetectionSlotGuard() {
        (void)CloseFile(table_, kDetectionSlot, false);
        static_cast<SlotRecord&>(table_.Slot(kDetectionSlot)) = saved_;
    }
    DetectionSlotGuard(const DetectionSlotGuard&) = delete;
    DetectionSlotGuard& operator=(const DetectionSlotGuard&) = delete;

private:
    DataFileTable& table_;
    SlotRecord saved_;
};

// Statuses that say what is wrong with the file the extension named, reported
// as such rather than as "not identified": a corrupt old parameter file line,
// a FITS file that is neither an image nor a cube, or whose header describes
// data that the file does not hold.
bool EndsTheSearch(int status) {
    return (status >= 171 && status <= 179) || status == kFitsNot2DOr3D || status == kOpenDataShort;
}

// Up to five characters after the first dot of the last component, ASCII letters upper-cased:
// "data.fits" gives "FITS", "x.fits.gz" gives "FITS." and so is no FITS name, and "IMAGE." gives
// an empty extension.
std::string UpperExtension(const std::string& name) {
    const std::size_t dot = FirstDotOfFileName(name);
    std::string extension = name.substr(dot + 1, 5);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return extension;
}

int OpenForQuery(DataFileTable& table, int kind) {
    int lx = 0, ly = 0, lz = 0, handle = 0;
    std::string comment;
    const int status = OpenFile(table, kDetectionSlot, kind, lx, ly, lz, handle, comment);
    // Every dimension is passed as zero, so a report that they disagree with the file's own counts
    // as success.
    return status == kOpenDimensionsDisagree ? kOk : status;
}

// Declares the record's file in the reserved slot, opens it, checks that it is
// an image or a cube as the record is, and reads its parameters back.
template <typename Record>
int QueryParameters(DataFileTable& table, int kind, Record& p, std::string& comment, std::string& name) {
    constexpr bool kImage = std::is_same_v<Record, ImageParameters>;
    if (table.Slot(kDetectionSlot).InUse()) return kImage ? kGet2DSlotBusy : kGet3DSlotBusy;
    int assigned = kOk;
    if constexpr (kImage) {
        assigned = Assign2DFull(table, kDetectionSlot, p, comment, name);
    } else {
        assigned = Assign3DFull(table, kDetectionSlot, p, comment, name);
    }
    if (assigned != kOk) return assigned;
    FileSlot& s = table.Slot(kDetectionSlot);
    // Declaring a cube leaves vr1 as the slot has it, so the caller's value is put in by hand
    // before opening.
    if constexpr (!kImage) s.vr1 = p.vr1;
    name = s.fileName;
    int status = OpenForQuery(table, kind);
    // The opened file's lz decides: exactly 1 for an image, above 1 for a cube; the parameters and
    // comment are read back only when it fits.
    if (status == kOk && kImage && s.lz != 1) status = kGet2DNotImage;
    if (status == kOk && !kImage && s.lz <= 1) status = kGet3DNotCube;
    if (status == kOk) {
        ReadBackParameters(s, p);
        comment = s.comment;
    }
    // Closed on every path after a successful assign; an open or dimension error outranks a close
    // error.
    const int closed = CloseFile(table, kDetectionSlot, false);
    return status != kOk ? status : closed;
}

}  // namespace

int Get2DParameters(DataFileTable& table, int kind, ImageParameters& p, std::string& comment, std::string& name) {
    return QueryParameters(table, kind, p, comment, name);
}

int Get3DParameters(DataFileTable& table, int kind, CubeParameters& p, std::string& comment, std::string& name) {
    return QueryParameters(table, kind, p, comment, name);
}

int GetFileType(DataFileTable& table, const std::string& givenName, FileTypeInfo& info) {
    if (table.Slot(kDetectionSlot).InUse()) return kFileTypeSlotBusy;
    // Built after the busy check, so it only ever restores a slot that was free when the call
    // began.
    const DetectionSlotGuard guard(table);

    std::string name = MakeFileName(givenName);
    std::int64_t length = -1;
    {
        // Opened only to measure the length; the block closes it before any query opens the file,
        // and a failed close or an empty file stops the search here.
        FileDescriptor file = OpenExistingFile(name, FileAccess::kReadOnly);
        if (!file.IsOpen()) return kOpenCannotOpen;
        length = FileLength(file.Get());
        if (!file.Reset() || length < 1) return kFileTypeNoLength;
    }
    const std::string extension = UpperExtension(name);
    const bool fits = extension == "FIT" || extension == "FITS";

    // Image defaults, set before any test so that a failed search returns them; nbdim becomes 3
    // once every image test has failed.
    info.lx = 0;
    info.ly = 0;
    info.byChannels = 0;
    info.lz = 1;
    info.nbdim = 2;
    info.orderingEvidence = OrderingEvidence::kNone;

    // Gives a status that ends the search, nullopt to go on to the next test, or kOk when found.
    // An element size of 0 skips the length check; otherwise the length must match exactly, with
    // 256 bytes more for 4-byte elements: a 100 by 50 image whose DataBytes is 20000 passes only
    // at 20256 bytes.
    auto tryImage = [&](int kind, std::int64_t element) -> std::optional<int> {
        ImageParameters p;
        std::string comment;
        std::string queried = name;
        const int status = Get2DParameters(table, kind, p, comment, queried);
        if (EndsTheSearch(status)) return status;
        if (status != kOk) return std::nullopt;
        info.lx = p.lx;
        info.ly = p.ly;
        if (element > 0 && length != DataBytes(p.lx, p.ly, 1, element) + (element == 4 ? 256 : 0)) return std::nullopt;
        info.kind = p.kindFound;
        info.comment = comment;
        return kOk;
    };
    auto tryCube = [&](int kind, std::int64_t element) -> std::optional<int> {
        CubeParameters p;
        std::string comment;
        std::string queried = name;
        const int status = Get3DParameters(table, kind, p, comment, queried);
        if (EndsTheSearch(status)) return status;
        if (status != kOk) return std::nullopt;
        info.lx = p.lx;
        info.ly = p.ly;
        info.lz = p.lz;
        info.byChannels = p.byChannels;
        info.orderingEvidence = p.orderingEvidence;
        if (element > 0 && length != DataBytes(p.lx, p.ly, p.lz, element) + (element == 4 ? 256 : 0)) {
            return std::nullopt;
        }
        info.kind = p.kindFound;
        info.comment = comment;
        return kOk;
    };

    std::optional<int> found;
    if (extension == "KV2") found = tryImage(0, 4);
    if (!found && extension == "VK2") found = tryImage(1, 2);
    for (int kind : kFitsKinds) {
        if (found || !fits) break;
        found = tryImage(kind, 0);
    }
    if (!found) info.nbdim = 3;
    if (!found && extension == "KV3") found = tryCube(0, 4);
    if (!found && extension == "VK3") found = tryCube(1, 2);
    if (!found && extension.empty()) {
        // Zyn files have no extension: their names end in ".".
        std::string header(kZynHeaderBytes, '\0');
        const FileDescriptor file = OpenExistingFile(name, FileAccess::kReadOnly);
        const ssize_t n = file.IsOpen() ? ::read(file.Get(), header.data(), header.size()) : -1;
        header.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        const ZynHeader zyn = ParseZynHeader(header);
        if (zyn.Parsed() && zyn.HasUsableDimensions()) {
            info.kind = zyn.kind;
            info.lx = zyn.lx;
            info.ly = zyn.ly;
            info.lz = zyn.lz;
            info.byChannels = 1;
            info.comment = zyn.comment;
            found = kOk;
        }
    }
    for (int kind : kFitsKinds) {
        if (found || !fits) break;
        found = tryCube(kind, 0);
    }
    if (!found) return kFileTypeUnknown;
    // The slot still holds the last query's state here; the guard restores it only as the function
    // returns.
    if (*found == kOk) info.swapped = table.Slot(kDetectionSlot).swapped;
    return *found;
}

}  // namespace kvw
