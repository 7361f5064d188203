/*
 * Copies a cube into a cube of the same ordering. By spectra, each spectrum is read at row yIn and
 * written at row yOut, and ReadsLinesReversed and WritesLinesReversed decide whether either row is
 * turned over. By channels, each channel is copied one line at a time, opening an input slice and
 * creating an output slice per channel when the job reads or writes a slice set. Both paths go
 * through a ConversionFrame: Start, then Normalise on every buffer, stop checks, and an ending of
 * Complete, Fail, Abort or EndEarly. A FITS output gets its data min/max only after all data is
 * written, and an allocation failure becomes kNoMemory.
 */
#include <new>
#include <span>
#include <vector>

#include "engine/conversion_frame.h"
#include "engine/converters.h"
#include "engine/fits_header_route.h"
#include "filesys/data_access.h"
#include "filesys/file_io.h"
#include "filesys/status_codes.h"

namespace kvw {

// Dimensions of the routines that read by channels: a macro run trusts the
// command for raw inputs and slice sets, and the library for library inputs.
void ChannelRoutineDimensions(const Context& context, int& lx, int& ly, int& lz) {
    const ConversionJob& job = context.job;
    lx = job.inputLx;
    ly = job.inputLy;
    lz = job.inputLz;
    // Outside a macro run the job's input dimensions stand unchanged.
    if (!job.macroMode) return;
    if (IsRawCode(job.tin)) lx = job.lx, ly = job.ly, lz = job.nc;
    if (MacroDimensionsFromLibrary(job.tin)) {
        const FileSlot& input = context.table.Slot(kInputSlot);
        lx = input.lx, ly = input.ly, lz = input.lz;
    }
    // This comes last, so a slice-set input takes the command's lx, ly and nc even if the library
    // branch above also applied.
    if (job.conversionKind == ConversionKind::kSlices3D) lx = job.lx, ly = job.ly, lz = job.nc;
}

EngineResult ConvertSpectraToSpectra(Context& context) {
    ConversionFrame frame(context);
    ConversionJob& job = context.job;
    const int lx = job.inputLx;
    const int ly = job.inputLy;
    const int lz = job.inputLz;
    try {
        // std::max keeps a negative lz from turning into a huge size_t; the buffer holds one
        // spectrum of lz values.
        std::vector<float> spectrum(static_cast<std::size_t>(std::max(lz, 0)));
        frame.Start(lx, ly, lz, "Translating Sp/Sp...", false);
        const bool fitsOut = IsFitsImageOutputCode(job.tout);
        const bool reversedIn = ReadsLinesReversed(job);
        const bool reversedOut = WritesLinesReversed(job);
        for (int y = 0; y < ly; ++y) {
            // Progress is skipped for row 0; later rows show y+1 of ly, so with ly = 10 and y = 3
            // the counter reads 4 of 10.
            if (y > 0) {
                frame.Counter(ProgressField::kDoneLines, y + 1, ly);
                frame.ShowEstimate(y, ly, 1);
            }
            if (frame.StopRequested()) return frame.Abort();
            // FITS cubes by spectra keep their rows bottom up.
            const int yIn = reversedIn ? ly - 1 - y : y;
            // With ly = 4 and reversal on, y = 0 maps to row 3 and y = 3 maps to row 0.
            const int yOut = reversedOut ? ly - 1 - y : y;
            for (int x = 0; x < lx; ++x) {
                if (const int status = frame.ReadSpectra(x, yIn, spectrum); status != kOk) return frame.Fail(status);
                frame.Normalise(spectrum, fitsOut);
                if (const int status = frame.WriteSpectra(x, yOut, spectrum); status != kOk) return frame.Fail(status);
            }
            (void)frame.PumpAndCheckStop();
        }
        frame.ShowFinished(ly);
        frame.Text(ProgressField::kDonePercent, "100%");
        // Runs only after every spectrum has passed Normalise with fitsOut set, so the extremes
        // cover the whole cube.
        if (fitsOut) {
            if (const int status = frame.WriteDataMinMax(); status != kOk) return frame.Fail(status);
        }
        return frame.Complete();
    } catch (const std::bad_alloc&) {
        return frame.Fail(kNoMemory);
    }
}

namespace {

// A cube by channels (or its slices) line after line into another one.
class ChannelsToChannels {
public:
    ChannelsToChannels(Context& context, ConversionFrame& frame)
        : frame_(frame), job_(context.job) {
        // Unlike the spectra routine, the dimensions come from ChannelRoutineDimensions, so macro
        // runs and slice sets can override the input's own.
        ChannelRoutineDimensions(context, lx_, ly_, lz_);
    }

    EngineResult Run() {
        std::vector<float> line(static_cast<std::size_t>(std::max(lx_, 0)));
        frame_.Start(lx_, ly_, lz_, "Translating Ch/Ch...", false);
        for (int c = 0; c < lz_; ++c) {
            // EndEarly receives both kStopped and failure statuses from CopyChannel.
            if (const int status = CopyChannel(c, line); status != kOk) return frame_.EndEarly(status);
        }
        frame_.Counter(ProgressField::kDoneChannels, lz_, lz_);
        frame_.ShowFinished(ly_);
        frame_.Text(ProgressField::kDonePercent, "100%");
        if (fitsCubeOut_) {
            if (const int status = frame_.WriteDataMinMax(); status != kOk) return frame_.Fail(status);
        }
        return frame_.Complete();
    }

private:
    // For each channel: open its input slice, create its output slice, copy ly_ lines, finish the
    // output slice, then close the input slice. Returns kOk, a file status, or
    // ConversionFrame::kStopped.
    int CopyChannel(int c, std::span<float> line) {
        frame_.Counter(ProgressField::kDoneChannels, c + 1, lz_);
        if (slicesIn_) {
            if (const int status = frame_.OpenInputSlice(c); status != kOk) return status;
        }
        if (slicesOut_) {
            if (const int status = frame_.CreateOutputSlice(c, lx_, ly_); status != kOk) return status;
        }
        for (int y = 0; y < ly_; ++y) {
            // Progress is updated on every 20th line and never during channel 0. For example, c =
            // 2, y = 39, ly = 100 and lz = 4 give an estimate of 239 of 400.
            if (y > 0 && c > 0 && (y + 1) % 20 == 0) {
                frame_.Counter(ProgressField::kDoneLines, y + 1, ly_);
                frame_.ShowEstimate(static_cast<double>(c) * ly_ + y, static_cast<double>(lz_) * ly_, 1);
            }
            if (frame_.StopRequested()) return ConversionFrame::kStopped;
            if (const int status = ReadLine(c, y, line); status != kOk) return status;
            frame_.Normalise(line, fitsCubeOut_);
            if (const int status = WriteLine(c, y, line); status != kOk) return status;
            (void)frame_.PumpAndCheckStop();
        }
        if (slicesOut_) {
            if (const int status = frame_.FinishOutputSlice(); status != kOk) return status;
        }
        // The status of closing the input slice becomes the channel's result.
        if (slicesIn_) return frame_.CloseInputSlice();
        return kOk;
    }

    int ReadLine(int c, int y, std::span<float> line) { return frame_.ReadChannelLine(c, y, ly_, line); }

    int WriteLine(int c, int y, std::span<float> line) { return frame_.WriteChannelLine(c, y, ly_, line); }

    ConversionFrame& frame_;
    ConversionJob& job_;
    int lx_ = 0, ly_ = 0, lz_ = 0;
    // These initialisers read job_, so they must stay declared after it, because members
    // initialise in declaration order.
    const bool slicesIn_ = job_.conversionKind == ConversionKind::kSlices3D;
    const bool slicesOut_ = job_.conversionKind == ConversionKind::k3DSlices;
    // Every FITS cube gets its true extremes: left at 0.0 they would claim an
    // empty range.
    const bool fitsCubeOut_ = !slicesOut_ && IsFitsCubeByChannelsOutputCode(job_.tout);
};

}  // namespace

EngineResult ConvertChannelsToChannels(Context& context) {
    ConversionFrame frame(context);
    // Zyn files pair only with cubes ordered by spectra; the command layer
    // refuses such a job before it gets here.
    if (InputFamily(context.job.tin) == FormatFamily::kZyn || OutputFamily(context.job.tout) == FormatFamily::kZyn) {
        return frame.Fail(kOpenWrongType);
    }
    try {
        ChannelsToChannels routine(context, frame);
        return routine.Run();
    } catch (const std::bad_alloc&) {
        return frame.Fail(kNoMemory);
    }
}

}  // namespace kvw
