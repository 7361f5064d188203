#include "filesys/old_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <type_traits>
#include <vector>

#include "filesys/file_descriptor.h"
#include "filesys/file_io.h"
#include "filesys/file_names.h"
#include "filesys/input_file.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// Lines longer than this are cut (the rest of the line is skipped), as the
// table's line buffer always did; the cut line is still terminated.
constexpr std::size_t kLineBufferChars = 127;

constexpr float kSpeedOfLightKmS = 299705.0f;

// Reads the parameter file line by line through a small buffer. A line keeps
// its terminator; a last line without one still counts as a line.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    bool Next(std::string& line) {
        line.clear();
        bool any = false;
        while (true) {
            if (pos_ == size_ && !Fill()) return any;
            const char c = buffer_[pos_++];
            any = true;
            if (line.size() < kLineBufferChars) line += c;
            if (c == '\n') return true;
        }
    }

private:
    bool Fill() {
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n <= 0) return false;
        pos_ = 0;
        size_ = static_cast<std::size_t>(n);
        return true;
    }

    int fd_;
    char buffer_[4096];
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Free-format numbers, read as a scanf("%d %d ...") would but without the
// locale: a desktop session may run with a decimal comma.
template <typename T>
int ScanNumbers(std::string_view text, T* values, int wanted) {
    std::size_t i = 0;
    for (int n = 0; n < wanted; ++n) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        std::size_t start = i;
        if (i < text.size() && text[i] == '+') ++start, ++i;
        const char* begin = text.data() + start;
        const char* end = text.data() + text.size();
        std::from_chars_result r{};
        if constexpr (std::is_integral_v<T>) {
            r = std::from_chars(begin, end, values[n]);
        } else {
            r = std::from_chars(begin, end, values[n], std::chars_format::general);
        }
        if (r.ec != std::errc()) return n;
        i = static_cast<std::size_t>(r.ptr - text.data());
    }
    return wanted;
}

// The text up to its first zero byte, as a C string would be read.
std::string UpToZero(const std::string& line) { return line.substr(0, line.find('\0')); }

// "%*.6f" without the locale.
std::string Fixed(double value, int width) {
    char digits[64];
    const auto r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    std::string text(digits, r.ptr);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string Printf(const char* format, auto... args) {
    char text[128];
    const int n = std::snprintf(text, sizeof text, format, args...);
    return std::string(text, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}

// Rounds to the nearest integer with an exact half toward zero, within int range.
int RoundHalfTowardZero(float value) {
    if (std::isnan(value)) return 0;
    const double v = std::clamp(static_cast<double>(value), -2147483648.0, 2147483647.0);
    double t = std::trunc(v);
    const double d = v - t;
    if (d > 0.5) t += 1.0;
    if (d < -0.5) t -= 1.0;
    return static_cast<int>(std::clamp(t, -2147483648.0, 2147483647.0));
}

// A comment can hold the terminator of the line it was read from; writing that
// terminator inside a line would split the file's lines, so it ends the text.
std::string CommentForLine(const std::string& comment, std::size_t maxChars) {
    std::string text = UpToZero(comment);
    text = text.substr(0, text.find_first_of("\r\n"));
    if (text.size() > maxChars) text.resize(maxChars);
    return text;
}

// One line of `length` bytes: the text, a zero byte when there is room, spaces,
// then the terminator. A text that does not fit (only numbers far beyond the
// format's widths can do that) lengthens the line rather than being cut.
std::string FixedLine(const std::string& text, std::size_t length, std::string_view terminator) {
    const std::size_t room = length - terminator.size();
    std::string line = text;
    if (line.size() < room) {
        line += '\0';
        line.append(room - line.size(), ' ');
    }
    line += terminator;
    return line;
}

int ReadImageParameters(FileSlot& slot, LineReader& reader) {
    std::string line;
    int dims[2];
    if (!reader.Next(line) || ScanNumbers(line, dims, 2) != 2 || dims[0] <= 0 || dims[1] <= 0) {
        return kOld2DLineCorruptedBase + 1;
    }
    slot.lx = dims[0];
    slot.ly = dims[1];
    slot.lz = 1;
    slot.comment = reader.Next(line) ? UpToZero(line) : std::string();
    if (reader.Next(line)) {
        int v[12];
        if (ScanNumbers(line, v, 12) != 12) return kOld2DLineCorruptedBase + 3;
        slot.thrhld = static_cast<float>(v[0]);
        slot.step = static_cast<float>(v[1]);
        slot.pal = v[2];
        slot.modevis = v[3];
        slot.zoom = static_cast<float>(v[5]);
        slot.ix0 = v[6] - 1;
        slot.iy0 = v[7] - 1;
    } else {
        slot.thrhld = 0.0f;
        slot.step = 1.0f;
        slot.pal = 1;
        slot.modevis = 0;
        slot.zoom = 1.0f;
        slot.ix0 = 0;
        slot.iy0 = 0;
    }
    return kOk;
}

int ReadCubeParameters(FileSlot& slot, LineReader& reader) {
    std::string line;
    int header[7];
    if (!reader.Next(line) || ScanNumbers(line, header, 7) != 7 || header[3] <= 0 || header[5] <= 0 ||
        header[6] <= 0) {
        return kOld3DLineCorruptedBase + 1;
    }
    slot.lx = header[3];
    slot.ly = header[5];
    slot.lz = header[6];
    float line2[6];
    if (!reader.Next(line) || ScanNumbers(line, line2, 6) != 6) return kOld3DLineCorruptedBase + 2;
    slot.xl1 = line2[4];
    if (!reader.Next(line)) return kOld3DLineCorruptedBase + 3;
    slot.comment = UpToZero(line);
    if (!reader.Next(line)) return kOld3DLineCorruptedBase + 4;
    float corrv = 0.0f;
    if (!reader.Next(line) || ScanNumbers(line, &corrv, 1) != 1) return kOld3DLineCorruptedBase + 5;
    slot.corrv = corrv;
    return kOk;
}

std::vector<std::string> ImageLines(const FileSlot& slot) {
    return {
        FixedLine(Printf("%12d %11d", slot.lx, slot.ly), 80, "\n"),
        FixedLine(CommentForLine(slot.comment, 79), 80, "\n"),
        FixedLine(Printf("%7d %6d  1  1  0  1 %6d %6d      0  -9999   0  32767", RoundHalfTowardZero(slot.thrhld),
                         RoundHalfTowardZero(slot.step), slot.ix0 + 1, slot.iy0 + 1),
                  80, "\n"),
        FixedLine(" 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", 80, "\n"),
    };
}

std::vector<std::string> CubeLines(const FileSlot& slot) {
    // Single precision throughout, as the values have always been derived.
    const float p = slot.p0 * slot.xlp0 / slot.xl1;  // interference order at the first channel
    const float xikms = kSpeedOfLightKmS / p;
    const float xilamb = slot.xl1 / p;
    const float lz = static_cast<float>(slot.lz);
    const float ckms = xikms / lz;
    const float clamb = xilamb / lz;
    const std::string line2 = Fixed(xikms, 13) + " " + Fixed(slot.vr1, 12) + " " + Fixed(ckms, 12) + " " +
                              Fixed(clamb, 12) + " " + Fixed(slot.xl1, 12) + " " + Fixed(xilamb, 12);
    return {
        FixedLine(Printf("     3     1     1 %5d     1 %5d %5d", slot.lx, slot.ly, slot.lz), 44, "\r\n"),
        FixedLine(line2, 80, "\r\n"),
        FixedLine(CommentForLine(slot.comment, 78), 80, "\r\n"),
        FixedLine("Cxxx                          ", 32, "\r\n"),
        FixedLine(Fixed(slot.corrv, 15), 17, "\r\n"),
    };
}

}  // namespace

int OldParameterFileName(const std::string& dataName, int nbdim, std::string& parameterName) {
    const std::size_t dot = FirstDotOfFileName(dataName);
    if (dot == std::string::npos) return kOldParamsNoExtension;
    parameterName = dataName.substr(0, dot + 1) + (nbdim == 3 ? "%%3" : "%%%");
    return kOk;
}

int ReadOldParameters(DataFileTable& table, int slotNumber) {
    FileSlot& slot = table.Slot(slotNumber);
    std::string name;
    if (const int status = OldParameterFileName(slot.fileName, slot.nbdim, name); status != kOk) return status;
    FileDescriptor file = OpenExistingFile(name, FileAccess::kReadOnly);
    if (!file.IsOpen()) return kOldParamsCannotOpen;
    if (!SeekIfNeeded(file.Get(), 0)) return kRewindCannotSeek;
    LineReader reader(file.Get());
    const int status = slot.nbdim == 3 ? ReadCubeParameters(slot, reader) : ReadImageParameters(slot, reader);
    if (status != kOk) return status;
    if (!file.Reset()) return kOldParamsCannotClose;
    return kOk;
}

int WriteOldParameters(DataFileTable& table, int slotNumber) {
    const FileSlot& slot = table.Slot(slotNumber);
    std::string name;
    if (const int status = OldParameterFileName(slot.fileName, slot.nbdim, name); status != kOk) return status;
    (void)RemoveFileIfPresent(name);  // a failure shows at the create
    FileDescriptor file(CreateReadWrite(name));
    if (!file.IsOpen()) return kOldParamsCannotCreate;
    const bool cube = slot.nbdim == 3;
    const std::vector<std::string> lines = cube ? CubeLines(slot) : ImageLines(slot);
    const int failureBase = cube ? kOld3DCannotWriteLineBase : kOld2DCannotWriteLineBase;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!WriteExact(file.Get(), lines[i].data(), lines[i].size())) return failureBase + static_cast<int>(i) + 1;
    }
    // A failed close lost what was written last: the last line.
    return file.Reset() ? kOk : failureBase + static_cast<int>(lines.size());
}

std::int16_t OldInt16FromFloat(float value) {
    if (std::isnan(value) || value < -3e38f) return -32768;
    const float clamped = std::clamp(value, -32768.0f, 32767.0f);
    float t = std::trunc(clamped);
    const float d = clamped - t;
    if (d > 0.5f) t += 1.0f;
    if (d < -0.5f) t -= 1.0f;
    return static_cast<std::int16_t>(t);
}

}  // namespace kvw
