/*
 * Creates every window of the program once, at construction, and keeps them alive until the
 * Application is destroyed. Each window gets the shared Windows record by reference and finds in
 * it the pointers of the windows created before it. The owned_ vector holds the only owning
 * pointers, in creation order, and the destructor releases them back to front. InCreationOrder
 * returns the same windows in the same order for code that walks them all.
 */
#include "ui/application.h"

#include "ui/about_box.h"
#include "ui/dimension_request_dialog.h"
#include "ui/file_information_dialog.h"
#include "ui/file_selection_dialog.h"
#include "ui/fits_header_dialog.h"
#include "ui/help_window.h"
#include "ui/macro_log_window.h"
#include "ui/main_window.h"
#include "ui/message_dialogs.h"
#include "ui/min_max_window.h"
#include "ui/modify_dialog.h"
#include "ui/parameters_dialog.h"
#include "ui/progress_window.h"
#include "ui/screen_warning_dialog.h"
#include "ui/slices_dialog.h"
#include "ui/slices_help_dialog.h"
#include "ui/zyn_limit_dialog.h"

namespace kvw::ui {

// Keeps ownership in owned_ and hands out a plain pointer, which stays valid until the
// Application's destructor pops that window.
template <typename T, typename... Args>
T* Application::Create(Args&&... args) {
    auto window = std::make_unique<T>(std::forward<Args>(args)...);
    T* pointer = window.get();
    owned_.push_back(std::move(window));
    return pointer;
}

Application::Application(DialogHost& host, const ScreenMetrics& screen) {
    // The host is set before any window exists, so every constructor can already reach it through
    // the shared record.
    windows_.host = &host;
    Windows& w = windows_;
    // Each pointer is stored only after its constructor returns, so a window's constructor sees
    // only the earlier ones set; the main window comes first and alone receives the screen
    // metrics.
    w.main = Create<MainWindow>(w, screen);
    w.about = Create<AboutBox>(w);
    w.fileBox = Create<FileSelectionDialog>(w);
    w.warningAlreadyExists = Create<WarningAlreadyExistsDialog>(w);
    w.errorDoesNotExist = Create<ErrorDoesNotExistDialog>(w);
    w.noFormat = Create<NoFormatDialog>(w);
    w.executing = Create<ProgressWindow>(w);
    w.notCorrect = Create<NotCorrectDialog>(w);
    w.macroError = Create<MacroErrorDialog>(w);
    w.fileInformation = Create<FileInformationDialog>(w);
    w.errorKve = Create<ErrorKveDialog>(w);
    w.fitsHeader = Create<FitsHeaderDialog>(w);
    w.parameters = Create<ParametersDialog>(w);
    w.dimensionRequest = Create<DimensionRequestDialog>(w);
    w.help = Create<HelpWindow>(w);
    w.slices = Create<SlicesDialog>(w);
    w.errorSlice = Create<ErrorSliceDialog>(w);
    w.slicesHelp = Create<SlicesHelpDialog>(w);
    w.zynLimit = Create<ZynLimitDialog>(w);
    w.modify = Create<ModifyDialog>(w);
    w.macroLog = Create<MacroLogWindow>(w);
    w.errorDump = Create<ErrorDumpDialog>(w);
    w.minMax = Create<MinMaxWindow>(w);
    w.screenWarning = Create<ScreenWarningDialog>(w);
}

Application::~Application() {
    // The dialogs go before the main window, which owns the context they use.
    while (!owned_.empty()) owned_.pop_back();
}

// Only the main window is shown; the other windows stay hidden until something opens them.
void Application::Start() { windows_.main->show(); }

// This list has to follow the creation sequence in the constructor; a window added there must be
// added here at the same place.
std::vector<QWidget*> Windows::InCreationOrder() const {
    return {main,       about,        fileBox,    warningAlreadyExists, errorDoesNotExist, noFormat,
            executing,  notCorrect,   macroError, fileInformation,      errorKve,          fitsHeader,
            parameters, dimensionRequest, help,   slices,               errorSlice,        slicesHelp,
            zynLimit,   modify,       macroLog,   errorDump,            minMax,            screenWarning};
}

}  // namespace kvw::ui
