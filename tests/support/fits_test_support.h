#pragma once

// Whole-file FITS writing and reading at the slot level, the way the table's data
// operations drive the FITS code: images and cubes ordered by channels line by
// line (line c*ly + y), cubes ordered by spectra spectrum by spectrum.
//
// Values are held in the library's logical order: index (c*ly + y)*lx + x for
// pixel x of line y (0 at the top) of channel c.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filesys/data_file_table.h"
#include "filesys/fits_access.h"

namespace kvw::fits_test {

enum class Shape { kImage, kCubeByChannels, kCubeBySpectra };

inline const char* ShapeName(Shape shape) {
    switch (shape) {
        case Shape::kImage: return "Image";
        case Shape::kCubeByChannels: return "CubeByChannels";
        case Shape::kCubeBySpectra: return "CubeBySpectra";
    }
    return "?";
}

inline std::size_t LogicalIndex(const FileSlot& slot, int x, int y, int c) {
    return (static_cast<std::size_t>(c) * static_cast<std::size_t>(slot.ly) + static_cast<std::size_t>(y)) *
               static_cast<std::size_t>(slot.lx) +
           static_cast<std::size_t>(x);
}

inline std::size_t ValueCount(const FileSlot& slot) {
    return static_cast<std::size_t>(slot.lx) * static_cast<std::size_t>(slot.ly) * static_cast<std::size_t>(slot.lz);
}

// A slot set up as an assign would leave it. Images get lz 1.
inline void SetUpSlot(FileSlot& slot, const std::string& path, Shape shape, int kind, int lx, int ly, int lz,
                      const std::string& comment) {
    slot.fileName = path;
    slot.comment = comment;
    slot.kind = kind;
    slot.nbdim = shape == Shape::kImage ? 2 : 3;
    slot.byChannels = shape == Shape::kCubeBySpectra ? 0 : 1;
    slot.lx = lx;
    slot.ly = ly;
    slot.lz = shape == Shape::kImage ? 1 : lz;
}

// Moves every value between `values` and the open file; returns the first failure.
inline int TransferAll(FileSlot& slot, std::vector<float>& values, bool write) {
    if (slot.nbdim == 3 && slot.byChannels == 0) {
        std::vector<float> spectrum(static_cast<std::size_t>(slot.lz));
        for (int y = 0; y < slot.ly; ++y) {
            for (int x = 0; x < slot.lx; ++x) {
                const std::int64_t first = FitsSpectrumFirstElement(slot, x, y);
                if (write) {
                    for (int c = 0; c < slot.lz; ++c) spectrum[static_cast<std::size_t>(c)] = values[LogicalIndex(slot, x, y, c)];
                    if (const int status = FitsWriteValues(slot, first, slot.lz, spectrum.data()); status != 0) return status;
                } else {
                    if (const int status = FitsReadValues(slot, first, slot.lz, spectrum.data()); status != 0) return status;
                    for (int c = 0; c < slot.lz; ++c) values[LogicalIndex(slot, x, y, c)] = spectrum[static_cast<std::size_t>(c)];
                }
            }
        }
        return 0;
    }
    for (int line = 0; line < slot.ly * slot.lz; ++line) {
        float* row = values.data() + static_cast<std::size_t>(line) * static_cast<std::size_t>(slot.lx);
        const std::int64_t first = FitsLineFirstElement(slot, line);
        const int status = write ? FitsWriteValues(slot, first, slot.lx, row) : FitsReadValues(slot, first, slot.lx, row);
        if (status != 0) return status;
    }
    return 0;
}

// Creates the slot's file with its header and every value, and closes it.
inline int WriteWholeFile(FileSlot& slot, std::vector<float> values) {
    int status = FitsCreate(slot);
    if (status == 0) status = FitsWriteHeader(slot);
    if (status == 0) status = TransferAll(slot, values, true);
    const int closeStatus = FitsClose(slot);
    return status != 0 ? status : closeStatus;
}

// Opens the slot's file, reads its header into the slot and every value into
// `values`, and closes it.
inline int ReadWholeFile(FileSlot& slot, std::vector<float>& values) {
    int status = FitsOpen(slot);
    if (status == 0) status = FitsReadHeader(slot);
    if (status == 0) {
        values.assign(ValueCount(slot), 0.0f);
        status = TransferAll(slot, values, false);
    }
    const int closeStatus = FitsClose(slot);
    return status != 0 ? status : closeStatus;
}

}  // namespace kvw::fits_test
