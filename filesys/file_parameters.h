#pragma once

#include <bit>
#include <cstdint>

#include "filesys/data_file_table.h"

// The display and observation parameters a data file carries beside its
// values, as records, and the values a file gets when nothing gives them.
namespace kvw {

// The values below are stored in the files of earlier versions of the program
// with exactly these bits, so they are given as bits where a decimal literal
// would round differently.
//
// H-alpha's rest wavelength in angstroms: the line every cube of the
// instrument was observed in, taken for xl1, xlp0 and xl0.
inline constexpr float kHalphaAngstrom = std::bit_cast<float>(std::uint32_t{0x45CD163Du});  // 6562.78
// The interfringe (xil) differs with the way a file was made, and each way has
// written its own value since the first versions: a slot that was just reset,
// a file declared with default parameters, and an output made from raw data
// or from slices (the value of the desktop program's help text).
inline constexpr float kResetInterfringe = std::bit_cast<float>(std::uint32_t{0x4103851Fu});     // 8.22
inline constexpr float kAssignedInterfringe = std::bit_cast<float>(std::uint32_t{0x41038D50u});  // 8.222
inline constexpr float kRawOutputInterfringe = 8.28f;
// The instrument's interference order (p0) and calibration order (xik).
inline constexpr float kDefaultP0 = 793.0f;
inline constexpr float kDefaultXik = 283.0f;
// xl1 of a cube declared with default parameters.
inline constexpr float kAssignedXl1 = 6600.0f;

// Image parameters. As a query's in-out record, values passed in come back
// unchanged where the file's format does not store them.
struct ImageParameters {
    int lx = 0, ly = 0;
    int modevis = 0;
    float thrhld = 0.0f;
    float step = 1.0f;
    int nbiso = 0;
    int ix0 = 0, iy0 = 0;  // the displayed window's corner
    float zoom = 1.0f;
    int pal = 1;
    float scale = 1.0f;
    int kindFound = 0;  // out: the kind after reading (FITS: from BITPIX)
};

// Cube parameters, likewise. Declaring a cube leaves vr1 as the slot has it.
struct CubeParameters {
    int byChannels = 0;
    int lx = 0, ly = 0, lz = 0;
    float scale = 1.0f;
    int ix0 = 0, iy0 = 0;  // the displayed window's corner
    float zoom = 1.0f;
    float p0 = 0.0f;
    float xlp0 = 0.0f;
    float xl0 = 0.0f;
    float vr0 = 0.0f;
    float corrv = 0.0f;
    float xl1 = 0.0f;
    float vr1 = 0.0f;
    float xil = 0.0f;
    int kindFound = 0;
    OrderingEvidence orderingEvidence = OrderingEvidence::kNone;  // out
};

// An image declared with default parameters.
constexpr ImageParameters AssignedImage(int lx, int ly) {
    return {.lx = lx, .ly = ly, .modevis = 0, .thrhld = 0.0f, .step = 1.0f, .nbiso = 1000, .ix0 = 1, .iy0 = 1,
            .zoom = 1.0f, .pal = 1, .scale = 1.0f};
}

// An image made from raw data, which has no parameters: shown as a grey map.
constexpr ImageParameters RawOutputImage(int lx, int ly) {
    ImageParameters p = AssignedImage(lx, ly);
    p.modevis = 1;
    return p;
}

// A cube declared with default parameters.
constexpr CubeParameters AssignedCube(int byChannels, int lx, int ly, int lz) {
    return {.byChannels = byChannels, .lx = lx, .ly = ly, .lz = lz, .scale = 1.0f, .ix0 = 1, .iy0 = 1, .zoom = 1.0f,
            .p0 = kDefaultP0, .xlp0 = kHalphaAngstrom, .xl0 = kHalphaAngstrom, .vr0 = 0.0f, .corrv = 0.0f,
            .xl1 = kAssignedXl1, .xil = kAssignedInterfringe};
}

// A cube made from raw data or from slices: observed at H-alpha.
constexpr CubeParameters RawOutputCube(int byChannels, int lx, int ly, int lz) {
    CubeParameters p = AssignedCube(byChannels, lx, ly, lz);
    p.xl1 = kHalphaAngstrom;
    p.xil = kRawOutputInterfringe;
    return p;
}

}  // namespace kvw
