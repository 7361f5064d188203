#pragma once

#include "filesys/data_file_table.h"

// The native float format: data, then a 128-byte parameter block of 32 words,
// then a 128-byte comment. Little-endian, or every word and value reversed in
// the swapped (Unix) byte order.
namespace kvw {

// Parameter block words.
inline constexpr int kWordNbdim = 0;
inline constexpr int kWordId = 1;  // words 1 and 2: eight identification characters
inline constexpr int kWordLx = 3;
inline constexpr int kWordLy = 4;
inline constexpr int kWordLz = 5;
inline constexpr int kWordScale = 6;
inline constexpr int kWordIx0 = 7;
inline constexpr int kWordIy0 = 8;
inline constexpr int kWordZoom = 9;
inline constexpr int kWordFirstKindSpecific = 10;  // image 10..14, cube 10..18

inline constexpr int kNbdimImage = 2;
inline constexpr int kNbdimCubeBySpectra = 3;
inline constexpr int kNbdimCubeByChannels = -3;

// Reads the parameter block and the comment of the open native file in the
// slot, whose dataLength the caller set to the file length minus 256. Detects
// the byte order, checks the block against the assigned number of dimensions and
// the file's length. Returns 0, 151, 152, 153, 161 or 162; leaves the position at 0.
[[nodiscard]] int ReadNativeParameters(DataFileTable& table, int slot);

// Writes the slot's parameters and comment after the data area, which gives a
// new file its full length at once. Returns 0, 191, 192, 201 or 202.
[[nodiscard]] int WriteNativeParameters(DataFileTable& table, int slot);

}  // namespace kvw
