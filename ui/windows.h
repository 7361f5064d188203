#pragma once

#include <QWidget>

#include <vector>

namespace kvw {
struct Context;
}

namespace kvw::ui {

class DialogHost;
class MainWindow;
class AboutBox;
class FileSelectionDialog;
class WarningAlreadyExistsDialog;
class ErrorDoesNotExistDialog;
class NoFormatDialog;
class ProgressWindow;
class NotCorrectDialog;
class MacroErrorDialog;
class FileInformationDialog;
class ErrorKveDialog;
class FitsHeaderDialog;
class ParametersDialog;
class DimensionRequestDialog;
class HelpWindow;
class SlicesDialog;
class ErrorSliceDialog;
class SlicesHelpDialog;
class ZynLimitDialog;
class ModifyDialog;
class MacroLogWindow;
class ErrorDumpDialog;
class MinMaxWindow;
class ScreenWarningDialog;

// Every window of the program, created once at start-up in this order and
// kept until the end; windows reach each other, the context and the dialog
// host through here.
struct Windows {
    DialogHost* host = nullptr;
    Context* context = nullptr;  // owned by the main window

    MainWindow* main = nullptr;
    AboutBox* about = nullptr;
    FileSelectionDialog* fileBox = nullptr;
    WarningAlreadyExistsDialog* warningAlreadyExists = nullptr;
    ErrorDoesNotExistDialog* errorDoesNotExist = nullptr;
    NoFormatDialog* noFormat = nullptr;
    ProgressWindow* executing = nullptr;
    NotCorrectDialog* notCorrect = nullptr;
    MacroErrorDialog* macroError = nullptr;
    FileInformationDialog* fileInformation = nullptr;
    ErrorKveDialog* errorKve = nullptr;
    FitsHeaderDialog* fitsHeader = nullptr;
    ParametersDialog* parameters = nullptr;
    DimensionRequestDialog* dimensionRequest = nullptr;
    HelpWindow* help = nullptr;
    SlicesDialog* slices = nullptr;
    ErrorSliceDialog* errorSlice = nullptr;
    SlicesHelpDialog* slicesHelp = nullptr;
    ZynLimitDialog* zynLimit = nullptr;
    ModifyDialog* modify = nullptr;
    MacroLogWindow* macroLog = nullptr;
    ErrorDumpDialog* errorDump = nullptr;
    MinMaxWindow* minMax = nullptr;
    ScreenWarningDialog* screenWarning = nullptr;

    // The windows in creation order, as plain widgets.
    [[nodiscard]] std::vector<QWidget*> InCreationOrder() const;
};

}  // namespace kvw::ui
