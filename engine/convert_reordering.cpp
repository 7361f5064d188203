#include <cstring>
#include <new>
#include <vector>

#include "engine/conversion_frame.h"
#include "engine/converters.h"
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

// The directory the temporary file goes to: the output's, so that it lands on
// the disk that will hold the cube anyway.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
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
        TemporaryFile temporary(DirectoryOf(job.fout));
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
        } else {
            frame.RestartClock();
            const bool libraryIn = IsLibrarySortInputCode(job.tin);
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
                    const int yIn = job.tin == 4 ? ly - 1 - y : y;
                    int status = kOk;
                    if (slicesIn) {
                        status = frame.ReadSliceLine(y, line);
                    } else if (libraryIn) {
                        status = ReadLine2D(table, kInputSlot, c * ly + yIn, lx, line.data(), 0);
                    } else {
                        status = frame.ReadRaw(job.rawInputHandle.Get(), job.tin, (std::int64_t{c} * ly + y) * lx, line);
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

        // Phase 2: one image row of spectra at a time, gathered from the lz
        // planes of the temporary file.
        const std::size_t elementBytes = zynIn ? 2 : 4;
        std::vector<float> row(static_cast<std::size_t>(lx) * static_cast<std::size_t>(lz));
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(lx) * elementBytes);
        const bool libraryOut = IsLibraryImageCode(job.tout);
        frame.RestartClock();
        for (int y = 0; y < ly; ++y) {
            if (frame.PumpAndCheckStop()) return frame.Abort();
            if (y > 0) {
                if ((y + 1) % 10 == 0) frame.Counter(ProgressField::kDoneLines, y + 1, ly);
                frame.ShowEstimate(y, ly, 1);
            }
            for (int c = 0; c < lz; ++c) {
                const std::int64_t element = (std::int64_t{c} * ly + y) * lx;
                if (!SeekIfNeeded(temporary.Fd(), element * static_cast<std::int64_t>(elementBytes)) ||
                    !ReadExact(temporary.Fd(), bytes.data(), bytes.size())) {
                    return frame.Fail(kTempCannotRead);
                }
                for (int x = 0; x < lx; ++x) {
                    float value = 0.0f;
                    if (zynIn) {
                        std::int16_t v = 0;
                        std::memcpy(&v, &bytes[static_cast<std::size_t>(x) * 2], 2);
                        value = static_cast<float>(v);
                    } else {
                        std::memcpy(&value, &bytes[static_cast<std::size_t>(x) * 4], 4);
                    }
                    row[static_cast<std::size_t>(x) * static_cast<std::size_t>(lz) + static_cast<std::size_t>(c)] = value;
                }
            }
            for (int x = 0; x < lx; ++x) {
                const auto first = row.begin() + static_cast<std::ptrdiff_t>(x) * lz;
                std::copy(first, first + lz, spectrum.begin());
                frame.Normalise(spectrum);
                const int status =
                    libraryOut ? WriteSpectrum3D(table, kOutputSlot, x, y, lz, spectrum.data())
                               : frame.WriteRaw(job.rawOutputHandle.Get(), job.tout,
                                                (std::int64_t{y} * lx + x) * lz, spectrum);
                if (status != kOk) return frame.Fail(status);
            }
        }
        frame.ShowFinished(ly);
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
    try {
        std::vector<float> line(static_cast<std::size_t>(std::max(lx, 0)));
        std::vector<float> row(static_cast<std::size_t>(lx) * static_cast<std::size_t>(lz));
        TemporaryFile temporary(DirectoryOf(job.fout));
        frame.Start(lx, ly, lz, "Sorting Sp/Ch...", true);
        if (!temporary.IsOpen()) return frame.Fail(kTempCannotCreate);

        // Phase 1: each image row of spectra is read once and its lz lines go
        // to their channel planes of the temporary file.
        const bool libraryIn = IsLibraryImageCode(job.tin);
        frame.RestartClock();
        for (int y = 0; y < ly; ++y) {
            if (y > 0) {
                if ((y + 1) % 20 == 0) frame.Counter(ProgressField::kDoneLines, y + 1, ly);
                frame.ShowEstimate(y, ly, 2);
            }
            if (frame.StopRequested()) return frame.Abort();
            for (int x = 0; x < lx; ++x) {
                const std::span<float> spectrum(row.data() + static_cast<std::ptrdiff_t>(x) * lz,
                                                static_cast<std::size_t>(lz));
                const int status =
                    libraryIn ? ReadSpectrum3D(table, kInputSlot, x, y, lz, spectrum.data())
                              : frame.ReadRaw(job.rawInputHandle.Get(), job.tin, (std::int64_t{y} * lx + x) * lz,
                                              spectrum);
                if (status != kOk) return frame.Fail(status);
            }
            for (int c = 0; c < lz; ++c) {
                for (int x = 0; x < lx; ++x) {
                    line[static_cast<std::size_t>(x)] =
                        row[static_cast<std::size_t>(x) * static_cast<std::size_t>(lz) + static_cast<std::size_t>(c)];
                }
                const std::int64_t element = (std::int64_t{c} * ly + y) * lx;
                if (!SeekIfNeeded(temporary.Fd(), element * 4) ||
                    !WriteExact(temporary.Fd(), line.data(), line.size() * sizeof(float))) {
                    return frame.Fail(kTempCannotWrite);
                }
            }
            (void)frame.PumpAndCheckStop();
        }
        row = {};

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
                    if (!SeekIfNeeded(temporary.Fd(), element * 4) ||
                        !ReadExact(temporary.Fd(), line.data(), line.size() * sizeof(float))) {
                        return frame.Fail(kTempCannotRead);
                    }
                    frame.Normalise(line);
                    int status = kOk;
                    if (slicesOut) {
                        status = frame.WriteSliceLine(y, line);
                    } else if (libraryOut) {
                        // FITS -32 cubes by channels are written bottom up.
                        const int yOut = job.tout == 4 ? ly - 1 - y : y;
                        if (job.tout == 4) frame.TrackMinMax(line);
                        status = WriteLine2D(table, kOutputSlot, c * ly + yOut, lx, line.data(), 0);
                    } else {
                        status = frame.WriteRaw(job.rawOutputHandle.Get(), job.tout, element, line);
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
        if (job.tout == 4 && !slicesOut) {
            if (const int status = frame.WriteDataMinMax(); status != kOk) return frame.Fail(status);
        }
        return frame.Complete();
    } catch (const std::bad_alloc&) {
        return frame.Fail(kNoMemory);
    }
}

}  // namespace kvw
