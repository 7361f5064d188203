// Type detection on arbitrary bytes under every extension it knows: it must end
// in a status, leave slot 9 closed, and never claim dimensions the file cannot
// hold.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "filesys/detection.h"
#include "filesys/status_codes.h"
#include "fuzz/scratch_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const char* const kNames[] = {"T.KV2", "T.KV3", "T.VK2", "T.VK3", "T.fits", "T.", "T.FIT"};
    const char* name = kNames[data[0] % 7];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    // Old-format files get the same bytes as their parameter file.
    kvw::fuzz::WriteScratch("T.%%%", bytes);
    kvw::fuzz::WriteScratch("T.%%3", bytes);
    const std::string path = kvw::fuzz::WriteScratch(name, bytes);
    kvw::DataFileTable table;
    kvw::InitTable(table);
    kvw::FileTypeInfo info;
    const int status = kvw::GetFileType(table, path, info);
    if (table.Slot(kvw::kDetectionSlot).InUse()) std::abort();
    if (status == kvw::kOk) {
        if (info.lx <= 0 || info.ly <= 0 || info.lz <= 0) std::abort();
        if (info.nbdim != 2 && info.nbdim != 3) std::abort();
    }
    kvw::fuzz::RemoveScratch(name);
    return 0;
}
