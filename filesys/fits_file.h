#pragma once

#include <cstdint>
#include <vector>

#include <fitsio.h>

#include "filesys/fits_handle.h"

// Private to filesys/: the one place that names CFITSIO's handle type.
namespace kvw {

struct FitsFile {
    explicit FitsFile(fitsfile* handle) : fptr(handle) {}

    fitsfile* fptr = nullptr;
    // The BITPIX of pixels the program converts itself (filesys/fits_data_unit)
    // rather than CFITSIO, 0 where CFITSIO does: reading an array it would not
    // scale, writing a file this program created with no scaling and `blank`.
    int directReadBitpix = 0;
    int directWriteBitpix = 0;
    long long blank = 0;
    std::vector<std::uint8_t> bytes;  // the block on its way to or from the data unit
};

}  // namespace kvw
