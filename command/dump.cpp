/*
 * Reads, lists and rewrites the values of one image line or one cube pixel spectrum, with the file
 * kept in library slot 0. OpenDumpFile closes every file, identifies this one, records its
 * dimensions in a DumpFile and opens it read-only. ReadDumpValues and SaveDumpValues then go
 * through Read, which first checks that slot 0 still holds that file. A save reopens the file for
 * update, reads the present values, lays the edits over them, writes, closes and reopens
 * read-only.
 */
#include "command/dump.h"

#include <charconv>
#include <cstdio>

#include "filesys/data_access.h"
#include "filesys/detection.h"
#include "filesys/format_catalogue.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// Reports a library status and hands it back unchanged, so callers can report and return in one
// statement.
int Report(Context& context, int status, const std::string& file) {
    ReportLibraryError(context, status, file);
    return status;
}

// An image line holds lx values; a cube spectrum holds lz, one per channel.
std::size_t ValueCount(const DumpFile& file) { return static_cast<std::size_t>(file.nbdim == 2 ? file.lx : file.lz); }

// Pixel x of line y of every channel plane.
int ReadChannelSpectrum(Context& context, const DumpFile& file, DumpPoint point, float* values) {
    // A cube by channels has no direct spectrum read: line y of each channel plane is read whole
    // and only pixel x is kept, so a spectrum of lz channels costs lz reads of lx values.
    std::vector<float> line(static_cast<std::size_t>(file.lx));
    for (int c = 0; c < file.lz; ++c) {
        const int status = ReadLine2DNoBlank(context.table, 0, ChannelPlaneLine(file, c, point.second - 1), file.lx,
                                             line.data(), 0);
        if (status != kOk) return status;
        // point.first is 1-based: x=3 takes line[2].
        values[c] = line[static_cast<std::size_t>(point.first - 1)];
    }
    return kOk;
}

// Other functions reuse slot 0 (a conversion, the minimum and maximum search):
// a slot that no longer holds the dumped file is treated as closed, so that no
// value is read from, or written into, another file.
bool HoldsDumpedFile(const Context& context, const DumpFile& file) {
    const FileSlot& slot = context.table.Slot(0);
    return slot.InUse() && slot.fileName == file.name && slot.nbdim == file.nbdim;
}

int Read(Context& context, const DumpFile& file, DumpPoint point, float* values) {
    // When another function has taken over the slot, this returns the cannot-seek status for the
    // file's dimensionality rather than reading whatever the slot now holds.
    if (!HoldsDumpedFile(context, file)) return file.nbdim == 2 ? kRead2DCannotSeek : kRead3DCannotSeek;
    if (file.nbdim == 2) return ReadLine2DNoBlank(context.table, 0, point.first - 1, file.lx, values, 1);
    if (file.byChannels != 0) return ReadChannelSpectrum(context, file, point, values);
    return ReadSpectrum3DNoBlank(context.table, 0, point.first - 1, point.second - 1, file.lz, values);
}

// (Re)opens the identified file in slot 0. Not reported.
int OpenSlot(DataFileTable& table, const DumpFile& file, FileAccess access) {
    // Closing first frees slot 0 whatever it held; a failed close stops before the slot is
    // reassigned.
    if (const int status = CloseFile(table, 0, false); status != kOk) return status;
    // The slot is described again from the dimensions and comment recorded at open time; the
    // dimensions, handle and comment that OpenFile returns are discarded.
    const int assigned = file.nbdim == 3 ? Assign3D(table, 0, file.byChannels, file.lx, file.ly, file.lz, file.comment, file.name)
                                         : Assign2D(table, 0, file.lx, file.ly, file.comment, file.name);
    if (assigned != kOk) return assigned;
    int lx = 0, ly = 0, lz = 0, handle = 0;
    std::string comment;
    return OpenFile(table, 0, file.kind, lx, ly, lz, handle, comment, access);
}

// Writes the changed values with the file open for update, for the time of
// the change only: the page otherwise holds it read-only, so nothing but a
// save can alter it. The close is checked (FITS writes reach the disk there),
// then the file is open read-only again for the listing.
int WriteValues(Context& context, const DumpFile& file, DumpPoint point, const std::vector<std::optional<float>>& edits) {
    DataFileTable& table = context.table;
    if (const int status = OpenSlot(table, file, FileAccess::kUpdate); status != kOk) return status;
    // The buffer is sized like a read so Read fills every value before the edits are laid over it.
    // Edits past the value count are ignored, and values with no edit keep what was read.
    std::vector<float> values(ValueCount(file), 0.0f);
    int status = Read(context, file, point, values.data());
    if (status == kOk) {
        for (std::size_t i = 0; i < values.size() && i < edits.size(); ++i) {
            if (edits[i]) values[i] = *edits[i];
        }
        status = file.nbdim == 2 ? WriteLine2D(table, 0, point.first - 1, file.lx, values.data(), 1)
                                 : WriteSpectrum3D(table, 0, point.first - 1, point.second - 1, file.lz, values.data());
    }
    // The close runs even after a failed read or write, so the file is never left open for update.
    // Its status counts only when nothing failed earlier.
    const int closed = CloseFile(table, 0, false);
    if (status == kOk) status = closed;
    // The reopen runs after a failure too; the first failure is returned, otherwise the reopen's
    // status.
    const int reopened = OpenSlot(table, file, FileAccess::kReadOnly);
    return status != kOk ? status : reopened;
}

}  // namespace

int OpenDumpFile(Context& context, const std::string& name, DumpFile& file, bool channelCubes) {
    DataFileTable& table = context.table;
    // Reset first so that a failed open keeps no dimensions from an earlier file.
    file = DumpFile{};
    file.name = name;
    if (const int status = CloseAllFiles(table); status != kOk) return Report(context, status, name);
    FileTypeInfo type;
    if (const int status = GetFileType(table, name, type); status != kOk) return Report(context, status, name);
    // Returned before anything is opened and without a report; the caller shows the by-channels
    // dialog.
    if (type.byChannels == 1 && !channelCubes) return kDumpByChannels;
    file.byChannels = type.nbdim == 3 ? type.byChannels : 0;
    file.kind = type.kind;
    file.nbdim = type.nbdim;
    file.lx = type.lx;
    file.ly = type.ly;
    // An image gets lz 1.
    file.lz = type.nbdim == 3 ? type.lz : 1;
    file.comment = type.comment;
    if (const int status = OpenSlot(table, file, FileAccess::kReadOnly); status != kOk) return Report(context, status, name);
    return kOk;
}

int ChannelPlaneLine(const DumpFile& file, int channel, int y) {
    return channel * file.ly + (IsFitsValueKind(file.kind) ? file.ly - 1 - y : y);
}

int ParseDumpCoordinate(const std::string& text, int limit) {
    // Read as "%d" would: leading blanks, a sign, digits, then anything.
    std::size_t i = text.find_first_not_of(" \t\r\n");
    // Empty or blank text gives 1, like any value out of range.
    if (i == std::string::npos) return 1;
    if (text[i] == '+') ++i;
    int value = 0;
    // from_chars stops at the first non-digit, so "12abc" reads 12. "-3" reads as -3 and is then
    // refused as below 1, and overflow sets ec, so both give 1.
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)ptr;
    if (ec != std::errc() || value < 1 || value > limit) return 1;
    return value;
}

int ReadDumpValues(Context& context, const DumpFile& file, DumpPoint point, std::vector<float>& values) {
    // The values are zeroed at the file's count before the read, so a failed read leaves zeros.
    values.assign(ValueCount(file), 0.0f);
    if (const int status = Read(context, file, point, values.data()); status != kOk) return Report(context, status, file.name);
    return kOk;
}

int SaveDumpValues(Context& context, const DumpFile& file, DumpPoint point,
                   const std::vector<std::optional<float>>& edits) {
    if (const int status = WriteValues(context, file, point, edits); status != kOk) return Report(context, status, file.name);
    return kOk;
}

std::vector<std::string> DumpListing(const DumpFile& file, DumpPoint point, const std::vector<float>& values) {
    std::vector<std::string> lines{file.name};
    char text[64];
    if (file.nbdim == 2) {
        std::snprintf(text, sizeof text, "Line %d", point.first);
    } else {
        std::snprintf(text, sizeof text, "Pixel %d %d", point.first, point.second);
    }
    lines.emplace_back(text);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Values are numbered from 1.
        std::snprintf(text, sizeof text, "%5d     %G", static_cast<int>(i + 1), static_cast<double>(values[i]));
        lines.emplace_back(text);
    }
    lines.insert(lines.end(), 6, std::string());
    return lines;
}

std::string DumpDimensionsText(const DumpFile& file) {
    char text[96];
    if (file.nbdim == 2) {
        std::snprintf(text, sizeof text, "lx=%d     ly=%d", file.lx, file.ly);
    } else {
        std::snprintf(text, sizeof text, "lx= %d     ly= %d     lz= %d", file.lx, file.ly, file.lz);
    }
    return text;
}

}  // namespace kvw
