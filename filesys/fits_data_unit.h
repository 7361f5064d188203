#pragma once

#include <cstddef>
#include <cstdint>

// Private to filesys/: the pixels of a FITS data unit converted by the program
// itself, whole blocks at a time, instead of through CFITSIO's converters with a
// call and a test per value. Each function gives exactly the bytes, values and
// status that CFITSIO's own readers and writers give for an array without
// BSCALE and BZERO (tests/fits_data_unit_test.cpp holds them side by side);
// the bytes themselves still go through CFITSIO's buffers.
namespace kvw {

// Whether this program converts data units of `bitpix` itself: 8, 16, 32, -32, -64.
[[nodiscard]] bool IsDirectBitpix(int bitpix);

// Bytes per value of a data unit of `bitpix`.
[[nodiscard]] std::size_t FitsValueBytes(int bitpix);

// `count` values as a data unit of `bitpix` stores them, big-endian, into
// `bytes` (count * FitsValueBytes). Values equal to `nullValue` are undefined:
// all bits set in float units, `blank` in integer ones, where NaN is undefined
// too. Integers are cut toward zero; a value beyond the type is stored as its
// nearest end and the result is CFITSIO's NUM_OVERFLOW, else 0.
int EncodeFitsValues(int bitpix, const float* values, std::size_t count, float nullValue, long long blank,
                     std::uint8_t* bytes);

// `count` big-endian floats of a BITPIX -32 unit as values: NaN and the
// infinities (every exponent bit set) are `nullValue`, zeros and denormals 0.
void DecodeFitsFloat32(const std::uint8_t* bytes, std::size_t count, float nullValue, float* values);

}  // namespace kvw
