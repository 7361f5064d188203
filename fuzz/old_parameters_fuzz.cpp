// The old format's parameter-file reader on arbitrary text: every input ends in
// a status, with the comment cut to the line buffer.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "filesys/data_access.h"
#include "filesys/status_codes.h"
#include "fuzz/scratch_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool cube = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The data file holds only four zero bytes; the fuzzed text goes to the parameter file beside
    // it, whose name follows byte 0's choice of image or cube.
    const std::string path = kvw::fuzz::WriteScratch(cube ? "O.VK3" : "O.VK2", std::string_view("\0\0\0\0", 4));
    kvw::fuzz::WriteScratch(cube ? "O.%%3" : "O.%%%", text);
    kvw::DataFileTable table;
    kvw::InitTable(table);
    const int assigned = cube ? kvw::Assign3D(table, 0, 0, 1, 1, 2, "", path) : kvw::Assign2D(table, 0, 2, 1, "", path);
    if (assigned != kvw::kOk) std::abort();
    int lx = 0, ly = 0, lz = 0, handle = 0;
    std::string comment;
    const int status = kvw::OpenFile(table, 0, 1, lx, ly, lz, handle, comment);
    // A status that accepts the file must come with positive dimensions; any other status outside
    // 171 to 179 that is not kOldParamsCannotOpen aborts.
    if (status == kvw::kOk || status == kvw::kOpenDimensionsDisagree) {
        if (lx <= 0 || ly <= 0 || lz <= 0) std::abort();
    } else if (!(status >= 171 && status <= 179) && status != kvw::kOldParamsCannotOpen) {
        std::abort();
    }
    // This is checked after every status, failed opens included, so the comment never exceeds 127
    // characters.
    if (comment.size() > 127) std::abort();
    if (kvw::CloseAllFiles(table) != kvw::kOk) std::abort();
    return 0;
}
