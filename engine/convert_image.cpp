/*
 * Converts an image line by line, reading each line as channel 0 of a one-channel cube,
 * normalising it and writing it back through the frame, which ends the run by Complete, Fail or
 * Abort.
 */
#include <new>
#include <vector>

#include "engine/conversion_frame.h"
#include "engine/converters.h"
#include "filesys/data_access.h"
#include "filesys/status_codes.h"

namespace kvw {

EngineResult ConvertImage(Context& context) {
    ConversionFrame frame(context);
    ConversionJob& job = context.job;
    const int lx = job.inputLx;
    const int ly = job.inputLy;
    try {
        // std::max turns a negative width into an empty line rather than a huge allocation.
        std::vector<float> line(static_cast<std::size_t>(std::max(lx, 0)));
        frame.Start(lx, ly, 0, "Translating 2D/2D...", false);
        const bool fitsOut = IsFitsImageOutputCode(job.tout);
        for (int y = 0; y < ly; ++y) {
            if (y > 0) {
                // The done-lines counter moves every 20 lines, e.g. at 20 and 40 of ly.
                if ((y + 1) % 20 == 0) frame.Counter(ProgressField::kDoneLines, y + 1, ly);
                frame.ShowEstimate(y, ly, 1);
                // The first line is never preceded by an abort test.
                if (frame.StopRequested()) return frame.Abort();
            }
            // An image is a cube of one channel.
            if (const int status = frame.ReadChannelLine(0, y, ly, line); status != kOk) return frame.Fail(status);
            // With a FITS output, normalising also gathers the run's extremes for DATAMIN/DATAMAX.
            frame.Normalise(line, fitsOut);
            if (const int status = frame.WriteChannelLine(0, y, ly, line); status != kOk) return frame.Fail(status);
            (void)frame.PumpAndCheckStop();
        }
        if (fitsOut) {
            // Only after the last line are the extremes complete; lines still waiting are flushed
            // first.
            if (const int status = frame.WriteDataMinMax(); status != kOk) return frame.Fail(status);
        }
        frame.ShowFinished(ly);
        return frame.Complete();
    } catch (const std::bad_alloc&) {
        return frame.Fail(kNoMemory);
    }
}

}  // namespace kvw
