/*
 * Carries out the core's front end calls on the program's windows. Progress calls go to the
 * executing window; library, command and slice errors and the zyn limitation open modal dialogs
 * through the dialog host; min/max, slice status and macro log calls go to their own windows. No
 * state is kept beyond the windows reference.
 */
#include "ui/gui_frontend.h"

#include <QApplication>

#include "engine/conversion_job.h"
#include "ui/dialog_host.h"
#include "ui/macro_log_window.h"
#include "ui/message_dialogs.h"
#include "ui/min_max_window.h"
#include "ui/progress_window.h"
#include "ui/slices_dialog.h"
#include "ui/widget_helpers.h"
#include "ui/zyn_limit_dialog.h"

namespace kvw::ui {

void GuiFrontend::ShowProgressWindow() {
    // Every job starts from an empty window: a job that fails before its
    // first figure must not show the previous one's.
    windows_.executing->ClearForNewJob();
    ShowModeless(*windows_.executing);
}

void GuiFrontend::ShowConversionReport(const ConversionJob& job) {
    QString text = QString::fromStdString(ReportText(job.report, job.zynMissingValues));
    // The lost-fraction warning is added on its own line only when it is not empty.
    if (const std::string warning = LostFractionWarning(job.report); !warning.empty()) {
        text += "\n" + QString::fromStdString(warning);
    }
    windows_.executing->SetReport(text);
}

void GuiFrontend::CloseProgressWindow() { windows_.executing->hide(); }

void GuiFrontend::SetProgressText(ProgressField field, std::string_view text) { windows_.executing->SetText(field, text); }

void GuiFrontend::SetProgressBar(int bar, int percent) { windows_.executing->SetBar(bar, percent); }

void GuiFrontend::SetProgressControlVisible(ProgressControl control, bool visible) {
    windows_.executing->SetControlVisible(control, visible);
}

void GuiFrontend::SetStatusColour(StatusColour colour) { windows_.executing->SetStatusColour(colour); }

void GuiFrontend::RepaintProgress() {
    // Only a visible window is repainted; calls made while it is hidden do nothing.
    if (windows_.executing->isVisible()) windows_.executing->repaint();
}

void GuiFrontend::ProcessPendingEvents(ConversionJob&) {
    // The Abort button and the close box of the progress and min/max windows
    // set the job's stopRequested from their handlers, which run here.
    QApplication::processEvents();
}

void GuiFrontend::ShowLibraryError(std::string_view message) {
    windows_.errorKve->SetMessage(message);
    windows_.host->Exec(*windows_.errorKve);
}

void GuiFrontend::ShowCommandError(std::string_view message) {
    // A command error is shown with an empty second argument to SetMessage.
    windows_.macroError->SetMessage(message, {});
    windows_.host->Exec(*windows_.macroError);
}

void GuiFrontend::ShowSliceError(std::string_view message) {
    windows_.errorSlice->SetMessage(message);
    windows_.host->Exec(*windows_.errorSlice);
}

void GuiFrontend::ShowZynLimitation() { windows_.host->Exec(*windows_.zynLimit); }

void GuiFrontend::SetMinMaxProgress(int percent) { windows_.minMax->SetProgress(percent); }

void GuiFrontend::SetSliceStatus(std::string_view text) { windows_.slices->SetStatus(text); }

void GuiFrontend::ClearMacroLog() { windows_.macroLog->Clear(); }

void GuiFrontend::ShowMacroLogWindow() { windows_.macroLog->ShowAtCorner(); }

void GuiFrontend::ReloadMacroLog(const std::string& logPath) { windows_.macroLog->Reload(logPath); }

// Quitting is left to the dialog host rather than the application object.
void GuiFrontend::RequestQuit() { windows_.host->Quit(); }

}  // namespace kvw::ui
