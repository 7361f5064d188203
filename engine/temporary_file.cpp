#include "engine/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "engine/progress.h"

namespace kvw {

TemporaryFile::TemporaryFile(const std::string& directory) {
    const float now = TimeOfDaySeconds();
    const int centiseconds = static_cast<int>(std::lround(now * 100.0f));
    const int h = centiseconds / 360000;
    const int m = centiseconds / 6000 % 60;
    const int s = centiseconds / 100 % 60;
    const int c = centiseconds % 100;
    char name[64];
    std::snprintf(name, sizeof name, "_dummy_%2d%02d%02d%02d", h, m, s, c);
    const std::string stem = (directory.empty() ? std::string() : directory + "/") + name;
    // Another run may hold the same hundredth's name: add a number instead of
    // deleting someone else's file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12 at -O2 misreads `"-" + std::to_string(n)`
        // as an overlapping copy (-Wrestrict) inside libstdc++.
        std::string path = stem;
        if (attempt > 0) path.append("-").append(std::to_string(attempt));
        path.append(".tmp");
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            // Nameless from here on: the run keeps it through its descriptor,
            // and no ending, not even a killed process, can leave it behind.
            (void)::unlink(path.c_str());
            file_.Reset(fd);
            return;
        }
        if (errno != EEXIST) return;
    }
}

}  // namespace kvw
