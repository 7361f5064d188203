#include "filesys/zyn_format.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "filesys/file_io.h"
#include "filesys/format_catalogue.h"
#include "filesys/status_codes.h"

namespace kvw {

namespace {

constexpr int kKindOld = static_cast<int>(FileKind::kZynOld);
constexpr int kKindNew = static_cast<int>(FileKind::kZynNew);
// "new%5d%5d%5d": the word and the three dimensions that open a new header.
constexpr std::size_t kZynNewFieldsBytes = 18;

// ---------------------------------------------------------------------------
// Header scanning.
//
// Earlier versions read headers with sscanf, so what counts as a header is what
// the C library's scanner accepts. The scanner below follows the C library of this
// platform conversion by conversion (white space skipped before each one and not
// counted in the width; a sign counts; for floats the exponent letter is taken
// even when no digit follows, "0x" alone fails, "nan" and "inf"/"infinity" are
// accepted), but it stops at the end of the 256 bytes instead of running past
// an unterminated buffer, and it never depends on the program's locale.

constexpr int kEnd = -1;

class HeaderScanner {
public:
    explicit HeaderScanner(std::string_view text) : text_(text) {}

    // "%Ns": at least one non-space character, at most `width`.
    bool ScanString(int width) {
        if (!SkipSpace()) return false;
        int taken = 0;
        while (taken < width && Peek() != kEnd && !IsSpace(Peek())) {
            ++pos_;
            ++taken;
        }
        return taken > 0;
    }

    // "%Nd".
    bool ScanInt(int width, int& value) {
        if (!SkipSpace()) return false;
        std::string item;
        int c = Next();
        if (c == '-' || c == '+') {
            item.push_back(static_cast<char>(c));
            if (width > 0) --width;
            c = Next();
        }
        while (c != kEnd && width != 0 && IsDigit(c)) {
            item.push_back(static_cast<char>(c));
            --width;
            c = Next();
        }
        Unget(c);
        const bool signOnly = item.size() == 1 && (item[0] == '-' || item[0] == '+');
        if (item.empty() || signOnly) return false;
        // At most five characters: no overflow is possible.
        int magnitude = 0;
        for (const char ch : item) {
            if (IsDigit(ch)) magnitude = magnitude * 10 + (ch - '0');
        }
        value = item[0] == '-' ? -magnitude : magnitude;
        return true;
    }

    // "%Nf".
    bool ScanFloat(int width, float& value) {
        if (!SkipSpace()) return false;
        std::string item;
        int c = Next();
        --width;
        bool gotSign = false;
        if (c == '-' || c == '+') {
            gotSign = true;
            item.push_back(static_cast<char>(c));
            if (width == 0) return false;
            c = Next();
            if (c == kEnd) return false;
            --width;
        }
        if (Lower(c) == 'n') {
            if (!TakeWord(item, c, "an", width)) return false;
            return Convert(item, value);
        }
        if (Lower(c) == 'i') {
            if (!TakeWord(item, c, "nf", width)) return false;
            if (width != 0) {
                const int after = Next();
                if (after != kEnd && Lower(after) == 'i') {
                    --width;
                    if (!TakeWord(item, after, "nity", width)) return false;
                } else {
                    Unget(after);
                }
            }
            return Convert(item, value);
        }

        bool hex = false;
        bool gotDigit = false;
        bool gotDot = false;
        bool gotExponent = false;
        char exponentLetter = 'e';
        if (width != 0 && c == '0') {
            item.push_back('0');
            c = Next();
            --width;
            if (width != 0 && Lower(c) == 'x') {
                item.push_back(static_cast<char>(c));
                hex = true;
                exponentLetter = 'p';
                c = Next();
                --width;
            } else {
                gotDigit = true;
            }
        }
        while (true) {
            if (IsDigit(c)) {
                item.push_back(static_cast<char>(c));
                gotDigit = true;
            } else if (!gotExponent && hex && IsHexDigit(c)) {
                item.push_back(static_cast<char>(c));
                gotDigit = true;
            } else if (gotExponent && item.back() == exponentLetter && (c == '-' || c == '+')) {
                item.push_back(static_cast<char>(c));
            } else if (gotDigit && !gotExponent && c != kEnd && Lower(c) == exponentLetter) {
                item.push_back(exponentLetter);
                gotExponent = true;
                gotDot = true;
            } else if (!gotDot && c == '.') {
                item.push_back('.');
                gotDot = true;
            } else {
                Unget(c);
                break;
            }
            if (width == 0) break;
            c = Next();
            if (c == kEnd) break;
            --width;
        }
        const std::size_t signLength = gotSign ? 1 : 0;
        if (item.size() == signLength || (hex && item.size() == 2 + signLength)) return false;
        return Convert(item, value);
    }

private:
    static bool IsSpace(int c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static bool IsDigit(int c) { return c >= '0' && c <= '9'; }
    static bool IsHexDigit(int c) { return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f'); }
    static int Lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

    // The text ends at its end or at its first zero byte, as a C string would.
    int Peek() const {
        if (pos_ >= text_.size() || text_[pos_] == '\0') return kEnd;
        return static_cast<unsigned char>(text_[pos_]);
    }
    int Next() {
        const int c = Peek();
        if (c != kEnd) ++pos_;
        return c;
    }
    void Unget(int c) {
        if (c != kEnd) --pos_;
    }
    // Skips white space; false when the text ends first.
    bool SkipSpace() {
        while (Peek() != kEnd && IsSpace(Peek())) ++pos_;
        return Peek() != kEnd;
    }
    // `first` was read and counted; it and then each letter of `rest` must
    // follow (ignoring case) within the width.
    bool TakeWord(std::string& item, int first, std::string_view rest, int& width) {
        item.push_back(static_cast<char>(first));
        for (const char letter : rest) {
            if (width == 0) return false;
            const int c = Next();
            if (c == kEnd || Lower(c) != letter) return false;
            --width;
            item.push_back(static_cast<char>(c));
        }
        return true;
    }
    // The scanner hands the characters it took to strtof; a C locale makes the
    // decimal point "." whatever the program's locale is.
    static bool Convert(const std::string& item, float& value) {
        const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (cLocale == static_cast<locale_t>(nullptr)) return false;
        char* end = nullptr;
        const float converted = ::strtof_l(item.c_str(), &end, cLocale);
        ::freelocale(cLocale);
        if (end == item.c_str()) return false;
        value = converted;
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

constexpr std::size_t kCommentSource = 157;
constexpr std::size_t kCommentKept = 30;  // the numeric fields of an old header

std::string OldHeaderComment(std::string_view header) {
    std::string text(header.substr(0, std::min(header.size(), kCommentSource)));
    const std::size_t firstZero = text.find('\0');
    if (firstZero != std::string::npos && firstZero < kCommentKept) {
        text.resize(firstZero);
        return text;
    }
    for (std::size_t i = kCommentKept; i < text.size(); ++i) {
        if (text[i] == '\0') text[i] = ' ';
    }
    std::size_t length = text.size();
    while (length > kCommentKept && text[length - 1] == ' ') --length;
    text.resize(length);
    return text;
}

// ---------------------------------------------------------------------------
// Decoding.

struct WordClass {
    std::uint32_t mask;
    std::uint32_t tag;
    int count;  // differences per word
    int width;  // bits per difference
    std::uint32_t valueMask;
    std::uint32_t largestPositive;
    std::uint32_t offset;  // a field above largestPositive stands for field - offset
};

constexpr WordClass kA{0xFC000000u, 0x04000000u, 13, 2, 3u, 1u, 4u};
constexpr WordClass kB{0xF8000000u, 0x08000000u, 9, 3, 7u, 3u, 8u};
constexpr WordClass kC{0xF0000000u, 0x10000000u, 7, 4, 15u, 7u, 16u};
constexpr WordClass kD{0xC0000000u, 0x40000000u, 6, 5, 31u, 15u, 32u};
constexpr WordClass kE{0xC0000000u, 0x80000000u, 5, 6, 63u, 31u, 64u};
constexpr WordClass kF{0xF0000000u, 0x20000000u, 4, 7, 127u, 63u, 128u};
constexpr WordClass kG{0xC0000000u, 0xC0000000u, 3, 10, 1023u, 511u, 1024u};
constexpr WordClass kH{0xF0000000u, 0x30000000u, 2, 14, 16383u, 8191u, 16384u};
// The new variant's wide class; its largest positive field is 2^24, one more
// than the range the encoder uses, which makes no difference to 16-bit values.
constexpr WordClass kI{0xFE000000u, 0x02000000u, 1, 25, 0x1FFFFFFu, 0x1000000u, 0x2000000u};
// The old variant's wide class: the whole word below its six zero tag bits.
constexpr WordClass kJ{0xFC000000u, 0x00000000u, 1, 26, 0x3FFFFFFu, 0x1FFFFFFu, 0x4000000u};

// Searched in this order; a new-variant word matching none is a run.
constexpr WordClass kNewClasses[] = {kA, kB, kC, kD, kE, kF, kG, kH, kI};
// The old tags cover every word.
constexpr WordClass kOldClasses[] = {kA, kB, kC, kD, kE, kF, kG, kH, kJ};

// The class of a word by its top byte, where every tag lies: an index into
// `classes`, or -1 for a word that matches none (a run).
template <std::size_t N>
constexpr std::array<std::int8_t, 256> ClassByTopByte(const WordClass (&classes)[N]) {
    std::array<std::int8_t, 256> table{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        table[b] = -1;
        for (std::size_t i = 0; i < N; ++i) {
            if (((b << 24) & classes[i].mask) == classes[i].tag) {
                table[b] = static_cast<std::int8_t>(i);
                break;
            }
        }
    }
    return table;
}

constexpr std::array<std::int8_t, 256> kNewClassOfTop = ClassByTopByte(kNewClasses);
constexpr std::array<std::int8_t, 256> kOldClassOfTop = ClassByTopByte(kOldClasses);

constexpr std::size_t kDecodeBlockBytes = 16384;
constexpr std::size_t kValuesPerWrite = 8192;

// Collects 16-bit values and writes them 8192 at a time, to a file or into
// memory. After a failed write it drops everything, so the decoder
// can stop at the next block.
class ValueWriter {
public:
    explicit ValueWriter(int fd) : fd_(fd) {}
    explicit ValueWriter(std::int16_t* memory) : fd_(-1), memory_(memory) {}

    // Room for `n` (at most a word's worth) more values, filled by the caller
    // and then counted by Commit.
    std::int16_t* Room(std::size_t n) {
        if (buffer_.size() - used_ < n) Flush();
        return buffer_.data() + used_;
    }
    void Commit(std::size_t n) {
        used_ += n;
        if (used_ == buffer_.size()) Flush();
    }
    void PutRepeated(std::uint16_t value, std::int64_t n) {
        while (n > 0) {
            const std::size_t room = buffer_.size() - used_;
            const std::size_t now = static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(room)));
            std::fill_n(buffer_.begin() + static_cast<std::ptrdiff_t>(used_), now, static_cast<std::int16_t>(value));
            used_ += now;
            n -= static_cast<std::int64_t>(now);
            if (used_ == buffer_.size()) Flush();
        }
    }
    void Flush() {
        if (memory_ != nullptr) {
            memory_ = std::copy(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_), memory_);
        } else if (used_ > 0 && !failed_) {
            failed_ = !WriteExact(fd_, buffer_.data(), used_ * sizeof(std::int16_t));
        }
        used_ = 0;
    }
    [[nodiscard]] bool Failed() const { return failed_; }

private:
    int fd_;
    std::int16_t* memory_ = nullptr;  // where the next value goes in memory
    std::array<std::int16_t, kValuesPerWrite> buffer_{};
    std::size_t used_ = 0;
    bool failed_ = false;
};

// The values of one word of class C, `n` of them (all but at the end of the
// data): the class is a compile-time constant, so each is a few shifts.
template <WordClass C>
std::uint16_t ExpandWord(std::uint32_t word, int n, std::uint16_t running, std::int16_t* out) {
    const auto expand = [&](int j) {
        const std::uint32_t field = (word >> (j * C.width)) & C.valueMask;
        const std::uint32_t difference = field > C.largestPositive ? field - C.offset : field;
        running = static_cast<std::uint16_t>(running + difference);
        out[j] = static_cast<std::int16_t>(running);
    };
    if (n == C.count) {
        for (int j = 0; j < C.count; ++j) expand(j);
    } else {
        for (int j = 0; j < n; ++j) expand(j);
    }
    return running;
}

// ExpandWord for the class at `index` of the variant's classes.
template <bool kNewVariant>
std::uint16_t ExpandClass(int index, std::uint32_t word, int n, std::uint16_t running, std::int16_t* out) {
    switch (index) {
        case 0: return ExpandWord<kA>(word, n, running, out);
        case 1: return ExpandWord<kB>(word, n, running, out);
        case 2: return ExpandWord<kC>(word, n, running, out);
        case 3: return ExpandWord<kD>(word, n, running, out);
        case 4: return ExpandWord<kE>(word, n, running, out);
        case 5: return ExpandWord<kF>(word, n, running, out);
        case 6: return ExpandWord<kG>(word, n, running, out);
        case 7: return ExpandWord<kH>(word, n, running, out);
        default: return ExpandWord<kNewVariant ? kI : kJ>(word, n, running, out);
    }
}

template <bool kNewVariant>
int Decode(int inFd, ValueWriter writer, std::int64_t count, ZynProgress& progress) {
    const WordClass(&classes)[9] = kNewVariant ? kNewClasses : kOldClasses;
    const std::array<std::int8_t, 256>& classOfTop = kNewVariant ? kNewClassOfTop : kOldClassOfTop;
    progress.Start();
    count = std::max<std::int64_t>(count, 0);
    std::array<unsigned char, kDecodeBlockBytes> block;
    // Values live modulo 2^16; wrapping at every step gives the same 16 bits as
    // summing in a wide integer and truncating at output, without overflow.
    std::uint16_t running = 0;
    std::int64_t decoded = 0;
    std::int64_t filled = 0;  // zeros standing for values the file lacked
    bool fileEnded = false;

    // Exactly `count` values go out, never what the last words carry beyond it:
    // one run word alone may claim 2^25 values, and the output is a file on disk.
    while (decoded < count) {
        progress.ShowDoneValues(decoded + 1);
        if (decoded > 0) progress.ShowEstimate(decoded, count, 2);
        if (progress.ProcessEventsAndCheckStop()) return -1;

        if (!fileEnded) {
            const std::size_t got = ReadUpTo(inFd, block.data(), block.size());
            if (got < 4) fileEnded = true;
            const std::size_t words = got / 4;
            for (std::size_t w = 0; w < words && decoded < count; ++w) {
                const unsigned char* b = block.data() + 4 * w;
                std::uint32_t word = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                     (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
                const int k = classOfTop[word >> 24];
                if (k < 0) {
                    // Only the new variant gets here: a run of the current value.
                    const std::int64_t n = std::min<std::int64_t>(word & 0x1FFFFFFu, count - decoded);
                    writer.PutRepeated(running, n);
                    decoded += n;
                    continue;
                }
                const WordClass& wordClass = classes[k];
                const auto n = static_cast<int>(std::min<std::int64_t>(wordClass.count, count - decoded));
                std::int16_t* out = writer.Room(static_cast<std::size_t>(wordClass.count));
                running = ExpandClass<kNewVariant>(k, word, n, running, out);
                writer.Commit(static_cast<std::size_t>(n));
                decoded += n;
            }
        }
        if (fileEnded) {
            // The rest of the cube is zeros, produced a write's worth at a time
            // so that a header claiming billions of values can still be stopped.
            // (Earlier versions filled the old variant with the word 0xF8000000,
            // meant as three zero differences; its third field is -128, so the
            // filled values drifted downward. Both variants now fill true zeros.)
            const std::int64_t n = std::min<std::int64_t>(count - decoded, kValuesPerWrite);
            writer.PutRepeated(0, n);
            decoded += n;
            filled += n;
        }
        if (writer.Failed()) return kTempCannotWrite;
    }
    writer.Flush();
    if (writer.Failed()) return kTempCannotWrite;
    if (filled > 0) progress.FilledMissingValues(filled);
    progress.ShowFinal();
    progress.ShowDoneValues(count);
    progress.Repaint();
    return 0;
}

// ---------------------------------------------------------------------------
// Encoding.

struct EncodeClass {
    int holds;           // differences per word (a run word: up to 1000)
    int shift;           // bits per difference
    std::uint32_t tag;
    std::int32_t upper;  // exclusive
    std::int32_t lower;  // inclusive
    std::uint32_t valueMask;
};

// Index 0 is the run class, then A to H, then I. The ranges nest.
constexpr EncodeClass kEncodeClasses[] = {
    {1000, 0, 0x00000000u, 1, 0, 0x1FFFFFFu},
    {13, 2, 0x04000000u, 2, -2, 3u},
    {9, 3, 0x08000000u, 4, -4, 7u},
    {7, 4, 0x10000000u, 8, -8, 15u},
    {6, 5, 0x40000000u, 16, -16, 31u},
    {5, 6, 0x80000000u, 32, -32, 63u},
    {4, 7, 0x20000000u, 64, -64, 127u},
    {3, 10, 0xC0000000u, 512, -512, 1023u},
    {2, 14, 0x30000000u, 8192, -8192, 16383u},
    {1, 25, 0x02000000u, 0x1000000, -0x1000000, 0x1FFFFFFu},
};
constexpr int kRunClass = 0;
constexpr int kWidestClass = 9;
constexpr std::size_t kMaxPending = 1000;
// Fewer zero differences than this travel inside ordinary words, not as a run.
constexpr std::size_t kShortestRun = 13;

// The first class above the run class that `pending` differences fill (that
// holds no more than them), for the pending counts up to kShortestRun; one
// past the widest class for none.
constexpr std::array<std::uint8_t, kShortestRun + 1> kFirstClassFilledBy = [] {
    std::array<std::uint8_t, kShortestRun + 1> table{};
    for (std::size_t pending = 0; pending <= kShortestRun; ++pending) {
        int c = kRunClass + 1;
        while (c <= kWidestClass && static_cast<std::size_t>(kEncodeClasses[c].holds) > pending) ++c;
        table[pending] = static_cast<std::uint8_t>(c);
    }
    return table;
}();

constexpr bool InRange(int c, std::int32_t difference) {
    return difference >= kEncodeClasses[c].lower && difference < kEncodeClasses[c].upper;
}

// The class of each difference, found once: the smallest class whose range
// holds it. The ranges are [-2^k, 2^k) but for the run class's 0, so the bit
// width of the magnitude (d, or -d - 1 below 0) tells the class.
constexpr std::array<std::uint8_t, 33> kClassOfWidth = {1, 1, 2, 3, 4, 5, 6, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9,
                                                        9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};

constexpr std::uint8_t ClassOf(std::int32_t difference) {
    if (difference == 0) return kRunClass;
    const auto magnitude = static_cast<std::uint32_t>(difference >= 0 ? difference : -(difference + 1));
    return kClassOfWidth[static_cast<std::size_t>(std::bit_width(magnitude))];
}

// The class the ranges give a difference is the one ClassOf gives, on both
// sides of every range's ends (the classes change nowhere else).
constexpr bool ClassOfMatchesRanges() {
    for (const EncodeClass& e : kEncodeClasses) {
        for (const std::int32_t end : {e.lower, e.upper}) {
            for (std::int32_t d = end - 2; d <= end + 2; ++d) {
                int c = kRunClass;
                while (c < kWidestClass && !InRange(c, d)) ++c;
                if (ClassOf(d) != c) return false;
            }
        }
    }
    return true;
}
static_assert(ClassOfMatchesRanges());

constexpr std::size_t kValuesPerRead = 65536;
// A word decides from the classes of its first kShortestRun + 1 differences
// unless it is a run; the classes buffer has room to load 16 of them from each
// of those positions past its end.
constexpr std::size_t kLookAhead = kShortestRun + 1;
constexpr std::size_t kClassesPadding = 32;
// A full word is packed from 16 differences, the unused ones multiplied by 0.
constexpr std::size_t kDifferencesPadding = 16;

// The widest class that leaves room for the k-th candidate (counted from 0):
// every class taken so far, the candidate's own included, is no wider. Only
// zeros (a run) are taken from 13 on.
constexpr std::array<std::uint8_t, kLookAhead> kWidestWithRoomAfter = {9, 8, 7, 6, 5, 4, 3, 2, 2, 1, 1, 1, 1, 0};

// How many candidates a word starting at `classes` takes before the first one
// refused (1 to 13), or 0 when the first 13 are zeros (a run, chosen by the
// rules in full). `classes` holds kLookAhead classes.
constexpr std::uint8_t TakenBeforeRefusal(const std::uint8_t* classes) {
    std::uint8_t widest = 0;
    for (std::size_t k = 0; k < kLookAhead; ++k) {
        widest = std::max(widest, classes[k]);
        if (k + 1 == kShortestRun && widest == kRunClass) return 0;
        if (widest > kWidestWithRoomAfter[k]) return static_cast<std::uint8_t>(k);
    }
    return 0;
}

// What a word packs after taking `taken` candidates (1 to 13): all that the
// first class they fill holds; 0 for 0.
constexpr std::array<std::uint8_t, kLookAhead> kPacksAfterTaking = [] {
    std::array<std::uint8_t, kLookAhead> table{};
    for (std::size_t taken = 1; taken < table.size(); ++taken) {
        table[taken] = static_cast<std::uint8_t>(kEncodeClasses[kFirstClassFilledBy[taken]].holds);
    }
    return table;
}();

// The class of a full word by how many differences it packs (the classes
// hold different numbers).
constexpr std::array<std::uint8_t, kLookAhead> kClassPacking = [] {
    std::array<std::uint8_t, kLookAhead> table{};
    for (int c = kRunClass + 1; c <= kWidestClass; ++c) {
        table[static_cast<std::size_t>(kEncodeClasses[c].holds)] = static_cast<std::uint8_t>(c);
    }
    return table;
}();

// The differences of the input's values, a block of them at a time, with
// their classes; value i is the float at byte 4*i of a file, or the 16-bit
// value i in memory. The differences not yet in a word (fewer than
// kMaxPending + 1) move to the front before each new block.
class DifferenceSource {
public:
    DifferenceSource(int fd, std::int64_t count) : DifferenceSource(nullptr, count) {
        fd_ = fd;
        floats_.resize(kValuesPerRead);
        values_.resize(kValuesPerRead);
    }
    DifferenceSource(const std::int16_t* values, std::int64_t count) : fd_(-1), count_(count), memory_(values) {
        differences_.resize(kMaxPending + 1 + kValuesPerRead + kDifferencesPadding);
        classes_.resize(kMaxPending + 1 + kValuesPerRead + kClassesPadding);
        packs_.resize(kMaxPending + 1 + kValuesPerRead);
    }

    // Keeps differences [first, end()) and appends the next block. False when
    // the input cannot give it.
    bool Refill(std::size_t first) {
        const std::size_t kept = filled_ - first;
        std::copy(differences_.begin() + static_cast<std::ptrdiff_t>(first),
                  differences_.begin() + static_cast<std::ptrdiff_t>(filled_), differences_.begin());
        std::copy(classes_.begin() + static_cast<std::ptrdiff_t>(first),
                  classes_.begin() + static_cast<std::ptrdiff_t>(filled_), classes_.begin());
        std::copy(packs_.begin() + static_cast<std::ptrdiff_t>(first),
                  packs_.begin() + static_cast<std::ptrdiff_t>(filled_), packs_.begin());
        decided_ = std::max(decided_, first) - first;
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(kValuesPerRead), count_ - next_));
        if (want == 0) return false;
        const std::int16_t* values = memory_ != nullptr ? memory_ + next_ : values_.data();
        if (memory_ == nullptr) {
            const std::size_t got = ReadUpToAt(
                fd_, static_cast<std::int64_t>(next_) * static_cast<std::int64_t>(sizeof(float)), floats_.data(),
                want * sizeof(float));
            if (got != want * sizeof(float)) return false;
            ToZynValues(floats_.data(), want, values_.data());
        }
        previous_ = Differentiate(values, want, previous_, differences_.data() + kept, classes_.data() + kept);
        next_ += static_cast<std::int64_t>(want);
        filled_ = kept + want;
        // A word's decision needs the classes of its look-ahead; the last
        // positions wait for the next block, or at the end are left to the
        // rules (0).
        const std::size_t decidable = filled_ >= kLookAhead ? filled_ - kLookAhead + 1 : 0;
        if (decidable > decided_) Decide(decided_, decidable);
        decided_ = std::max(decided_, decidable);
        std::fill(packs_.begin() + static_cast<std::ptrdiff_t>(decided_),
                  packs_.begin() + static_cast<std::ptrdiff_t>(filled_), std::uint8_t{0});
        return true;
    }
    // Whether differences past end() are still to come.
    [[nodiscard]] bool More() const { return next_ < count_; }
    [[nodiscard]] std::size_t end() const { return filled_; }
    [[nodiscard]] const std::int32_t* Differences() const { return differences_.data(); }
    [[nodiscard]] const std::uint8_t* Classes() const { return classes_.data(); }
    // For each position, how many differences a word starting there packs,
    // from what TakenBeforeRefusal gives (0 where the rules decide).
    [[nodiscard]] const std::uint8_t* Packs() const { return packs_.data(); }

private:
    // Packs() for the positions [begin, end), each followed by kLookAhead
    // classes; sixteen positions at a time, whose windows overlap: the k-th
    // step takes the widest class so far of every window with its k-th class.
    void Decide(std::size_t begin, std::size_t end) {
        std::size_t i = begin;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= end; i += 16) {
            const std::uint8_t* at = classes_.data() + i;
            __m128i widest = zero;
            __m128i open = _mm_cmpeq_epi8(zero, zero);
            __m128i taken = zero;
            __m128i zerosOnly = zero;
            for (std::size_t k = 0; k < kLookAhead; ++k) {
                widest = _mm_max_epu8(widest, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k)));
                const __m128i room = _mm_set1_epi8(static_cast<char>(kWidestWithRoomAfter[k]));
                const __m128i refused = _mm_cmpgt_epi8(widest, room);
                open = _mm_andnot_si128(refused, open);
                taken = _mm_sub_epi8(taken, open);
                if (k + 1 == kShortestRun) zerosOnly = _mm_cmpeq_epi8(widest, zero);
            }
            taken = _mm_andnot_si128(zerosOnly, taken);
            // kPacksAfterTaking: 8 packs 7, 10 to 12 pack 9, the rest all.
            __m128i packs = _mm_add_epi8(taken, _mm_cmpeq_epi8(taken, _mm_set1_epi8(8)));
            const __m128i tenToTwelve =
                _mm_and_si128(_mm_cmpgt_epi8(taken, _mm_set1_epi8(9)), _mm_cmpgt_epi8(_mm_set1_epi8(13), taken));
            packs = _mm_or_si128(_mm_and_si128(tenToTwelve, _mm_set1_epi8(9)), _mm_andnot_si128(tenToTwelve, packs));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(packs_.data() + i), packs);
        }
#endif
        for (; i < end; ++i) packs_[i] = kPacksAfterTaking[TakenBeforeRefusal(classes_.data() + i)];
    }

    static void ToZynValues(const float* floats, std::size_t n, std::int16_t* values) {
        std::size_t i = 0;
#if defined(__SSE2__)
        // The conversion gives 0x80000000 for NaN and for anything beyond 32
        // bits, as ZynValueOf takes it; the shifts wrap to 16 bits before the
        // packing could saturate.
        for (; i + 8 <= n; i += 8) {
            const __m128i low = _mm_cvttps_epi32(_mm_loadu_ps(floats + i));
            const __m128i high = _mm_cvttps_epi32(_mm_loadu_ps(floats + i + 4));
            const __m128i packed = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(low, 16), 16),
                                                   _mm_srai_epi32(_mm_slli_epi32(high, 16), 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(values + i), packed);
        }
#endif
        for (; i < n; ++i) values[i] = ZynValueOf(floats[i]);
    }

    // The differences of `n` values after `previous` and their classes; returns
    // the last value.
    static std::int32_t Differentiate(const std::int16_t* values, std::size_t n, std::int32_t previous,
                                      std::int32_t* differences, std::uint8_t* classes) {
        std::size_t i = 0;
#if defined(__SSE2__)
        // A class is one plus the thresholds its difference's magnitude
        // reaches, less one for a zero; magnitudes are compared in 16 bits,
        // saturated (the widest threshold is far below 2^15).
        __m128i last = _mm_cvtsi32_si128(previous);
        const __m128i one = _mm_set1_epi16(1);
        for (; i + 8 <= n; i += 8) {
            const __m128i v16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
            const __m128i v0 = _mm_srai_epi32(_mm_unpacklo_epi16(v16, v16), 16);
            const __m128i v1 = _mm_srai_epi32(_mm_unpackhi_epi16(v16, v16), 16);
            const __m128i d0 = _mm_sub_epi32(v0, _mm_or_si128(_mm_slli_si128(v0, 4), last));
            const __m128i d1 = _mm_sub_epi32(v1, _mm_or_si128(_mm_slli_si128(v1, 4), _mm_srli_si128(v0, 12)));
            last = _mm_srli_si128(v1, 12);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(differences + i), d0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(differences + i + 4), d1);
            const __m128i magnitude = _mm_packs_epi32(_mm_xor_si128(d0, _mm_srai_epi32(d0, 31)),
                                                      _mm_xor_si128(d1, _mm_srai_epi32(d1, 31)));
            __m128i c = _mm_add_epi16(one, _mm_cmpeq_epi16(_mm_packs_epi32(d0, d1), _mm_setzero_si128()));
            for (const std::int16_t below : std::array<std::int16_t, 8>{1, 3, 7, 15, 31, 63, 511, 8191}) {
                c = _mm_sub_epi16(c, _mm_cmpgt_epi16(magnitude, _mm_set1_epi16(below)));
            }
            _mm_storel_epi64(reinterpret_cast<__m128i*>(classes + i), _mm_packus_epi16(c, c));
        }
        if (i > 0) previous = _mm_cvtsi128_si32(last);
#endif
        for (; i < n; ++i) {
            const std::int32_t value = values[i];
            differences[i] = value - previous;
            classes[i] = ClassOf(value - previous);
            previous = value;
        }
        return previous;
    }

    int fd_;
    std::int64_t count_;
    const std::int16_t* memory_ = nullptr;  // the values when they are in memory, else read from fd_
    std::int64_t next_ = 0;
    std::int32_t previous_ = 0;
    std::size_t filled_ = 0;
    std::vector<float> floats_;
    std::vector<std::int16_t> values_;
    std::vector<std::int32_t> differences_;
    std::vector<std::uint8_t> classes_;
    std::vector<std::uint8_t> packs_;
    std::size_t decided_ = 0;  // positions before this have their packs_
};

constexpr std::size_t kWordsPerWrite = 16384;

// Collects words, stored most significant byte first, and writes 64 KiB at a time.
class WordWriter {
public:
    explicit WordWriter(int fd) : fd_(fd) {}

    static std::uint32_t Stored(std::uint32_t word) {
        return std::endian::native == std::endian::little ? __builtin_bswap32(word) : word;
    }
    // Room() slots from Next() take stored words, then Commit counts them.
    [[nodiscard]] std::uint32_t* Next() { return buffer_.data() + used_; }
    [[nodiscard]] std::size_t Room() const { return buffer_.size() - used_; }
    bool Commit(std::size_t words) {
        used_ += words;
        return used_ < buffer_.size() || Flush();
    }
    bool Put(std::uint32_t word) {
        *Next() = Stored(word);
        return Commit(1);
    }
    bool Flush() {
        const std::size_t bytes = 4 * used_;
        used_ = 0;
        return bytes == 0 || WriteExact(fd_, buffer_.data(), bytes);
    }

private:
    int fd_;
    std::array<std::uint32_t, kWordsPerWrite> buffer_{};
    std::size_t used_ = 0;
};

// One word from the pending differences [first, first + used) of class c.
std::uint32_t PackWord(int c, const std::int32_t* pending, std::size_t used) {
    if (c == kRunClass) return static_cast<std::uint32_t>(used);
    const EncodeClass& e = kEncodeClasses[c];
    // At the end of the data a word may hold fewer differences than its
    // class does; its unused fields are zeros.
    std::uint32_t word = e.tag;
    for (std::size_t j = 0; j < used; ++j) {
        word |= (static_cast<std::uint32_t>(pending[j]) & e.valueMask) << (static_cast<int>(j) * e.shift);
    }
    return word;
}

#if defined(__SSE2__)
// A full word of any class without a branch on the class, which noisy data
// changes from word to word: each of 16 lanes holds difference j masked and
// multiplied by 2^(j * width) (0 past the class's count), and the products are
// or-ed together; `pending` has 16 differences readable.
struct alignas(16) PackFactors {
    std::array<std::uint32_t, 16> factors;
    std::array<std::uint32_t, 4> mask;
};

constexpr std::array<PackFactors, 10> kPackFactors = [] {
    std::array<PackFactors, 10> table{};
    for (std::size_t c = 1; c < table.size(); ++c) {
        const EncodeClass& e = kEncodeClasses[c];
        for (int j = 0; j < e.holds; ++j) table[c].factors[static_cast<std::size_t>(j)] = 1u << (j * e.shift);
        table[c].mask.fill(e.valueMask);
    }
    return table;
}();

std::uint32_t PackFullWord(int c, const std::int32_t* pending) {
    const PackFactors& p = kPackFactors[static_cast<std::size_t>(c)];
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(p.mask.data()));
    // The wide classes (noise's) hold at most four differences: one group of
    // lanes. Data changes between them and the narrow ones seldom.
    const std::size_t lanes = kEncodeClasses[c].holds <= 4 ? 4 : 16;
    __m128i fields = _mm_setzero_si128();
    for (std::size_t j = 0; j < lanes; j += 4) {
        const __m128i d = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pending + j)), mask);
        const __m128i f = _mm_load_si128(reinterpret_cast<const __m128i*>(p.factors.data() + j));
        // Lanes 0 and 2, then 1 and 3; only each product's low 32 bits count.
        fields = _mm_or_si128(fields, _mm_mul_epu32(d, f));
        fields = _mm_or_si128(fields, _mm_mul_epu32(_mm_srli_epi64(d, 32), _mm_srli_epi64(f, 32)));
    }
    fields = _mm_or_si128(fields, _mm_srli_si128(fields, 8));
    return kEncodeClasses[c].tag | static_cast<std::uint32_t>(_mm_cvtsi128_si32(fields));
}
#else
std::uint32_t PackFullWord(int c, const std::int32_t* pending) {
    return PackWord(c, pending, static_cast<std::size_t>(kEncodeClasses[c].holds));
}
#endif

}  // namespace

ZynHeader ParseZynHeader(std::string_view header) {
    header = header.substr(0, std::min<std::size_t>(header.size(), kZynHeaderBytes));
    ZynHeader result;
    if (header.substr(0, 3) == "new") {
        result.lead = ZynLead::kNew;
        HeaderScanner scanner(header);
        int lx = 0, ly = 0, lz = 0;
        if (scanner.ScanString(3) && scanner.ScanInt(5, lx) && scanner.ScanInt(5, ly) && scanner.ScanInt(5, lz)) {
            result.kind = kKindNew;
            result.lx = lx;
            result.ly = ly;
            result.lz = lz;
        }
    } else if (!header.empty() && header[0] == ' ') {
        result.lead = ZynLead::kOld;
        result.comment = OldHeaderComment(header);
        HeaderScanner scanner(header);
        int lx = 0, lz = 0, unused3 = 0;
        float unused2 = 0.0f, xl1 = 0.0f;
        if (scanner.ScanInt(4, lx) && scanner.ScanInt(4, lz) && scanner.ScanFloat(8, unused2) &&
            scanner.ScanInt(4, unused3) && scanner.ScanFloat(10, xl1)) {
            result.kind = kKindOld;
            result.lx = lx;
            result.ly = lx;
            result.lz = lz;
            result.xl1 = xl1;
        }
    }
    return result;
}

int ReadZynHeader(DataFileTable& table, int slot) {
    if (!DataFileTable::ValidSlot(slot)) return kReadParamsBadSlot;
    FileSlot& s = table.Slot(slot);
    const int fd = s.file.Get();
    if (fd < 0) return kFileTypeNoLength;
    static_cast<void>(::lseek(fd, 0, SEEK_SET));  // a failure shows in the read
    std::array<char, kZynHeaderBytes> bytes{};
    if (ReadUpTo(fd, bytes.data(), bytes.size()) != bytes.size()) return kFileTypeNoLength;

    const ZynHeader header = ParseZynHeader(std::string_view(bytes.data(), bytes.size()));
    if ((s.kind == kKindOld && header.lead == ZynLead::kNew) ||
        (s.kind == kKindNew && header.lead == ZynLead::kOld)) {
        return kOpenWrongType;
    }
    // Dimensions of 0 or below would reach the engine as a value count of 0 or
    // below and as negative strides; such a header is as unreadable as garbage.
    if (!header.Parsed() || !header.HasUsableDimensions()) return kOpenNoZynHeader;

    s.nbdim = 3;
    s.byChannels = 1;
    s.lx = header.lx;
    s.ly = header.ly;
    s.lz = header.lz;
    s.comment = header.comment;
    if (header.kind == kKindOld) s.xl1 = header.xl1;
    return kOk;
}

std::optional<std::array<char, kZynHeaderBytes>> MakeZynNewHeader(int lx, int ly, int lz,
                                                                  const std::string& comment) {
    constexpr int kLargest = 99999;
    for (const int d : {lx, ly, lz}) {
        if (d < 1 || d > kLargest) return std::nullopt;
    }
    std::array<char, kZynHeaderBytes> header;
    header.fill(' ');
    std::array<char, 19> fields{};
    std::snprintf(fields.data(), fields.size(), "new%5d%5d%5d", lx, ly, lz);
    std::copy_n(fields.begin(), kZynNewFieldsBytes, header.begin());
    // The comment, up to the 238 characters there is room for, then the
    // spaces already there: readers take the header for text, and a zero byte
    // would end it.
    const std::string_view text(comment.data(), std::min(comment.find('\0'), comment.size()));
    const std::size_t room = header.size() - kZynNewFieldsBytes;
    std::copy_n(text.begin(), std::min(text.size(), room), header.begin() + kZynNewFieldsBytes);
    // Readers skip blanks before each five-character field and then take five
    // characters, so a five-digit field after a shorter one is read glued to it
    // ("  256" then "23628" reads as 25623). Such a header would come back with
    // other dimensions: refuse it rather than write a file that reads wrong.
    const ZynHeader back = ParseZynHeader(std::string_view(header.data(), header.size()));
    if (back.kind != kKindNew || back.lx != lx || back.ly != ly || back.lz != lz) return std::nullopt;
    return header;
}

int DecodeZynNew(int inFd, int outFd, std::int64_t count, ZynProgress& progress) {
    return Decode<true>(inFd, ValueWriter(outFd), count, progress);
}

int DecodeZynOld(int inFd, int outFd, std::int64_t count, ZynProgress& progress) {
    return Decode<false>(inFd, ValueWriter(outFd), count, progress);
}

int DecodeZynNew(int inFd, std::span<std::int16_t> values, ZynProgress& progress) {
    return Decode<true>(inFd, ValueWriter(values.data()), static_cast<std::int64_t>(values.size()), progress);
}

int DecodeZynOld(int inFd, std::span<std::int16_t> values, ZynProgress& progress) {
    return Decode<false>(inFd, ValueWriter(values.data()), static_cast<std::int64_t>(values.size()), progress);
}

namespace {

// One word's choice: its class and how many pending differences it packs.
struct WordChoice {
    int wordClass;
    std::size_t used;
};

// The word the rules give for the differences from `first`, found as they say:
// take candidates while the class has room, widening the class for one out of
// its range, except that 13 or more pending zeros are worth a run word of
// their own. `available` differences follow `first` (at least kMaxPending + 1
// unless the data ends sooner). Earlier words' leftovers are taken again from
// `first`: they fit every class they are taken into, so taking them again
// ends in the class the rules keep for them.
WordChoice ChooseWordByTheRules(const std::uint8_t* classes, std::size_t available) {
    int c = kRunClass;
    std::size_t next = 0;
    while (next < static_cast<std::size_t>(kEncodeClasses[c].holds) && next < available) {
        if (classes[next] <= c) {
            ++next;
        } else if (next >= kShortestRun) {
            break;
        } else {
            // Widening one class at a time ends at the candidate's class or
            // at the first class the pending differences fill.
            c = std::min<int>(classes[next], std::max<int>(c + 1, kFirstClassFilledBy[next]));
        }
    }
    return {c, c == kRunClass ? next : std::min(next, static_cast<std::size_t>(kEncodeClasses[c].holds))};
}


int Encode(DifferenceSource source, int outFd, std::int64_t count, ZynProgress& progress) {
    progress.Start();
    progress.ClearDoneChannels();
    count = std::max<std::int64_t>(count, 0);
    WordWriter writer(outFd);
    std::size_t first = 0;      // the first difference of the source not yet in a word
    std::int64_t consumed = 0;  // differences packed into words
    std::int64_t lastShown = 0;
    if (count > 0 && !source.Refill(0)) return kTempCannotRead;

    const std::int64_t wordsPerReport = std::max<std::int64_t>(progress.WordsPerReport(), 1);
    std::int64_t wordsToReport = 0;
    while (consumed < count) {
        if (wordsToReport-- == 0) {
            wordsToReport = wordsPerReport - 1;
            if (consumed - lastShown > 1000) {
                lastShown = consumed;
                progress.ShowDoneValues(consumed + 1);
            }
            if (consumed > 0) progress.ShowEstimate(consumed, count, 1);
            if (progress.ProcessEventsAndCheckStop()) return -1;
        }

        if (source.end() - first <= kMaxPending && source.More()) {
            if (!source.Refill(first)) return kTempCannotRead;
            first = 0;
        }
        // A word that is no run takes candidates while the widest class so
        // far leaves room for them; the first one refused widens the class up
        // to the first class that those taken fill (as a class full without a
        // refusal is), and that class packs them, but for the leftovers the
        // next word takes again. The source has worked out those words ahead:
        // they go out in a row up to the next report, the next block of input
        // or a word the rules decide.
        const std::size_t firstOfRow = first;
        const std::size_t stop = source.More() ? source.end() - kMaxPending : source.end();
        const auto row = static_cast<std::size_t>(
            std::min<std::int64_t>(wordsToReport + 1, static_cast<std::int64_t>(writer.Room())));
        const std::uint8_t* packs = source.Packs();
        const std::int32_t* differences = source.Differences();
        std::uint32_t* out = writer.Next();
        std::size_t words = 0;
        while (words < row && first < stop && packs[first] != 0) {
            out[words++] = WordWriter::Stored(PackFullWord(kClassPacking[packs[first]], differences + first));
            first += packs[first];
        }
        if (words > 0) {
            wordsToReport -= static_cast<std::int64_t>(words) - 1;
            consumed += static_cast<std::int64_t>(first - firstOfRow);
            if (!writer.Commit(words)) return kZynCannotWrite;
            continue;
        }
        const WordChoice choice = ChooseWordByTheRules(source.Classes() + first, source.end() - first);
        if (!writer.Put(PackWord(choice.wordClass, differences + first, choice.used))) return kZynCannotWrite;
        consumed += static_cast<std::int64_t>(choice.used);
        first += choice.used;
    }
    if (!writer.Flush()) return kZynCannotWrite;
    progress.ShowDoneValues(count);
    progress.ShowFinal();
    return 0;
}

}  // namespace

int EncodeZyn(int inFd, int outFd, std::int64_t count, ZynProgress& progress) {
    return Encode(DifferenceSource(inFd, std::max<std::int64_t>(count, 0)), outFd, count, progress);
}

int EncodeZyn(std::span<const std::int16_t> values, int outFd, ZynProgress& progress) {
    const auto count = static_cast<std::int64_t>(values.size());
    return Encode(DifferenceSource(values.data(), count), outFd, count, progress);
}

}  // namespace kvw
