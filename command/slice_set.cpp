#include "command/slice_set.h"

#include <array>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "filesys/file_descriptor.h"
#include "filesys/file_names.h"
#include "filesys/file_io.h"
#include "filesys/input_file.h"

namespace kvw {
namespace {

constexpr std::size_t kHeaderRecordBytes = 80;
// A header is searched no further than its 300th record: the CURCHAN card of
// the interleaved observations sits near the top, and a file without one
// should not be read to its end.
constexpr int kMostHeaderRecords = 300;
// The value field of a header card.
constexpr std::size_t kValueFieldStart = 9;
constexpr std::size_t kValueFieldLength = 22;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string FileMessage(std::string_view before, std::string_view name, std::string_view after) {
    std::string message(before);
    message += name;
    message += after;
    return message;
}

// The CURCHAN value of an open file, or nothing when no card among the first
// kMostHeaderRecords names it before the file (or a whole record) runs out.
std::optional<int> ReadCurchan(int fd) {
    std::array<char, kHeaderRecordBytes> record{};
    for (int n = 0; n < kMostHeaderRecords; ++n) {
        if (!ReadExact(fd, record.data(), record.size())) return std::nullopt;
        const std::string_view card(record.data(), record.size());
        if (EqualsIgnoreCase(card.substr(0, 7), "CURCHAN")) {
            return ReadCellInteger(card.substr(kValueFieldStart, kValueFieldLength)).value_or(0);
        }
    }
    return std::nullopt;
}

}  // namespace

PathParts SplitPath(std::string_view path) {
    PathParts parts;
    const PathSplit split = SplitAtLastSlash(path);
    // assign() rather than =: GCC 12 at -O2 reports a false -Wrestrict overlap
    // inside libstdc++ for a one-character copy.
    parts.directory.assign(split.directory.begin(), split.directory.end());
    const std::size_t nameStart = split.nameStart;
    std::size_t nameEnd = path.size();
    const std::size_t lastDot = path.rfind('.');
    if (lastDot != std::string_view::npos && lastDot != 0 && lastDot >= nameStart) {
        parts.extension = path.substr(lastDot + 1);
        nameEnd = lastDot;
    }
    parts.baseName = path.substr(nameStart, nameEnd - nameStart);
    return parts;
}

int SplitSlicePattern(std::string_view baseName, SlicePattern& pattern) {
    const std::size_t runStart = baseName.find('?');
    if (runStart == std::string_view::npos) return kPatternNoRun;
    std::size_t runEnd = baseName.find_first_not_of('?', runStart);
    if (runEnd == std::string_view::npos) runEnd = baseName.size();
    if (baseName.find('?', runEnd) != std::string_view::npos) return kPatternTwoRuns;
    pattern.runStart = runStart;
    pattern.runEnd = runEnd;
    pattern.digits = static_cast<int>(runEnd - runStart);
    pattern.prefix = baseName.substr(0, runStart);
    pattern.suffix = baseName.substr(runEnd);
    return kPatternFound;
}

bool SliceNumbersFit(int digits, int firstChannel, int count) {
    if (digits < 1 || digits > kMostSliceDigits || firstChannel < 0 || count < 0) return false;
    // Ten or more digits hold every number an int can reach.
    if (digits >= 10) return true;
    std::int64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    const std::int64_t last = std::int64_t{firstChannel} + count - 1;
    return last <= limit - 1;
}

std::string SliceFileName(std::string_view prefix, int digits, std::int64_t number, std::string_view suffix,
                          std::string_view extension) {
    std::string digitsText = std::to_string(number < 0 ? -number : number);
    if (static_cast<int>(digitsText.size()) < digits) {
        digitsText.insert(0, static_cast<std::size_t>(digits) - digitsText.size(), '0');
    }
    std::string name(prefix);
    if (number < 0) name += '-';
    name += digitsText;
    name += suffix;
    name += '.';
    name += extension;
    return name;
}

std::string SlicePatternText(const SliceList& list) {
    std::string name = list.prefix;
    name.append(static_cast<std::size_t>(list.digits > 0 ? list.digits : 0), '?');
    name += list.suffix;
    name += '.';
    name += list.extension;
    return SlicePath(list, name);
}

bool BuildSliceTable(SliceList& list) {
    if (!SliceNumbersFit(list.digits, list.firstChannel, list.count)) return false;
    // A count typed or given in a command may be absurd; running out of memory
    // must refuse the set, not end the program.
    try {
        std::vector<SliceRow> rows;
        rows.reserve(static_cast<std::size_t>(list.count) + 1);
        rows.push_back({std::string(kSliceHeading[0]), std::string(kSliceHeading[1]), std::string(kSliceHeading[2])});
        for (int i = 1; i <= list.count; ++i) {
            const std::int64_t number = std::int64_t{list.firstChannel} + i - 1;
            rows.push_back({std::to_string(i), SliceFileName(list.prefix, list.digits, number, list.suffix, list.extension),
                            std::to_string(i)});
        }
        list.rows = std::move(rows);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void NormaliseChannelColumn(SliceList& list) {
    for (std::size_t r = 1; r < list.rows.size() && r <= static_cast<std::size_t>(list.count); ++r) {
        std::string& cell = list.rows[r][kSliceChannelColumn];
        cell = std::to_string(ReadCellInteger(cell).value_or(0));
    }
}

int SliceSetScan(Context& context, const std::string& pattern) {
    // Built aside and committed only when whole: a refused pattern leaves the
    // previous list intact rather than half overwritten.
    SliceList list;
    const PathParts parts = SplitPath(pattern);
    list.directory = parts.directory;
    list.baseName = parts.baseName;
    list.extension = parts.extension;
    list.patternText = pattern;

    SlicePattern pieces;
    if (SplitSlicePattern(list.baseName, pieces) != kPatternFound) return kSliceFailed;
    list.prefix = pieces.prefix;
    list.digits = pieces.digits;
    list.suffix = pieces.suffix;
    list.firstChannel = context.job.first;
    list.count = context.job.nc;
    if (!BuildSliceTable(list)) return kSliceFailed;
    context.slices = std::move(list);

    if (context.job.cfht == 1 && CheckSliceFiles(context, SliceCheck::kChannelFromHeader) != kSliceOk) {
        return kSliceFailed;
    }
    return kSliceOk;
}

int CheckSliceFiles(Context& context, SliceCheck mode) {
    // Output slices are created by the conversion, not read.
    if (context.job.conversionKind == ConversionKind::k3DSlices) return kSliceOk;

    context.frontend.SetSliceStatus(mode == SliceCheck::kExistence ? "Checking existence..." : "Looking FITS header...");
    SliceList& list = context.slices;
    for (std::size_t r = 1; r < list.rows.size() && r <= static_cast<std::size_t>(list.count); ++r) {
        SliceRow& row = list.rows[r];
        const std::string& name = row[kSliceFileNameColumn];
        const std::string path = SlicePath(list, name);
        // A file "exists" when it opens as a slice input: a regular file, or a
        // character device for raw slices. A directory or a FIFO is no slice file.
        if (!OpenExistingFile(path, FileAccess::kReadOnly, InputFiles::kRegularOrDevice).IsOpen()) {
            ReportSliceError(context, FileMessage("The file ", name, " doesn't exist !"));
            return kSliceFailed;
        }
        if (mode != SliceCheck::kChannelFromHeader) continue;

        // Reading a card needs no write access, so read-only slice files
        // (archives, shared disks) can be ordered too.
        const FileDescriptor file = OpenExistingFile(path, FileAccess::kReadOnly);
        if (!file.IsOpen()) {
            ReportSliceError(context, FileMessage("Cannot open file ", name, " !"));
            return kSliceFailed;
        }
        const std::optional<int> channel = ReadCurchan(file.Get());
        if (!channel) {
            ReportSliceError(context, FileMessage("Pb reading header of the file ", name, " !"));
            return kSliceFailed;
        }
        row[kSliceChannelColumn] = std::to_string(*channel);
    }
    NormaliseChannelColumn(list);
    context.frontend.SetSliceStatus("");
    return kSliceOk;
}

}  // namespace kvw
