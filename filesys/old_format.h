#pragma once

#include <cstdint>
#include <string>

#include "filesys/data_file_table.h"

// The old 16-bit integer format: bare little-endian int16 data (images line by
// line, cubes ordered by spectra) and a separate ASCII parameter file whose
// name replaces everything after the file name's first "." by "%%%" (image) or
// "%%3" (cube).
namespace kvw {

// The parameter file's name for a data file name and number of dimensions.
// Returns 0, or 234 when the file name (its last path component) has no ".".
[[nodiscard]] int OldParameterFileName(const std::string& dataName, int nbdim, std::string& parameterName);

// Reads the slot's parameter file into the slot. Returns 0, 233, 234, 99, 170,
// or 171..174 / 175..179 for the image / cube line that is missing or corrupt.
[[nodiscard]] int ReadOldParameters(DataFileTable& table, int slot);

// Replaces the slot's parameter file. Returns 0, 232, 234, or 211..214 /
// 215..219 for the image / cube line that could not be written.
[[nodiscard]] int WriteOldParameters(DataFileTable& table, int slot);

// A value as the old format stores it: undefined (BlankValue or NaN) becomes
// -32768, others are clamped to -32768..32767 and rounded to the nearest
// integer, an exact half going toward zero.
[[nodiscard]] std::int16_t OldInt16FromFloat(float value);

// Stored values below -31999 mean "undefined" when image lines are read.
inline constexpr std::int16_t kOldBlankLimit = -31999;

}  // namespace kvw
