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

constexpr const char* kTerminatedRecord = "\n<== Macro set executed : TERMINATED";
constexpr const char* kAbortedRecord = "\n<== Macro set ABORTED BY USER !";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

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
        if (job.errorShown == 1) return Assembly::kErrorShown;
        const int c = std::fgetc(file);
        if (c == EOF) return Assembly::kEndOfFile;
        if (c == '\r' || c == '\n') continue;
        command += static_cast<char>(c);
        if (c == ';') return Assembly::kComplete;
    }
}

std::string FullPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace

bool AppendMacroLog(Context& context, const std::string& logPath, const std::string& record) {
    {
        FileHandle log(std::fopen(logPath.c_str(), "a"));
        if (!log) return false;
        std::fputs(record.c_str(), log.get());
    }
    context.frontend.ReloadMacroLog(logPath);
    return true;
}

MacroEnd RunMacroFile(Context& context, const std::string& macroPath, const std::string& logPath) {
    ConversionJob& job = context.job;
    job.macroMode = 1;
    job.macroFileName = macroPath;
    RememberDirectory(context, macroPath);
    job.macroPath = macroPath;
    context.frontend.ClearMacroLog();

    FileHandle macro(std::fopen(macroPath.c_str(), "rb"));
    if (!macro) {
        ReportLibraryError(context, kMacroCannotOpen, macroPath);
        (void)AppendMacroLog(context, logPath, kTerminatedRecord);
        return MacroEnd::kStopped;
    }
    {
        FileHandle log(std::fopen(logPath.c_str(), "w"));
        if (log) {
            std::fputs("This log information is also recorded on the file named \"KVw_mac.log\"\n", log.get());
            std::fprintf(log.get(), "\n==> Macro set BEGINNING : %s", FullPath(macroPath).c_str());
        }
    }
    context.frontend.ReloadMacroLog(logPath);
    context.frontend.ShowMacroLogWindow();

    job.errorShown = 0;
    for (int n = 1;; ++n) {
        std::string command;
        const Assembly assembled = AssembleCommand(macro.get(), job, command);
        if (assembled == Assembly::kEndOfFile) {
            (void)AppendMacroLog(context, logPath, kTerminatedRecord);
            return MacroEnd::kTerminated;
        }
        if (assembled == Assembly::kErrorShown) break;

        job.stopRequested = 0;
        job.commandText = command;
        (void)AppendMacroLog(context, logPath, Numbered("\n=>Macro %d : %s", n, command));
        const int decoded = Decode(context, n);
        job.decodeResult = decoded;
        if (decoded == kDecodeNothingToDo) continue;
        if (decoded != kDecodeReady) context.frontend.RequestQuit();
        (void)ExecuteDecodedJob(context);
        if (job.stopRequested == 1) break;
        (void)AppendMacroLog(context, logPath,
                             Numbered(job.errorShown == 1 ? "\n<=Macro %d : NOT executed ! Error..." : "\n<=Macro %d : executed", n));
    }
    macro.reset();
    (void)AppendMacroLog(context, logPath, kAbortedRecord);
    return MacroEnd::kStopped;
}

}  // namespace kvw
