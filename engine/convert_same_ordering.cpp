#include <new>
#include <vector>

#include "engine/conversion_frame.h"
#include "engine/converters.h"
#include "engine/fits_header_route.h"
#include "filesys/data_access.h"
#include "filesys/file_io.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

bool IsLibraryCubeByChannelsCode(int code) {
    return code == 0 || code == 1 || code == 3 || code == 4 || code == 5 || code == 15 || code == 17 || code == 19 ||
           code == 21;
}

}  // namespace

// Dimensions of the routines that read by channels: a macro run trusts the
// command for raw inputs and slice sets, and the library for library inputs.
void ChannelRoutineDimensions(const Context& context, int& lx, int& ly, int& lz) {
    const ConversionJob& job = context.job;
    lx = job.inputLx;
    ly = job.inputLy;
    lz = job.inputLz;
    if (!job.macroMode) return;
    if (IsRawCode(job.tin)) lx = job.lx, ly = job.ly, lz = job.nc;
    if (job.tin < 5) {
        const FileSlot& input = context.table.Slot(kInputSlot);
        lx = input.lx, ly = input.ly, lz = input.lz;
    }
    if (job.conversionKind == ConversionKind::kSlices3D) lx = job.lx, ly = job.ly, lz = job.nc;
}

EngineResult ConvertSpectraToSpectra(Context& context) {
    ConversionFrame frame(context);
    ConversionJob& job = context.job;
    DataFileTable& table = context.table;
    const int lx = job.inputLx;
    const int ly = job.inputLy;
    const int lz = job.inputLz;
    try {
        std::vector<float> spectrum(static_cast<std::size_t>(std::max(lz, 0)));
        frame.Start(lx, ly, lz, "Translating Sp/Sp...", false);
        const bool libraryIn = IsLibraryImageCode(job.tin);
        const bool libraryOut = IsLibraryImageCode(job.tout);
        const bool fitsOut = IsFitsImageOutputCode(job.tout);
        const bool reversedIn = ReadsLinesReversed(job);
        const bool reversedOut = WritesLinesReversed(job);
        for (int y = 0; y < ly; ++y) {
            if (y > 0) {
                frame.Counter(ProgressField::kDoneLines, y + 1, ly);
                frame.ShowEstimate(y, ly, 1);
            }
            if (frame.StopRequested()) return frame.Abort();
            // FITS cubes by spectra keep their rows bottom up.
            const int yIn = reversedIn ? ly - 1 - y : y;
            const int yOut = reversedOut ? ly - 1 - y : y;
            for (int x = 0; x < lx; ++x) {
                const std::int64_t offset = (std::int64_t{y} * lx + x) * lz;
                int status = libraryIn ? ReadSpectrum3D(table, kInputSlot, x, yIn, lz, spectrum.data())
                                       : frame.ReadRaw(job.rawInputHandle.Get(), job.tin, offset, spectrum);
                if (status != kOk) return frame.Fail(status);
                frame.Normalise(spectrum);
                if (fitsOut) frame.TrackMinMax(spectrum);
                status = libraryOut ? WriteSpectrum3D(table, kOutputSlot, x, yOut, lz, spectrum.data())
                                    : frame.WriteRaw(job.rawOutputHandle.Get(), job.tout, offset, spectrum);
                if (status != kOk) return frame.Fail(status);
            }
            (void)frame.PumpAndCheckStop();
        }
        frame.ShowFinished(ly);
        frame.Text(ProgressField::kDonePercent, "100%");
        if (fitsOut) {
            if (const int status = frame.WriteDataMinMax(); status != kOk) return frame.Fail(status);
        }
        return frame.Complete();
    } catch (const std::bad_alloc&) {
        return frame.Fail(kNoMemory);
    }
}

EngineResult ConvertChannelsToChannels(Context& context) {
    ConversionJob& job = context.job;
    if (job.tin == 2 || job.tout == 2) {
        // Zyn files pair only with cubes ordered by spectra; nothing moves.
        context.frontend.ShowZynLimitation();
        context.frontend.CloseProgressWindow();
        job.stopRequested = 1;  // as closing the progress window does
        // The output was created empty for this command; nothing will fill it.
        (void)CloseAllFiles(context.table);
        job.rawInputHandle.Reset();
        job.rawOutputHandle.Reset();
        job.output.Discard();
        return EngineResult::kCompleted;
    }
    ConversionFrame frame(context);
    DataFileTable& table = context.table;
    int lx = 0, ly = 0, lz = 0;
    ChannelRoutineDimensions(context, lx, ly, lz);
    const bool slicesIn = job.conversionKind == ConversionKind::kSlices3D;
    const bool slicesOut = job.conversionKind == ConversionKind::k3DSlices;
    try {
        std::vector<float> line(static_cast<std::size_t>(std::max(lx, 0)));
        frame.Start(lx, ly, lz, "Translating Ch/Ch...", false);
        const bool libraryIn = IsLibraryCubeByChannelsCode(job.tin);
        const bool libraryCubeOut = IsLibraryCubeByChannelsCode(job.tout);
        // Every FITS cube gets its true extremes: left at 0.0 they would claim
        // an empty range.
        const bool fitsCubeOut = !slicesOut && IsFitsCubeByChannelsOutputCode(job.tout);
        for (int c = 0; c < lz; ++c) {
            frame.Counter(ProgressField::kDoneChannels, c + 1, lz);
            if (slicesIn) {
                if (const int status = frame.OpenInputSlice(c); status != kOk) return frame.Fail(status);
            }
            if (slicesOut) {
                if (const int status = frame.CreateOutputSlice(c, lx, ly); status != kOk) return frame.Fail(status);
            }
            for (int y = 0; y < ly; ++y) {
                if (y > 0 && c > 0 && (y + 1) % 20 == 0) {
                    frame.Counter(ProgressField::kDoneLines, y + 1, ly);
                    frame.ShowEstimate(static_cast<double>(c) * ly + y, static_cast<double>(lz) * ly, 1);
                }
                if (frame.StopRequested()) return frame.Abort();
                const int cubeLine = c * ly + y;
                const std::int64_t cubeOffset = (std::int64_t{c} * ly + y) * lx;
                int status = kOk;
                if (slicesIn) {
                    status = frame.ReadSliceLine(y, line);
                } else if (libraryIn) {
                    status = ReadLine2D(table, kInputSlot, cubeLine, lx, line.data(), 0);
                } else {
                    status = frame.ReadRaw(job.rawInputHandle.Get(), job.tin, cubeOffset, line);
                }
                if (status != kOk) return frame.Fail(status);
                frame.Normalise(line);
                if (slicesOut) {
                    status = frame.WriteSliceLine(y, line);
                } else if (libraryCubeOut) {
                    if (fitsCubeOut) frame.TrackMinMax(line);
                    status = WriteLine2D(table, kOutputSlot, cubeLine, lx, line.data(), 0);
                } else {
                    status = frame.WriteRaw(job.rawOutputHandle.Get(), job.tout, cubeOffset, line);
                }
                if (status != kOk) return frame.Fail(status);
                (void)frame.PumpAndCheckStop();
            }
            if (slicesOut) {
                if (const int status = frame.FinishOutputSlice(); status != kOk) return frame.Fail(status);
            }
            if (slicesIn) {
                if (const int status = frame.CloseInputSlice(); status != kOk) return frame.Fail(status);
            }
        }
        frame.Counter(ProgressField::kDoneChannels, lz, lz);
        frame.ShowFinished(ly);
        frame.Text(ProgressField::kDonePercent, "100%");
        if (fitsCubeOut) {
            if (const int status = frame.WriteDataMinMax(); status != kOk) return frame.Fail(status);
        }
        return frame.Complete();
    } catch (const std::bad_alloc&) {
        return frame.Fail(kNoMemory);
    }
}

}  // namespace kvw
