/*
 * Turns the `convert` subcommand's options into one DIZODIRU command line and runs it.
 * ComposeConvertCommand checks the names and finds slice patterns. It gets the input type from
 * detection of the file (or the first slice), or from `--from` for raw data. It derives the output
 * type and cube ordering from `--to`, `--order` or OUT's extension, adds the dimensions the
 * command needs, and refuses to overwrite existing outputs. Every refusal carries a message and an
 * exit status. RunConvert reports a refusal, prints the command on a dry run, or passes it to
 * RunCommand together with any forced FITS input ordering.
 */
#include "cli/convert_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <string_view>

#include "cli/cli_app.h"
#include "cli/terminal_frontend.h"
#include "command/decoder.h"
#include "command/slice_set.h"
#include "engine/context.h"
#include "filesys/detection.h"
#include "filesys/format_catalogue.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// Status 2 is the default for mistakes in what was typed; refusals caused by the files themselves
// pass kExitFailed.
ComposedCommand Refused(std::string problem, int status = kExitUsage) {
    ComposedCommand c;
    c.problem = std::move(problem);
    c.status = status;
    return c;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link still counts as an existing output.
    return ::lstat(path.c_str(), &st) == 0;
}

// The slice pattern of a path: its file name holds one run of "?".
std::optional<SlicePattern> SlicePatternOf(const std::string& path) {
    SlicePattern pattern;
    // Only the base name is examined, so a "?" in a directory name does not make a slice pattern.
    if (SplitSlicePattern(SplitPath(path).baseName, pattern) != kPatternFound) return std::nullopt;
    return pattern;
}

// The file of channel number `number` of a slice pattern.
std::string SliceFile(const std::string& path, const SlicePattern& pattern, int number) {
    const PathParts parts = SplitPath(path);
    const std::string name = SliceFileName(pattern.prefix, pattern.digits, number, pattern.suffix, parts.extension);
    // A bare name stays bare; a path keeps its directory, and the test against "/" avoids writing
    // "//" for files at the root.
    if (path.find('/') == std::string::npos) return name;
    return (parts.directory == "/" ? "/" : parts.directory + "/") + name;
}

// A type given as a code or as a name (with the ordering and BITPIX options).
std::optional<FormatCode> ParseType(const std::string& text, bool output, bool byChannels, int bitpix) {
    // One or two digits are a code, so std::stoi cannot overflow; anything else, including "123"
    // or an empty text, is looked up as a name. For example "12" is accepted only if the catalogue
    // defines code 12 on that side.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 2) {
        const int code = std::stoi(text);
        if (output ? OutputFormat(code) == nullptr : InputFormat(code) == nullptr) return std::nullopt;
        return code;
    }
    return output ? FindOutputCode(text, byChannels, bitpix) : FindInputCode(text, byChannels);
}

// The format name of a kind that detection found.
std::string_view FormatNameOfKind(int kind) {
    if (IsKind(kind, FileKind::kNative)) return "native";
    if (IsKind(kind, FileKind::kOldInt16)) return "old16";
    if (IsZynKind(kind)) return "zyn";
    // Every kind not matched above is treated as FITS.
    return "fits";
}

// The output format a file name asks for, by its extension; Zyn files are
// named with a final "." and no extension.
std::string_view FormatNameOfPath(const std::string& path) {
    const PathParts parts = SplitPath(path);
    std::string extension;
    // ASCII upper-casing lets "a.fits" and "a.FITS" both select FITS.
    for (const char c : parts.extension) extension += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (extension == "KV2" || extension == "KV3") return "native";
    if (extension == "VK2" || extension == "VK3") return "old16";
    if (extension == "FITS" || extension == "FIT" || extension == "FTS") return "fits";
    // A name such as "cube." has no extension but ends in '.', which selects Zyn; an empty result
    // makes the caller ask for `--to`.
    if (extension.empty() && !path.empty() && path.back() == '.') return "zyn";
    return {};
}

}  // namespace

ComposedCommand ComposeConvertCommand(const ConvertOptions& o, std::ostream& err) {
    for (const std::string* name : {&o.in, &o.out}) {
        // Spaces, commas, tabs and ";" would split or end the composed command, so such names are
        // refused before anything else.
        if (name->find_first_of(" ,;\t") != std::string::npos) {
            return Refused(*name + ": a name with a space, a comma or a \";\" cannot be written in a command");
        }
    }
    const std::optional<SlicePattern> slicesIn = SlicePatternOf(o.in);
    const std::optional<SlicePattern> slicesOut = SlicePatternOf(o.out);
    if (slicesIn && slicesOut) return Refused("IN and OUT cannot both be slice sets");
    const int first = o.first.value_or(1);
    if (o.inputOrder == "channels" && !o.from.empty() && slicesIn) {
        return Refused("slices are images: --input-order does not apply to them");
    }

    // The input: detected, or given for raw files.
    std::optional<FormatCode> tin;
    if (!o.from.empty()) {
        tin = ParseType(o.from, false, o.inputOrder == "channels", 0);
        if (!tin) return Refused("unknown input type " + o.from + " (see kvwft formats)");
    }
    const bool rawIn = tin && IsRawCode(*tin);
    int nbdim = 2;
    int byChannels = 0;
    // -1 means no forced ordering; 0 or 1 records an explicit `--input-order` for a FITS cube.
    int forced = -1;
    FileTypeInfo type;
    if (rawIn) {
        if (!o.lx || !o.ly) return Refused("a raw input needs --lx and --ly (and --nc for a cube)");
        // Raw slice files are images even when `--nc` is given, because `--nc` then counts the
        // slices.
        nbdim = o.nc && !slicesIn ? 3 : 2;
        byChannels = InputByChannels(*tin) ? 1 : 0;
    } else {
        // For a slice set the file numbered `first` (default 1) stands for the whole set.
        const std::string examined = slicesIn ? SliceFile(o.in, *slicesIn, first) : o.in;
        // Both streams of this frontend are `err`, so library messages during detection never mix
        // with the command printed on stdout.
        TerminalFrontend frontend(err, err);
        Context context(frontend);
        if (const int status = GetFileType(context.table, examined, type); status != kOk) {
            ReportLibraryError(context, status, examined);
            // For failures other than an unknown type, the problem stays empty because
            // ReportLibraryError has already written the message.
            return Refused(status == kFileTypeUnknown ? "a raw file needs --from NAME --lx --ly [--nc]" : std::string(),
                           kExitFailed);
        }
        nbdim = type.nbdim;
        byChannels = type.byChannels;
        const std::string_view name = FormatNameOfKind(type.kind);
        if (!o.inputOrder.empty()) {
            if (name != "fits" || nbdim != 3) return Refused("--input-order applies to FITS cubes and raw inputs");
            // The explicit ordering replaces the detected one and is also recorded in `forced` for
            // RunCommand.
            forced = byChannels = o.inputOrder == "channels" ? 1 : 0;
        }
        // Only when `--from` was not given is the input code looked up from the detected format
        // name and ordering.
        if (!tin) tin = FindInputCode(name, byChannels != 0);
    }
    if (slicesIn && nbdim != 2) return Refused(o.in + ": slices must be images");
    if (slicesOut && nbdim != 3) return Refused(o.in + ": only a cube can be written as slices");
    const char* kind = slicesIn ? "s3D" : slicesOut ? "3Ds" : nbdim == 3 ? "3D3D" : "2D2D";
    // A cube is written when a 3-D input is not split into slices, or when slices are gathered
    // into one.
    const bool cubeOut = nbdim == 3 ? !slicesOut : slicesIn.has_value();

    // The output: named, or told by OUT's extension.
    std::string outputName = o.to;
    if (outputName.empty()) {
        outputName = std::string(FormatNameOfPath(o.out));
        if (outputName.empty()) {
            return Refused(o.out + ": the output type cannot be told from the extension; give --to NAME (see kvwft formats)");
        }
    }
    bool outByChannels = false;
    if (cubeOut) {
        if (!o.order.empty()) {
            outByChannels = o.order == "channels";
        } else if (outputName == "zyn") {
            outByChannels = true;
        } else if (outputName != "old16") {
            // A cube keeps its ordering unless asked: no reordering pass.
            outByChannels = slicesIn || byChannels != 0;
        }
    }
    // A BITPIX only selects among FITS output codes, so for any other output it is refused.
    if (o.bitpix && outputName != "fits") return Refused("--bitpix applies to FITS outputs only");
    const std::optional<FormatCode> tout = ParseType(outputName, true, outByChannels, o.bitpix.value_or(0));
    if (!tout) {
        return Refused("no output type " + outputName +
                       (cubeOut ? (outByChannels ? " by channels" : " by spectra") : " for images") + " (see kvwft formats)");
    }
    if (!cubeOut && !Is2DOutputCode(*tout)) {
        return Refused("output type " + outputName + " (" + std::to_string(*tout) + ") has no image form");
    }

    // Dimensions the command must carry.
    std::string command = std::string("DIZODIRU ") + kind + " tin=" + std::to_string(*tin) + " tout=" + std::to_string(*tout);
    // For raw inputs `type` was never filled, so these fall back to its defaults; the raw check
    // above already required `--lx` and `--ly`.
    int lx = o.lx.value_or(type.lx);
    int ly = o.ly.value_or(type.ly);
    int nc = o.nc.value_or(type.lz);
    if (slicesIn && !o.nc) {
        nc = 0;
        while (Exists(SliceFile(o.in, *slicesIn, first + nc))) ++nc;
    }
    // Detected files carry their own sizes, so only raw inputs and slice sets need lx and ly in
    // the command.
    if (rawIn || slicesIn) command += " lx=" + std::to_string(lx) + " ly=" + std::to_string(ly);
    if ((rawIn && nbdim == 3) || slicesIn || slicesOut) command += " nc=" + std::to_string(nc);
    if (o.first) command += " first=" + std::to_string(*o.first);
    if (o.cfht) command += " cfht=" + std::to_string(*o.cfht);
    if (o.a) command += " a=" + CommandNumber(*o.a);
    if (o.b) command += " b=" + CommandNumber(*o.b);
    command += " fin=" + o.in + " fout=" + o.out + " ;";

    // `--force` and `--dry-run` skip the checks; for slice output every one of the nc numbered
    // files is checked, so one existing slice stops the whole conversion.
    if (!o.force && !o.dryRun) {
        if (slicesOut) {
            for (int c = 0; c < nc; ++c) {
                const std::string slice = SliceFile(o.out, *slicesOut, first + c);
                if (Exists(slice)) return Refused(slice + " exists; give --force to replace it", kExitFailed);
            }
        } else if (Exists(o.out)) {
            return Refused(o.out + " exists; give --force to replace it", kExitFailed);
        }
    }
    ComposedCommand composed;
    composed.command = command;
    composed.forcedFitsInputByChannels = forced;
    return composed;
}

int RunConvert(const ConvertOptions& options, const RunSettings& settings, std::ostream& out, std::ostream& err) {
    const ComposedCommand composed = ComposeConvertCommand(options, err);
    if (composed.status != kExitOk) {
        // An empty problem means the message was already written while composing.
        if (!composed.problem.empty()) err << "kvwft convert: " << composed.problem << '\n';
        return composed.status;
    }
    // A dry run only prints the command and leaves every file untouched.
    if (options.dryRun) {
        out << composed.command << '\n';
        return kExitOk;
    }
    RunSettings run = settings;
    // The forced ordering and the composed text go to RunCommand through a copy of the shared
    // settings.
    run.forcedFitsInputByChannels = composed.forcedFitsInputByChannels;
    run.echoed = composed.command;
    return RunCommand(composed.command, run, out, err);
}

}  // namespace kvw
