#pragma once

#include <fitsio.h>

// Private to filesys/: numeric card values read without CFITSIO's keyword
// converters, whose error path overflows a message buffer on a long malformed
// value (a header may hold anything) and aborts the program.
namespace kvw {

// The card's value as an integer. Returns a CFITSIO status: 0, KEY_NO_EXIST,
// VALUE_UNDEFINED, BAD_INTKEY for a value that is no integer (a real with a
// fraction, a logical, a string, text), NUM_OVERFLOW beyond 64 bits.
int ReadIntegerCard(fitsfile* fptr, const char* keyword, long long& value);

// ReadIntegerCard for an int, NUM_OVERFLOW beyond its range.
int ReadIntCard(fitsfile* fptr, const char* keyword, int& value);

// The card's value as a real (FITS's D exponent included). Returns 0,
// KEY_NO_EXIST, VALUE_UNDEFINED or BAD_DOUBLEKEY.
int ReadRealCard(fitsfile* fptr, const char* keyword, double& value);

}  // namespace kvw
