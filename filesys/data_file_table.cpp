/*
 * Supplies a slot's handle as callers see it, the fixed-size comment block the formats store, and
 * the reset of one slot or of the whole table. InitTable runs ResetSlot on each slot, then closes
 * its files and clears the comment, name, buffers flag and swapped flag that ResetSlot leaves
 * alone.
 */
#include "filesys/data_file_table.h"

#include <algorithm>
#include <bit>

#include "filesys/file_parameters.h"

namespace kvw {


int FileSlot::Handle() const {
    // A FITS handle wins if both kinds are set.
    if (fits != nullptr) return 100;
    return file.IsOpen() ? file.Get() : -1;
}

std::array<char, kNativeCommentBytes> CommentBuffer(const std::string& comment) {
    std::array<char, kNativeCommentBytes> buffer;
    buffer.fill(' ');
    // At most 127 characters are copied, so the zero always fits. "hello" gives five letters, a
    // zero at index 5, then 122 spaces.
    const std::size_t length = std::min(comment.size(), buffer.size() - 1);
    std::copy_n(comment.begin(), length, buffer.begin());
    buffer[length] = '\0';
    return buffer;
}

void ResetSlot(DataFileTable& table, int slot) {
    if (!DataFileTable::ValidSlot(slot)) return;
    FileSlot& s = table.Slot(slot);
    s.nbdim = 0;
    s.kind = 0;
    s.byChannels = 0;
    s.dataLength = 0;
    // orderingEvidence is not reset here.
    s.id.fill(' ');
    s.lx = s.ly = s.lz = 0;
    s.scale = 1.0f;
    s.ix0 = s.iy0 = 0;
    s.zoom = 1.0f;
    s.modevis = 0;
    s.thrhld = 0.0f;
    s.step = 0.0f;
    s.nbiso = 0;
    s.pal = 1;
    s.xl1 = kHalphaAngstrom;
    s.xil = kResetInterfringe;
    s.vr0 = 0.0f;
    s.corrv = 0.0f;
    s.p0 = kDefaultP0;
    s.xlp0 = kHalphaAngstrom;
    s.xl0 = kHalphaAngstrom;
    s.vr1 = 0.0f;
    s.xik = kDefaultXik;
}

void InitTable(DataFileTable& table) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ResetSlot(table, slot);
        FileSlot& s = table.Slot(slot);
        s.file.Reset();
        s.fits.reset();
        s.comment.clear();
        s.fileName.clear();
        s.buffersAssigned = false;
        s.swapped = 0;
    }
    table.blank = BlankValue;
    table.lastStatus = 0;
    table.currentSlot = 0;
}

}  // namespace kvw
