#pragma once

#include <string>

#include "filesys/data_file_table.h"
#include "filesys/file_parameters.h"

// Type detection and parameter queries. They work in the reserved slot 9, which
// they leave as they found it, and refuse to run while it is in use.
namespace kvw {

struct FileTypeInfo {
    std::string comment;
    int kind = 0;
    int nbdim = 2;
    int byChannels = 0;
    int lx = 0;
    int ly = 0;
    int lz = 1;
    int swapped = 0;
    OrderingEvidence orderingEvidence = OrderingEvidence::kNone;  // what decided a FITS cube's ordering
};

// Identifies a data file by its extension and contents, opening nothing but
// regular files and those read-only. Returns 0, 291 (slot 9 busy), 41 (cannot
// open, or not a regular file), 292 (no length), 293 (not identified), 171..179
// when an old-format parameter file is corrupt, 48 for a FITS header describing
// data that the file does not hold, or 182 for a FITS file with an axis below 1
// or more than one axis of length above 1 beyond the second. `info` keeps what a
// test that found the file but failed its length check set.
[[nodiscard]] int GetFileType(DataFileTable& table, const std::string& name, FileTypeInfo& info);

// Reads every parameter of an image / cube of the expected kind. `name` is in
// and out (it gets a "." when it has none). Return 0, 241 / 251 (slot 9 busy),
// 242 (not an image: lz above 1) / 252 (not a cube: lz of 1), or a code of the
// assign and OpenFile other than 47, which counts as success.
[[nodiscard]] int Get2DParameters(DataFileTable& table, int kind, ImageParameters& parameters, std::string& comment,
                                  std::string& name);
[[nodiscard]] int Get3DParameters(DataFileTable& table, int kind, CubeParameters& parameters, std::string& comment,
                                  std::string& name);

}  // namespace kvw
