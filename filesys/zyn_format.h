#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "filesys/data_file_table.h"
#include "filesys/format_catalogue.h"

// The Zyn compressed cube format: a 256-byte ASCII header, then 32-bit words
// (most significant byte first) that each pack one or more differences between
// successive 16-bit values of the cube, ordered by channels. The old variant
// (kind 11, header led by a space) is only read; the new one (kind 12, header
// led by "new") is read and written.
namespace kvw {

inline constexpr int kZynHeaderBytes = 256;

// What a header's first characters announce, before any field is scanned.
enum class ZynLead {
    kOther,  // neither: no Zyn header
    kNew,    // the letters "new"
    kOld,    // a space
};

// A header scanned as the C library's sscanf would scan it: "%3s%5d%5d%5d" for
// the new variant, "%4d%4d%8f%4d%10f" for the old one (its lx, lz, -, -, xl1).
struct ZynHeader {
    ZynLead lead = ZynLead::kOther;
    // 12 or 11 when the header scanned whole as the variant its lead announces;
    // 0 otherwise, which type detection takes as not identified, a space-led
    // header included. A scanned header may still hold dimensions of 0 or below.
    int kind = 0;
    int lx = 0;
    int ly = 0;  // the old variant has no ly of its own: it is lx
    int lz = 0;
    float xl1 = 0.0f;  // old variant: wavelength of the first channel
    // Old lead (scanned or not): the first 157 characters with zero bytes from
    // column 30 on turned into spaces and trailing spaces removed down to column
    // 30; a zero byte in the first 30 columns ends it. Otherwise empty.
    std::string comment;

    [[nodiscard]] bool Parsed() const { return IsReadableZynKind(kind); }
    [[nodiscard]] bool HasUsableDimensions() const { return lx > 0 && ly > 0 && lz > 0; }
    // lx*ly*lz in 64 bits: five-digit fields give up to about 1e15 values.
    [[nodiscard]] std::int64_t ValueCount() const {
        return std::int64_t{lx} * std::int64_t{ly} * std::int64_t{lz};
    }
};

// Scans the first 256 bytes of `header` (fewer when it is shorter; it may hold
// zero bytes, and scanning stops at the first one as it would in a C string).
// Never fails: an unrecognised header comes back with kind 0. Shared by the slot
// reader and by file type detection.
[[nodiscard]] ZynHeader ParseZynHeader(std::string_view header);

// The Zyn parameter reader, run when a file is opened as kind 11 or 12: reads
// the 256-byte header from the start of the slot's open file and sets the slot
// to a cube ordered by channels with the dimensions read (the old variant also
// sets xl1 and the comment; the new one empties the comment). Returns 0; 292
// when 256 bytes cannot be read; 45 for a "new" header in a kind-11 slot or a
// space-led header in a kind-12 slot; 46 when the header does not scan, or
// scans with a dimension of 0 or below; 260 for a slot outside 0 to 9. The slot
// is left untouched on failure. The file position ends after the header.
[[nodiscard]] int ReadZynHeader(DataFileTable& table, int slot);

// The 256-byte header of a new-variant file: "new%5d%5d%5d" of the dimensions,
// then the comment (up to its first zero byte, at most 238 characters), then
// spaces up to byte 255. Empty when the header would not read back with the
// same dimensions: a dimension below 1 or above 99999, or ly or lz of five
// digits after a shorter lx or ly, or a comment that begins with a digit (the
// fields then read glued); the writer then reports 504.
[[nodiscard]] std::optional<std::array<char, kZynHeaderBytes>> MakeZynNewHeader(
    int lx, int ly, int lz, const std::string& comment);

// What the coders show while they run and how they learn of an abort. The
// engine adapts it to the progress window; time keeping is the adapter's (it
// takes its start time in Start and measures elapsed seconds from there).
//
// Decoders, before each block of 16384 input bytes (and, once the file has
// ended, before each run of 8192 zero values filled in):
//     ShowDoneValues(decoded + 1); ShowEstimate(decoded, count, 2) if decoded > 0;
//     ProcessEventsAndCheckStop()
// and at the end: ShowFinal(); ShowDoneValues(count); Repaint().
// Encoder, first ClearDoneChannels(); before each word (or only before one word
// in WordsPerReport(), see there):
//     ShowDoneValues(consumed + 1) when more than 1000 values were consumed since
//     it was last called; ShowEstimate(consumed, count, 1) if consumed > 0;
//     ProcessEventsAndCheckStop()
// and at the end: ShowDoneValues(count); ShowFinal().
// A coder that learns of a stop returns -1 at once, writing nothing more.
class ZynProgress {
public:
    virtual ~ZynProgress() = default;

    // A coder begins; elapsed times count from here.
    virtual void Start() = 0;
    // The DoneChannels counter is emptied.
    virtual void ClearDoneChannels() = 0;
    // The DoneLines counter shows `value` as "%ld".
    virtual void ShowDoneValues(std::int64_t value) = 0;
    // `done` (> 0) of `total` values are through: the adapter computes elapsed
    // and calls ShowProgress(total * elapsed / done, elapsed, bar, 0), all of it
    // in 32-bit float.
    virtual void ShowEstimate(std::int64_t done, std::int64_t total, int bar) = 0;
    // The run ended: ShowProgress(elapsed, elapsed, 1, 1).
    virtual void ShowFinal() = 0;
    // The progress window is repainted.
    virtual void Repaint() = 0;
    // Lets the user interface handle pending events; true when the user asked
    // to stop (stopRequested is set).
    [[nodiscard]] virtual bool ProcessEventsAndCheckStop() = 0;
    // A decoder's input ended early and `count` (> 0) zeros stand for the
    // values it lacked; called once, before ShowFinal. Ignored unless wanted.
    virtual void FilledMissingValues(std::int64_t /*count*/) {}
    // The encoder makes its calls before the first word and then before one
    // word in this many (1: every word). A progress window shows no more than
    // a few updates a second, and a stop can only be asked for while events
    // are processed, so a window's adapter need not hear of every word: the
    // calls cost more than coding the word.
    [[nodiscard]] virtual std::int64_t WordsPerReport() const { return 1; }
};

// Shows nothing and never stops; for callers with no progress display.
class SilentZynProgress final : public ZynProgress {
public:
    void Start() override {}
    void ClearDoneChannels() override {}
    void ShowDoneValues(std::int64_t) override {}
    void ShowEstimate(std::int64_t, std::int64_t, int) override {}
    void ShowFinal() override {}
    void Repaint() override {}
    [[nodiscard]] bool ProcessEventsAndCheckStop() override { return false; }
    [[nodiscard]] std::int64_t WordsPerReport() const override { return std::numeric_limits<std::int64_t>::max(); }
};

// Expand the words read from `inFd` (positioned after the header) into exactly
// `count` 16-bit values in the machine's byte order, written to `outFd` 8192 at
// a time. Values wrap to 16 bits. When the file ends early (a read brings fewer
// than 4 bytes) the missing values are zeros, and their number goes to
// progress.FilledMissingValues. Returns 0; -1 when the user
// stopped it; 502 when a write to `outFd` fails (the output is the temporary
// ordering file). A read error counts as the end of the file.
[[nodiscard]] int DecodeZynNew(int inFd, int outFd, std::int64_t count, ZynProgress& progress);
[[nodiscard]] int DecodeZynOld(int inFd, int outFd, std::int64_t count, ZynProgress& progress);

// The same, into `values` in memory, for a cube that fits the job's memory;
// never 502.
[[nodiscard]] int DecodeZynNew(int inFd, std::span<std::int16_t> values, ZynProgress& progress);
[[nodiscard]] int DecodeZynOld(int inFd, std::span<std::int16_t> values, ZynProgress& progress);

// Compress `count` 32-bit floats in the machine's byte order (value i at byte
// 4*i of `inFd`, whatever its position) into new-variant words written to
// `outFd` after its current position, 16384 words per write. Each float is
// truncated toward zero and wrapped to 16 bits; NaN, infinities and values
// beyond the 32-bit integer range become 0. Returns 0; -1 when the user stopped
// it; 503 when the input holds fewer than `count` values or cannot be read;
// 504 when a write fails or is short.
[[nodiscard]] int EncodeZyn(int inFd, int outFd, std::int64_t count, ZynProgress& progress);

// The same from the 16-bit values in memory, each ZynValueOf its float;
// never 503.
[[nodiscard]] int EncodeZyn(std::span<const std::int16_t> values, int outFd, ZynProgress& progress);

// The 16-bit value the encoder codes for a float: truncated toward zero and
// wrapped to 16 bits; NaN, infinities and values beyond the 32-bit integer
// range give 0 (the x86 conversion gives them 0x80000000, whose low 16 bits
// are 0).
[[nodiscard]] inline std::int16_t ZynValueOf(float v) {
#if defined(__SSE2__)
    // The conversion itself, without a test that would keep a loop of them
    // from running four at a time.
    const auto wide = static_cast<std::uint32_t>(_mm_cvttss_si32(_mm_set_ss(v)));
#else
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return 0;
    const auto wide = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
#endif
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(wide));
}

}  // namespace kvw
