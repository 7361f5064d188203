#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/context.h"
#include "ui/gui_frontend.h"
#include "ui/inspected_file.h"
#include "ui/window_scaling.h"
#include "ui/windows.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class QToolButton;

namespace kvw::ui {

class DumpPage;

// The main window: the pages of the translator, the normalisation box, the
// window scale and the program's buttons. It owns the context (the library's
// table, the job, the slice list, the remembered directory) every window uses.
class MainWindow final : public QWidget {
    Q_OBJECT

public:
    MainWindow(Windows& windows, const ScreenMetrics& screen);

    [[nodiscard]] Context& ProgramContext() { return context_; }
    [[nodiscard]] InspectedFile& Inspected() { return inspected_; }
    [[nodiscard]] const WindowScaling& Scaling() const { return scaling_; }
    [[nodiscard]] QSize ScaledSize(int designWidth, int designHeight, bool applyScale) const;
    void ApplyWindowScale();
    void Enlarge();  // SpeedButton3
    void Reduce();   // SpeedButton4

    // The Execute button of a conversion page.
    void Execute(ConversionKind kind);
    // Blanks the file selection dialog's names and empties fin and fout.
    void ResetFileSelection();
    // Reads A and B into the job (1 and 0 when they do not read) and writes
    // them back as "%g" prints them.
    void ReadNormalisation();

    // The main window's open-file dialog, starting in the remembered directory;
    // whatever it returns is remembered. `filter` as the dialogs write it.
    [[nodiscard]] std::optional<QString> ChooseFile(const std::string& filter);

    // "E&xecute a macro from an ASCII command file".
    void RunMacro();

    [[nodiscard]] QString PresentationText() const;
    [[nodiscard]] QString MacroInstructionsText() const;
    [[nodiscard]] int SelectedConversionKind() const { return conversionKind_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildConversionPage(ConversionKind kind);
    QWidget* BuildPresentationPage();
    QWidget* BuildFileParametersPage();
    QWidget* BuildMacrosPage();
    void FirstShow();
    [[nodiscard]] QSize ContentsSize() const;
    [[nodiscard]] QSize SizeAtScale(float scale) const;
    [[nodiscard]] float SmallestPointSize() const;

    Windows& windows_;
    GuiFrontend frontend_;
    Context context_;
    InspectedFile inspected_;
    ScreenMetrics screen_;
    WindowScaling scaling_;
    int conversionKind_ = -1;  // no conversion chosen yet
    bool shown_ = false;
    QSize startSize_;  // the size at window scale 1.00, from the contents
    ScaledFonts fonts_;

    QScrollArea* scrollArea_;
    QWidget* content_;
    QTabWidget* pages_;
    std::array<QListWidget*, 4> inputLists_{};
    std::array<QListWidget*, 4> outputLists_{};
    QPlainTextEdit* presentation_;
    QPlainTextEdit* instructions_;
    DumpPage* dumpPage_;
    QLineEdit* editA_;
    QLineEdit* editB_;
    QWidget* aboutButton_;
    QWidget* helpButton_;
    QLabel* scaleLabel_;
    QToolButton* enlarge_;
    QToolButton* reduce_;
    QLabel* ppiLabel_;
};

}  // namespace kvw::ui
