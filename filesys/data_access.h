#pragma once

#include <string>

#include "filesys/data_file_table.h"
#include "filesys/file_parameters.h"
#include "filesys/input_file.h"

// Assign, open, create, close, read and write: the one interface through which
// the rest of the program touches native, old-integer and FITS files. Every
// operation checks its slot number first and returns 0 or a status code.
namespace kvw {

// Declares an image in a slot with the default parameters (no file touched).
// Returns 0 or 20.
[[nodiscard]] int Assign2D(DataFileTable& table, int slot, int lx, int ly, const std::string& comment,
                           const std::string& name);

// Declares an image with every parameter given (kindFound unused). Returns 0 or 20.
[[nodiscard]] int Assign2DFull(DataFileTable& table, int slot, const ImageParameters& parameters,
                               const std::string& comment, const std::string& name);

// Declares a cube with the default parameters. Returns 0 or 30.
[[nodiscard]] int Assign3D(DataFileTable& table, int slot, int byChannels, int lx, int ly, int lz,
                           const std::string& comment, const std::string& name);

// Declares a cube with every parameter given; vr1 and xik keep their values
// (kindFound and orderingEvidence unused). Returns 0 or 30.
[[nodiscard]] int Assign3DFull(DataFileTable& table, int slot, const CubeParameters& parameters,
                               const std::string& comment, const std::string& name);

// The parameters a slot holds, into a record (the kind too; for a cube vr1 and
// the ordering evidence as well).
void ReadBackParameters(const FileSlot& slot, ImageParameters& parameters);
void ReadBackParameters(const FileSlot& slot, CubeParameters& parameters);

// Declares a file like the one open in `fromSlot`; the name is kept as given.
// Returns 0, 20 (either number out of range) or 25 (fromSlot not open).
[[nodiscard]] int Assign2DLike(DataFileTable& table, int slot, int fromSlot, const std::string& comment,
                               const std::string& name);
// As Assign2DLike for a cube with the given ordering. Returns 0, 30 or 35.
[[nodiscard]] int Assign3DLike(DataFileTable& table, int slot, int fromSlot, int byChannels,
                               const std::string& comment, const std::string& name);

// Copies dimensions, ordering, identification and every parameter from one
// slot to another (not the kind, the files or the buffers). Returns 0 or 290.
[[nodiscard]] int ModifyParameters(DataFileTable& table, int fromSlot, int toSlot);

// Opens the existing file assigned to the slot, expecting `kind` (2 meaning any
// FITS), reads its parameters and checks them. The outputs receive the
// dimensions read, the handle and the comment. Read-only unless the caller is
// about to change the file in place. Returns 0, 40..48 (47: the file's
// dimensions differ from the assigned ones, outputs set anyway; 48: a FITS data
// unit that the file does not hold whole), 182 (a FITS axis below 1), a
// parameter reader's code, or 1000 + a CFITSIO status.
[[nodiscard]] int OpenFile(DataFileTable& table, int slot, int kind, int& lx, int& ly, int& lz, int& handle,
                           std::string& comment, FileAccess access = FileAccess::kReadOnly);

// Creates the file assigned to the slot as `kind` (an existing file of that name
// is deleted first) and writes its parameters. Returns 0, 50..53, a parameter
// writer's code, or 1000 + a CFITSIO status.
[[nodiscard]] int CreateFile(DataFileTable& table, int slot, int kind, int& handle);

// Closes the slot's file (nothing to do when none is open) and, with
// `deleteFile`, removes it. Returns 0, 60, 61, 82 (the close failed: written
// data were lost) or 1000 + a CFITSIO status.
[[nodiscard]] int CloseFile(DataFileTable& table, int slot, bool deleteFile);

// Closes every open slot in order; returns the first error.
[[nodiscard]] int CloseAllFiles(DataFileTable& table);

// Read or write the parameters of the slot's open file by its kind.
// Returns 0, 260 / 270, or the format reader's / writer's code.
[[nodiscard]] int ReadParameters(DataFileTable& table, int slot);
[[nodiscard]] int WriteParameters(DataFileTable& table, int slot);

// Image line `line` (0 is the top line): `count` values. Old-integer values
// below -31999 read as BlankValue, except through ReadLine2DNoBlank. The last
// argument, a clamp request of the callers, is accepted and changes nothing: a
// line outside the file fails.
// Return 0, 90/80, 91/81, 92/82 or 1000 + a CFITSIO status.
[[nodiscard]] int ReadLine2D(DataFileTable& table, int slot, int line, int count, float* values, int clampIgnored);
[[nodiscard]] int ReadLine2DNoBlank(DataFileTable& table, int slot, int line, int count, float* values, int clampIgnored);
// For a swapped native file the values are byte-reversed in `values` itself,
// which stays reversed after the call.
[[nodiscard]] int WriteLine2D(DataFileTable& table, int slot, int line, int count, float* values, int clampIgnored);

// Where line `line` (as above) starts in the slot's data, counted in values:
// FITS lines run bottom up. Lines whose starts follow each other by their
// length are one run of values, which one WriteLine2D from the lowest writes.
[[nodiscard]] std::int64_t LineStartValue(const FileSlot& slot, int line);

// `count` values of the slot's data from value `startValue` (as LineStartValue
// counts them) read as ReadLine2D reads a line, with its codes: whole runs of
// lines in one call.
[[nodiscard]] int ReadRun2D(DataFileTable& table, int slot, std::int64_t startValue, int count, float* values);

// The spectrum of pixel (x, y) of a cube ordered by spectra, coordinates clamped
// into the cube. Old-integer values below -31999 read as BlankValue, as lines
// do, except through ReadSpectrum3DNoBlank, which gives what is stored. Return
// 0, 100/110, 101/111, 102/112, 103/113 (cube ordered by channels) or 1000 + a
// CFITSIO status.
[[nodiscard]] int ReadSpectrum3D(DataFileTable& table, int slot, int x, int y, int count, float* values);
[[nodiscard]] int ReadSpectrum3DNoBlank(DataFileTable& table, int slot, int x, int y, int count, float* values);
// Parts of a line or a spectrum, `count` values from value `first` (from 0),
// for readers that want a few values without the rest (one channel of every
// spectrum, one pixel of every plane). Blanks as ReadLine2D and ReadSpectrum3D.
// A part beyond the line or the spectrum gives 91 / 101.
[[nodiscard]] int ReadLinePart2D(DataFileTable& table, int slot, int line, int first, int count, float* values);
[[nodiscard]] int ReadSpectrumPart3D(DataFileTable& table, int slot, int x, int y, int first, int count, float* values);
[[nodiscard]] int WriteSpectrum3D(DataFileTable& table, int slot, int x, int y, int count, float* values);

// Where the spectrum of (x, y) starts in the data of a cube ordered by spectra,
// counted in values: FITS rows run bottom up. As with lines, spectra whose
// starts follow each other by their length are one run, which one
// WriteSpectrum3D from the lowest writes.
[[nodiscard]] std::int64_t SpectrumStartValue(const FileSlot& slot, int x, int y);

}  // namespace kvw
