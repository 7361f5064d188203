// The native parameter reader, and line and spectrum reads after it, on
// arbitrary bytes: whatever the block claims, the library answers with a status
// and allocates nothing by the claimed dimensions.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "filesys/data_access.h"
#include "filesys/status_codes.h"
#include "fuzz/scratch_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool cube = (data[0] & 1) != 0;
    const std::string path =
        kvw::fuzz::WriteScratch("F.KV3", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    kvw::DataFileTable table;
    kvw::InitTable(table);
    const int assigned = cube ? kvw::Assign3D(table, 0, 0, 2, 2, 2, "", path) : kvw::Assign2D(table, 0, 2, 2, "", path);
    if (assigned != kvw::kOk) std::abort();
    int lx = 0, ly = 0, lz = 0, handle = 0;
    std::string comment;
    const int status = kvw::OpenFile(table, 0, 0, lx, ly, lz, handle, comment);
    if (status == kvw::kOk || status == kvw::kOpenDimensionsDisagree) {
        // Dimensions accepted must fit the file: reading the last line and the
        // last spectrum stays inside it.
        if (lx <= 0 || ly <= 0 || lz <= 0) std::abort();
        if (comment.size() > 127) std::abort();
        std::vector<float> line(static_cast<std::size_t>(lx < 4096 ? lx : 4096));
        (void)kvw::ReadLine2D(table, 0, ly - 1, static_cast<int>(line.size()), line.data(), 1);
        if (cube && table.Slot(0).byChannels == 0) {
            std::vector<float> spectrum(static_cast<std::size_t>(lz < 4096 ? lz : 4096));
            (void)kvw::ReadSpectrum3D(table, 0, lx - 1, ly - 1, static_cast<int>(spectrum.size()), spectrum.data());
        }
    }
    if (kvw::CloseAllFiles(table) != kvw::kOk) std::abort();
    return 0;
}
