/*
 * Closes the wrapped CFITSIO file, when one is open, then frees the wrapper that FitsHandle owns.
 */
#include "filesys/fits_handle.h"

#include "filesys/fits_file.h"

namespace kvw {

void FitsFileCloser::operator()(FitsFile* file) const noexcept {
    if (file == nullptr) return;
    if (file->fptr != nullptr) {
        int status = 0;
        // Any close error in `status` is dropped, since the deleter returns nothing.
        fits_close_file(file->fptr, &status);
    }
    delete file;
}

}  // namespace kvw
