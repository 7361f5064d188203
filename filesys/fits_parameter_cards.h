#pragma once

#include "filesys/data_file_table.h"

// The native and old formats' stored parameters as FITS cards, so that a cube
// or an image keeps them through a FITS file: written when a FITS output is
// made from a native or old-format input, read back whenever a FITS file is
// opened. The comment travels in the four COMMENT cards every output has.
namespace kvw {

// Which parameters an input format stores; only those are written, nothing is
// made up from defaults.
enum class StoredParameters {
    kNativeImage,
    kNativeCube,
    kOldImage,
    kOldCube,
};

// Appends the cards of `which` with the values of `source` to the header of the
// FITS file just created in `output`. Returns 0 or 1000 + status.
[[nodiscard]] int WriteParameterCards(FileSlot& output, const SlotRecord& source, StoredParameters which);

// Sets the slot's parameters from those cards of its open FITS file that are
// present, and its comment from this program's COMMENT cards when the file has
// them; everything else is left as the assign made it.
void ReadParameterCards(FileSlot& slot);

}  // namespace kvw
