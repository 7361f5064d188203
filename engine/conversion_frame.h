#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/context.h"
#include "engine/engine_result.h"
#include "engine/large_buffer.h"
#include "engine/raw_stream.h"
#include "filesys/file_descriptor.h"
#include "filesys/format_catalogue.h"

// What the five conversion routines share: set-up, progress, abort, value
// normalisation, raw transfers, DATAMIN/DATAMAX, slice files and the endings.
// A routine holds one frame for its run and leaves through Complete, Fail or
// Abort, which all pass through the common end.
namespace kvw {

// What the routines ask of a code. Library codes (native, old, FITS) go
// through a slot of the data file table, the others (raw, Zyn) through the
// job's own handles.
[[nodiscard]] bool IsLibraryCode(FormatCode code);
[[nodiscard]] bool IsLibraryImageCode(FormatCode code);  // by spectra, or an image
[[nodiscard]] bool IsFitsImageOutputCode(FormatCode code);
[[nodiscard]] bool IsFitsCubeByChannelsOutputCode(FormatCode code);

class ConversionFrame {
public:
    explicit ConversionFrame(Context& context);
    ConversionFrame(const ConversionFrame&) = delete;
    ConversionFrame& operator=(const ConversionFrame&) = delete;

    // Start of a run: stopRequested cleared, the dimension and phase texts set,
    // OK hidden and Abort shown, the second bar shown for two-phase routines,
    // the window repainted and the clock started. lz 0 means an image.
    void Start(int lx, int ly, int lz, std::string_view phaseText, bool secondBar);
    void RestartClock() { clock_.Restart(); }
    [[nodiscard]] float Elapsed() const { return clock_.Seconds(); }

    // The estimate after `done` of `total` units of the phase; nothing while
    // no unit is done.
    void ShowEstimate(double done, double total, int bar);
    void ShowFinal(int bar = 1);
    // The common last display of a run: lines ly/ly, the final times, bar 1 full.
    void ShowFinished(int ly);
    void Counter(ProgressField field, long long done, long long total);
    void Status(std::string_view text);
    void Text(ProgressField field, std::string_view text);
    void Bar(int bar, int percent);

    // Lets the front end handle events; true when the user asked to stop.
    [[nodiscard]] bool PumpAndCheckStop();
    [[nodiscard]] bool StopRequested() const { return context_.job.stopRequested == 1; }

    // new value = a*value + b for every defined value, unless a = 1 and b = 0.
    // Every value a routine writes passes here once, so here they are counted
    // for the job's report, and with `trackMinMax` for DATAMIN/DATAMAX too.
    void Normalise(std::span<float> values, bool trackMinMax = false);
    void ResetMinMax();
    void TrackMinMax(std::span<const float> values);
    // DATAMIN and DATAMAX of the FITS output in slot 1. Returns a status.
    [[nodiscard]] int WriteDataMinMax();

    // Values of the raw input and output at absolute value offsets, converted
    // from or to floats by the raw layout of tin / tout: the job's raw files,
    // or the current slice while a raw slice is open. Return 0, 99 (cannot
    // position) or 92 (short read) for reads, 0, 81 or 82 for writes; a write
    // may fail late, at the latest when the file is finished or the run
    // completes.
    [[nodiscard]] int ReadInput(std::int64_t valueOffset, std::span<float> values);
    [[nodiscard]] int WriteOutput(std::int64_t valueOffset, std::span<const float> values);

    // Line `line` of the library output in slot 1 (c*ly + y of a cube by
    // channels, y of an image), or spectra from (x, y) of a cube by spectra.
    // Values that continue each other in the file go out together: runs in
    // file order up to 4 MiB in one call, runs toward the start of the file
    // up to half the memory budget. A status may thus belong to earlier
    // values, and the rest goes out with FlushLines, which WriteDataMinMax,
    // FinishOutputSlice and Complete call first.
    [[nodiscard]] int PutLine(int line, std::span<float> values);
    [[nodiscard]] int PutSpectra(int x, int y, std::span<float> values);
    [[nodiscard]] int FlushLines();

    // Slice sets: channel c's file, opened in slot 0 (library) or on its own
    // descriptor (raw), or created in slot 1 / on its own descriptor.
    [[nodiscard]] std::string SelectSliceFile(int channel);
    [[nodiscard]] int OpenInputSlice(int channel);
    [[nodiscard]] int CloseInputSlice();
    [[nodiscard]] int CreateOutputSlice(int channel, int lx, int ly);
    [[nodiscard]] int FinishOutputSlice();
    [[nodiscard]] int SliceFd() const { return sliceFile_.Get(); }
    // Line y of the current input / output slice, whatever its format. An
    // output line in a library format also counts for DATAMIN/DATAMAX.
    [[nodiscard]] int ReadSliceLine(int y, std::span<float> line);
    [[nodiscard]] int WriteSliceLine(int y, std::span<float> line);

    // The line source and sink of the cube routines, whatever the input and
    // output are (a slice set, a library file, a raw file): line y, as the
    // file stores it, of channel c of a cube by channels of ly lines a plane;
    // and the spectra of pixels x, x+1 ... of row y of a cube by spectra (of
    // the dimensions given to Start), as many as `values` holds.
    [[nodiscard]] int ReadChannelLine(int c, int y, int ly, std::span<float> line);
    [[nodiscard]] int WriteChannelLine(int c, int y, int ly, std::span<float> line);
    [[nodiscard]] int ReadSpectra(int x, int y, std::span<float> values);
    [[nodiscard]] int WriteSpectra(int x, int y, std::span<float> values);

    // Endings. Complete closes every file ("Terminated" in green); Fail shows
    // the code in the library error dialog; Abort deletes the output ("Aborted
    // by user" in red).
    [[nodiscard]] EngineResult Complete();
    [[nodiscard]] EngineResult Fail(int code);
    [[nodiscard]] EngineResult Abort();
    // The phases of a routine pass a stop up as this status; EndEarly ends
    // the run by Abort for it and by Fail for any other status.
    static constexpr int kStopped = -1;
    [[nodiscard]] EngineResult EndEarly(int status) { return status == kStopped ? Abort() : Fail(status); }

    Context& context() { return context_; }
    ConversionJob& job() { return context_.job; }
    DataFileTable& table() { return context_.table; }
    Frontend& frontend() { return context_.frontend; }

private:
    EngineResult CommonEnd(EngineResult result);
    void MergeMinMax(const ConversionReport::Extremes& extremes);

    Context& context_;
    Stopwatch clock_;
    static constexpr std::chrono::milliseconds kWritebackInterval{10};
    static constexpr std::size_t kWritebackLargestValues = std::size_t{1} << 28;  // 1 GiB of floats
    std::chrono::steady_clock::time_point nextWriteback_{};
    // The routines pump every line, thousands of times in 10 ms.
    static constexpr unsigned kPumpsPerClock = 16;
    unsigned pumpsSinceClock_ = 0;
    // What Counter last showed in each field, until Text replaces it.
    std::array<std::optional<std::pair<long long, long long>>, kProgressFieldCount> shownCounters_{};
    int lx_ = 0;
    int lz_ = 0;
    float runMin_ = 0.0f;
    float runMax_ = 0.0f;
    FileDescriptor sliceFile_;
    std::optional<RawReader> rawInput_;
    std::optional<RawWriter> rawOutput_;
    // Where a run of values waiting for its write starts: line y, or the
    // spectrum of (x, y).
    struct RunOrigin {
        bool spectra = false;
        int x = 0;
        int y = 0;
    };
    [[nodiscard]] int PutRun(std::int64_t start, RunOrigin origin, std::span<float> values);
    // Line `line` of the library input in slot 0, through the read window.
    [[nodiscard]] int GetLine(int line, std::span<float> values);
    void ForgetInputLines();
    [[nodiscard]] int WriteRun(RunOrigin origin, std::span<float> values);

    // Values waiting for their write: [linesBegin_, linesEnd_) of
    // lineBuffer_, starting at value linesStart_ of the file at runOrigin_.
    // A run grows at either end, as FITS rows run bottom up.
    LargeBuffer lineBuffer_;
    std::size_t lineCapacity_ = 0;
    std::size_t outputValues_ = 0;  // of the whole output, as Start gives it
    std::size_t linesBegin_ = 0;
    std::size_t linesEnd_ = 0;
    std::int64_t linesStart_ = 0;
    RunOrigin runOrigin_;
    // Library input values [windowStart_, + window_.size()) read ahead, and
    // where the last line asked for lay.
    std::vector<float> window_;
    std::int64_t windowStart_ = 0;
    std::int64_t lastLineStart_ = -1;
    std::int64_t lastLineEnd_ = -1;
};

}  // namespace kvw
