#pragma once

#include <string>
#include <vector>

#include "filesys/file_descriptor.h"

// Outputs appear whole or not at all. Every file a job writes goes first into a
// hidden directory (".kvwft-writing-XXXXXX") created beside its final place, so
// that it lands on the same file system and a rename can put it there. The
// files keep their final names inside it, so a format that derives a companion
// file from its data file's name (the old format's parameter file) writes that
// companion there too and it moves with the data. Nothing replaces an existing
// output until the job completed; a process killed outright leaves at most the
// hidden directory.
namespace kvw {

class OutputStaging {
public:
    OutputStaging() = default;
    ~OutputStaging() { Discard(); }
    OutputStaging(const OutputStaging&) = delete;
    OutputStaging& operator=(const OutputStaging&) = delete;

    // The name to write `finalPath` under, in the hidden directory of its
    // directory (made on first use). Returns 0, or 52 when that directory
    // cannot be made (a read-only or missing directory).
    [[nodiscard]] int Stage(const std::string& finalPath, std::string& stagedPath);

    // Moves every staged file to its final place, each flushed to disk first:
    // companion files before the files given to Stage, so that an output's name
    // appears last. Returns 0; 82 when a file cannot be flushed or closed; 52
    // when a final name is taken by something that is not a regular file or a
    // rename fails (what was not yet moved is removed).
    [[nodiscard]] int Commit();

    // Removes every staged file and the hidden directories: the directories of
    // the outputs are as they were. Nothing to do when nothing is staged.
    void Discard();
    // Starts writing the latest staged output's data to the disk without
    // waiting for it, so that the disk works while the job computes and the
    // flush of Commit finds little left. Staging a newer output gives the one
    // before a last start. Nothing happens before the file exists.
    void StartWriteback();

private:
    struct StagingDirectory {
        std::string parent;   // where the outputs go
        std::string path;     // the hidden directory inside it
        std::vector<std::string> outputs;  // names given to Stage, moved last
    };
    std::vector<StagingDirectory> directories_;
    std::string writingPath_;  // the latest staged output
    FileDescriptor writing_;   // opened on it once it exists
};

// The directory part of a path ("" for a bare name, "/" for a file of the root).
[[nodiscard]] std::string DirectoryOfPath(const std::string& path);

// Whether `path` names something that exists and is not a regular file (a
// device, FIFO, socket or directory, links followed): never to be replaced.
[[nodiscard]] bool IsNonRegularFile(const std::string& path);

}  // namespace kvw
