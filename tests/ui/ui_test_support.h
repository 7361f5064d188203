#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <string>
#include <vector>

#include "command/execution.h"
#include "engine/context.h"
#include "filesys/data_access.h"
#include "filesys/detection.h"
#include "filesys/status_codes.h"
#include "support/recording_frontend.h"
#include "support/temp_dir.h"
#include "ui/about_box.h"
#include "ui/application.h"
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
#include "scripted_host.h"
#include "ui/widget_names.h"

namespace kvw::ui::test {

using kvw::test::ReadBytes;
using kvw::test::TempDir;

// The whole program on a scripted host, as a test drives it.
struct Program {
    explicit Program(ScreenMetrics screen = {1024, 768, 96}) : app(host, screen), w(app.AllWindows()) {}

    ScriptedHost host;
    Application app;
    Windows& w;
    [[nodiscard]] Context& context() { return app.ProgramContext(); }
    [[nodiscard]] ConversionJob& job() { return app.ProgramContext().job; }
};

template <typename T>
T* Find(const QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// Files made through the library itself, in logical line order.
inline bool WriteImage(const std::string& name, int kind, int lx, int ly, const std::vector<float>& values) {
    DataFileTable table;
    InitTable(table);
    if (Assign2D(table, 1, lx, ly, "test image", name) != kOk) return false;
    int handle = 0;
    if (CreateFile(table, 1, kind, handle) != kOk) return false;
    std::vector<float> line(static_cast<std::size_t>(lx));
    for (int y = 0; y < ly; ++y) {
        std::copy_n(values.begin() + static_cast<long>(y) * lx, lx, line.begin());
        if (WriteLine2D(table, 1, y, lx, line.data(), 1) != kOk) return false;
    }
    return CloseFile(table, 1, false) == kOk;
}

// A native cube; `values` in file order, lines of lx values.
inline bool WriteNativeCube(const std::string& name, int byChannels, int lx, int ly, int lz,
                            const std::vector<float>& values, int swapped = 0) {
    DataFileTable table;
    InitTable(table);
    if (Assign3D(table, 1, byChannels, lx, ly, lz, "test cube", name) != kOk) return false;
    table.Slot(1).swapped = swapped;
    int handle = 0;
    if (CreateFile(table, 1, 0, handle) != kOk) return false;
    std::vector<float> line(static_cast<std::size_t>(lx));
    for (int n = 0; n < ly * lz; ++n) {
        std::copy_n(values.begin() + static_cast<long>(n) * lx, lx, line.begin());
        if (WriteLine2D(table, 1, n, lx, line.data(), 1) != kOk) return false;
    }
    return CloseFile(table, 1, false) == kOk;
}

// Every value of a file as the library reads it, line after line (lines of
// lx values over ly * lz lines); empty when it cannot be read.
inline std::vector<float> ReadAllLines(const std::string& name) {
    DataFileTable table;
    InitTable(table);
    FileTypeInfo type;
    if (GetFileType(table, name, type) != kOk) return {};
    const int lz = type.nbdim == 3 ? type.lz : 1;
    const int assigned = type.nbdim == 3 ? Assign3D(table, 0, type.byChannels, type.lx, type.ly, lz, "", name)
                                         : Assign2D(table, 0, type.lx, type.ly, "", name);
    int lx = 0, ly = 0, z = 0, handle = 0;
    std::string comment;
    if (assigned != kOk || OpenFile(table, 0, type.kind, lx, ly, z, handle, comment) != kOk) return {};
    std::vector<float> values(static_cast<std::size_t>(type.lx) * static_cast<std::size_t>(type.ly * lz));
    for (int n = 0; n < type.ly * lz; ++n) {
        if (ReadLine2D(table, 0, n, type.lx, values.data() + static_cast<long>(n) * type.lx, 0) != kOk) return {};
    }
    (void)CloseAllFiles(table);
    return values;
}

// Runs one command through the core alone, to make inputs of other formats.
inline bool RunCommand(const std::string& command) {
    kvw::test::RecordingFrontend frontend;
    Context context(frontend);
    const ExecutionOutcome outcome = ExecuteCommand(context, command, 0);
    return outcome.converted && outcome.engineResult == EngineResult::kCompleted && frontend.dialogs.empty();
}

// Chooses the input and output of the file selection dialog by script and
// presses "E&xecute Translation", at the dialog's next showing.
inline void ChooseAndExecute(Program& p, const std::string& input, const std::string& output) {
    p.host.Answer("TFileBox", [&p, input, output](QDialog& box) {
        p.host.AnswerOpen(QString::fromStdString(input));
        QVERIFY(Click(box, widget::file_box::kSelectInput));
        p.host.AnswerSave(QString::fromStdString(output));
        QVERIFY(Click(box, widget::file_box::kCreateOutput));
        QVERIFY(Click(box, widget::file_box::kExecute));
    });
}

// 0, 1, 2, ... : every value different, so a transposition cannot pass unseen.
inline std::vector<float> Ramp(std::size_t count, float scale = 1.0f) {
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<float>(i) * scale;
    return values;
}

}  // namespace kvw::ui::test
