#pragma once

#include <string>

#include <cstdint>

#include "engine/conversion_report.h"
#include "filesys/file_descriptor.h"
#include "filesys/output_staging.h"

namespace kvw {

inline constexpr std::int64_t kDefaultMemoryBudget = std::int64_t{160} << 20;

enum class ConversionKind : int {
    k3D3D = 0,      // cube to cube
    k2D2D = 1,      // image to image
    k3DSlices = 2,  // cube to a set of 2-D slices
    kSlices3D = 3,  // set of 2-D slices to cube
};

// The decoded command and the run state shared by the command layer, the engine
// and the front ends. Text fields are unbounded strings: names and commands of
// any length are kept whole.
struct ConversionJob {
    // Decoded command.
    std::string commandText;
    ConversionKind conversionKind = ConversionKind::k3D3D;
    std::string kindWord;
    std::string kindLabel;
    int tin = 0;
    int tout = 0;
    std::string fin;
    std::string fout;
    int lx = 0;
    int ly = 0;
    int nc = 0;
    int first = 1;
    int cfht = 0;
    float a = 1.0f;
    float b = 0.0f;
    std::string defaultDirectory;

    // Run state.
    bool macroMode = false;
    int stopRequested = 0;
    bool errorShown = false;
    std::string messageText;
    std::string commentText;
    bool inputByChannels = false;
    bool outputByChannels = false;
    int inputFileKind = 0;
    int inputLx = 0;
    int inputLy = 0;
    int inputLz = 0;
    int rawDims = 0;
    FileDescriptor rawInputHandle;
    FileDescriptor rawOutputHandle;
    // Where this job's outputs are written until it completed (slot 1, the raw
    // and Zyn handle and every output slice are created under its names).
    OutputStaging output;
    // Values a Zyn input lacked (its data ended early), filled in as zeros.
    std::int64_t zynMissingValues = 0;
    std::string macroPath;
    std::string macroFileName;
    int decodeResult = 0;
    // A FITS input cube's ordering as the user gives it (0 by spectra, 1 by
    // channels) where the file cannot tell; -1 leaves it to detection. Only
    // the command line's convert sets it; no command keyword does.
    int forcedFitsInputByChannels = -1;
    // What the last conversion wrote, counted by the engine's frame.
    ConversionReport report;
    // Bytes of cube the reordering routines may hold in memory between their
    // phases; a larger cube goes through the temporary ordering file. The
    // default keeps a run under 300 MiB on the small machines it runs on.
    std::int64_t memoryBudget = kDefaultMemoryBudget;
};

}  // namespace kvw
