#include "command/execution.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "command/decoder.h"
#include "command/slice_set.h"
#include "engine/converters.h"
#include "filesys/data_access.h"
#include "filesys/detection.h"
#include "filesys/file_io.h"
#include "filesys/format_catalogue.h"
#include "filesys/input_file.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// CFITSIO's status 207 (an illegal character in a header card, which a
// comment can bring) leaves a complete file: creation counts as done.
constexpr int kCreateAlreadyThere = 1207;

// Output parameters of a cube or an image whose input carries none (a raw file
// or a slice set).
constexpr float kDefaultHalpha = 6562.78f;
constexpr float kDefaultInterfringe = 8.28f;

bool IsRawInputCode(int tin) { return IsRawCode(tin); }

bool Is2DSliceInputCode(int tin) { return tin == 0 || tin == 1 || tin == 3 || IsRawCode(tin); }

void Status(Context& context, std::string_view text) {
    context.frontend.SetProgressText(ProgressField::kStatus, text);
}

int CheckFailed(Context& context, const std::string& message) {
    ReportCommandError(context, message);
    return kOpenJobCheckFailed;
}

int LibraryFailed(Context& context, int status) {
    ReportLibraryError(context, status);
    return kOpenJobLibraryFailed;
}

// Codes that no routine moves data for in this kind of job: refused before any
// file is touched instead of leaving an empty output reported as done.
std::string UnusableCodes(const ConversionJob& job) {
    switch (job.conversionKind) {
        case ConversionKind::k2D2D:
            if (!Is2DInputCode(job.tin)) return "Input format not available for this translation";
            if (!Is2DOutputCode(job.tout)) return "Output format not available for this translation";
            break;
        case ConversionKind::k3DSlices:
            if (!Is2DOutputCode(job.tout)) return "Output format not available for this translation";
            break;
        case ConversionKind::kSlices3D:
            if (!Is2DSliceInputCode(job.tin)) return "Input format not available for this translation";
            break;
        case ConversionKind::k3D3D:
            break;
    }
    return {};
}

// Whether two names reach the same file once paths and links are resolved.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int OpenInput(Context& context) {
    ConversionJob& job = context.job;
    DataFileTable& table = context.table;
    const bool cubeKind = job.conversionKind != ConversionKind::k2D2D;
    FileTypeInfo type;
    if (!IsRawInputCode(job.tin)) {
        const int status = GetFileType(table, job.fin, type);
        Status(context, "Look2...");
        if (status != kOk) return LibraryFailed(context, status);
        Status(context, "Look3...");
    } else {
        type.nbdim = cubeKind ? 3 : 2;
    }
    const int wanted = cubeKind ? 3 : 2;
    if (type.nbdim != wanted) {
        char message[96];
        std::snprintf(message, sizeof message, "Nb of dimensions of the input file doesn't match: %d %d",
                      static_cast<int>(job.conversionKind), type.nbdim);
        return CheckFailed(context, message);
    }
    if (job.tin <= 5 && !InputCodeAcceptsKind(job.tin, type.kind)) {
        return CheckFailed(context, "Format of the input file doesn't match");
    }
    if (!IsRawInputCode(job.tin)) {
        job.inputFileKind = type.kind;
        // A library input runs in the ordering found in the file, whatever tin
        // says; the routines branch on tin, so make it say that ordering.
        if (job.tin == 0 || job.tin == 5) job.tin = type.byChannels != 0 ? 5 : 0;
        if (job.tin == 3 || job.tin == 4) job.tin = type.byChannels != 0 ? 4 : 3;
    }
    if (const int status = CloseAllFiles(table); status != kOk) return LibraryFailed(context, status);
    Status(context, "Opening input file");
    context.frontend.RepaintProgress();

    if (IsRawInputCode(job.tin)) {
        job.rawInputHandle = OpenExistingFile(job.fin, FileAccess::kReadOnly, InputFiles::kRegularOrDevice);
        if (!job.rawInputHandle.IsOpen()) return LibraryFailed(context, kOpenCannotOpen);
        job.commentText.clear();
        job.inputByChannels = InputByChannels(job.tin) ? 1 : 0;
        job.inputLx = job.lx;
        job.inputLy = job.ly;
        job.inputLz = job.nc;
        return kOpenJobReady;
    }
    job.commentText = type.comment;
    int status = cubeKind ? Assign3D(table, kInputSlot, type.byChannels, type.lx, type.ly, type.lz, job.commentText, job.fin)
                          : Assign2D(table, kInputSlot, type.lx, type.ly, job.commentText, job.fin);
    if (status != kOk) return LibraryFailed(context, status);
    int handle = 0;
    status = OpenFile(table, kInputSlot, type.kind, job.inputLx, job.inputLy, job.inputLz, handle, job.commentText);
    if (status != kOk) return LibraryFailed(context, status);
    job.inputByChannels = type.byChannels;
    return kOpenJobReady;
}

int CreateOutput(Context& context) {
    ConversionJob& job = context.job;
    DataFileTable& table = context.table;
    const int t = job.tout;
    if (t == 2 || IsRawCode(t)) {
        if (!RemoveFileIfPresent(job.fout)) return LibraryFailed(context, kCreateCannotCreate);
        job.rawOutputHandle.Reset(CreateReadWrite(job.fout));
        if (!job.rawOutputHandle.IsOpen()) return LibraryFailed(context, kCreateCannotCreate);
        job.outputByChannels = t == 2 ? 1 : kOutputByChannels[t];
        return kOpenJobReady;
    }
    if (t == 22) job.tout = 0;
    if (t == 23) job.tout = 5;
    const int byChannels = kOutputByChannels[t];
    const bool rawInput = IsRawInputCode(job.tin);
    int status = kOk;
    switch (job.conversionKind) {
        case ConversionKind::k3D3D:
            if (!rawInput) {
                status = Assign3DLike(table, kOutputSlot, kInputSlot, byChannels, job.commentText, job.fout);
                break;
            }
            [[fallthrough]];
        case ConversionKind::kSlices3D:
            status = Assign3DFull(table, kOutputSlot, byChannels, job.inputLx, job.inputLy, job.inputLz, 1.0f, 1, 1,
                                  1.0f, 793.0f, kDefaultHalpha, kDefaultHalpha, 0.0f, 0.0f, kDefaultHalpha,
                                  kDefaultInterfringe, job.commentText, job.fout);
            break;
        case ConversionKind::k2D2D:
            status = rawInput ? Assign2DFull(table, kOutputSlot, job.inputLx, job.inputLy, 1, 0.0f, 1.0f, 1000, 1.0f,
                                             1, 1, 1.0f, 1, job.commentText, job.fout)
                              : Assign2DLike(table, kOutputSlot, kInputSlot, job.commentText, job.fout);
            break;
        case ConversionKind::k3DSlices:
            break;  // not reached: slice outputs are created by the engine
    }
    if (status != kOk) return LibraryFailed(context, status);
    table.Slot(kOutputSlot).swapped = IsSwappedNativeOutput(t) ? 1 : 0;
    int handle = 0;
    status = CreateFile(table, kOutputSlot, kOutputFileKind[t], handle);
    if (status != kOk && status != kCreateAlreadyThere) return LibraryFailed(context, status);
    job.outputByChannels = byChannels;
    return kOpenJobReady;
}

}  // namespace

int OpenJobFiles(Context& context) {
    ConversionJob& job = context.job;
    Status(context, "Opening and creating files 1");
    if (const int status = CloseAllFiles(context.table); status != kOk) return LibraryFailed(context, status);
    // What an earlier command read or declared (a native block's id, vr1, xik,
    // a byte order) must not reach this command's output.
    for (const int slot : {kInputSlot, kOutputSlot}) {
        ResetSlot(context.table, slot);
        context.table.Slot(slot).swapped = 0;
    }
    if (!job.defaultDirectory.empty()) {
        job.fin = job.defaultDirectory + "/" + job.fin;
        job.fout = job.defaultDirectory + "/" + job.fout;
    }
    if (const std::string refused = UnusableCodes(job); !refused.empty()) return CheckFailed(context, refused);
    const bool slicesIn = job.conversionKind == ConversionKind::kSlices3D;
    const bool slicesOut = job.conversionKind == ConversionKind::k3DSlices;
    if (slicesIn && job.macroMode == 1) (void)SliceSetScan(context, job.fin);

    if (!slicesIn) {
        if (const int result = OpenInput(context); result != kOpenJobReady) return result;
    }

    Status(context, "Wait: creating the output file");
    context.frontend.SetProgressText(ProgressField::kDoneLines, "");
    context.frontend.SetProgressText(ProgressField::kDoneChannels, "");
    context.frontend.RepaintProgress();
    if (slicesIn) {
        job.inputLx = job.lx;
        job.inputLy = job.ly;
        job.inputLz = job.macroMode == 1 ? job.nc : context.slices.count;
        job.commentText.clear();
    }
    if (slicesOut) {
        if (job.macroMode == 1) (void)SliceSetScan(context, job.fout);
    } else {
        // Creating the output deletes any file of its name first: never the input.
        if (!slicesIn && SameFile(job.fin, job.fout)) {
            (void)CloseAllFiles(context.table);
            job.rawInputHandle.Reset();
            return CheckFailed(context, "Input and output files are the same file");
        }
        if (const int result = CreateOutput(context); result != kOpenJobReady) return result;
    }
    Status(context, "Output creation OK");
    context.frontend.RepaintProgress();
    return kOpenJobReady;
}

EngineResult RunConversion(Context& context) {
    ConversionJob& job = context.job;
    if (job.conversionKind == ConversionKind::kSlices3D) job.inputByChannels = 1;
    if (job.conversionKind == ConversionKind::k3DSlices) job.outputByChannels = 1;
    if (job.inputByChannels == 0) {
        return job.outputByChannels == 0 ? ConvertSpectraToSpectra(context) : ConvertSpectraToChannels(context);
    }
    return job.outputByChannels == 0 ? ConvertChannelsToSpectra(context) : ConvertChannelsToChannels(context);
}

ExecutionOutcome ExecuteDecodedJob(Context& context) {
    ExecutionOutcome outcome;
    ConversionJob& job = context.job;
    if (job.stopRequested == 0 && OpenJobFiles(context) != kOpenJobReady) job.stopRequested = 1;
    if (job.stopRequested != 0) return outcome;
    outcome.converted = true;
    outcome.engineResult =
        job.conversionKind == ConversionKind::k2D2D ? ConvertImage(context) : RunConversion(context);
    return outcome;
}

ExecutionOutcome ExecuteCommand(Context& context, const std::string& command, int lineNumber) {
    ConversionJob& job = context.job;
    job.stopRequested = 0;
    job.commandText = command;
    ExecutionOutcome outcome;
    outcome.decodeResult = Decode(context, lineNumber);
    if (outcome.decodeResult == kDecodeError) context.frontend.RequestQuit();
    if (outcome.decodeResult != kDecodeReady) return outcome;
    ExecutionOutcome run = ExecuteDecodedJob(context);
    run.decodeResult = outcome.decodeResult;
    return run;
}

}  // namespace kvw
