/*
 * Works out what a FITS output keeps of its input's header. FitsOrder gives each ordering's axis
 * sequence. HeaderAxisMap pairs every output axis with its input axis, length, row reversal and
 * channel shift, and History builds the history text. CarryInputHeader reads the input's records,
 * from the input slot or from the first slice of a set, and hands them to CarryFitsHeader with
 * that map and history, or writes stored parameter cards for native and old-format inputs.
 * ReadsLinesReversed and WritesLinesReversed set the row order for both the routines and the
 * header map.
 */
#include "engine/fits_header_route.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/conversion_frame.h"
#include "filesys/fits_header_transfer.h"
#include "filesys/fits_parameter_cards.h"
#include "filesys/format_catalogue.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// The cube's own axes: pixel in a line, line, channel.
enum Axis : int { kX = 0, kY = 1, kC = 2 };

// The cube's axes in FITS order: images and cubes by channels (x, y, channel),
// cubes by spectra (channel, x, y). A slice describes its channel as a third
// axis after its own two.
std::array<Axis, 3> FitsOrder(bool byChannels) {
    if (byChannels) return {kX, kY, kC};
    return {kC, kX, kY};
}

// A slice set counts as ordered by channels on the side it appears.
bool SlicesIn(const ConversionJob& job) { return job.conversionKind == ConversionKind::kSlices3D; }
bool SlicesOut(const ConversionJob& job) { return job.conversionKind == ConversionKind::k3DSlices; }
bool InputByChannelsOf(const ConversionJob& job) { return SlicesIn(job) || job.inputByChannels; }
bool OutputByChannelsOf(const ConversionJob& job) { return SlicesOut(job) || job.outputByChannels; }

// A slot counts as FITS only if it has a FITS handle and its kind is a FITS value kind.
bool IsFitsKindOf(const FileSlot& slot) { return slot.fits != nullptr && IsFitsValueKind(slot.kind); }

FitsAxisMap HeaderAxisMap(const ConversionJob& job, int channel) {
    const std::array<int, 3> lengths = {job.inputLx, job.inputLy, job.inputLz};
    FitsAxisMap map;
    // Images keep their two axes in place, with no reversal or shift.
    if (job.conversionKind == ConversionKind::k2D2D) {
        map.outputNaxis = 2;
        map.axes = {{kX, job.inputLx, false, 0}, {kY, job.inputLy, false, 0}};
        return map;
    }
    // Both files store their rows bottom up, so the output's rows are the
    // input's upside down exactly when the routine turns them over once.
    const bool upsideDown = ReadsLinesReversed(job) != WritesLinesReversed(job);
    const std::array<Axis, 3> in = FitsOrder(InputByChannelsOf(job));
    map.outputNaxis = SlicesOut(job) ? 2 : 3;
    for (const Axis axis : FitsOrder(OutputByChannelsOf(job))) {
        FitsAxisSource source;
        // This is the axis's position in the input's FITS order. For input by spectra {kC,kX,kY}
        // and output by channels, kX maps to 1, kY to 2 and kC to 0.
        source.inputAxis = static_cast<int>(std::find(in.begin(), in.end(), axis) - in.begin());
        // lengths is in (x, y, channel) order, so it is indexed by the axis itself rather than by
        // position.
        source.inputLength = lengths[static_cast<std::size_t>(axis)];
        source.reversed = axis == kY && upsideDown;
        // Only a slice output shifts its channel axis, by the slice's channel number.
        source.shift = axis == kC && SlicesOut(job) ? channel : 0;
        map.axes.push_back(source);
    }
    return map;
}

std::string History(const ConversionJob& job, int channel) {
    // Indexed by the integer value of conversionKind, so this array's order has to match the
    // enum's.
    static constexpr std::array<const char*, 4> kKinds = {"3D3D", "2D2D", "3Ds", "s3D"};
    // The codes' descriptions speak of cubes; a slice set is named as such.
    const std::string from = SlicesIn(job) ? "FITS slices" : std::string(DescribeInputCode(job.tin));
    const std::string to = SlicesOut(job) ? "FITS slices" : std::string(DescribeOutputCode(job.tout));
    std::string text = std::string("KVwFT ") + kKinds[static_cast<std::size_t>(job.conversionKind)] + ": " + from +
                       " to " + to;
    // A channel of -1 means the whole output and adds nothing; channel 0 is written as "channel
    // 1".
    if (channel >= 0) text += ", channel " + std::to_string(channel + 1);
    return text;
}

std::string SliceFilePath(const Context& context, int channel) {
    const ConversionJob& job = context.job;
    return SlicePath(context.slices, SliceFileName(context.slices, channel, job.cfht == 1, job.inputLz));
}

}  // namespace

bool ReadsLinesReversed(const ConversionJob& job) {
    if (job.conversionKind == ConversionKind::k2D2D) return false;
    const bool inByChannels = InputByChannelsOf(job);
    const bool outByChannels = OutputByChannelsOf(job);
    // By spectra to by spectra, reversal depends on the input code alone.
    if (!inByChannels && !outByChannels) return ReadBottomUpIntoSpectra(job.tin);
    // By channels to by spectra, only a cube is read turned over, never a slice set; any output by
    // channels reads in order.
    if (inByChannels && !outByChannels) return !SlicesIn(job) && ReadBottomUpIntoSpectra(job.tin);
    return false;
}

bool WritesLinesReversed(const ConversionJob& job) {
    if (job.conversionKind == ConversionKind::k2D2D) return false;
    const bool inByChannels = InputByChannelsOf(job);
    const bool outByChannels = OutputByChannelsOf(job);
    if (!inByChannels && !outByChannels) return IsFitsImageOutputCode(job.tout);
    // By spectra to by channels, only a cube output written bottom up is turned; any input by
    // channels writes in order.
    if (!inByChannels && outByChannels) return !SlicesOut(job) && WrittenBottomUpFromSpectraByChannels(job.tout);
    return false;
}

int CarryInputHeader(Context& context, int channel) {
    const ConversionJob& job = context.job;
    DataFileTable& table = context.table;
    FileSlot& output = table.Slot(kOutputSlot);
    // A non-FITS output has no header to fill, which counts as success.
    if (!IsFitsKindOf(output)) return kOk;
    std::string records;
    if (SlicesIn(job)) {
        // A non-FITS slice set, or a first slice that cannot be read, yields kOk with nothing
        // carried. Every channel takes slice 0's header.
        if (InputFamily(job.tin) != FormatFamily::kFits || ReadFitsHeaderRecords(SliceFilePath(context, 0), records) != kOk) {
            return kOk;
        }
        return CarryFitsHeader(output, records, HeaderAxisMap(job, channel), History(job, channel));
    }
    const FileSlot& input = table.Slot(kInputSlot);
    if (IsFitsKindOf(input)) {
        // Unlike the slice case, a read failure here is returned.
        if (const int status = ReadFitsHeaderRecords(input, records); status != kOk) return status;
        return CarryFitsHeader(output, records, HeaderAxisMap(job, channel), History(job, channel));
    }
    // A slice is not the cube whose parameters the block describes.
    if (channel >= 0 || !input.InUse()) return kOk;
    const bool cube = input.nbdim == 3;
    if (input.kind == static_cast<int>(FileKind::kNative)) {
        return WriteParameterCards(output, input, cube ? StoredParameters::kNativeCube : StoredParameters::kNativeImage);
    }
    if (input.kind == static_cast<int>(FileKind::kOldInt16)) {
        return WriteParameterCards(output, input, cube ? StoredParameters::kOldCube : StoredParameters::kOldImage);
    }
    return kOk;
}

bool SliceChannelsEvenlySpaced(Context& context) {
    std::vector<std::string> headers;
    for (int c = 0; c < context.job.inputLz; ++c) {
        std::string records;
        // Stops at the first unreadable slice without reading the rest.
        if (ReadFitsHeaderRecords(SliceFilePath(context, c), records) != kOk) return true;
        headers.push_back(std::move(records));
    }
    return SlicesEvenlySpaced(headers);
}

}  // namespace kvw
