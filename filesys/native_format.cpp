/*
 * Reads and writes the native format's parameter block and comment, which sit after the data area
 * of a slot's open file. ParameterBlock views the table's shared paramBlock buffer as 32-bit words
 * in either byte order. ReadNativeParameters fills that buffer from the file, detects the byte
 * order from word 0, checks the block against the slot's assigned dimensions and data length, and
 * copies the words into the slot. WriteNativeParameters does the reverse. Both seek to dataLength
 * first and return the position to 0, and both use table.paramBlock as scratch, so after a call it
 * holds the last slot handled.
 */
#include "filesys/native_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "filesys/byte_order.h"
#include "filesys/file_io.h"
#include "filesys/raw_layout.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// A view, not a copy: it holds a reference to the buffer, so it must not outlive it. Word w
// occupies bytes 4w to 4w+3.
class ParameterBlock {
public:
    ParameterBlock(std::array<std::uint8_t, kNativeBlockBytes>& bytes, bool swapped)
        : bytes_(bytes), bigEndian_(swapped) {}

    [[nodiscard]] std::int32_t Int(int word) const {
        return static_cast<std::int32_t>(LoadU32(&bytes_[static_cast<std::size_t>(word) * 4], bigEndian_));
    }
    // The 32-bit pattern is reinterpreted, not converted, so a swapped file's floats come back bit
    // for bit, NaNs included.
    [[nodiscard]] float Float(int word) const { return std::bit_cast<float>(LoadU32(&bytes_[Offset(word)], bigEndian_)); }
    void SetInt(int word, std::int32_t v) { StoreU32(&bytes_[Offset(word)], static_cast<std::uint32_t>(v), bigEndian_); }
    void SetFloat(int word, float v) { StoreU32(&bytes_[Offset(word)], std::bit_cast<std::uint32_t>(v), bigEndian_); }

    // The identification characters are two words, so a swapped file reverses
    // them too: "ABCDEFGH" is stored as "DCBAHGFE".
    void GetId(std::array<char, 8>& id) const {
        // Each word is loaded in the file's order and stored little-endian. Bytes D C B A of a
        // swapped file load as D<<24|C<<16|B<<8|A and are stored as A B C D, so the characters
        // keep their written order.
        for (int w = 0; w < 2; ++w) StoreU32(reinterpret_cast<std::uint8_t*>(&id[static_cast<std::size_t>(w) * 4]), static_cast<std::uint32_t>(Int(kWordId + w)), false);
    }
    void SetId(const std::array<char, 8>& id) {
        for (int w = 0; w < 2; ++w) SetInt(kWordId + w, static_cast<std::int32_t>(LoadU32(reinterpret_cast<const std::uint8_t*>(&id[static_cast<std::size_t>(w) * 4]), false)));
    }

private:
    static std::size_t Offset(int word) { return static_cast<std::size_t>(word) * 4; }
    std::array<std::uint8_t, kNativeBlockBytes>& bytes_;
    bool bigEndian_;
};

// The three legal values of word 0; any other value read in little-endian order makes the block be
// taken as swapped.
bool IsNbdimWord(std::int32_t v) { return v == kNbdimImage || v == kNbdimCubeBySpectra || v == kNbdimCubeByChannels; }

}  // namespace

int ReadNativeParameters(DataFileTable& table, int slotNumber) {
    FileSlot& slot = table.Slot(slotNumber);
    const int fd = slot.file.Get();
    // dataLength is both the size of the data and the offset of the block that follows it.
    if (!SeekIfNeeded(fd, slot.dataLength)) return kReadParamsCannotSeek;
    if (!ReadExact(fd, table.paramBlock.data(), table.paramBlock.size())) return kReadParamsCannotRead;

    // The first word says 2, 3 or -3 in the byte order the file was written in.
    slot.swapped = IsNbdimWord(ParameterBlock(table.paramBlock, false).Int(kWordNbdim)) ? 0 : 1;
    // The block is reread in the detected order. A block that is valid in neither order is taken
    // as swapped and then fails the nbdim checks below.
    const ParameterBlock block(table.paramBlock, slot.swapped == 1);
    const std::int32_t nbdim = block.Int(kWordNbdim);

    // slot.nbdim is the number of dimensions the caller assigned, not the file's word; the file
    // must agree, so an image slot reading a cube file is incoherent.
    if (slot.nbdim == 2) {
        if (nbdim != kNbdimImage) return kReadParamsIncoherent;
        slot.modevis = block.Int(10);
        slot.thrhld = block.Float(11);
        slot.step = block.Float(12);
        slot.nbiso = block.Int(13);
        slot.pal = block.Int(14);
    } else if (slot.nbdim == 3) {
        if (nbdim != kNbdimCubeBySpectra && nbdim != kNbdimCubeByChannels) return kReadParamsIncoherent;
        // The sign of word 0 gives the cube's ordering: -3 sets byChannels to 1, 3 sets it to 0.
        slot.byChannels = nbdim == kNbdimCubeByChannels ? 1 : 0;
        slot.xl1 = block.Float(10);
        slot.xil = block.Float(11);
        slot.vr0 = block.Float(12);
        slot.corrv = block.Float(13);
        slot.p0 = block.Float(14);
        slot.xlp0 = block.Float(15);
        slot.xl0 = block.Float(16);
        slot.vr1 = block.Float(17);
        slot.xik = block.Float(18);
    } else {
        return kReadParamsIncoherent;
    }

    // Dimensions that are not positive, or that need more data than the file
    // holds, would make every later read fail or a caller allocate nonsense.
    const std::int32_t lz = block.Int(kWordLz);
    // DataBytes gives -1 for non-positive or overflowing sizes. An image of 100 by 50 needs
    // 100*50*1*4 = 20000 bytes; a file holding more than that is accepted.
    const std::int64_t needed = DataBytes(block.Int(kWordLx), block.Int(kWordLy), lz, 4);
    if (needed < 0 || needed > slot.dataLength || (slot.nbdim == 2 && lz != 1)) return kReadParamsIncoherent;

    // The common fields are set only after every check has passed, but the kind-specific fields
    // above are already overwritten when the length check fails.
    block.GetId(slot.id);
    slot.lx = block.Int(kWordLx);
    slot.ly = block.Int(kWordLy);
    slot.lz = lz;
    slot.scale = block.Float(kWordScale);
    slot.ix0 = block.Int(kWordIx0);
    slot.iy0 = block.Int(kWordIy0);
    slot.zoom = block.Float(kWordZoom);

    std::array<char, kNativeCommentBytes> comment{};
    // The comment follows the block directly, so this read continues where the block's read
    // stopped.
    if (!ReadExact(fd, comment.data(), comment.size())) return kReadCommentCannotRead;
    // The search stops before the last byte, so a comment without a zero byte keeps at most
    // kNativeCommentBytes - 1 characters.
    const auto end = std::find(comment.begin(), comment.end() - 1, '\0');
    slot.comment.assign(comment.begin(), end);
    // The position goes back to 0, as the header promises, before any data is read.
    if (!SeekIfNeeded(fd, 0)) return kReadCommentCannotSeek;
    return kOk;
}

int WriteNativeParameters(DataFileTable& table, int slotNumber) {
    FileSlot& slot = table.Slot(slotNumber);
    // Unused words are written as zeros so that equal inputs give equal files.
    table.paramBlock.fill(0);
    // The slot's swapped flag chooses the byte order, so a slot that was read keeps its file's
    // order.
    ParameterBlock block(table.paramBlock, slot.swapped == 1);
    // Any nbdim other than 2 is written as a cube.
    if (slot.nbdim == 2) {
        block.SetInt(kWordNbdim, kNbdimImage);
        // Forcing lz to 1 keeps the block coherent for a later read and sizes the data area below.
        slot.lz = 1;
        block.SetInt(10, slot.modevis);
        block.SetFloat(11, slot.thrhld);
        block.SetFloat(12, slot.step);
        block.SetInt(13, slot.nbiso);
        block.SetInt(14, slot.pal);
    } else {
        block.SetInt(kWordNbdim, slot.byChannels != 0 ? kNbdimCubeByChannels : kNbdimCubeBySpectra);
        block.SetFloat(10, slot.xl1);
        block.SetFloat(11, slot.xil);
        block.SetFloat(12, slot.vr0);
        block.SetFloat(13, slot.corrv);
        block.SetFloat(14, slot.p0);
        block.SetFloat(15, slot.xlp0);
        block.SetFloat(16, slot.xl0);
        block.SetFloat(17, slot.vr1);
        block.SetFloat(18, slot.xik);
    }
    block.SetId(slot.id);
    block.SetInt(kWordLx, slot.lx);
    block.SetInt(kWordLy, slot.ly);
    block.SetInt(kWordLz, slot.lz);
    block.SetFloat(kWordScale, slot.scale);
    block.SetInt(kWordIx0, slot.ix0);
    block.SetInt(kWordIy0, slot.iy0);
    block.SetFloat(kWordZoom, slot.zoom);

    const int fd = slot.file.Get();
    // The product is computed in 64 bits: 512 by 512 by 1 gives 1048576 bytes. Writing the block
    // at that offset extends a new file to its full length.
    slot.dataLength = std::int64_t{slot.lx} * slot.ly * slot.lz * 4;
    if (!SeekIfNeeded(fd, slot.dataLength)) return kWriteParamsCannotSeek;
    if (!WriteExact(fd, table.paramBlock.data(), table.paramBlock.size())) return kWriteParamsCannotWrite;
    const auto comment = CommentBuffer(slot.comment);
    if (!WriteExact(fd, comment.data(), comment.size())) return kWriteCommentCannotWrite;
    if (!SeekIfNeeded(fd, 0)) return kWriteCommentCannotSeek;
    return kOk;
}

}  // namespace kvw
