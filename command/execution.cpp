#include "command/execution.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "command/decoder.h"
#include "command/slice_set.h"
#include "engine/converters.h"
#include "engine/fits_header_route.h"
#include "filesys/data_access.h"
#include "filesys/detection.h"
#include "filesys/file_io.h"
#include "filesys/fits_access.h"
#include "filesys/format_catalogue.h"
#include "filesys/input_file.h"
#include "filesys/old_format.h"
#include "filesys/raw_layout.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// CFITSIO's status 207 (an illegal character in a header card, which a
// comment can bring) leaves a complete file: creation counts as done.
constexpr int kCreateIllegalHeaderCharacter = 1207;

bool IsRawInputCode(int tin) { return IsRawCode(tin); }

// Slices are images: a library format's code for images (by spectra, its 2-D
// reading) or any raw code.
bool Is2DSliceInputCode(int tin) {
    switch (InputFamily(tin)) {
        case FormatFamily::kNative:
        case FormatFamily::kFits: return !InputByChannels(tin);
        case FormatFamily::kOld:
        case FormatFamily::kRaw: return true;
        case FormatFamily::kZyn:
        case FormatFamily::kNone: return false;
    }
    return false;
}

void Status(Context& context, std::string_view text) {
    context.frontend.SetProgressText(ProgressField::kStatus, text);
}

int CheckFailed(Context& context, const std::string& message, std::string_view detail = {}) {
    ReportCommandError(context, message, detail);
    return kOpenJobCheckFailed;
}

int LibraryFailed(Context& context, int status, std::string_view file = {}) {
    ReportLibraryError(context, status, file);
    return kOpenJobLibraryFailed;
}

// What the input turned out to be, for the line under a refused check.
std::string FoundType(const ConversionJob& job, const FileTypeInfo& type) {
    std::string found = job.fin + " is ";
    const std::string_view kind = FileKindName(type.kind);
    found += kind.empty() ? "a file of kind " + std::to_string(type.kind) : std::string(kind);
    found += type.nbdim == 3 ? (type.byChannels != 0 ? " cube by channels" : " cube by spectra") : " image";
    const std::string_view wanted = DescribeInputCode(job.tin);
    return found + "; tin=" + std::to_string(job.tin) + " reads " + (wanted.empty() ? "nothing" : std::string(wanted));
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

// Zyn cubes are by channels and convert only from or to cubes by spectra: a
// job by channels on both sides has no routine, and is refused once the input
// has told its ordering, before any output exists.
bool IsZynLimitation(const ConversionJob& job) {
    if (InputFamily(job.tin) != FormatFamily::kZyn && OutputFamily(job.tout) != FormatFamily::kZyn) return false;
    const bool inputByChannels = job.conversionKind == ConversionKind::kSlices3D || job.inputByChannels;
    const bool outputByChannels = job.conversionKind == ConversionKind::k3DSlices || kOutputByChannels[job.tout] == 1;
    return inputByChannels && outputByChannels;
}

std::string Printf(const char* format, auto... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<std::size_t>(std::max(size, 0)));
    return text;
}

// Whether two names reach the same file once paths and links are resolved.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The files one data file is made of: itself and, in the old format, its
// parameter file, which belongs to it as much as its data do.
void AddFileParts(std::vector<std::string>& parts, const std::string& name, bool oldFormat, int nbdim) {
    parts.push_back(name);
    std::string parameters;
    if (oldFormat && OldParameterFileName(name, nbdim, parameters) == kOk) parts.push_back(parameters);
}

// The files one side of the job is made of: its file, or every file of its
// slice set (images, whose old-format parameter files are "%%%" ones).
std::vector<std::string> SideParts(const Context& context, bool sliceSet, const std::string& name, bool oldFormat,
                                   int nbdim) {
    std::vector<std::string> parts;
    if (!sliceSet) {
        AddFileParts(parts, name, oldFormat, nbdim);
        return parts;
    }
    const SliceList& list = context.slices;
    for (std::size_t r = 1; r < list.rows.size(); ++r) {
        AddFileParts(parts, SlicePath(list, list.rows[r][kSliceFileNameColumn]), oldFormat, 2);
    }
    return parts;
}

// What would replace an existing file it must not: a device, FIFO, socket or
// directory in an output's place, or an output that is one of the inputs.
// Empty when the outputs may be written.
std::string RefusedOutput(const Context& context) {
    const ConversionJob& job = context.job;
    const int nbdim = job.conversionKind == ConversionKind::k2D2D ? 2 : 3;
    const std::vector<std::string> outputs =
        SideParts(context, job.conversionKind == ConversionKind::k3DSlices, job.fout, OutputFamily(job.tout) == FormatFamily::kOld, nbdim);
    const std::vector<std::string> inputs =
        SideParts(context, job.conversionKind == ConversionKind::kSlices3D, job.fin, InputFamily(job.tin) == FormatFamily::kOld, nbdim);
    for (const std::string& output : outputs) {
        if (IsNonRegularFile(output)) return "The output " + output + " exists and is not a regular file";
    }
    for (const std::string& input : inputs) {
        for (const std::string& output : outputs) {
            if (SameFile(input, output)) return "Input and output files are the same file";
        }
    }
    return {};
}

// Dimensions the command gives for inputs that carry none: raw files and
// slice sets. Empty when usable.
std::string UnusableDimensions(const ConversionJob& job, int lz) {
    const bool image = job.conversionKind == ConversionKind::k2D2D;
    if (job.lx > 0 && job.ly > 0 && (image || lz > 0)) return {};
    return image ? "lx and ly must be positive numbers" : "lx, ly and nc must be positive numbers";
}

// A raw file must hold every value its dimensions promise; checked before any
// output exists, so a short file cannot leave a complete-looking output.
std::string ShortRawFile(const std::string& name, int fd, int code, int lx, int ly, int lz) {
    // A character device has no length to check; a read that finds it dry fails.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode)) return {};
    const std::int64_t needed = DataBytes(lx, ly, lz, RawLayoutOf(code)->elementBytes);
    const std::int64_t length = FileLength(fd);
    if (needed >= 0 && length >= needed) return {};
    if (needed < 0) return "The dimensions of " + name + " are beyond any file";
    return Printf("The raw file %s holds %lld bytes; its dimensions need %lld", name.c_str(),
                  static_cast<long long>(length), static_cast<long long>(needed));
}

// Every file of an input slice set must be there and hold an lx by ly image.
std::string UnusableSlices(Context& context) {
    const ConversionJob& job = context.job;
    const SliceList& list = context.slices;
    const int files = static_cast<int>(list.rows.size()) - 1;
    if (job.inputLz > files) return Printf("The slice set has %d files for %d channels", std::max(files, 0), job.inputLz);
    for (int r = 1; r <= job.inputLz; ++r) {
        const std::string path = SlicePath(list, list.rows[static_cast<std::size_t>(r)][kSliceFileNameColumn]);
        if (IsRawCode(job.tin)) {
            const FileDescriptor file = OpenExistingFile(path, FileAccess::kReadOnly, InputFiles::kRegularOrDevice);
            if (!file.IsOpen()) return "Cannot open file " + path;
            if (std::string shortFile = ShortRawFile(path, file.Get(), job.tin, job.lx, job.ly, 1); !shortFile.empty()) {
                return shortFile;
            }
            continue;
        }
        FileTypeInfo type;
        if (GetFileType(context.table, path, type) != kOk) return "Cannot identify the slice " + path;
        if (type.lx < job.lx || type.ly < job.ly) {
            return Printf("The slice %s is %d x %d, smaller than lx x ly (%d x %d)", path.c_str(), type.lx, type.ly,
                          job.lx, job.ly);
        }
    }
    return {};
}

int OpenInput(Context& context) {
    ConversionJob& job = context.job;
    DataFileTable& table = context.table;
    const bool cubeKind = job.conversionKind != ConversionKind::k2D2D;
    FileTypeInfo type;
    if (!IsRawInputCode(job.tin)) {
        const int status = GetFileType(table, job.fin, type);
        Status(context, "Look2...");
        if (status != kOk) return LibraryFailed(context, status, job.fin);
        Status(context, "Look3...");
    } else {
        type.nbdim = cubeKind ? 3 : 2;
    }
    const int wanted = cubeKind ? 3 : 2;
    if (type.nbdim != wanted) {
        char message[96];
        std::snprintf(message, sizeof message, "Nb of dimensions of the input file doesn't match: %d %d",
                      static_cast<int>(job.conversionKind), type.nbdim);
        return CheckFailed(context, message, FoundType(job, type));
    }
    if (!IsRawInputCode(job.tin) && !InputCodeAcceptsKind(job.tin, type.kind)) {
        return CheckFailed(context, "Format of the input file doesn't match", FoundType(job, type));
    }
    // The user's word on a FITS cube's ordering wins over what detection found.
    const bool forced = type.nbdim == 3 && IsFitsValueKind(type.kind) && job.forcedFitsInputByChannels >= 0;
    const int byChannels = forced ? job.forcedFitsInputByChannels : type.byChannels;
    if (!IsRawInputCode(job.tin)) {
        job.inputFileKind = type.kind;
        // A library input runs in the ordering found in the file, whatever tin
        // says; the routines branch on tin, so make it say that ordering.
        job.tin = InputCodeInOrdering(job.tin, byChannels != 0);
    }
    if (const int status = CloseAllFiles(table); status != kOk) return LibraryFailed(context, status);
    Status(context, "Opening input file");
    context.frontend.RepaintProgress();

    if (IsRawInputCode(job.tin)) {
        if (std::string unusable = UnusableDimensions(job, job.nc); !unusable.empty()) {
            return CheckFailed(context, unusable);
        }
        job.rawInputHandle = OpenExistingFile(job.fin, FileAccess::kReadOnly, InputFiles::kRegularOrDevice);
        if (!job.rawInputHandle.IsOpen()) return LibraryFailed(context, kOpenCannotOpen, job.fin);
        const int lz = cubeKind ? job.nc : 1;
        if (std::string shortFile = ShortRawFile(job.fin, job.rawInputHandle.Get(), job.tin, job.lx, job.ly, lz);
            !shortFile.empty()) {
            job.rawInputHandle.Reset();
            return CheckFailed(context, shortFile);
        }
        job.commentText.clear();
        job.inputByChannels = InputByChannels(job.tin);
        job.inputLx = job.lx;
        job.inputLy = job.ly;
        job.inputLz = job.nc;
        return kOpenJobReady;
    }
    job.commentText = type.comment;
    int status = cubeKind ? Assign3D(table, kInputSlot, type.byChannels, type.lx, type.ly, type.lz, job.commentText, job.fin)
                          : Assign2D(table, kInputSlot, type.lx, type.ly, job.commentText, job.fin);
    if (status != kOk) return LibraryFailed(context, status, job.fin);
    int handle = 0;
    status = OpenFile(table, kInputSlot, type.kind, job.inputLx, job.inputLy, job.inputLz, handle, job.commentText);
    if (status != kOk) return LibraryFailed(context, status, job.fin);
    if (forced) {
        FileSlot& input = table.Slot(kInputSlot);
        SetFitsCubeOrdering(input, byChannels);
        job.inputLx = input.lx, job.inputLy = input.ly, job.inputLz = input.lz;
    }
    job.inputByChannels = byChannels != 0;
    return kOpenJobReady;
}

int CreateOutput(Context& context) {
    ConversionJob& job = context.job;
    DataFileTable& table = context.table;
    const int t = job.tout;
    // Every output is written under a hidden name and takes its own name only
    // when the job completed.
    std::string staged;
    if (const int status = job.output.Stage(job.fout, staged); status != kOk) {
        return LibraryFailed(context, status, job.fout);
    }
    if (OutputFamily(t) == FormatFamily::kZyn || OutputFamily(t) == FormatFamily::kRaw) {
        job.rawOutputHandle.Reset(CreateReadWrite(staged));
        if (!job.rawOutputHandle.IsOpen()) return LibraryFailed(context, kCreateCannotCreate, job.fout);
        job.outputByChannels = kOutputByChannels[t] == 1;
        return kOpenJobReady;
    }
    job.tout = UnswappedNativeOutput(t);
    const int byChannels = kOutputByChannels[t];
    const bool rawInput = IsRawInputCode(job.tin);
    int status = kOk;
    switch (job.conversionKind) {
        case ConversionKind::k3D3D:
            if (!rawInput) {
                status = Assign3DLike(table, kOutputSlot, kInputSlot, byChannels, job.commentText, staged);
                break;
            }
            [[fallthrough]];
        case ConversionKind::kSlices3D:
            status = Assign3DFull(table, kOutputSlot, RawOutputCube(byChannels, job.inputLx, job.inputLy, job.inputLz),
                                  job.commentText, staged);
            break;
        case ConversionKind::k2D2D:
            status = rawInput ? Assign2DFull(table, kOutputSlot, RawOutputImage(job.inputLx, job.inputLy),
                                             job.commentText, staged)
                              : Assign2DLike(table, kOutputSlot, kInputSlot, job.commentText, staged);
            break;
        case ConversionKind::k3DSlices:
            break;  // not reached: slice outputs are created by the engine
    }
    if (status != kOk) return LibraryFailed(context, status, job.fout);
    table.Slot(kOutputSlot).swapped = IsSwappedNativeOutput(t) ? 1 : 0;
    int handle = 0;
    status = CreateFile(table, kOutputSlot, kOutputFileKind[t], handle);
    if (status != kOk && status != kCreateIllegalHeaderCharacter) return LibraryFailed(context, status, job.fout);
    job.outputByChannels = byChannels != 0;
    if (const int carried = CarryInputHeader(context); carried != kOk) return LibraryFailed(context, carried);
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
    // An infinite factor would only fail once the output is half written.
    if (!std::isfinite(job.a) || !std::isfinite(job.b)) return CheckFailed(context, "a and b must be finite numbers");
    const bool slicesIn = job.conversionKind == ConversionKind::kSlices3D;
    const bool slicesOut = job.conversionKind == ConversionKind::k3DSlices;
    if (slicesIn && job.macroMode) (void)SliceSetScan(context, job.fin);

    if (!slicesIn) {
        if (const int result = OpenInput(context); result != kOpenJobReady) return result;
    }

    if (IsZynLimitation(job)) {
        (void)CloseAllFiles(context.table);
        job.rawInputHandle.Reset();
        context.frontend.ShowZynLimitation();
        context.frontend.CloseProgressWindow();
        return kOpenJobCheckFailed;
    }

    Status(context, "Wait: creating the output file");
    context.frontend.SetProgressText(ProgressField::kDoneLines, "");
    context.frontend.SetProgressText(ProgressField::kDoneChannels, "");
    context.frontend.RepaintProgress();
    if (slicesIn) {
        job.inputLx = job.lx;
        job.inputLy = job.ly;
        job.inputLz = job.macroMode ? job.nc : context.slices.count;
        job.commentText.clear();
        if (std::string unusable = UnusableDimensions(job, job.inputLz); !unusable.empty()) {
            return CheckFailed(context, unusable);
        }
        if (std::string unusable = UnusableSlices(context); !unusable.empty()) return CheckFailed(context, unusable);
        // A cube's channel axis is rebuilt from its FITS slices' headers only
        // when they describe one that it can be.
        const bool fitsToFits =
            InputFamily(job.tin) == FormatFamily::kFits && OutputFamily(job.tout) == FormatFamily::kFits;
        if (fitsToFits && !SliceChannelsEvenlySpaced(context)) {
            return CheckFailed(context, "The slices' channel coordinates are not evenly spaced");
        }
    }
    if (slicesOut && job.macroMode) (void)SliceSetScan(context, job.fout);
    if (std::string refused = RefusedOutput(context); !refused.empty()) {
        (void)CloseAllFiles(context.table);
        job.rawInputHandle.Reset();
        return CheckFailed(context, refused);
    }
    if (!slicesOut) {
        if (const int result = CreateOutput(context); result != kOpenJobReady) return result;
    }
    Status(context, "Output creation OK");
    context.frontend.RepaintProgress();
    return kOpenJobReady;
}

EngineResult RunConversion(Context& context) {
    ConversionJob& job = context.job;
    if (job.conversionKind == ConversionKind::kSlices3D) job.inputByChannels = true;
    if (job.conversionKind == ConversionKind::k3DSlices) job.outputByChannels = true;
    if (!job.inputByChannels) {
        return !job.outputByChannels ? ConvertSpectraToSpectra(context) : ConvertSpectraToChannels(context);
    }
    return !job.outputByChannels ? ConvertChannelsToSpectra(context) : ConvertChannelsToChannels(context);
}

ExecutionOutcome ExecuteDecodedJob(Context& context) {
    ExecutionOutcome outcome;
    ConversionJob& job = context.job;
    job.zynMissingValues = 0;  // counts for this command only
    if (job.stopRequested == 0 && OpenJobFiles(context) != kOpenJobReady) job.stopRequested = 1;
    if (job.stopRequested == 0) {
        outcome.converted = true;
        outcome.engineResult =
            job.conversionKind == ConversionKind::k2D2D ? ConvertImage(context) : RunConversion(context);
    }
    // An output created before a later check failed, or one an engine routine
    // left uncommitted, never survives its command.
    (void)CloseAllFiles(context.table);
    job.rawOutputHandle.Reset();
    job.output.Discard();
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
