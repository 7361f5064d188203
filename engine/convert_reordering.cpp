#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/conversion_frame.h"
#include "engine/converters.h"
#include "engine/fits_header_route.h"
#include "engine/temporary_file.h"
#include "engine/zyn_progress_adapter.h"
#include "filesys/data_access.h"
#include "filesys/file_io.h"
#include "filesys/status_codes.h"
#include "filesys/zyn_format.h"

namespace kvw {

void ChannelRoutineDimensions(const Context& context, int& lx, int& ly, int& lz);

namespace {

bool IsLibrarySortInputCode(int code) {
    return code == 0 || code == 1 || code == 3 || code == 4 || code == 5 || code == 15 || code == 17 || code == 19 ||
           code == 21 || code == 22 || code == 23;
}

bool IsLibraryChannelCubeOutputCode(int code) {
    return code == 0 || code == 4 || code == 5 || code == 15 || code == 17 || code == 19 || code == 21 || code == 22 ||
           code == 23;
}

// Rows of spectra held at once by the reordering passes. 32 MiB is arbitrary:
// it only trades memory for fewer, larger transfers of the temporary file.
int BatchRows(std::size_t rowValues, int ly) {
    constexpr std::size_t kBatchBytes = std::size_t{32} << 20;
    const std::size_t rows = rowValues == 0 ? 1 : std::max<std::size_t>(1, kBatchBytes / (rowValues * sizeof(float)));
    return static_cast<int>(std::min<std::size_t>(rows, static_cast<std::size_t>(std::max(ly, 1))));
}


}  // namespace

EngineResult ConvertChannelsToSpectra(Context& context) {
    ConversionFrame frame(context);
    ConversionJob& job = context.job;
    DataFileTable& table = context.table;
    int lx = 0, ly = 0, lz = 0;
    ChannelRoutineDimensions(context, lx, ly, lz);
    const bool slicesIn = job.conversionKind == ConversionKind::kSlices3D;
    const bool zynIn = job.tin == 2;
    try {
        std::vector<float> line(static_cast<std::size_t>(std::max(lx, 0)));
        std::vector<float> spectrum(static_cast<std::size_t>(std::max(lz, 0)));
        TemporaryFile temporary(DirectoryOfPath(job.fout));
        frame.Start(lx, ly, lz, "Sorting Ch/Sp...", true);
        if (!temporary.IsOpen()) return frame.Fail(kTempCannotCreate);

        // Phase 1: the input, channel plane after channel plane, into the
        // temporary file (16-bit values straight from a Zyn decoder).
        if (zynIn) {
            const int fd = table.Slot(kInputSlot).file.Get();
            if (!SeekIfNeeded(fd, kZynHeaderBytes)) return frame.Fail(kRewindCannotSeek);
            ZynProgressAdapter progress(frame);
            const std::int64_t count = std::int64_t{lx} * ly * lz;
            const int status = job.inputFileKind == 11 ? DecodeZynOld(fd, temporary.Fd(), count, progress)
                                                       : DecodeZynNew(fd, temporary.Fd(), count, progress);
            if (frame.StopRequested()) return frame.Abort();
            if (status != kOk) return frame.Fail(status);
            // The format has always completed a short file with zeros; the
            // user learns how much of the cube they stand for.
            if (job.zynMissingValues > 0) {
                frame.frontend().ShowNotice("The Zyn input ended early: " + std::to_string(job.zynMissingValues) +
                                            " of its " + std::to_string(count) + " values were set to 0");
            }
        } else {
            frame.RestartClock();
            const bool libraryIn = IsLibrarySortInputCode(job.tin);
            const bool reversedIn = ReadsLinesReversed(job);
            for (int c = 0; c < lz; ++c) {
                frame.Counter(ProgressField::kDoneChannels, c + 1, lz);
                if (slicesIn) {
                    if (const int status = frame.OpenInputSlice(c); status != kOk) return frame.Fail(status);
                    FileSlot& output = table.Slot(kOutputSlot);
                    output.lx = lx, output.ly = ly, output.lz = lz;
                }
                for (int y = 0; y < ly; ++y) {
                    if (c > 0 && y > 0 && (y + 1) % 20 == 0) {
                        frame.ShowEstimate(static_cast<double>(c) * ly + y, static_cast<double>(lz) * ly, 2);
                    }
                    if (frame.StopRequested()) return frame.Abort();
                    // FITS -32 cubes by channels are read bottom up.
                    const int yIn = reversedIn ? ly - 1 - y : y;
                    int status = kOk;
                    if (slicesIn) {
                        status = frame.ReadSliceLine(y, line);
                    } else if (libraryIn) {
                        status = ReadLine2D(table, kInputSlot, c * ly + yIn, lx, line.data(), 0);
                    } else {
                        status = frame.ReadInput((std::int64_t{c} * ly + y) * lx, line);
                    }
                    if (status != kOk) return frame.Fail(status);
                    if (!WriteExact(temporary.Fd(), line.data(), line.size() * sizeof(float))) {
                        return frame.Fail(kTempCannotWrite);
                    }
                    (void)frame.PumpAndCheckStop();
                }
                if (slicesIn) {
                    if (const int status = frame.CloseInputSlice(); status != kOk) return frame.Fail(status);
                }
            }
        }

        frame.Text(ProgressField::kDoneChannels, "");
        frame.Bar(2, 100);
        frame.Text(ProgressField::kDonePercent, "100%");
        frame.Status("Writing Ch/Sp...");

        // Phase 2: image rows of spectra gathered from the lz planes of the
        // temporary file, a batch of rows at a time: the batch's lines of one
        // plane are contiguous, so each plane costs one read per batch.
        const std::size_t elementBytes = zynIn ? 2 : 4;
        const std::size_t rowValues = static_cast<std::size_t>(lx) * static_cast<std::size_t>(lz);
        const int batchRows = BatchRows(rowValues, ly);
        const std::size_t planeValues = static_cast<std::size_t>(lx) * static_cast<std::size_t>(batchRows);
        std::vector<float> planes(planeValues * static_cast<std::size_t>(lz));
        std::vector<std::uint8_t> bytes(planeValues * elementBytes);
        std::vector<float> row(rowValues);
        const bool libraryOut = IsLibraryImageCode(job.tout);
        // FITS outputs get their true extremes, which this routine never wrote.
        const bool fitsOut = IsFitsImageOutputCode(job.tout);
        frame.RestartClock();
        for (int y0 = 0; y0 < ly; y0 += batchRows) {
            const int count = std::min(batchRows, ly - y0);
            const std::size_t values = static_cast<std::size_t>(lx) * static_cast<std::size_t>(count);
            for (int c = 0; c < lz; ++c) {
                const std::int64_t element = (std::int64_t{c} * ly + y0) * lx;
                if (!ReadAt(temporary.Fd(), element * static_cast<std::int64_t>(elementBytes), bytes.data(),
                            values * elementBytes)) {
                    return frame.Fail(kTempCannotRead);
                }
                float* plane = planes.data() + static_cast<std::size_t>(c) * planeValues;
                if (zynIn) {
                    for (std::size_t i = 0; i < values; ++i) {
                        std::int16_t v = 0;
                        std::memcpy(&v, &bytes[i * 2], 2);
                        plane[i] = static_cast<float>(v);
                    }
                } else {
                    std::memcpy(plane, bytes.data(), values * sizeof(float));
                }
            }
            for (int r = 0; r < count; ++r) {
                const int y = y0 + r;
                if (frame.PumpAndCheckStop()) return frame.Abort();
                if (y > 0) {
                    if ((y + 1) % 10 == 0) frame.Counter(ProgressField::kDoneLines, y + 1, ly);
                    frame.ShowEstimate(y, ly, 1);
                }
                for (int c = 0; c < lz; ++c) {
                    const float* planeLine = planes.data() + static_cast<std::size_t>(c) * planeValues +
                                        static_cast<std::size_t>(r) * static_cast<std::size_t>(lx);
                    for (int x = 0; x < lx; ++x) {
                        row[static_cast<std::size_t>(x) * static_cast<std::size_t>(lz) + static_cast<std::size_t>(c)] =
                            planeLine[x];
                    }
                }
                frame.Normalise(row, fitsOut);
                if (!libraryOut) {
                    // A raw row of spectra is contiguous in the output too.
                    const int status = frame.WriteOutput(std::int64_t{y} * lx * lz, row);
                    if (status != kOk) return frame.Fail(status);
                    continue;
                }
                for (int x = 0; x < lx; ++x) {
                    const auto first = row.begin() + static_cast<std::ptrdiff_t>(x) * lz;
                    std::copy(first, first + lz, spectrum.begin());
                    const int status = WriteSpectrum3D(table, kOutputSlot, x, y, lz, spectrum.data());
                    if (status != kOk) return frame.Fail(status);
                }
            }
        }
        frame.ShowFinished(ly);
        if (fitsOut) {
            if (const int status = frame.WriteDataMinMax(); status != kOk) return frame.Fail(status);
        }
        return frame.Complete();
    } catch (const std::bad_alloc&) {
        return frame.Fail(kNoMemory);
    }
}

EngineResult ConvertSpectraToChannels(Context& context) {
    ConversionFrame frame(context);
    ConversionJob& job = context.job;
    DataFileTable& table = context.table;
    const int lx = job.inputLx;
    const int ly = job.inputLy;
    const int lz = job.inputLz;
    const bool slicesOut = job.conversionKind == ConversionKind::k3DSlices;
    const bool zynOut = job.tout == 2;
    // Every FITS cube gets its true extremes, not only FITS -32 ones: left at
    // 0.0 they would claim an empty range.
    const bool fitsCubeOut = !slicesOut && IsFitsCubeByChannelsOutputCode(job.tout);
    try {
        std::vector<float> line(static_cast<std::size_t>(std::max(lx, 0)));
        std::vector<float> row;
        TemporaryFile temporary(DirectoryOfPath(job.fout));
        frame.Start(lx, ly, lz, "Sorting Sp/Ch...", true);
        if (!temporary.IsOpen()) return frame.Fail(kTempCannotCreate);

        // Phase 1: each image row of spectra is read once and spread over the
        // channel planes of a batch of rows; each plane of the batch is then one
        // contiguous write to the temporary file.
        const std::size_t rowValues = static_cast<std::size_t>(lx) * static_cast<std::size_t>(lz);
        const int batchRows = BatchRows(rowValues, ly);
        const std::size_t planeValues = static_cast<std::size_t>(lx) * static_cast<std::size_t>(batchRows);
        row.resize(rowValues);
        std::vector<float> planes(planeValues * static_cast<std::size_t>(lz));
        const bool libraryIn = IsLibraryImageCode(job.tin);
        frame.RestartClock();
        for (int y0 = 0; y0 < ly; y0 += batchRows) {
            const int count = std::min(batchRows, ly - y0);
            for (int r = 0; r < count; ++r) {
                const int y = y0 + r;
                if (y > 0) {
                    if ((y + 1) % 20 == 0) frame.Counter(ProgressField::kDoneLines, y + 1, ly);
                    frame.ShowEstimate(y, ly, 2);
                }
                if (frame.StopRequested()) return frame.Abort();
                if (libraryIn) {
                    for (int x = 0; x < lx; ++x) {
                        const int status = ReadSpectrum3D(table, kInputSlot, x, y, lz, row.data() + static_cast<std::ptrdiff_t>(x) * lz);
                        if (status != kOk) return frame.Fail(status);
                    }
                } else {
                    // The lx spectra of a row lie one after the other in a raw file.
                    const int status = frame.ReadInput(std::int64_t{y} * lx * lz, row);
                    if (status != kOk) return frame.Fail(status);
                }
                // The encoder takes the temporary file as it stands: a Zyn
                // output is normalised (and counted) on its way in.
                if (zynOut) frame.Normalise(row);
                for (int x = 0; x < lx; ++x) {
                    const float* spectrum = row.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(lz);
                    float* first = planes.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(lx) + static_cast<std::size_t>(x);
                    for (int c = 0; c < lz; ++c) first[static_cast<std::size_t>(c) * planeValues] = spectrum[c];
                }
                (void)frame.PumpAndCheckStop();
            }
            const std::size_t values = static_cast<std::size_t>(lx) * static_cast<std::size_t>(count);
            for (int c = 0; c < lz; ++c) {
                const std::int64_t element = (std::int64_t{c} * ly + y0) * lx;
                if (!WriteAt(temporary.Fd(), element * 4, planes.data() + static_cast<std::size_t>(c) * planeValues,
                             values * sizeof(float))) {
                    return frame.Fail(kTempCannotWrite);
                }
            }
        }
        planes = {};

        frame.Bar(2, 100);
        frame.Text(ProgressField::kDonePercent, "100%");
        frame.Status("Writing Sp/Ch...");

        if (zynOut) {
            frame.Status("Coding the compressed file...");
            const auto header = MakeZynNewHeader(lx, ly, lz, job.commentText);
            const int out = job.rawOutputHandle.Get();
            if (!header || !SeekIfNeeded(out, 0) || !WriteExact(out, header->data(), header->size())) {
                return frame.Fail(kZynCannotWrite);
            }
            ZynProgressAdapter progress(frame);
            const std::int64_t count = std::int64_t{lx} * ly * lz;
            const int status = EncodeZyn(temporary.Fd(), out, count, progress);
            if (frame.StopRequested()) return frame.Abort();
            if (status != kOk) return frame.Fail(status);
            frame.Bar(2, 100);
            frame.Counter(ProgressField::kDoneChannels, count, count);
        } else {
            const bool libraryOut = IsLibraryChannelCubeOutputCode(job.tout);
            const bool reversedOut = WritesLinesReversed(job);
            frame.RestartClock();
            for (int c = 0; c < lz; ++c) {
                if (slicesOut) {
                    if (const int status = frame.CreateOutputSlice(c, lx, ly); status != kOk) return frame.Fail(status);
                }
                for (int y = 0; y < ly; ++y) {
                    if (c > 0 && y > 0) {
                        frame.Counter(ProgressField::kDoneChannels, c + 1, lz);
                        if ((y + 1) % 20 == 0) frame.Counter(ProgressField::kDoneLines, y + 1, ly);
                        frame.ShowEstimate(static_cast<double>(c) * ly + y, static_cast<double>(lz) * ly, 1);
                    }
                    if (frame.StopRequested()) return frame.Abort();
                    const std::int64_t element = (std::int64_t{c} * ly + y) * lx;
                    if (!ReadAt(temporary.Fd(), element * 4, line.data(), line.size() * sizeof(float))) {
                        return frame.Fail(kTempCannotRead);
                    }
                    frame.Normalise(line, fitsCubeOut);
                    int status = kOk;
                    if (slicesOut) {
                        status = frame.WriteSliceLine(y, line);
                    } else if (libraryOut) {
                        // FITS -32 cubes by channels are written bottom up.
                        const int yOut = reversedOut ? ly - 1 - y : y;
                        status = WriteLine2D(table, kOutputSlot, c * ly + yOut, lx, line.data(), 0);
                    } else {
                        status = frame.WriteOutput(element, line);
                    }
                    if (status != kOk) return frame.Fail(status);
                    (void)frame.PumpAndCheckStop();
                }
                if (slicesOut) {
                    if (const int status = frame.FinishOutputSlice(); status != kOk) return frame.Fail(status);
                }
            }
            frame.Counter(ProgressField::kDoneChannels, lz, lz);
        }
        frame.ShowFinished(ly);
        if (fitsCubeOut) {
            if (const int status = frame.WriteDataMinMax(); status != kOk) return frame.Fail(status);
        }
        return frame.Complete();
    } catch (const std::bad_alloc&) {
        return frame.Fail(kNoMemory);
    }
}

}  // namespace kvw
