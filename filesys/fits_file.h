#pragma once

#include <fitsio.h>

#include "filesys/fits_handle.h"

// Private to filesys/: the one place that names CFITSIO's handle type.
namespace kvw {

struct FitsFile {
    fitsfile* fptr = nullptr;
};

}  // namespace kvw
