#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/context.h"
#include "engine/slice_list.h"

// Slice sets: a cube written as, or built from, one 2-D file per channel, the
// files named by a pattern with one run of "?" for the channel number.
namespace kvw {

struct PathParts {
    std::string directory;  // without a trailing "/", except "/" itself for the root
    std::string baseName;
    std::string extension;  // without the "."
};

// Splits a path into its directory (the text before the last "/"), its
// extension (the text after the last "." of the file name, unless that "." is
// the path's first character) and the base name in between. An empty path
// gives three empty parts.
[[nodiscard]] PathParts SplitPath(std::string_view path);

// Results of SplitSlicePattern.
inline constexpr int kPatternFound = 0;
inline constexpr int kPatternNoRun = -1;     // no "?" at all
inline constexpr int kPatternTwoRuns = -2;   // a second run of "?" after the first

struct SlicePattern {
    std::size_t runStart = 0;  // position of the run's first "?"
    std::size_t runEnd = 0;    // one past its last "?"
    int digits = 0;            // length of the run
    std::string prefix;        // text before the run
    std::string suffix;        // text after it
};

// Finds the one run of "?" in a base name. Returns kPatternFound (pieces set),
// kPatternNoRun or kPatternTwoRuns (pieces left as they were).
[[nodiscard]] int SplitSlicePattern(std::string_view baseName, SlicePattern& pattern);

// Longest run of "?" a pattern may have: the widest number format the file
// names have ever been written with.
inline constexpr int kMostSliceDigits = 22;

// True when every channel number firstChannel .. firstChannel + count - 1 can
// be written with `digits` digits (1..kMostSliceDigits), firstChannel is not
// negative and count is not negative.
[[nodiscard]] bool SliceNumbersFit(int digits, int firstChannel, int count);

// The file name of one slice: prefix, the number zero-padded to exactly
// `digits` digits, suffix, "." and extension.
[[nodiscard]] std::string SliceFileName(std::string_view prefix, int digits, std::int64_t number,
                                        std::string_view suffix, std::string_view extension);

// The pattern of a list as the dialogs hand it back: directory, "/", prefix,
// the run of "?", suffix, "." and extension (no directory part when the list
// has none).
[[nodiscard]] std::string SlicePatternText(const SliceList& list);

// Rebuilds the table from the list's pattern pieces, firstChannel and count:
// the heading, then for each row i the file number i, the file name of channel
// number firstChannel + i - 1, and the channel number i. Returns false, table
// unchanged, when the numbers do not fit (SliceNumbersFit) or memory runs out.
[[nodiscard]] bool BuildSliceTable(SliceList& list);

// Rewrites each channel cell of rows 1..count in decimal; a cell that does not
// start with a number becomes "0".
void NormaliseChannelColumn(SliceList& list);

// Results of SliceSetScan and CheckSliceFiles.
inline constexpr int kSliceOk = 0;
inline constexpr int kSliceFailed = 1;

// Builds context.slices from a pattern and the job's first, nc and cfht (the
// macro path). Returns kSliceFailed without a message, the list left as it
// was, when the pattern has no run or two runs of "?", first or nc is negative
// or the numbers need more digits than the run has. With cfht 1 the channel
// column is then read from the files' CURCHAN cards; a failure there has been
// shown and also gives kSliceFailed.
[[nodiscard]] int SliceSetScan(Context& context, const std::string& pattern);

enum class SliceCheck {
    kExistence = 1,       // every file of the table can be opened for reading
    kChannelFromHeader = 2,  // and its CURCHAN card gives the row's channel number
};

// Checks the files of context.slices row by row; for output slices (kind 3Ds)
// nothing is examined. Stops at the first failing file with one of "The file
// %s doesn't exist !", "Cannot open file %s !" or "Pb reading header of the
// file %s !" in the slice error dialog and returns kSliceFailed; rows already
// read keep their new channel numbers. On success the channel column is
// normalised, the status line emptied and kSliceOk returned; after a failure
// the status line keeps its text. Files are only ever opened read-only.
[[nodiscard]] int CheckSliceFiles(Context& context, SliceCheck mode);

}  // namespace kvw
