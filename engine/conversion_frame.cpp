#include "engine/conversion_frame.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/fits_header_route.h"
#include "filesys/data_access.h"
#include "filesys/detection.h"
#include "filesys/file_io.h"
#include "filesys/fits_access.h"
#include "filesys/format_catalogue.h"
#include "filesys/input_file.h"
#include "filesys/raw_layout.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// runMin and runMax start beyond any defined value; a file whose values are all
// blank keeps them as its extremes.
constexpr float kRunMinStart = 3.1e38f;
constexpr float kRunMaxStart = -3.1e38f;

bool ByChannels(FormatCode code) { return code >= 0 && code < kFormatCodeCount && kOutputByChannels[code] == 1; }

// The library kind of a slice's file, or kNoSliceKind for a raw slice.
constexpr int kNoSliceKind = -1;
int SliceOutputKind(FormatCode tout) {
    if (!IsLibraryCode(tout) || ByChannels(tout)) return kNoSliceKind;
    return kOutputFileKind[tout];
}

}  // namespace

bool IsLibraryCode(FormatCode code) {
    const FormatFamily family = OutputFamily(code);
    return family == FormatFamily::kNative || family == FormatFamily::kOld || family == FormatFamily::kFits;
}
// Swapped native outputs are plain native ones by the time a routine runs.
bool IsLibraryImageCode(FormatCode code) {
    return IsLibraryCode(code) && !ByChannels(code) && !IsSwappedNativeOutput(code);
}
bool IsFitsImageOutputCode(FormatCode code) { return OutputFamily(code) == FormatFamily::kFits && !ByChannels(code); }
bool IsFitsCubeByChannelsOutputCode(FormatCode code) {
    return OutputFamily(code) == FormatFamily::kFits && ByChannels(code);
}

ConversionFrame::ConversionFrame(Context& context) : context_(context) {
    ResetMinMax();
    ConversionReport& report = context.job.report;
    report = ConversionReport{};
    if (const FormatDescriptor* output = OutputFormat(context.job.tout)) report.integer = output->integer;
}

void ConversionFrame::Start(int lx, int ly, int lz, std::string_view phaseText, bool secondBar) {
    context_.job.stopRequested = 0;
    lx_ = lx;
    lz_ = lz;
    outputValues_ = static_cast<std::size_t>(std::max(lx, 0)) * static_cast<std::size_t>(std::max(ly, 0)) *
                    static_cast<std::size_t>(std::max(lz, 1));
    char text[96];
    if (lz > 0) {
        std::snprintf(text, sizeof text, "lx= %d,  ly=%d,  lz=%d", lx, ly, lz);
    } else {
        std::snprintf(text, sizeof text, "lx= %d,  ly=%d", lx, ly);
    }
    Frontend& fe = frontend();
    fe.SetProgressText(ProgressField::kDimensions, text);
    fe.SetProgressText(ProgressField::kStatus, phaseText);
    fe.SetProgressControlVisible(ProgressControl::kOkButton, false);
    fe.SetProgressControlVisible(ProgressControl::kAbortButton, true);
    fe.SetProgressControlVisible(ProgressControl::kSecondBar, secondBar);
    fe.RepaintProgress();
    clock_.Restart();
}

void ConversionFrame::ShowEstimate(double done, double total, int bar) {
    if (done <= 0) return;
    const float elapsed = Elapsed();
    const auto estimated = static_cast<float>(total * elapsed / done);
    ShowProgress(frontend(), context_.progress, estimated, elapsed, bar, 0);
}

void ConversionFrame::ShowFinal(int bar) {
    const float elapsed = Elapsed();
    ShowProgress(frontend(), context_.progress, elapsed, elapsed, bar, 1);
}

void ConversionFrame::ShowFinished(int ly) {
    Counter(ProgressField::kDoneLines, ly, ly);
    ShowFinal();
    Bar(1, 100);
}

void ConversionFrame::Counter(ProgressField field, long long done, long long total) {
    // The routines count every line; a counter already showing these numbers
    // is left as it is rather than formatted again.
    std::optional<std::pair<long long, long long>>& shown = shownCounters_[static_cast<std::size_t>(field)];
    if (shown == std::pair{done, total}) return;
    shown = std::pair{done, total};
    char text[64];
    std::snprintf(text, sizeof text, "%lld/%lld", done, total);
    frontend().SetProgressText(field, text);
}

void ConversionFrame::Status(std::string_view text) { Text(ProgressField::kStatus, text); }
void ConversionFrame::Text(ProgressField field, std::string_view text) {
    shownCounters_[static_cast<std::size_t>(field)].reset();
    frontend().SetProgressText(field, text);
}
void ConversionFrame::Bar(int bar, int percent) { frontend().SetProgressBar(bar, percent); }

bool ConversionFrame::PumpAndCheckStop() {
    frontend().ProcessPendingEvents(context_.job);
    // Every few milliseconds the disk is set to work on what the output has
    // so far; left to the end, the flush alone took longer than copying the
    // bytes. Larger outputs are left to the system's own writeback, which
    // starts by itself beyond a share of the memory: started from here as
    // well, it only made the job wait for the disk (a 2.5 GiB reorder through
    // its ordering file took 1.6 times as long).
    if (outputValues_ > kWritebackLargestValues || ++pumpsSinceClock_ % kPumpsPerClock != 0) return StopRequested();
    if (const auto now = std::chrono::steady_clock::now(); now >= nextWriteback_) {
        context_.job.output.StartWriteback();
        nextWriteback_ = now + kWritebackInterval;
    }
    return StopRequested();
}

void ConversionFrame::Normalise(std::span<float> values, bool trackMinMax) {
    const float a = context_.job.a;
    const float b = context_.job.b;
    const float blank = context_.table.blank;
    if (a != 1.0f || b != 0.0f) {
        for (float& v : values) {
            if (v > blank) v = v * a + b;
        }
    }
    const ConversionReport::Extremes extremes = context_.job.report.Count(values, blank);
    if (trackMinMax) MergeMinMax(extremes);
}

void ConversionFrame::ResetMinMax() {
    runMin_ = kRunMinStart;
    runMax_ = kRunMaxStart;
}

void ConversionFrame::MergeMinMax(const ConversionReport::Extremes& extremes) {
    if (!extremes.any) return;
    if (extremes.min < runMin_) runMin_ = extremes.min;
    if (extremes.max > runMax_) runMax_ = extremes.max;
}

void ConversionFrame::TrackMinMax(std::span<const float> values) {
    MergeMinMax(ConversionReport::DefinedExtremes(values, context_.table.blank));
}

int ConversionFrame::WriteDataMinMax() {
    if (const int status = FlushLines(); status != kOk) return status;
    return ModifyFitsParameters(context_.table, kOutputSlot, runMin_, runMax_);
}

// Runs that grow in file order go out every 4 MiB. Runs that grow toward the
// start of the file (FITS rows, bottom up) are gathered while the job's memory
// budget allows, so that a whole image or cube goes out in file order: CFITSIO
// fills the gap before a write beyond the end of the file with zeros, which
// wrote an output from its last rows twice over.
int ConversionFrame::PutLine(int line, std::span<float> values) {
    return PutRun(LineStartValue(table().Slot(kOutputSlot), line), RunOrigin{false, 0, line}, values);
}

int ConversionFrame::PutSpectra(int x, int y, std::span<float> values) {
    return PutRun(SpectrumStartValue(table().Slot(kOutputSlot), x, y), RunOrigin{true, x, y}, values);
}

int ConversionFrame::PutRun(std::int64_t start, RunOrigin origin, std::span<float> values) {
    constexpr std::size_t kRunValues = std::size_t{1} << 20;
    if (!lineBuffer_) {
        // Half the budget's floats, each way from the middle; pages that no
        // line reaches are never touched.
        const auto budgetValues = static_cast<std::size_t>(std::max<std::int64_t>(context_.job.memoryBudget, 0)) / 8;
        const std::size_t room = std::max(kRunValues / 2, std::min(outputValues_, budgetValues));
        lineBuffer_ = LargeBuffer(2 * room);
        lineCapacity_ = 2 * room;
        if (!lineBuffer_) {
            lineBuffer_ = LargeBuffer(kRunValues);
            lineCapacity_ = kRunValues;
            if (!lineBuffer_) return kNoMemory;
        }
    }
    const std::size_t n = values.size();
    if (n > lineCapacity_ / 2) {
        if (const int status = FlushLines(); status != kOk) return status;
        return WriteRun(origin, values);
    }
    const auto held = static_cast<std::int64_t>(linesEnd_ - linesBegin_);
    const bool appends = held > 0 && start == linesStart_ + held && linesEnd_ + n <= lineCapacity_ &&
                         static_cast<std::size_t>(held) + n <= kRunValues && origin.spectra == runOrigin_.spectra;
    const bool prepends = held > 0 && start + static_cast<std::int64_t>(n) == linesStart_ && linesBegin_ >= n &&
                          origin.spectra == runOrigin_.spectra;
    if (held > 0 && !appends && !prepends) {
        if (const int status = FlushLines(); status != kOk) return status;
    }
    if (linesEnd_ == linesBegin_) {
        // A new run starts in the middle, free to grow either way.
        linesBegin_ = linesEnd_ = lineCapacity_ / 2;
    }
    if (appends || linesEnd_ == linesBegin_) {
        if (linesEnd_ == linesBegin_) linesStart_ = start, runOrigin_ = origin;
        std::copy(values.begin(), values.end(), lineBuffer_.Get() + linesEnd_);
        linesEnd_ += n;
    } else {
        linesBegin_ -= n;
        std::copy(values.begin(), values.end(), lineBuffer_.Get() + linesBegin_);
        linesStart_ = start, runOrigin_ = origin;
    }
    return kOk;
}

int ConversionFrame::WriteRun(RunOrigin origin, std::span<float> values) {
    const auto count = static_cast<int>(values.size());
    if (origin.spectra) return WriteSpectrum3D(table(), kOutputSlot, origin.x, origin.y, count, values.data());
    return WriteLine2D(table(), kOutputSlot, origin.y, count, values.data(), 0);
}

int ConversionFrame::FlushLines() {
    if (linesEnd_ == linesBegin_) return kOk;
    const std::span<float> run(lineBuffer_.Get() + linesBegin_, linesEnd_ - linesBegin_);
    linesBegin_ = linesEnd_ = 0;
    return WriteRun(runOrigin_, run);
}

// Library input lines come from a window of up to 4 MiB of the file, read in
// one call once the lines are seen to run on in the file, forward or (FITS
// rows, bottom up) backward; a line read any other way, or a window that
// cannot be read, goes to the file alone, so a failure shows at the same line.
int ConversionFrame::GetLine(int line, std::span<float> values) {
    constexpr std::int64_t kWindowValues = std::int64_t{1} << 20;
    const FileSlot& slot = table().Slot(kInputSlot);
    const auto n = static_cast<std::int64_t>(values.size());
    const std::int64_t start = LineStartValue(slot, line);
    const bool forward = start == lastLineEnd_;
    const bool backward = start + n == lastLineStart_;
    lastLineStart_ = start;
    lastLineEnd_ = start + n;
    if (start >= windowStart_ && start + n <= windowStart_ + static_cast<std::int64_t>(window_.size())) {
        std::copy_n(window_.begin() + (start - windowStart_), n, values.begin());
        return kOk;
    }
    const std::int64_t total = std::int64_t{slot.lx} * slot.ly * std::max(slot.lz, 1);
    // Backward runs stay in their plane: the rows of a FITS plane run bottom
    // up, but the planes follow each other upward.
    const std::int64_t planeValues = std::int64_t{slot.lx} * slot.ly;
    const std::int64_t planeStart = slot.ly > 0 ? line / slot.ly * planeValues : 0;
    if ((forward || backward) && n > 0 && n <= kWindowValues / 2 && start >= 0 && start + n <= total) {
        const std::int64_t from = forward ? start : std::max(planeStart, start + n - kWindowValues);
        const std::int64_t to = forward ? std::min(total, start + kWindowValues) : start + n;
        window_.resize(static_cast<std::size_t>(to - from));
        if (ReadRun2D(table(), kInputSlot, from, static_cast<int>(to - from), window_.data()) == kOk) {
            windowStart_ = from;
            std::copy_n(window_.begin() + (start - from), n, values.begin());
            return kOk;
        }
        window_.clear();
    }
    return ReadLine2D(table(), kInputSlot, line, static_cast<int>(n), values.data(), 0);
}

void ConversionFrame::ForgetInputLines() {
    window_.clear();
    lastLineStart_ = lastLineEnd_ = -1;
}

int ConversionFrame::ReadInput(std::int64_t valueOffset, std::span<float> values) {
    if (!rawInput_) rawInput_.emplace(context_.job.rawInputHandle.Get(), context_.job.tin);
    return rawInput_->Read(valueOffset, values);
}

int ConversionFrame::WriteOutput(std::int64_t valueOffset, std::span<const float> values) {
    if (!rawOutput_) rawOutput_.emplace(context_.job.rawOutputHandle.Get(), context_.job.tout);
    return rawOutput_->Write(valueOffset, values);
}

std::string ConversionFrame::SelectSliceFile(int channel) {
    const SliceList& list = context_.slices;
    const std::string name = SliceFileName(list, channel, context_.job.cfht == 1, lz_);
    Status(name);
    return SlicePath(list, name);
}

int ConversionFrame::OpenInputSlice(int channel) {
    ConversionJob& job = context_.job;
    ForgetInputLines();
    const std::string path = SelectSliceFile(channel);
    if (IsLibraryImageCode(job.tin)) {
        FileTypeInfo type;
        if (const int status = GetFileType(table(), path, type); status != kOk) return status;
        job.commentText = type.comment;
        if (const int status = Assign2D(table(), kInputSlot, type.lx, type.ly, job.commentText, path); status != kOk) {
            return status;
        }
        int lx = 0, ly = 0, lz = 0, handle = 0;
        return OpenFile(table(), kInputSlot, type.kind, lx, ly, lz, handle, job.commentText);
    }
    sliceFile_ = OpenExistingFile(path, FileAccess::kReadOnly, InputFiles::kRegularOrDevice);
    if (!sliceFile_.IsOpen()) return kOpenCannotReopen;
    rawInput_.emplace(sliceFile_.Get(), job.tin);
    return kOk;
}

int ConversionFrame::CloseInputSlice() {
    ForgetInputLines();
    if (IsLibraryImageCode(context_.job.tin)) return CloseFile(table(), kInputSlot, false);
    rawInput_.reset();
    sliceFile_.Reset();
    return kOk;
}

int ConversionFrame::CreateOutputSlice(int channel, int lx, int ly) {
    ConversionJob& job = context_.job;
    std::string path;
    if (const int status = job.output.Stage(SelectSliceFile(channel), path); status != kOk) return status;
    ResetMinMax();
    const int kind = SliceOutputKind(job.tout);
    if (kind != kNoSliceKind) {
        if (const int status = Assign2D(table(), kOutputSlot, lx, ly, job.commentText, path); status != kOk) {
            return status;
        }
        // Slices of code 22 are swapped native files like any code-22 output,
        // whatever an earlier command left in the slot.
        table().Slot(kOutputSlot).swapped = IsSwappedNativeOutput(job.tout) ? 1 : 0;
        int handle = 0;
        if (const int status = CreateFile(table(), kOutputSlot, kind, handle); status != kOk) return status;
        return CarryInputHeader(context_, channel);
    }
    sliceFile_.Reset(CreateReadWrite(path));
    if (!sliceFile_.IsOpen()) return kCreateCannotCreate;
    rawOutput_.emplace(sliceFile_.Get(), job.tout);
    return kOk;
}

int ConversionFrame::FinishOutputSlice() {
    const int tout = context_.job.tout;
    if (IsFitsImageOutputCode(tout)) {
        if (const int status = WriteDataMinMax(); status != kOk) return status;
    }
    if (SliceOutputKind(tout) != kNoSliceKind) {
        if (const int status = FlushLines(); status != kOk) return status;
        return CloseFile(table(), kOutputSlot, false);
    }
    const int flushed = rawOutput_ ? rawOutput_->Flush() : kOk;
    rawOutput_.reset();
    if (!sliceFile_.Reset()) return kWrite2DCannotWrite;
    return flushed;
}

int ConversionFrame::ReadSliceLine(int y, std::span<float> line) {
    const int tin = context_.job.tin;
    const int lx = static_cast<int>(line.size());
    if (IsLibraryImageCode(tin)) return GetLine(y, line);
    return ReadInput(std::int64_t{y} * lx, line);
}

int ConversionFrame::ReadChannelLine(int c, int y, int ly, std::span<float> line) {
    const ConversionJob& job = context_.job;
    if (job.conversionKind == ConversionKind::kSlices3D) return ReadSliceLine(y, line);
    const int lx = static_cast<int>(line.size());
    if (IsLibraryCode(job.tin)) return GetLine(c * ly + y, line);
    return ReadInput((std::int64_t{c} * ly + y) * lx, line);
}

int ConversionFrame::WriteChannelLine(int c, int y, int ly, std::span<float> line) {
    const ConversionJob& job = context_.job;
    if (job.conversionKind == ConversionKind::k3DSlices) return WriteSliceLine(y, line);
    if (IsLibraryCode(job.tout)) return PutLine(c * ly + y, line);
    return WriteOutput((std::int64_t{c} * ly + y) * static_cast<std::int64_t>(line.size()), line);
}

// Every format stores the lx spectra of a row one after the other.
int ConversionFrame::ReadSpectra(int x, int y, std::span<float> values) {
    const int count = static_cast<int>(values.size());
    if (IsLibraryImageCode(context_.job.tin)) return ReadSpectrum3D(table(), kInputSlot, x, y, count, values.data());
    return ReadInput((std::int64_t{y} * lx_ + x) * lz_, values);
}

int ConversionFrame::WriteSpectra(int x, int y, std::span<float> values) {
    if (IsLibraryImageCode(context_.job.tout)) return PutSpectra(x, y, values);
    return WriteOutput((std::int64_t{y} * lx_ + x) * lz_, values);
}

int ConversionFrame::WriteSliceLine(int y, std::span<float> line) {
    const int tout = context_.job.tout;
    const int lx = static_cast<int>(line.size());
    if (SliceOutputKind(tout) == kNoSliceKind) return WriteOutput(std::int64_t{y} * lx, line);
    TrackMinMax(line);
    return PutLine(y, line);
}

EngineResult ConversionFrame::Complete() {
    if (const int status = FlushLines(); status != kOk) return Fail(status);
    if (rawOutput_) {
        if (const int status = rawOutput_->Flush(); status != kOk) return Fail(status);
    }
    if (const int status = CloseAllFiles(table()); status != kOk) return Fail(status);
    if (!context_.job.rawOutputHandle.Reset()) return Fail(kWrite2DCannotWrite);
    // Every file is closed and complete: only now do the outputs take their names.
    if (const int status = context_.job.output.Commit(); status != kOk) return Fail(status);
    Status("Terminated");
    frontend().SetStatusColour(StatusColour::kGreen);
    frontend().ShowConversionReport(context_.job);
    return CommonEnd(EngineResult::kCompleted);
}

EngineResult ConversionFrame::Fail(int code) {
    ReportLibraryError(context_, code);
    Status("Terminated");
    frontend().SetStatusColour(StatusColour::kGreen);
    return CommonEnd(EngineResult::kFailed);
}

EngineResult ConversionFrame::Abort() {
    (void)CloseFile(table(), kOutputSlot, true);  // the output is going anyway
    Status("Aborted by user");
    frontend().SetStatusColour(StatusColour::kRed);
    return CommonEnd(EngineResult::kAborted);
}

EngineResult ConversionFrame::CommonEnd(EngineResult result) {
    ConversionJob& job = context_.job;
    (void)CloseAllFiles(table());
    job.rawOutputHandle.Reset();
    job.rawInputHandle.Reset();
    rawInput_.reset();
    rawOutput_.reset();
    linesBegin_ = linesEnd_ = 0;
    sliceFile_.Reset();
    // Whatever ended the run before its outputs were committed, they go, and
    // an output that existed before is left as it was.
    job.output.Discard();
    Frontend& fe = frontend();
    fe.SetProgressControlVisible(ProgressControl::kOkButton, true);
    fe.SetProgressControlVisible(ProgressControl::kAbortButton, false);
    fe.RepaintProgress();
    return result;
}

}  // namespace kvw
