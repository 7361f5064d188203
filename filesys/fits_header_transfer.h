#pragma once

#include <string>
#include <vector>

#include "filesys/data_file_table.h"

// What a FITS output takes over from a FITS input's header: every card except
// the array's structure and this program's own, and the world coordinates
// (through wcslib) rewritten for the output's axis order and row order, so that
// every pixel keeps its sky position and spectral value.
namespace kvw {

// Where one axis of the output's world coordinate description comes from.
struct FitsAxisSource {
    int inputAxis = 0;      // 0-based axis of the input's description
    int inputLength = 0;    // pixels along that axis in the input
    bool reversed = false;  // output pixel p is input pixel inputLength + 1 - p
    int shift = 0;          // output pixel p is input pixel p + shift (a slice's channel)
};

// The output's described axes in FITS order: the array's axes, then for a slice
// the channel axis. Axes of the input's description that no entry names (a
// Stokes axis of length 1, say) follow in their own order. Every axis beyond
// the array's leaves the description when the matrix does not tie it to the
// array's axes; a slice's channel axis then goes into the KVC... cards (see
// docs/formats.md), from which a cube made of slices describes it again.
struct FitsAxisMap {
    std::vector<FitsAxisSource> axes;
    int outputNaxis = 0;  // NAXIS of the output array
};

// The header of the FITS file open in `slot`, or of the file `path` (opened
// read-only), as 80-character records without END. Return 0 or 1000 + status.
[[nodiscard]] int ReadFitsHeaderRecords(const FileSlot& slot, std::string& records);
[[nodiscard]] int ReadFitsHeaderRecords(const std::string& path, std::string& records);

// Appends to the header of the FITS file just created in `output` the carried
// cards of `inputRecords` in their order, the world coordinates mapped by `map`,
// then `history` as HISTORY. A description wcslib cannot map is left out and a
// HISTORY card says so. Returns 0 or 1000 + status.
[[nodiscard]] int CarryFitsHeader(FileSlot& output, const std::string& inputRecords, const FitsAxisMap& map,
                                  const std::string& history);

// Whether the slices' headers (in channel order) describe one evenly spaced
// third axis, as a described axis or in the KVC... cards: slice k at its pixel
// (1, 1, 1) has the world coordinates of the first slice's pixel (1, 1, 1 + k).
// Slices whose first describes no channel pass: there is nothing to rebuild.
[[nodiscard]] bool SlicesEvenlySpaced(const std::vector<std::string>& sliceRecords);

// One axis of a header's primary world coordinate description, for listings.
struct WcsAxisSummary {
    std::string type;  // CTYPE
    std::string unit;  // CUNIT
    double referenceValue = 0.0;  // CRVAL
    double referencePixel = 0.0;  // CRPIX
    double increment = 0.0;       // CDELT, or the CD matrix's diagonal
};
// Empty when the header has no world coordinates.
[[nodiscard]] std::vector<WcsAxisSummary> SummariseWcs(const std::string& records);

}  // namespace kvw
