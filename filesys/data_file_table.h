#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "filesys/blank_value.h"
#include "filesys/file_descriptor.h"
#include "filesys/fits_handle.h"
#include "filesys/format_catalogue.h"

namespace kvw {

inline constexpr int kSlotCount = 10;
// Type detection and parameter queries open the file under study here.
inline constexpr int kDetectionSlot = 9;
inline constexpr int kInputSlot = 0;
inline constexpr int kOutputSlot = 1;

inline constexpr int kNativeBlockBytes = 128;
inline constexpr int kNativeCommentBytes = 128;

// What decided the ordering of a FITS cube when its header was read, best
// evidence first: the program's own KVORDER card, a spectral axis type in the
// WCS, the axis lengths. kNone for images and for the other formats, whose
// files state their ordering.
enum class OrderingEvidence { kNone, kKeyword, kSpectralAxis, kAxisLengths };

// Everything a slot records about its file except the open handles; copyable,
// so type detection can leave its reserved slot exactly as it found it.
struct SlotRecord {
    int nbdim = 0;  // 0 unassigned, 2 image, 3 cube
    int kind = 0;   // FileKind as an int: detection yields values outside the enum
    int byChannels = 0;
    std::array<char, 8> id{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    int lx = 0;
    int ly = 0;
    int lz = 0;
    int modevis = 0;
    float thrhld = 0.0f;
    float step = 0.0f;
    int nbiso = 0;
    int ix0 = 0;
    int iy0 = 0;
    float zoom = 1.0f;
    int pal = 1;
    float scale = 1.0f;
    float p0 = 0.0f;
    float xlp0 = 0.0f;
    float xl0 = 0.0f;
    float vr0 = 0.0f;
    float corrv = 0.0f;
    float xl1 = 0.0f;
    float xil = 0.0f;
    float vr1 = 0.0f;
    float xik = 0.0f;
    std::string comment;
    std::string fileName;
    bool buffersAssigned = false;  // comment and fileName were set by an assign
    std::int64_t dataLength = 0;   // where a native file's parameter block begins
    int swapped = 0;               // native file in the Unix byte order
    OrderingEvidence orderingEvidence = OrderingEvidence::kNone;
};

// One of the ten file slots. Dimensions and parameters stay after a close until
// the next assign or reset; the comment and name live from assign to close.
struct FileSlot : SlotRecord {
    FileDescriptor file;  // native and old-integer data files
    FitsHandle fits;      // set while a FITS file is open

    // A slot is in use while a file is open in it.
    [[nodiscard]] bool InUse() const { return file.IsOpen() || fits != nullptr; }
    // The handle as callers see it: -1 closed, 100 for an open FITS file,
    // otherwise the descriptor.
    [[nodiscard]] int Handle() const;
};

// The library's table. One instance per program run, passed to every library
// operation; the engine's normalisation reads `blank`.
struct DataFileTable {
    int lastStatus = 0;
    std::array<char, 128> lineBuffer{};
    float blank = BlankValue;
    int currentSlot = 0;
    std::array<FileSlot, kSlotCount> slots;
    std::array<std::uint8_t, kNativeBlockBytes> paramBlock{};

    [[nodiscard]] static constexpr bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
    FileSlot& Slot(int slot) { return slots[static_cast<std::size_t>(slot)]; }
    const FileSlot& Slot(int slot) const { return slots[static_cast<std::size_t>(slot)]; }
};

// The comment as the formats store it: 128 characters, spaces, with at most 127
// characters of the text and a zero byte at the start. Native files keep it whole;
// FITS headers take it 32 characters at a time.
[[nodiscard]] std::array<char, kNativeCommentBytes> CommentBuffer(const std::string& comment);

// Resets every slot to the defaults, closes whatever is open and sets the blank
// value. Called once per table before any other operation.
void InitTable(DataFileTable& table);

// Puts the slot back to an unassigned image of no size with the default
// parameters. Leaves the swapped flag, the open files and the buffers alone.
void ResetSlot(DataFileTable& table, int slot);

}  // namespace kvw
