#pragma once

#include <memory>

namespace kvw {

// CFITSIO's handle type is a typedef of an unnamed struct and cannot be
// forward-declared, so the slot holds it through this wrapper; only the FITS
// code in filesys/ sees inside.
struct FitsFile;

struct FitsFileCloser {
    void operator()(FitsFile* file) const noexcept;
};

using FitsHandle = std::unique_ptr<FitsFile, FitsFileCloser>;

}  // namespace kvw
