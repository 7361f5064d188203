#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "engine/conversion_frame.h"
#include "engine/converters.h"
#include "engine/fits_header_route.h"
#include "engine/ordering_store.h"
#include "engine/zyn_progress_adapter.h"
#include "filesys/data_access.h"
#include "filesys/file_io.h"
#include "filesys/status_codes.h"
#include "filesys/zyn_format.h"

// Both routines run in two phases around an ordering store holding the cube as
// channel planes: the input is read into it in its own order, then gathered
// from it in the output's order and written.
namespace kvw {

void ChannelRoutineDimensions(const Context& context, int& lx, int& ly, int& lz);

namespace {

std::size_t Size(int n) { return static_cast<std::size_t>(std::max(n, 0)); }

// Rows of spectra held at once by the reordering passes through a file. 32 MiB
// is arbitrary: it only trades memory for fewer, larger transfers.
int BatchRows(std::size_t rowValues, int ly) {
    constexpr std::size_t kBatchBytes = std::size_t{32} << 20;
    const std::size_t rows = rowValues == 0 ? 1 : std::max<std::size_t>(1, kBatchBytes / (rowValues * sizeof(float)));
    return static_cast<int>(std::min<std::size_t>(rows, static_cast<std::size_t>(std::max(ly, 1))));
}

// dst[j * dstStride + i] = convert(src[i * srcStride + j]) for i < rows and
// j < cols, a tile at a time: one side or the other jumps by a whole plane or
// spectrum from value to value, and a tile keeps the lines it touches in the
// cache. The innermost loop runs along the side with the longer stride (the
// planes), whose lines then fill one after the other while the row in the
// cache takes the jumps.
template <typename Src, typename Dst, typename Convert>
void Transpose(const Src* src, std::size_t srcStride, std::size_t rows, std::size_t cols, Dst* dst,
               std::size_t dstStride, Convert convert) {
    constexpr std::size_t kTile = 16;
    if (dstStride > srcStride) {
        for (std::size_t j0 = 0; j0 < cols; j0 += kTile) {
            const std::size_t j1 = std::min(cols, j0 + kTile);
            for (std::size_t i0 = 0; i0 < rows; i0 += kTile) {
                const std::size_t i1 = std::min(rows, i0 + kTile);
                for (std::size_t j = j0; j < j1; ++j) {
                    for (std::size_t i = i0; i < i1; ++i) dst[j * dstStride + i] = convert(src[i * srcStride + j]);
                }
            }
        }
        return;
    }
    for (std::size_t i0 = 0; i0 < rows; i0 += kTile) {
        const std::size_t i1 = std::min(rows, i0 + kTile);
        for (std::size_t j0 = 0; j0 < cols; j0 += kTile) {
            const std::size_t j1 = std::min(cols, j0 + kTile);
            for (std::size_t i = i0; i < i1; ++i) {
                for (std::size_t j = j0; j < j1; ++j) dst[j * dstStride + i] = convert(src[i * srcStride + j]);
            }
        }
    }
}

void Transpose(const float* src, std::size_t srcStride, std::size_t rows, std::size_t cols, float* dst,
               std::size_t dstStride) {
    Transpose(src, srcStride, rows, cols, dst, dstStride, [](float v) { return v; });
}

class ChannelsToSpectra {
public:
    ChannelsToSpectra(Context& context, ConversionFrame& frame)
        : frame_(frame), job_(context.job), table_(context.table) {
        ChannelRoutineDimensions(context, lx_, ly_, lz_);
    }

    EngineResult Run() {
        // A Zyn input's values are 16-bit, in memory and in the file.
        const std::int64_t bytes = std::int64_t{lx_} * ly_ * lz_ * (zynIn_ ? 2 : 4);
        std::vector<float> line(Size(lx_));
        OrderingStore store(bytes, bytes, job_.memoryBudget, DirectoryOfPath(job_.fout));
        frame_.Start(lx_, ly_, lz_, "Sorting Ch/Sp...", true);
        if (!store.IsOpen()) return frame_.Fail(kTempCannotCreate);
        int status = zynIn_ ? DecodeZyn(store) : ReadChannels(store, line);
        if (status != kOk) return frame_.EndEarly(status);

        frame_.Text(ProgressField::kDoneChannels, "");
        frame_.Bar(2, 100);
        frame_.Text(ProgressField::kDonePercent, "100%");
        frame_.Status("Writing Ch/Sp...");
        if (status = Gather(store); status != kOk) return frame_.EndEarly(status);
        frame_.ShowFinished(ly_);
        if (fitsOut_) {
            if (status = frame_.WriteDataMinMax(); status != kOk) return frame_.Fail(status);
        }
        return frame_.Complete();
    }

private:
    // Phase 1 from a Zyn file: its 16-bit values straight from the decoder.
    int DecodeZyn(OrderingStore& store) {
        const int fd = table_.Slot(kInputSlot).file.Get();
        if (!SeekIfNeeded(fd, kZynHeaderBytes)) return kRewindCannotSeek;
        ZynProgressAdapter progress(frame_);
        const std::int64_t count = std::int64_t{lx_} * ly_ * lz_;
        const bool old = IsKind(job_.inputFileKind, FileKind::kZynOld);
        int status = 0;
        if (store.InMemory()) {
            const std::span<std::int16_t> values(store.Values16(), static_cast<std::size_t>(count));
            status = old ? DecodeZynOld(fd, values, progress) : DecodeZynNew(fd, values, progress);
        } else {
            status = old ? DecodeZynOld(fd, store.Fd(), count, progress) : DecodeZynNew(fd, store.Fd(), count, progress);
        }
        if (frame_.StopRequested()) return ConversionFrame::kStopped;
        if (status != kOk) return status;
        // The format has always completed a short file with zeros; the user
        // learns how much of the cube they stand for.
        if (job_.zynMissingValues > 0) {
            frame_.frontend().ShowNotice("The Zyn input ended early: " + std::to_string(job_.zynMissingValues) +
                                         " of its " + std::to_string(count) + " values were set to 0");
        }
        return kOk;
    }

    // Phase 1 from any other input: channel plane after channel plane.
    int ReadChannels(OrderingStore& store, std::vector<float>& line) {
        frame_.RestartClock();
        for (int c = 0; c < lz_; ++c) {
            frame_.Counter(ProgressField::kDoneChannels, c + 1, lz_);
            if (slicesIn_) {
                if (const int status = frame_.OpenInputSlice(c); status != kOk) return status;
                FileSlot& output = table_.Slot(kOutputSlot);
                output.lx = lx_, output.ly = ly_, output.lz = lz_;
            }
            for (int y = 0; y < ly_; ++y) {
                if (c > 0 && y > 0 && (y + 1) % 20 == 0) {
                    frame_.ShowEstimate(static_cast<double>(c) * ly_ + y, static_cast<double>(lz_) * ly_, 2);
                }
                if (frame_.StopRequested()) return ConversionFrame::kStopped;
                const std::int64_t element = (std::int64_t{c} * ly_ + y) * lx_;
                // In memory a line is read where it belongs.
                const std::span<float> target =
                    store.InMemory() ? std::span<float>(store.Floats() + element, Size(lx_)) : std::span<float>(line);
                if (const int status = ReadChannelLine(c, y, target); status != kOk) return status;
                if (!store.InMemory() && !store.Write(element * 4, line.data(), line.size() * sizeof(float))) {
                    return kTempCannotWrite;
                }
                (void)frame_.PumpAndCheckStop();
            }
            if (slicesIn_) {
                if (const int status = frame_.CloseInputSlice(); status != kOk) return status;
            }
        }
        return kOk;
    }

    int ReadChannelLine(int c, int y, std::span<float> line) {
        // FITS -32 cubes by channels are read bottom up.
        return frame_.ReadChannelLine(c, reversedIn_ ? ly_ - 1 - y : y, ly_, line);
    }

    // Phase 2: image rows of spectra gathered from the lz planes, a batch of
    // rows at a time: from a file, the batch's lines of one plane are
    // contiguous, so each plane costs one read per batch.
    int Gather(OrderingStore& store) {
        const std::size_t rowValues = Size(lx_) * Size(lz_);
        const int batchRows = store.InMemory() ? std::max(ly_, 1) : BatchRows(rowValues, ly_);
        const std::size_t planeValues = Size(lx_) * Size(store.InMemory() ? ly_ : batchRows);
        std::vector<float> planes(store.InMemory() ? 0 : planeValues * Size(lz_));
        std::vector<float> row(rowValues);
        frame_.RestartClock();
        for (int y0 = 0; y0 < ly_; y0 += batchRows) {
            const int count = std::min(batchRows, ly_ - y0);
            if (!store.InMemory()) {
                if (const int status = LoadPlanes(store, y0, count, planes.data(), planeValues); status != kOk) {
                    return status;
                }
            }
            const float* first = store.InMemory() ? store.Floats() + Size(y0) * Size(lx_) : planes.data();
            const std::int16_t* first16 = store.InMemory() ? store.Values16() + Size(y0) * Size(lx_) : nullptr;
            for (int r = 0; r < count; ++r) {
                const int y = y0 + r;
                if (frame_.PumpAndCheckStop()) return ConversionFrame::kStopped;
                if (y > 0) {
                    if ((y + 1) % 10 == 0) frame_.Counter(ProgressField::kDoneLines, y + 1, ly_);
                    frame_.ShowEstimate(y, ly_, 1);
                }
                const std::size_t line = Size(r) * Size(lx_);
                if (zynIn_ && store.InMemory()) {
                    Transpose(first16 + line, planeValues, Size(lz_), Size(lx_), row.data(), Size(lz_),
                              [](std::int16_t v) { return static_cast<float>(v); });
                } else {
                    Transpose(first + line, planeValues, Size(lz_), Size(lx_), row.data(), Size(lz_));
                }
                if (const int status = WriteRow(y, row); status != kOk) return status;
            }
        }
        return kOk;
    }

    int LoadPlanes(OrderingStore& store, int y0, int count, float* planes, std::size_t planeValues) {
        const std::size_t values = Size(lx_) * Size(count);
        for (int c = 0; c < lz_; ++c) {
            const std::int64_t element = (std::int64_t{c} * ly_ + y0) * lx_;
            float* plane = planes + Size(c) * planeValues;
            if (!zynIn_) {
                if (!store.Read(element * 4, plane, values * sizeof(float))) return kTempCannotRead;
                continue;
            }
            bytes_.resize(values * 2);
            if (!store.Read(element * 2, bytes_.data(), bytes_.size())) return kTempCannotRead;
            for (std::size_t i = 0; i < values; ++i) {
                std::int16_t v = 0;
                std::memcpy(&v, &bytes_[i * 2], 2);
                plane[i] = static_cast<float>(v);
            }
        }
        return kOk;
    }

    int WriteRow(int y, std::span<float> row) {
        frame_.Normalise(row, fitsOut_);
        return frame_.WriteSpectra(0, y, row);
    }

    ConversionFrame& frame_;
    ConversionJob& job_;
    DataFileTable& table_;
    int lx_ = 0, ly_ = 0, lz_ = 0;
    const bool slicesIn_ = job_.conversionKind == ConversionKind::kSlices3D;
    const bool zynIn_ = InputFamily(job_.tin) == FormatFamily::kZyn;
    const bool reversedIn_ = ReadsLinesReversed(job_);
    // FITS outputs get their true extremes, which this routine never wrote.
    const bool fitsOut_ = IsFitsImageOutputCode(job_.tout);
    std::vector<std::uint8_t> bytes_;
};

class SpectraToChannels {
public:
    SpectraToChannels(Context& context, ConversionFrame& frame)
        : frame_(frame), job_(context.job) {}

    EngineResult Run() {
        // In memory a Zyn output's cube is kept as the 16-bit values the
        // encoder codes; its file holds the floats.
        const std::int64_t values = std::int64_t{lx_} * ly_ * lz_;
        OrderingStore store(values * (zynOut_ ? 2 : 4), values * 4, job_.memoryBudget, DirectoryOfPath(job_.fout));
        frame_.Start(lx_, ly_, lz_, "Sorting Sp/Ch...", true);
        if (!store.IsOpen()) return frame_.Fail(kTempCannotCreate);
        int status = Spread(store);
        if (status != kOk) return frame_.EndEarly(status);

        frame_.Bar(2, 100);
        frame_.Text(ProgressField::kDonePercent, "100%");
        frame_.Status("Writing Sp/Ch...");
        status = zynOut_ ? EncodeZynOutput(store) : WriteChannels(store);
        if (status != kOk) return frame_.EndEarly(status);
        frame_.ShowFinished(ly_);
        if (fitsCubeOut_) {
            if (status = frame_.WriteDataMinMax(); status != kOk) return frame_.Fail(status);
        }
        return frame_.Complete();
    }

private:
    // Phase 1: each image row of spectra is read once and spread over the
    // channel planes: in memory straight to their place, to a file through
    // the planes of a batch of rows, each plane then one contiguous write.
    int Spread(OrderingStore& store) {
        const std::size_t rowValues = Size(lx_) * Size(lz_);
        const int batchRows = store.InMemory() ? std::max(ly_, 1) : BatchRows(rowValues, ly_);
        const std::size_t planeValues = Size(lx_) * Size(store.InMemory() ? ly_ : batchRows);
        std::vector<float> row(rowValues);
        std::vector<float> planes(store.InMemory() ? 0 : planeValues * Size(lz_));
        float* target = store.InMemory() ? store.Floats() : planes.data();
        frame_.RestartClock();
        for (int y0 = 0; y0 < ly_; y0 += batchRows) {
            const int count = std::min(batchRows, ly_ - y0);
            for (int r = 0; r < count; ++r) {
                const int y = y0 + r;
                if (y > 0) {
                    if ((y + 1) % 20 == 0) frame_.Counter(ProgressField::kDoneLines, y + 1, ly_);
                    frame_.ShowEstimate(y, ly_, 2);
                }
                if (frame_.StopRequested()) return ConversionFrame::kStopped;
                if (const int status = ReadRow(y, row); status != kOk) return status;
                // The encoder takes the store as it stands: a Zyn output is
                // normalised (and counted) on its way in.
                if (zynOut_) frame_.Normalise(row);
                const std::size_t line = Size(store.InMemory() ? y : r) * Size(lx_);
                if (zynOut_ && store.InMemory()) {
                    Transpose(row.data(), Size(lz_), Size(lx_), Size(lz_), store.Values16() + line, planeValues,
                              ZynValueOf);
                } else {
                    Transpose(row.data(), Size(lz_), Size(lx_), Size(lz_), target + line, planeValues);
                }
                (void)frame_.PumpAndCheckStop();
            }
            if (!store.InMemory()) {
                if (const int status = WritePlanes(store, planes.data(), planeValues, y0, count); status != kOk) {
                    return status;
                }
            }
        }
        return kOk;
    }

    int ReadRow(int y, std::span<float> row) {
        return frame_.ReadSpectra(0, y, row);
    }

    int WritePlanes(OrderingStore& store, const float* planes, std::size_t planeValues, int y0, int count) {
        const std::size_t values = Size(lx_) * Size(count);
        for (int c = 0; c < lz_; ++c) {
            const std::int64_t element = (std::int64_t{c} * ly_ + y0) * lx_;
            if (!store.Write(element * 4, planes + Size(c) * planeValues, values * sizeof(float))) {
                return kTempCannotWrite;
            }
        }
        return kOk;
    }

    // Phase 2 for a Zyn output: the encoder codes the store, in memory or in its file.
    int EncodeZynOutput(OrderingStore& store) {
        frame_.Status("Coding the compressed file...");
        const auto header = MakeZynNewHeader(lx_, ly_, lz_, job_.commentText);
        const int out = job_.rawOutputHandle.Get();
        if (!header || !SeekIfNeeded(out, 0) || !WriteExact(out, header->data(), header->size())) {
            return kZynCannotWrite;
        }
        ZynProgressAdapter progress(frame_);
        const std::int64_t count = std::int64_t{lx_} * ly_ * lz_;
        const std::size_t inMemory = store.InMemory() ? static_cast<std::size_t>(count) : 0;
        const std::span<const std::int16_t> values(store.Values16(), inMemory);
        const int status =
            store.InMemory() ? EncodeZyn(values, out, progress) : EncodeZyn(store.Fd(), out, count, progress);
        if (frame_.StopRequested()) return ConversionFrame::kStopped;
        if (status != kOk) return status;
        frame_.Bar(2, 100);
        frame_.Counter(ProgressField::kDoneChannels, count, count);
        return kOk;
    }

    // Phase 2: the planes' lines in order, to the output or its slices.
    int WriteChannels(OrderingStore& store) {
        std::vector<float> line(Size(lx_));
        frame_.RestartClock();
        for (int c = 0; c < lz_; ++c) {
            if (slicesOut_) {
                if (const int status = frame_.CreateOutputSlice(c, lx_, ly_); status != kOk) return status;
            }
            for (int y = 0; y < ly_; ++y) {
                if (c > 0 && y > 0) {
                    frame_.Counter(ProgressField::kDoneChannels, c + 1, lz_);
                    if ((y + 1) % 20 == 0) frame_.Counter(ProgressField::kDoneLines, y + 1, ly_);
                    frame_.ShowEstimate(static_cast<double>(c) * ly_ + y, static_cast<double>(lz_) * ly_, 1);
                }
                if (frame_.StopRequested()) return ConversionFrame::kStopped;
                const std::int64_t element = (std::int64_t{c} * ly_ + y) * lx_;
                std::span<float> values(line);
                if (store.InMemory()) {
                    values = std::span<float>(store.Floats() + element, line.size());
                } else {
                    const std::uint8_t* bytes = store.View(element * 4, line.size() * sizeof(float));
                    if (bytes == nullptr) return kTempCannotRead;
                    std::memcpy(line.data(), bytes, line.size() * sizeof(float));
                }
                frame_.Normalise(values, fitsCubeOut_);
                if (const int status = WriteChannelLine(c, y, values); status != kOk) return status;
                (void)frame_.PumpAndCheckStop();
            }
            if (slicesOut_) {
                if (const int status = frame_.FinishOutputSlice(); status != kOk) return status;
            }
        }
        frame_.Counter(ProgressField::kDoneChannels, lz_, lz_);
        return kOk;
    }

    int WriteChannelLine(int c, int y, std::span<float> line) {
        // FITS -32 cubes by channels are written bottom up.
        return frame_.WriteChannelLine(c, reversedOut_ ? ly_ - 1 - y : y, ly_, line);
    }

    ConversionFrame& frame_;
    ConversionJob& job_;
    const int lx_ = job_.inputLx;
    const int ly_ = job_.inputLy;
    const int lz_ = job_.inputLz;
    const bool slicesOut_ = job_.conversionKind == ConversionKind::k3DSlices;
    const bool zynOut_ = OutputFamily(job_.tout) == FormatFamily::kZyn;
    const bool reversedOut_ = WritesLinesReversed(job_);
    // Every FITS cube gets its true extremes, not only FITS -32 ones: left at
    // 0.0 they would claim an empty range.
    const bool fitsCubeOut_ = !slicesOut_ && IsFitsCubeByChannelsOutputCode(job_.tout);
};

}  // namespace

EngineResult ConvertChannelsToSpectra(Context& context) {
    ConversionFrame frame(context);
    try {
        ChannelsToSpectra routine(context, frame);
        return routine.Run();
    } catch (const std::bad_alloc&) {
        return frame.Fail(kNoMemory);
    }
}

EngineResult ConvertSpectraToChannels(Context& context) {
    ConversionFrame frame(context);
    try {
        SpectraToChannels routine(context, frame);
        return routine.Run();
    } catch (const std::bad_alloc&) {
        return frame.Fail(kNoMemory);
    }
}

}  // namespace kvw
