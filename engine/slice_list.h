#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvw {

// Columns of a slice table row, in the order the slices dialog's grid shows them.
inline constexpr std::size_t kSliceFileNumberColumn = 0;
inline constexpr std::size_t kSliceFileNameColumn = 1;
inline constexpr std::size_t kSliceChannelColumn = 2;

// Row 0 of every built table.
inline constexpr std::array<std::string_view, 3> kSliceHeading = {"File #", "Filename", "Chnl #"};

// One row of the table. The cells are text because the user edits them as
// text in the dialog's grid; the conversion reads what was left there.
using SliceRow = std::array<std::string, 3>;

// A set of 2-D files, one per channel of a cube, named by a pattern whose one
// run of "?" stands for the channel number. The slices dialog builds and edits
// it, the macro path rebuilds it for each slice command, and the conversion
// takes from it the file of each channel.
struct SliceList {
    std::string directory;  // of the slice files, without a trailing "/"; empty: names used as they are
    std::string baseName;   // file-name part of the pattern (or reference file), without extension
    std::string extension;  // without the "."
    std::string prefix;     // the base name's text before the run of "?"
    int digits = 0;         // length of the run: the channel number's fixed width
    std::string suffix;     // the base name's text after the run
    int firstChannel = 1;   // number written into the first file name
    int count = 0;          // number of files in the set
    std::string patternText;  // the whole pattern as passed in fin or fout

    // rows[0] is kSliceHeading; rows[i] (1..count) holds the file number i, the
    // file name without directory and the channel number.
    std::vector<SliceRow> rows;
};

// The path of a slice file: the list's directory, "/" and the name, or the name
// alone when the directory is empty. Checking and converting use this one rule,
// so they always look at the same files.
[[nodiscard]] std::string SlicePath(const SliceList& list, std::string_view fileName);

// The file name of channel `channel` (from 0) among the first `count` rows:
// row channel + 1, or with `byCurchan` the first row whose channel cell is
// channel + 1. Empty when no row matches: opening that name then fails.
[[nodiscard]] std::string SliceFileName(const SliceList& list, int channel, bool byCurchan, int count);

// Reads a table cell as a decimal integer: leading white space, an optional
// sign and digits, stopping at the first other character; values beyond the
// int range saturate. Empty when the cell does not start with a number.
[[nodiscard]] std::optional<int> ReadCellInteger(std::string_view cell);

}  // namespace kvw
