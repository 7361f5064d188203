/*
 * Gives each output a path in a hidden directory beside its final place, so that outputs are
 * written whole before they appear. Stage makes one directory per parent on first use and records
 * the name it hands out. The job writes there, companions included. Commit flushes every staged
 * file and renames it into the parent; Discard removes everything. Commit ends in Discard on
 * success or on a rename failure, so the object can stage again. writing_ and writingPath_ follow
 * the latest staged output so that StartWriteback can push its data toward the disk early.
 */
#include "filesys/output_staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "filesys/file_descriptor.h"
#include "filesys/file_names.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// Recognisable to whoever finds one left by a killed run.
constexpr const char* kStagingPattern = ".kvwft-writing-XXXXXX";

// An empty directory keeps the bare name, so it stays relative to the working directory; the root
// avoids a doubled slash.
std::string Join(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string BaseName(const std::string& path) { return std::string(SplitAtLastSlash(path).name); }

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// The names in a directory, without "." and "..".
std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    // A missing or unreadable directory gives an empty list, so Commit moves nothing from it and
    // Discard only tries rmdir.
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

// Data written through buffered descriptors reach the disk before their name
// does: a crash after the rename must not leave a complete-looking empty file.
bool FlushToDisk(const std::string& path, int flags) {
    // The file is reopened by name because the writers' descriptors are already closed; read-only
    // access is enough for fsync.
    FileDescriptor file(::open(path.c_str(), flags | O_CLOEXEC));
    if (!file.IsOpen()) return false;
    const bool synced = ::fsync(file.Get()) == 0;
    // A failed close counts as a failure too.
    return file.Reset() && synced;
}

}  // namespace

std::string DirectoryOfPath(const std::string& path) { return std::string(SplitAtLastSlash(path).directory); }

bool IsNonRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows links. A missing path gives false, so a new name is free to be created.
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

int OutputStaging::Stage(const std::string& finalPath, std::string& stagedPath) {
    const std::string parent = DirectoryOfPath(finalPath);
    // Parents are compared as strings, so "a/x" and "./a/x" get two hidden directories.
    auto it = std::find_if(directories_.begin(), directories_.end(),
                           [&](const StagingDirectory& d) { return d.parent == parent; });
    if (it == directories_.end()) {
        std::string pattern = Join(parent, kStagingPattern);
        // mkdtemp replaces the XXXXXX of pattern in place, so pattern becomes the new directory's
        // path.
        if (::mkdtemp(pattern.data()) == nullptr) return kCreateCannotCreate;
        directories_.push_back({parent, pattern, {}});
        // push_back may reallocate, so the iterator is taken again from the end.
        it = directories_.end() - 1;
    }
    const std::string name = BaseName(finalPath);
    it->outputs.push_back(name);
    stagedPath = Join(it->path, name);
    // Gives the previous output a last writeback start before writing_ moves to the new path.
    StartWriteback();
    writing_.Reset();
    writingPath_ = stagedPath;
    return kOk;
}

void OutputStaging::StartWriteback() {
    // The open fails while the file does not exist yet, which leaves writing_ closed; a later call
    // tries again.
    if (!writing_.IsOpen() && !writingPath_.empty()) {
        writing_.Reset(::open(writingPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    }
    // Only a start: whether the data reached the disk is Commit's fsync to tell.
    if (writing_.IsOpen()) (void)::sync_file_range(writing_.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

int OutputStaging::Commit() {
    int status = kOk;
    for (StagingDirectory& d : directories_) {
        // The list includes companions written under derived names, which Stage never saw.
        std::vector<std::string> names = Entries(d.path);
        // Companions first: an output's own name is the last to appear.
        std::stable_partition(names.begin(), names.end(), [&](const std::string& n) {
            return std::find(d.outputs.begin(), d.outputs.end(), n) == d.outputs.end();
        });
        for (const std::string& name : names) {
            // This returns before Discard, so the staged files stay until Discard or the
            // destructor runs.
            if (!FlushToDisk(Join(d.path, name), O_RDONLY)) return kWrite2DCannotWrite;
        }
        for (const std::string& name : names) {
            const std::string target = Join(d.parent, name);
            // Renames already done, in this directory or in earlier ones, remain in place; Discard
            // below removes what is left.
            if (IsNonRegularFile(target) || ::rename(Join(d.path, name).c_str(), target.c_str()) != 0) {
                status = kCreateCannotCreate;
                break;
            }
        }
        if (status != kOk) break;
        // The renames themselves reach the disk with the directory.
        (void)FlushToDisk(d.parent.empty() ? "." : d.parent, O_RDONLY | O_DIRECTORY);
    }
    // After a full success the hidden directories are empty, so only the rmdir calls have work to
    // do.
    Discard();
    return status;
}

void OutputStaging::Discard() {
    writing_.Reset();
    writingPath_.clear();
    for (const StagingDirectory& d : directories_) {
        for (const std::string& name : Entries(d.path)) (void)::unlink(Join(d.path, name).c_str());
        (void)::rmdir(d.path.c_str());
    }
    directories_.clear();
}

}  // namespace kvw
