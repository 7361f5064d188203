#pragma once

#include <string>

#include "filesys/file_descriptor.h"

namespace kvw {

// The reordering routines' temporary file: the whole cube as channel planes.
// Named from the time of day ("_dummy_%2d%02d%02d%02d.tmp"), created beside
// the output so that it lands on the disk that will hold the cube anyway, never
// replacing an existing file, and unlinked at once: the space is the system's
// again when the descriptor closes, whatever ending the run takes.
class TemporaryFile {
public:
    // Creates the file in `directory` ("" for the current one). Check IsOpen.
    explicit TemporaryFile(const std::string& directory);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] bool IsOpen() const { return file_.IsOpen(); }
    [[nodiscard]] int Fd() const { return file_.Get(); }

private:
    FileDescriptor file_;
};

}  // namespace kvw
