/*
 * Runs a macro file of ";"-terminated commands one after the other. Each command is assembled from
 * the file, decoded into the shared context.job by Decode, and, when it is a ready conversion in
 * this run's shard, handed to ExecuteDecodedJob. Every step is recorded in a log that is reopened
 * for each record. A failure to write the log is reported once and never ends the run. Separately,
 * a macro can be decoded without running it into standalone commands that carry every keyword and
 * absolute-ready names.
 */
#include "command/macro_runner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "command/decoder.h"
#include "command/execution.h"
#include "command/remembered_directory.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

// Closing records: the first when the end of the file is reached, the second when the run stops
// early.
constexpr const char* kTerminatedRecord = "\n<== Macro set executed : TERMINATED";
constexpr const char* kAbortedRecord = "\n<== Macro set ABORTED BY USER !";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The first snprintf only measures the result. The buffer gets one extra byte for the terminator,
// which is then trimmed off. text is always passed, even to formats with only %d, where it is
// ignored; for example "\n=>Macro %d : %s" with 3 and "X;" gives "\n=>Macro 3 : X;".
std::string Numbered(const char* format, int number, const std::string& text = {}) {
    const int size = std::snprintf(nullptr, 0, format, number, text.c_str());
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, number, text.c_str());
    out.resize(static_cast<std::size_t>(size));
    return out;
}

enum class Assembly { kComplete, kEndOfFile, kErrorShown };

// Reads one command up to and including its ";". Line ends are dropped, not
// replaced by a space: a command continued on a new line needs a separator.
Assembly AssembleCommand(std::FILE* file, const ConversionJob& job, std::string& command) {
    command.clear();
    while (true) {
        // errorShown is tested before every character, so an error dialog raised during a command
        // ends the reading at the next command.
        if (job.errorShown) return Assembly::kErrorShown;
        const int c = std::fgetc(file);
        // At the end of the file, command keeps whatever was read after the last ";", which
        // RunMacroFile checks.
        if (c == EOF) return Assembly::kEndOfFile;
        if (c == '\r' || c == '\n') continue;
        command += static_cast<char>(c);
        if (c == ';') return Assembly::kComplete;
    }
}

std::string FullPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When the absolute path cannot be formed, the name is returned as it was given.
    return error ? path : absolute.lexically_normal().string();
}

// Writes `text` to the log file opened with `mode`; false when it cannot be
// opened, written or closed.
bool WriteLog(const std::string& logPath, const char* mode, const std::string& text) {
    // The "w" mode truncates the log and "a" appends to it.
    FileHandle log(std::fopen(logPath.c_str(), mode));
    if (!log) return false;
    const bool written = std::fputs(text.c_str(), log.get()) >= 0;
    // The close writes what the stream buffered: its result is the write's.
    return std::fclose(log.release()) == 0 && written;
}

}  // namespace

bool AppendMacroLog(Context& context, const std::string& logPath, const std::string& record) {
    if (!WriteLog(logPath, "a", record)) return false;
    // The front end reloads the log only after a successful write.
    context.frontend.ReloadMacroLog(logPath);
    return true;
}

namespace {

// The log is a record of the run, not part of it: a record that cannot be
// written is said once, and the run goes on.
class MacroLog {
public:
    MacroLog(Context& context, std::string path) : context_(context), path_(std::move(path)) {}

    void Start(const std::string& text) {
        // A failed start is reported through Failed like any other record, and the window is not
        // reloaded.
        if (!WriteLog(path_, "w", text)) return Failed();
        context_.frontend.ReloadMacroLog(path_);
    }
    void Append(const std::string& record) {
        if (!AppendMacroLog(context_, path_, record)) Failed();
    }

private:
    void Failed() {
        // failed_ makes sure the notice appears only for the first failure of this log.
        if (!failed_) context_.frontend.ShowNotice("Cannot write the macro log " + path_);
        failed_ = true;
    }

    Context& context_;
    std::string path_;
    bool failed_ = false;
};

}  // namespace

MacroEnd RunMacroFile(Context& context, const std::string& macroPath, const std::string& logPath, MacroShard shard) {
    ConversionJob& job = context.job;
    job.macroMode = true;
    job.macroFileName = macroPath;
    RememberDirectory(context, macroPath);
    job.macroPath = macroPath;
    context.frontend.ClearMacroLog();

    MacroLog log(context, logPath);
    FileHandle macro(std::fopen(macroPath.c_str(), "rb"));
    // The log is not restarted here, so the terminated record is appended to whatever log file
    // already exists.
    if (!macro) {
        ReportLibraryError(context, kMacroCannotOpen, macroPath);
        log.Append(kTerminatedRecord);
        return MacroEnd::kStopped;
    }
    log.Start("This log information is also recorded on the file named \"KVw_mac.log\"\n\n==> Macro set BEGINNING : " +
              FullPath(macroPath));
    context.frontend.ShowMacroLogWindow();

    // Cleared so that an error left over from an earlier job does not stop the first read.
    job.errorShown = false;
    int conversions = 0;
    // n counts every command, comments and __PARAMS included, and is passed to Decode as the line
    // number.
    for (int n = 1;; ++n) {
        std::string command;
        const Assembly assembled = AssembleCommand(macro.get(), job, command);
        if (assembled == Assembly::kEndOfFile) {
            // A last command without its ";" is not run, as ever; but the user
            // who forgot the ";" learns that it was not.
            if (command.find_first_not_of(" \t") != std::string::npos) {
                context.frontend.ShowNotice("Not executed: the text after the last \";\" of the macro: " + command);
            }
            log.Append(kTerminatedRecord);
            return MacroEnd::kTerminated;
        }
        if (assembled == Assembly::kErrorShown) break;

        // Each command starts unstopped; only a stop raised while it runs ends the loop below.
        job.stopRequested = 0;
        job.commandText = command;
        log.Append(Numbered("\n=>Macro %d : %s", n, command));
        const int decoded = Decode(context, n);
        job.decodeResult = decoded;
        // Commands with nothing to do get no result record.
        if (decoded == kDecodeNothingToDo) continue;
        // A failed decode asks the front end to quit; the shard test that follows counts only
        // ready commands.
        if (decoded != kDecodeReady) context.frontend.RequestQuit();
        // The counter is compared before it is incremented. With count 3 and index 1, the ready
        // commands numbered 0 to 4 execute only at 1 and 4. The skipped ones have still been
        // decoded, so defaults they set carry forward.
        if (decoded == kDecodeReady && conversions++ % shard.count != shard.index) {
            log.Append(Numbered("\n<=Macro %d : left to another part of the run", n));
            continue;
        }
        (void)ExecuteDecodedJob(context);
        // Only a stop value of 1 ends the run here; it skips the result record and goes on to the
        // aborted record.
        if (job.stopRequested == 1) break;
        log.Append(Numbered(job.errorShown ? "\n<=Macro %d : NOT executed ! Error..." : "\n<=Macro %d : executed", n));
    }
    // The macro file is closed before the aborted record is written.
    macro.reset();
    log.Append(kAbortedRecord);
    return MacroEnd::kStopped;
}

std::string StandaloneCommand(const ConversionJob& job, const std::string& directory) {
    std::string base = job.defaultDirectory;
    // A relative or empty __PARAMS directory is put under `directory`; for example, "data" with
    // "/m" gives "/m/data", and an empty one gives "/m".
    if (!directory.empty() && (base.empty() || base.front() != '/')) base = base.empty() ? directory : directory + "/" + base;
    auto name = [&](const std::string& file) {
        // A name beginning with "/" is kept as it is only when no __PARAMS directory is set; for
        // example, with base "/m", "a.fits" becomes "/m/a.fits".
        return base.empty() || (job.defaultDirectory.empty() && file.front() == '/') ? file : base + "/" + file;
    };
    return "DIZODIRU " + job.kindWord + " tin=" + std::to_string(job.tin) + " tout=" + std::to_string(job.tout) +
           " lx=" + std::to_string(job.lx) + " ly=" + std::to_string(job.ly) + " nc=" + std::to_string(job.nc) +
           " first=" + std::to_string(job.first) + " cfht=" + std::to_string(job.cfht) + " a=" + CommandNumber(job.a) +
           " b=" + CommandNumber(job.b) + " fin=" + name(job.fin) + " fout=" + name(job.fout) + " ;";
}

int DecodeMacroCommands(Context& context, const std::string& macroPath, std::vector<std::string>& commands) {
    ConversionJob& job = context.job;
    commands.clear();
    FileHandle macro(std::fopen(macroPath.c_str(), "rb"));
    if (!macro) {
        ReportLibraryError(context, kMacroCannotOpen, macroPath);
        return kMacroCannotOpen;
    }
    // Relative names are resolved against the directory of the macro's absolute path, which is
    // where a run would resolve them.
    const std::string directory = std::filesystem::path(FullPath(macroPath)).parent_path().string();
    job.errorShown = false;
    std::string command;
    // Reading stops at the end of the file, when an error has been shown, or at text without a
    // closing ";", which is dropped silently here.
    for (int n = 1; AssembleCommand(macro.get(), job, command) == Assembly::kComplete; ++n) {
        job.commandText = command;
        const int decoded = Decode(context, n);
        if (decoded == kDecodeNothingToDo) continue;
        // The commands gathered before the failing one stay in `commands`.
        if (decoded != kDecodeReady) return decoded;
        commands.push_back(StandaloneCommand(job, directory));
    }
    return kOk;
}

}  // namespace kvw
