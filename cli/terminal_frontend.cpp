#include "cli/terminal_frontend.h"

#include <csignal>
#include <fstream>
#include <iterator>

#include "engine/conversion_job.h"

namespace kvw {
namespace {

// A signal handler can only reach a flag of static storage; this is the one
// piece of process-wide state, and it belongs to the command line alone. It
// holds the number of the signal that asked to stop, 0 until one did.
volatile std::sig_atomic_t interruptSignal = 0;

extern "C" void OnInterrupt(int signal) { interruptSignal = signal; }

// Redraws are limited so that a fast conversion is not slowed by its display.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

void TerminalFrontend::InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A stop request must not make a progress or message write fail.
    action.sa_flags = SA_RESTART;
    // A closed terminal and a polite kill are Ctrl-C too: the run stops within
    // a row and leaves no output behind.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    // A file-size limit then fails the write like a full disk, which the run
    // reports, instead of killing the process with its outputs half written.
    std::signal(SIGXFSZ, SIG_IGN);
}

int TerminalFrontend::InterruptSignal() { return interruptSignal; }

void TerminalFrontend::ProcessPendingEvents(ConversionJob& job) {
    if (interruptSignal != 0) job.stopRequested = 1;
    Draw(false);
}

void TerminalFrontend::SetProgressText(ProgressField field, std::string_view text) {
    const bool newStatus = field == ProgressField::kStatus && texts_[field] != text;
    texts_[field] = text;
    // The last words of a run are worth showing at once, and so is each new
    // phase or slice file.
    if (field == ProgressField::kStatus && (text == "Terminated" || text == "Aborted by user")) {
        Draw(true);
        EndProgressLine();
    } else if (newStatus) {
        Draw(true);
    }
}

void TerminalFrontend::Draw(bool force) {
    if (!showProgress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    auto text = [&](ProgressField f) {
        auto it = texts_.find(f);
        return it == texts_.end() ? std::string() : it->second;
    };
    std::string line = text(ProgressField::kStatus);
    for (ProgressField f : {ProgressField::kDoneLines, ProgressField::kDoneChannels}) {
        if (!text(f).empty()) line += "  " + text(f);
    }
    line += "  " + text(ProgressField::kDonePercent);
    line += "  elapsed " + text(ProgressField::kTimeElapsed) + "  remaining " + text(ProgressField::kTimeRemaining);
    err_ << '\r' << line << "\x1b[K" << std::flush;
    lineOpen_ = true;
}

void TerminalFrontend::EndProgressLine() {
    if (!lineOpen_) return;
    err_ << '\n' << std::flush;
    lineOpen_ = false;
}

void TerminalFrontend::Line(std::string_view text) {
    EndProgressLine();
    err_ << text << '\n' << std::flush;
}

void TerminalFrontend::ShowZynLimitation() {
    for (const char* text : kZynLimitationTexts) Line(text);
    Line("Zyn compressed files convert only from or to cubes ordered by spectra;");
    Line("translate through a cube ordered by spectra to reach the other ordering.");
}

void TerminalFrontend::ShowConversionReport(const ConversionJob& job) {
    if (!reportShown_) return;
    Line("kvwft: " + ReportText(job.report, job.zynMissingValues));
    if (const std::string warning = LostFractionWarning(job.report); !warning.empty()) Line("kvwft: " + warning);
}

void TerminalFrontend::ReloadMacroLog(const std::string& logPath) {
    std::ifstream log(logPath, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    if (text.size() < logEchoed_) logEchoed_ = 0;  // a new run replaced the log
    EndProgressLine();
    out_ << text.substr(logEchoed_) << std::flush;
    logEchoed_ = text.size();
}

void TerminalFrontend::FinishMacroLog() {
    if (logEchoed_ > 0) out_ << '\n' << std::flush;
}

}  // namespace kvw
