#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

// A private directory in memory (/dev/shm when there is one) for the files a
// fuzz input becomes: the library opens files by name.
namespace kvw::fuzz {

inline const std::string& ScratchDirectory() {
    static const std::string directory = [] {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/kvwft-fuzz-XXXXXX");
        const char* made = ::mkdtemp(pattern.data());
        if (made == nullptr) std::abort();
        return std::string(made);
    }();
    return directory;
}

inline std::string WriteScratch(const std::string& name, std::string_view bytes) {
    const std::string path = ScratchDirectory() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::string ReadScratch(const std::string& name) {
    std::ifstream in(ScratchDirectory() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void RemoveScratch(const std::string& name) { ::unlink((ScratchDirectory() + "/" + name).c_str()); }

}  // namespace kvw::fuzz
