#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesys/data_access.h"
#include "filesys/status_codes.h"

namespace kvw::test {

// Writes `values` in file order as lines of lx values, which cover the whole
// data area of an image and of a cube in either ordering; none leaves the
// data area as creating the file left it.
inline void WriteNativeLines(DataFileTable& table, int lx, std::vector<float>& values) {
    const int lines = static_cast<int>(values.size()) / lx;
    for (int n = 0; n < lines; ++n) ASSERT_EQ(WriteLine2D(table, 1, n, lx, &values[static_cast<std::size_t>(n * lx)], 1), kOk);
}

// Writes a native image of ly lines of lx values, `values` in file order.
inline void WriteNativeImage(const std::string& name, int lx, int ly, std::vector<float> values, int swapped = 0,
                             const std::string& comment = "") {
    DataFileTable table;
    InitTable(table);
    ASSERT_EQ(Assign2D(table, 1, lx, ly, comment, name), kOk);
    table.Slot(1).swapped = swapped;
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 0, handle), kOk);
    WriteNativeLines(table, lx, values);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);
}

// Writes a native cube; `values` in file order (by spectra: spectrum after
// spectrum; by channels: plane after plane).
inline void WriteNativeCube(const std::string& name, int byChannels, int lx, int ly, int lz, std::vector<float> values,
                            int swapped = 0, const std::string& comment = "") {
    DataFileTable table;
    InitTable(table);
    ASSERT_EQ(Assign3D(table, 1, byChannels, lx, ly, lz, comment, name), kOk);
    table.Slot(1).swapped = swapped;
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 0, handle), kOk);
    WriteNativeLines(table, lx, values);
    ASSERT_EQ(CloseFile(table, 1, false), kOk);
}

}  // namespace kvw::test
