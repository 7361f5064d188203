#pragma once

#include <string>

#include "filesys/file_descriptor.h"

// Opening files that already exist: the library's data files, their parameter
// files, and the inputs that the command layer and the engine read themselves.
namespace kvw {

// What an existing file is opened for. Everything that only reads (conversions,
// detection, listings, the minimum and maximum search) opens read-only, so that
// reading can change no byte, length or time of any file; only the operations
// that change a file in place (the dump page's save, the parameter editor) ask
// for kUpdate.
enum class FileAccess { kReadOnly, kUpdate };

// Which files may serve as an input. The library's formats are read from
// regular files only; raw arrays may also come from a character device.
enum class InputFiles { kRegular, kRegularOrDevice };

// Opens an existing file of one of the kinds allowed. The open itself never
// waits: a FIFO without a writer, on which an ordinary open blocks for ever, is
// refused like a directory or a socket. For kUpdate a file that may not be
// written is opened read-only, so its writes fail later; permissions are never
// changed. The descriptor is closed (not open) on any failure.
[[nodiscard]] FileDescriptor OpenExistingFile(const std::string& name, FileAccess access,
                                              InputFiles allowed = InputFiles::kRegular);

}  // namespace kvw
