/*
 * Finds slice files by joining a name to the list's directory and picking a channel's row, either
 * by position or by its channel cell. It also reads those cells as integers that saturate rather
 * than overflow.
 */
#include "engine/slice_list.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kvw {

std::string SlicePath(const SliceList& list, std::string_view fileName) {
    std::string path = list.directory;
    // A directory that already ends with "/" is the root directory.
    if (!path.empty() && path.back() != '/') path += '/';
    path += fileName;
    return path;
}

std::string SliceFileName(const SliceList& list, int channel, bool byCurchan, int count) {
    // Row 0 is the heading, so channel 2 is row 3 by position.
    std::size_t row = static_cast<std::size_t>(channel) + 1;
    if (byCurchan) {
        // Starting past the last row means no match, which returns an empty name.
        row = list.rows.size();
        for (std::size_t r = 1; r < list.rows.size() && r <= static_cast<std::size_t>(std::max(count, 0)); ++r) {
            // A cell without a number reads as empty and never matches.
            if (ReadCellInteger(list.rows[r][kSliceChannelColumn]) == channel + 1) {
                row = r;
                break;
            }
        }
    }
    return row < list.rows.size() ? list.rows[row][kSliceFileNameColumn] : std::string();
}

std::optional<int> ReadCellInteger(std::string_view cell) {
    std::size_t i = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < cell.size() && isBlank(cell[i])) ++i;
    bool negative = false;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) negative = cell[i++] == '-';
    const std::size_t firstDigit = i;
    // Accumulated as a magnitude up to just past the int range, so any length
    // of digits saturates instead of overflowing.
    constexpr std::int64_t kBeyond = std::int64_t{std::numeric_limits<int>::max()} + 2;
    std::int64_t magnitude = 0;
    for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) {
        // Growth stops once the magnitude reaches INT_MAX + 2, so "99999999999" gives INT_MAX
        // while "-2147483648" still gives exactly INT_MIN.
        if (magnitude < kBeyond) magnitude = magnitude * 10 + (cell[i] - '0');
    }
    // No digits after the optional sign, as in "-" or "abc", gives no value; "12abc" gives 12.
    if (i == firstDigit) return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace kvw
