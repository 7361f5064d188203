// Renders every window of the desktop program to PNG files, on whatever
// platform Qt runs (the offscreen one in scripts/screenshots.sh), by driving
// the real windows through a realistic session on generated example files.
//
//   kvwft-gui-screenshots DIR

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>

#include <clocale>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "filesys/data_access.h"
#include "filesys/status_codes.h"
#include "ui/application.h"
#include "ui/dialog_host.h"
#include "ui/macro_log_window.h"
#include "ui/main_window.h"
#include "ui/min_max_window.h"
#include "ui/progress_window.h"
#include "ui/screen_warning_dialog.h"
#include "ui/windows.h"
#include "ui/widget_names.h"

namespace {

using kvw::ui::DialogHost;
using kvw::ui::FileDialogRequest;
using kvw::ui::PrintDocument;

// Saves a picture of a window the first time it is asked for that name.
class Camera {
public:
    // Pictures go to directory joined with "/" and the name plus ".png". The directory is not
    // created here, so main makes it first.
    explicit Camera(QString directory) : directory_(std::move(directory)) {}

    void Take(QWidget& window, const QString& name) {
        // std::set::insert reports false for a name already taken. A repeated Take is therefore a
        // no-op and the first picture stays, which lets Exec photograph a dialog when it first
        // appears and the session call Take again harmlessly.
        if (!taken_.insert(name).second) return;
        // Pending events are processed first, so layout and text changes from the last clicks are
        // painted into the grab.
        QApplication::processEvents();
        const QString path = directory_ + "/" + name + ".png";
        // A failed save is only reported, and the name still counts in Count because it was
        // inserted before the grab.
        if (!window.grab().save(path)) std::cerr << "cannot write " << path.toStdString() << "\n";
    }
    [[nodiscard]] std::size_t Count() const { return taken_.size(); }

private:
    QString directory_;
    std::set<QString> taken_;
};

// Answers like a user following the session below; every modal dialog is
// photographed when it first appears.
class SessionHost final : public DialogHost {
public:
    // The camera is held by reference, so it must outlive the host, as both do in main.
    explicit SessionHost(Camera& camera) : camera_(camera) {}

    // Actions are queued per dialog object name and run first in, first out, one per showing. For
    // example, two Then("TFileBox", ...) calls serve the first and second showings of the file box
    // in that order.
    void Then(const QString& dialog, std::function<void(QDialog&)> action) {
        actions_[dialog].push_back(std::move(action));
    }
    // Queued paths are handed out in order to open and save requests alike, whichever window asks.
    void Choose(const QString& path) { files_.push_back(path); }
    // Windows the session photographs itself, at a later moment than their showing.
    void PhotographLater(const QString& dialog) { later_.insert(dialog); }

    // Both file requests ignore their parameters and take the next queued path, or answer with no
    // file when the queue is empty.
    std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest&) override { return Next(); }
    std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest&) override { return Next(); }
    // Stands in for a modal loop. It shows the dialog, photographs it unless it is listed in
    // later_, and runs at most one queued action synchronously. It then closes the dialog if the
    // action left it open and returns the result the dialog holds at that point.
    int Exec(QDialog& dialog) override {
        dialog.show();
        if (later_.count(dialog.objectName()) == 0) camera_.Take(dialog, dialog.objectName());
        // operator[] creates an empty queue for a dialog without actions; such a dialog is shown,
        // photographed and closed.
        auto& queue = actions_[dialog.objectName()];
        if (!queue.empty()) {
            auto action = std::move(queue.front());
            queue.pop_front();
            action(dialog);
        }
        // An action that accepted or rejected has already hidden the dialog. Only a dialog still
        // open is closed here, so the session can go on.
        if (dialog.isVisible()) dialog.close();
        return dialog.result();
    }
    // Printing and opening links report failure and Quit does nothing, so the session never leaves
    // the process or a printer.
    bool Print(QWidget*, const std::vector<PrintDocument>&) override { return false; }
    bool OpenUrl(const QUrl&) override { return false; }
    void Quit() override {}

private:
    // Paths are consumed from the front, so each Choose serves exactly one file request.
    std::optional<QString> Next() {
        if (files_.empty()) return std::nullopt;
        QString path = files_.front();
        files_.pop_front();
        return path;
    }

    Camera& camera_;
    std::map<QString, std::deque<std::function<void(QDialog&)>>> actions_;
    std::deque<QString> files_;
    std::set<QString> later_;
};

void Click(const QWidget& parent, const char* name) {
    // findChild searches all descendants by object name. A missing button is only reported, and
    // the missing picture then shows up in the final count check.
    if (auto* button = parent.findChild<QAbstractButton*>(name)) {
        button->click();
    } else {
        std::cerr << "no button " << name << "\n";
    }
}

void Type(const QWidget& parent, const char* name, const QString& text) {
    // A missing edit is ignored without any message.
    if (auto* edit = parent.findChild<QLineEdit*>(name)) edit->setText(text);
}

// A cube of 32 x 24 pixels and 16 channels ordered by spectra: an emission
// line moving across the field, over a sloping continuum.
bool WriteExampleCube(const std::string& name) {
    const int lx = 32, ly = 24, lz = 16;
    kvw::DataFileTable table;
    kvw::InitTable(table);
    if (kvw::Assign3D(table, 1, 0, lx, ly, lz, "example cube", name) != kvw::kOk) return false;
    int handle = 0;
    // Slot 1 of a fresh table is assigned and then created; any step returning something other
    // than kOk ends the function with false.
    if (kvw::CreateFile(table, 1, 0, handle) != kvw::kOk) return false;
    std::vector<float> spectrum(lz);
    for (int y = 0; y < ly; ++y) {
        for (int x = 0; x < lx; ++x) {
            // The line centre moves along x from channel 4 at x = 0 to 11.75 at x = 31 (4 + 8 * 31
            // / 32).
            const float centre = 4.0f + 8.0f * static_cast<float>(x) / lx;
            for (int c = 0; c < lz; ++c) {
                // d is the distance from the centre in units of 1.5 channels. At the centre, the
                // Gaussian adds 50 to the continuum 10 + 0.1 * y; at y = 10, that is 11 plus a
                // peak of 61.
                const float d = (static_cast<float>(c) - centre) / 1.5f;
                spectrum[static_cast<std::size_t>(c)] = 10.0f + 0.1f * static_cast<float>(y) + 50.0f * std::exp(-d * d);
            }
            if (kvw::WriteSpectrum3D(table, 1, x, y, lz, spectrum.data()) != kvw::kOk) return false;
        }
    }
    return kvw::CloseFile(table, 1, false) == kvw::kOk;
}

bool WriteExampleImage(const std::string& name) {
    const int lx = 40, ly = 30;
    kvw::DataFileTable table;
    kvw::InitTable(table);
    if (kvw::Assign2D(table, 1, lx, ly, "example image", name) != kvw::kOk) return false;
    int handle = 0;
    if (kvw::CreateFile(table, 1, 0, handle) != kvw::kOk) return false;
    std::vector<float> line(lx);
    for (int y = 0; y < ly; ++y) {
        // Values are x * y modulo 97, so they run from 0 to 96; for example, x = 39 and y = 29
        // give 1131 % 97 = 64.
        for (int x = 0; x < lx; ++x) line[static_cast<std::size_t>(x)] = static_cast<float>(x * y % 97);
        if (kvw::WriteLine2D(table, 1, y, lx, line.data(), 1) != kvw::kOk) return false;
    }
    return kvw::CloseFile(table, 1, false) == kvw::kOk;
}

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 on wrong usage, with 1 when the example files cannot be written or the picture
    // count is wrong, and with 0 otherwise.
    if (argc != 2) {
        std::cerr << "usage: kvwft-gui-screenshots DIR\n";
        return 2;
    }
    const std::filesystem::path demo = std::filesystem::temp_directory_path() / "kvwft-demo";
    // The demo directory is emptied and recreated, so every run starts from the same files.
    std::filesystem::remove_all(demo);
    std::filesystem::create_directories(demo / "config");
    // The session's remembered directory stays out of the user's configuration.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((demo / "config").string()));
    // The variable is set before QApplication is built, so Qt's configuration lookups already see
    // the demo directory.
    QApplication qtApplication(argc, argv);
    // QApplication applies the environment's locale on Unix, so the numeric locale is put back to
    // "C" afterwards and numbers are read and written with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("KORVAw File Translator");

    // A relative DIR is made absolute, so the saved paths and the printed summary are absolute
    // too.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    auto path = [&demo](const char* name) { return QString::fromStdString((demo / name).string()); };
    const std::string cube = (demo / "m33_halpha.kv3").string();
    if (!WriteExampleCube(cube) || !WriteExampleImage((demo / "m33_r.kv2").string())) {
        std::cerr << "cannot write the example files in " << demo << "\n";
        return 1;
    }
    // The text file is there for the information page to refuse.
    std::ofstream((demo / "notes.txt").string()) << "not a data file\n";
    // 32 * 24 * 16 * 2 = 24576 zero bytes, two per value of a 32 x 24 x 16 cube, matching the
    // dimensions typed into the raw-input dialog later.
    std::ofstream((demo / "raw_cube.dat").string()) << std::string(32 * 24 * 16 * 2, '\0');
    // A macro with one comment line and two commands on the example cube, for the macro page's run
    // and log.
    std::ofstream((demo / "night1.kvm").string())
        << "// translations of the night ;\n"
           "DIZODIRU 3D3D tin=0 tout=4 fin=m33_halpha.kv3 fout=m33_halpha.fits ;\n"
           "DIZODIRU 3D3D tin=0 tout=2 fin=m33_halpha.kv3 fout=m33_halpha. ;\n";

    Camera camera(out);
    SessionHost host(camera);
    // These two dialogs are filled in by their actions before being photographed, so Exec must not
    // take their picture on first showing.
    host.PhotographLater("TFileBox");
    host.PhotographLater("TSlices");
    // The application receives the session host, so every modal dialog and file request of its
    // windows goes through SessionHost.
    kvw::ui::Application app(host, kvw::ui::PrimaryScreenMetrics());
    kvw::ui::Windows& w = app.AllWindows();
    kvw::ui::MainWindow& main = *w.main;
    app.Start();
    // The page helper processes events after switching tab, so the new page is laid out before any
    // click or picture.
    auto* pages = main.findChild<QTabWidget*>("Onglets");
    auto page = [&](int index) {
        pages->setCurrentIndex(index);
        QApplication::processEvents();
    };

    // The screen check, as a 120 ppi screen would show it.
    w.screenWarning->SetScreen(120, 1024, 768);
    (void)host.Exec(*w.screenWarning);

    // A cube to FITS by channels from the first conversion page.
    page(1);
    main.findChild<QListWidget*>("ListBox_3D3D_output")->setCurrentRow(4);
    host.Then("TFileBox", [&](QDialog& box) {
        host.Choose(QString::fromStdString(cube));
        Click(box, kvw::ui::widget::file_box::kSelectInput);
        host.Choose(path("m33_halpha.fits"));
        Click(box, kvw::ui::widget::file_box::kCreateOutput);
        // Photographed after both file names are filled in and before Execute starts the
        // conversion.
        camera.Take(box, "TFileBox");
        Click(box, kvw::ui::widget::file_box::kExecute);
    });
    Click(main, "Execute_3D3D");
    // The progress window stays up after the conversion. It is photographed, and OK then hides it
    // and clears the stop flag.
    camera.Take(*w.executing, "TExecuting");
    Click(*w.executing, "Bt_OK");

    // The overwrite question, then a file that does not exist, then no output.
    host.Then("TFileBox", [&](QDialog& box) {
        host.Choose(path("m33_halpha.fits"));
        Click(box, kvw::ui::widget::file_box::kCreateOutput);
        host.Choose(path("m33_missing.kv3"));
        Click(box, kvw::ui::widget::file_box::kSelectInput);
        Click(box, kvw::ui::widget::file_box::kExecute);
    });
    // Queued before the click, so the answer is ready when the question appears during the file
    // box action. "NoButton" declines the overwrite.
    host.Then("TWarning_already_exists", [](QDialog& d) { Click(d, "NoButton"); });
    Click(main, "Execute_3D3D");

    // The image to FITS 16-bit integers from the image page.
    page(2);
    main.findChild<QListWidget*>("ListBox_2D2D_output")->setCurrentRow(9);
    host.Then("TFileBox", [&](QDialog& box) {
        host.Choose(path("m33_r.kv2"));
        Click(box, kvw::ui::widget::file_box::kSelectInput);
        host.Choose(path("m33_r.fits"));
        Click(box, kvw::ui::widget::file_box::kCreateOutput);
        Click(box, kvw::ui::widget::file_box::kExecute);
    });
    Click(main, "Execute_2D2D");
    // Bt_OK hides the progress window left by this conversion before the next step.
    Click(*w.executing, "Bt_OK");
    page(1);

    // A raw binary input asks its dimensions.
    main.findChild<QListWidget*>("ListBox_3D3D_input")->setCurrentRow(6);
    // This dialog appears before the file box in this step, so its action is queued first, and the
    // dimensions match the raw file's size.
    host.Then("TDemande_dim", [](QDialog& d) {
        Type(d, "EditX", "32");
        Type(d, "EditY", "24");
        Type(d, "EditZ", "16");
        Click(d, "OKButton");
    });
    host.Then("TFileBox", [&](QDialog& box) {
        host.Choose(path("raw_cube.dat"));
        Click(box, kvw::ui::widget::file_box::kSelectInput);
        // Quitting the file box ends this step without a conversion.
        Click(box, kvw::ui::widget::file_box::kQuit);
    });
    Click(main, "Execute_3D3D");
    // The input list goes back to row 0 for the steps that follow.
    main.findChild<QListWidget*>("ListBox_3D3D_input")->setCurrentRow(0);

    // A name with a space is refused; no format selected.
    host.Then("TFileBox", [&](QDialog& box) {
        host.Choose(path("m33 copy.kv3"));
        Click(box, kvw::ui::widget::file_box::kCreateOutput);
        Click(box, kvw::ui::widget::file_box::kExecute);
    });
    Click(main, "Execute_3D3D");
    // setCurrentRow(-1) clears the selection, so the next Execute runs with no output format; row
    // 4 is restored afterwards.
    main.findChild<QListWidget*>("ListBox_3D3D_output")->setCurrentRow(-1);
    Click(main, "Execute_3D3D");
    main.findChild<QListWidget*>("ListBox_3D3D_output")->setCurrentRow(4);

    // The cube into slices, through the slices dialog.
    page(3);
    host.Then("TFileBox", [&](QDialog& box) {
        host.Choose(QString::fromStdString(cube));
        Click(box, kvw::ui::widget::file_box::kSelectInput);
        Click(box, kvw::ui::widget::file_box::kCreateOutput);
        Click(box, kvw::ui::widget::file_box::kExecute);
    });
    host.Then("TSlices", [&](QDialog& slices) {
        Click(slices, kvw::ui::widget::slices::kNextStep);  // no reference yet: the slice error
        host.Choose(path("m33_01.kv2"));
        Click(slices, kvw::ui::widget::slices::kIndicateReference);
        Click(slices, kvw::ui::widget::slices::kNextStep);
        Type(slices, kvw::ui::widget::slices::kMask, "m33_??");
        Click(slices, kvw::ui::widget::slices::kAcceptMask);
        Click(slices, kvw::ui::widget::slices::kAcceptTable);
        Click(slices, kvw::ui::widget::slices::kHelp);
        camera.Take(slices, "TSlices");
        Click(slices, kvw::ui::widget::slices::kContinue);
    });
    Click(main, "Execute_3Ds");
    Click(*w.executing, "Bt_OK");

    // A cube by channels cannot go straight to the compressed format.
    page(1);
    main.findChild<QListWidget*>("ListBox_3D3D_input")->setCurrentRow(4);
    main.findChild<QListWidget*>("ListBox_3D3D_output")->setCurrentRow(2);
    host.Then("TFileBox", [&](QDialog& box) {
        host.Choose(path("m33_halpha.fits"));
        Click(box, kvw::ui::widget::file_box::kSelectInput);
        host.Choose(path("m33_zyn."));
        Click(box, kvw::ui::widget::file_box::kCreateOutput);
        Click(box, kvw::ui::widget::file_box::kExecute);
    });
    Click(main, "Execute_3D3D");

    // File parameters: information, parameters, mini and maxi, FITS header.
    page(5);
    // The file is queued before the click because the information button asks for its file through
    // the host.
    host.Choose(QString::fromStdString(cube));
    host.Then("TFile_information", [&](QDialog& info) {
        Click(info, "ParametersButton");
        Click(info, "MinMaxButton");
        camera.Take(*w.minMax, "TMiniMaxi");
        Click(*w.minMax, "OKButton");
        Click(info, "ReturnButton");
    });
    host.Then("TKVw_parameters", [](QDialog& d) { Click(d, "OKButton"); });
    Click(main, "InformationButton");
    host.Choose(path("m33_r.fits"));
    host.Then("TFile_information", [&](QDialog& info) { Click(info, "FitsHeaderButton"); });
    Click(main, "InformationButton");
    // No action is queued for this third request, so whatever the program shows for a non-data
    // file is only shown, photographed and closed.
    host.Choose(path("notes.txt"));
    Click(main, "InformationButton");

    // Dump and modify: one spectrum of the cube, then the grid.
    page(6);
    host.Choose(path("m33_halpha.fits"));
    Click(main, "OpenFileButton");  // ordered by channels: refused
    host.Choose(QString::fromStdString(cube));
    Click(main, "OpenFileButton");
    // These coordinates are inside the 32 x 24 example cube.
    Type(main, kvw::ui::widget::dump_page::kX, "12");
    Type(main, kvw::ui::widget::dump_page::kY, "9");
    Click(main, "GetValuesButton");
    Click(main, "ModifyValuesButton");

    // A macro run with its log.
    page(7);
    host.Choose(path("night1.kvm"));
    Click(main, "ExecuteMacroButton");
    // The macro log is photographed after the macro run; OK then hides the progress window that
    // the run left up.
    camera.Take(*w.macroLog, "TMacro_log");
    Click(*w.executing, "Bt_OK");

    Click(main, "HelpButton");
    Click(main, "AboutButton");

    // Names the tabs in index order. Files are called TKVw_ plus the 1-based index and the name,
    // for example TKVw_3_2d_to_2d.
    const char* pageNames[] = {"presentation", "3d_to_3d", "2d_to_2d", "3d_to_2d_slices", "2d_slices_to_3d",
                               "file_parameters", "dump_and_modify", "macros"};
    for (int i = 0; i < pages->count(); ++i) {
        page(i);
        camera.Take(main, QString("TKVw_%1_%2").arg(i + 1).arg(pageNames[i]));
    }
    // The main window is one picture per page; every other window is one picture.
    const std::size_t expected = w.InCreationOrder().size() - 1 + static_cast<std::size_t>(pages->count());
    std::cout << camera.Count() << " pictures in " << out.toStdString() << "\n";
    // The demo files are removed before the check, so they are gone whichever way the run ends.
    std::filesystem::remove_all(demo);
    if (camera.Count() != expected) {
        std::cerr << "expected " << expected << " pictures\n";
        return 1;
    }
    return 0;
}
