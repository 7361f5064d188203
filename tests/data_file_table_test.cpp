/*
 * Checks the slot table on its own: the blank value and the per-slot defaults set by InitTable,
 * and what ResetSlot keeps. Floats whose exact value matters are compared by bit pattern.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "filesys/data_file_table.h"

namespace kvw {
namespace {

// Comparing raw bits checks the exact stored pattern, independent of the rules for float equality.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(DataFileTableTest, BlankValueHasTheStoredBitPattern) {
    EXPECT_EQ(Bits(BlankValue), 0xFF6937D4u);
    DataFileTable table;
    // Blank is zeroed first, so the stored pattern afterwards proves that InitTable writes it.
    table.blank = 0.0f;
    InitTable(table);
    EXPECT_EQ(Bits(table.blank), 0xFF6937D4u);
}

TEST(DataFileTableTest, InitLeavesEverySlotClosedWithTheResetDefaults) {
    DataFileTable table;
    // Slot 4 is dirtied before InitTable, to show that the defaults come from InitTable and not
    // only from construction.
    table.Slot(4).nbdim = 3;
    table.Slot(4).xik = 1.0f;
    InitTable(table);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const FileSlot& s = table.Slot(slot);
        EXPECT_FALSE(s.InUse());
        EXPECT_EQ(s.Handle(), -1);
        EXPECT_EQ(s.nbdim, 0);
        EXPECT_EQ(s.kind, 0);
        EXPECT_EQ(s.byChannels, 0);
        // The id is eight spaces, not empty.
        EXPECT_EQ(std::string(s.id.begin(), s.id.end()), "        ");
        EXPECT_EQ(s.lx + s.ly + s.lz, 0);
        EXPECT_EQ(s.scale, 1.0f);
        EXPECT_EQ(s.ix0, 0);
        EXPECT_EQ(s.iy0, 0);
        EXPECT_EQ(s.zoom, 1.0f);
        EXPECT_EQ(s.modevis, 0);
        EXPECT_EQ(s.thrhld, 0.0f);
        EXPECT_EQ(s.step, 0.0f);
        EXPECT_EQ(s.nbiso, 0);
        EXPECT_EQ(s.pal, 1);
        EXPECT_EQ(Bits(s.xl1), 0x45CD163Du);
        EXPECT_EQ(Bits(s.xil), 0x4103851Fu);
        EXPECT_EQ(s.vr0, 0.0f);
        EXPECT_EQ(s.corrv, 0.0f);
        EXPECT_EQ(s.p0, 793.0f);
        EXPECT_EQ(Bits(s.xlp0), 0x45CD163Du);
        EXPECT_EQ(Bits(s.xl0), 0x45CD163Du);
        EXPECT_EQ(s.vr1, 0.0f);
        EXPECT_EQ(s.xik, 283.0f);
        EXPECT_EQ(s.dataLength, 0);
    }
}

TEST(DataFileTableTest, ResetKeepsSwappedFlagAndBuffers) {
    DataFileTable table;
    InitTable(table);
    FileSlot& s = table.Slot(2);
    s.swapped = 1;
    s.comment = "kept";
    s.nbdim = 2;
    // The reset clears nbdim but keeps the swapped flag and the comment text.
    ResetSlot(table, 2);
    EXPECT_EQ(s.swapped, 1);
    EXPECT_EQ(s.comment, "kept");
    EXPECT_EQ(s.nbdim, 0);
    ResetSlot(table, 10);  // out of range: ignored, nothing touched
    ResetSlot(table, -1);
}

}  // namespace
}  // namespace kvw
