#pragma once

#include <cstdint>

#include "filesys/data_file_table.h"
#include "filesys/input_file.h"

// FITS files of a slot (kinds 2 to 7), read and written through CFITSIO. The data
// operations of the table call these for the FITS kinds; everything here works on
// one FileSlot and leaves the slot number checks to the caller, except
// ModifyFitsParameters, which is an operation of the table in its own right.
//
// Every function returns 0 or 1000 plus the CFITSIO status (1412 for an overflow),
// unless its comment says otherwise. A function that needs an open file returns
// 1000 + NULL_INPUT_PTR (1115) when the slot has none.
namespace kvw {

// CFITSIO passes one status through every call and does nothing once it is set, so
// a chain of calls is tested once at its end with this. Returns 0 for status 0,
// otherwise 1000 plus the status (412 thus gives 1412), and empties CFITSIO's
// message stack so that stale messages never accompany a later failure.
[[nodiscard]] int FitsResult(int cfitsioStatus);

// Opens slot.fileName, a regular file, read-only; for kUpdate read-write, and
// read-only when that fails (its later writes fail instead). CFITSIO rewrites the
// header of a file opened read-write when closing it, so only a caller about to
// change the file asks for that. The name is taken literally as a disk file: no
// CFITSIO filename syntax. Then the primary data unit must lie whole in the file,
// its padding included (CFITSIO reads whole 2880-byte records): 48 when it does
// not, or when no file could hold it; 182 when an axis is below 1. Sets slot.fits
// on success only (a file still open in the slot is closed first). Returns 1104
// (FILE_NOT_OPENED) for a name that is no regular file, otherwise 1000 + the
// status of the last attempt when the open fails.
[[nodiscard]] int FitsOpen(FileSlot& slot, FileAccess access = FileAccess::kReadOnly);

// Creates slot.fileName as a new, empty FITS file and sets slot.fits. The caller
// has deleted any old file: an existing file is never overwritten (1105). The name
// is taken literally. The header follows with FitsWriteHeader.
[[nodiscard]] int FitsCreate(FileSlot& slot);

// Reads BITPIX into slot.kind (7 for a BITPIX the library does not write) and the
// axes into nbdim, lx, ly, lz, byChannels and orderingEvidence. Axes of length 1
// beyond the second do not count: with none left the file is an image, with one
// a cube, with more it is refused with 182. A cube's ordering comes from its
// KVORDER card, else from a spectral CTYPE on the first axis (by spectra) or on
// the counting third one (by channels), else from the axes: three of them with
// the first shorter than the third mean by spectra, anything else by channels.
// The comment is left alone: FITS files do not carry the library's comment back.
// A missing axis keyword gives 1000 + KEY_NO_EXIST (1202) at once; fields read
// before it keep their new values.
[[nodiscard]] int FitsReadHeader(FileSlot& slot);

// Re-reads the axes of the open 3-axis cube in `slot` in another ordering
// (byChannels 1: NAXIS1..3 are x, y, channel; 0: channel, x, y), for a cube
// whose header cannot tell and whose ordering the user gives. Images and cubes
// already in that ordering are left alone.
void SetFitsCubeOrdering(FileSlot& slot, int byChannels);

// Writes the primary header of a newly created file from the slot: 181 when the
// kind is not one of 2 to 6, 182 when nbdim is neither 2 nor 3, 1000 + status when
// the image cannot be created. Then BLANK for the integer kinds, the comment as
// four COMMENT cards of 32 characters, KVORDER ('SPECTRA' or 'CHANNELS') for a
// cube, DATAMAX and DATAMIN 0.0 (the engine replaces them afterwards), the local
// time of writing and the four KORVA cards; these run through and their
// accumulated status is returned at the end.
[[nodiscard]] int FitsWriteHeader(FileSlot& slot);

// Reads `count` values from the 1-based element `firstElement` as floats, BSCALE
// and BZERO applied. Undefined pixels (NaN in float files, those equal to BLANK
// in integer files that declare it) give BlankValue. A range reaching outside
// the data array gives 1000 + BAD_ELEM_NUM (1308) and reads nothing. A read that
// fails (a file cut short while open) fails again when repeated.
[[nodiscard]] int FitsReadValues(FileSlot& slot, std::int64_t firstElement, int count, float* values);

// Writes `count` floats from the 1-based element `firstElement` (buffered by
// CFITSIO until the file is closed; a read-only file refuses at once with 1112).
// Float files store BlankValue as their null value (NaN); integer files store
// BlankValue and NaN as their BLANK value and are range checked, a value that
// does not fit (or a blank in a file without BLANK) giving 1412. A range reaching outside
// the data array gives 1308 and writes nothing: CFITSIO itself would accept a
// write past the end of a primary array and report success.
[[nodiscard]] int FitsWriteValues(FileSlot& slot, std::int64_t firstElement, int count, const float* values);

// The first element of image line `line` (0 at the top): FITS rows run bottom up,
// so line 0 is the last row. For a cube ordered by channels, line c*ly + y is line
// y of the plane of channel c, every plane being stored like an image. The result
// is below 1 for a line past the last one of an image, which the data calls refuse.
[[nodiscard]] std::int64_t FitsLineFirstElement(const FileSlot& slot, int line);

// The first element of the spectrum of pixel (x, y) of a cube ordered by spectra,
// y counted from the last plane as lines are. The caller has clamped x and y.
[[nodiscard]] std::int64_t FitsSpectrumFirstElement(const FileSlot& slot, int x, int y);

// Closes the slot's file through CFITSIO, which writes what is still buffered.
// slot.fits is released whatever the result; 0 when nothing was open.
[[nodiscard]] int FitsClose(FileSlot& slot);

// Replaces DATAMAX and DATAMIN of the FITS file open in `slot` by `max` and `min`
// and flushes the file. Returns 280 for a slot outside 0 to 9, and 1000 + status at
// the first failure: both keywords must already exist (1202 otherwise), as they do
// in every file this library creates.
[[nodiscard]] int ModifyFitsParameters(DataFileTable& table, int slot, float min, float max);

}  // namespace kvw
