// The compiled half of the Python module: thin bindings over the core. The
// Python package (kvwft/__init__.py) gives them their final shape.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/convert_command.h"
#include "cli/inspect_commands.h"
#include "cli/run_command.h"
#include "command/decoder.h"
#include "command/dump.h"
#include "command/execution.h"
#include "command/file_information.h"
#include "command/macro_runner.h"
#include "engine/context.h"
#include "filesys/blank_value.h"
#include "filesys/data_access.h"
#include "filesys/format_catalogue.h"
#include "filesys/status_codes.h"

namespace py = pybind11;

namespace kvw {
namespace {

// A message the core showed: the dialog's text and its context line.
struct Failure {
    std::string message;
    std::string detail;
};

// The front end of a Python caller. The core runs with the interpreter's lock
// released; between rows it takes the lock back now and then to run Python's
// signal handlers (Ctrl-C raises KeyboardInterrupt there) and the caller's
// progress callback. An exception from either stops the job through the core's
// abort path, which removes every output, and is raised once the core returns.
class PythonFrontend final : public Frontend {
public:
    explicit PythonFrontend(py::object progress = py::none()) : progress_(std::move(progress)) {}
    ~PythonFrontend() override {
        Py_XDECREF(type_);
        Py_XDECREF(value_);
        Py_XDECREF(trace_);
    }
    PythonFrontend(const PythonFrontend&) = delete;
    PythonFrontend& operator=(const PythonFrontend&) = delete;

    void ShowProgressWindow() override {}
    void CloseProgressWindow() override {}
    void SetProgressText(ProgressField field, std::string_view text) override {
        if (field == ProgressField::kStatus) status_ = text;
    }
    void SetProgressBar(int bar, int percent) override {
        if (bar == 1) percent_ = percent;
    }
    void SetProgressControlVisible(ProgressControl, bool) override {}
    void SetStatusColour(StatusColour) override {}
    void RepaintProgress() override {}
    void ProcessPendingEvents(ConversionJob& job) override {
        if (Poll()) job.stopRequested = 1;
    }
    void ShowLibraryError(std::string_view message) override { failures_.push_back({std::string(message), {}}); }
    void ShowCommandError(std::string_view message) override { failures_.push_back({std::string(message), {}}); }
    void ShowSliceError(std::string_view message) override { failures_.push_back({std::string(message), {}}); }
    void ShowZynLimitation() override {
        failures_.push_back({kZynLimitationTexts[0], kZynLimitationTexts[1]});
    }
    void ShowMessageContext(std::string_view text) override {
        if (!failures_.empty()) failures_.back().detail = text;
    }
    void ShowConversionReport(const ConversionJob& job) override {
        reports_.push_back(ConversionReportJson(job.commandText, 0, true, job));
    }
    void SetMinMaxProgress(int) override {}
    void SetSliceStatus(std::string_view) override {}
    void ClearMacroLog() override {}
    void ShowMacroLogWindow() override {}
    void ReloadMacroLog(const std::string&) override {}
    void RequestQuit() override {}

    // Runs Python's signal handlers and the progress callback, at most every
    // 50 ms; true when one of them raised (the exception is kept).
    bool Poll() {
        if (type_ != nullptr) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPoll_ < std::chrono::milliseconds(50)) return false;
        lastPoll_ = now;
        py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() == 0 && !progress_.is_none()) {
            try {
                progress_(percent_, status_);
            } catch (py::error_already_set& e) {
                e.restore();
            }
        }
        if (PyErr_Occurred() == nullptr) return false;
        PyErr_Fetch(&type_, &value_, &trace_);
        return true;
    }

    // Raises what Poll kept, if anything (the lock held).
    void RaisePending() {
        if (type_ == nullptr) return;
        PyErr_Restore(type_, value_, trace_);
        type_ = value_ = trace_ = nullptr;
        throw py::error_already_set();
    }

    [[nodiscard]] const std::vector<Failure>& Failures() const { return failures_; }
    [[nodiscard]] const std::vector<std::string>& Reports() const { return reports_; }

private:
    py::object progress_;
    std::string status_;
    int percent_ = 0;
    std::chrono::steady_clock::time_point lastPoll_{};
    std::vector<Failure> failures_;
    std::vector<std::string> reports_;
    PyObject* type_ = nullptr;
    PyObject* value_ = nullptr;
    PyObject* trace_ = nullptr;
};

py::object Json(const std::string& text) { return py::module_::import("json").attr("loads")(text); }

// kvwft.Error with the status code (0 for messages that have none: the command
// language's, the checks') and the exact message.
[[noreturn]] void RaiseError(int code, const std::string& message, const std::string& detail) {
    const py::object error = py::module_::import("kvwft").attr("Error")(code, message, detail);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

// Library messages begin with "KVE" and their code.
int CodeOf(const std::string& message) {
    if (message.rfind("KVE", 0) != 0) return 0;
    int code = 0;
    for (std::size_t i = 3; i < message.size() && message[i] >= '0' && message[i] <= '9'; ++i) {
        code = code * 10 + (message[i] - '0');
    }
    return code;
}

[[noreturn]] void RaiseFailure(PythonFrontend& frontend, const std::string& otherwise) {
    frontend.RaisePending();
    if (frontend.Failures().empty()) RaiseError(0, otherwise, {});
    const Failure& first = frontend.Failures().front();
    RaiseError(CodeOf(first.message), first.message, first.detail);
}

// Text the CLI's helpers wrote for a terminal: the message line, then its context.
[[noreturn]] void RaiseText(const std::string& text, const std::string& problem) {
    std::istringstream lines(text);
    std::string message;
    std::string detail;
    std::getline(lines, message);
    std::getline(lines, detail);
    if (message.empty()) RaiseError(0, problem, {});
    RaiseError(CodeOf(message), message, detail.empty() ? problem : detail);
}

py::dict Information(const std::string& path) {
    PythonFrontend frontend;
    Context context(frontend);
    FileInformation info;
    if (const int status = InspectFile(context.table, path, info); status != kOk) {
        ReportLibraryError(context, status, path);
        RaiseFailure(frontend, {});
    }
    return Json(InformationJson(path, info));
}

// One DIZODIRU command run as `kvwft run` runs it; the report as a dict.
py::object RunOne(const std::string& command, int forcedFitsInputByChannels, const py::object& progress) {
    PythonFrontend frontend(progress);
    Context context(frontend);
    context.job.macroMode = true;  // slice sets come from their pattern, as in a macro
    context.job.forcedFitsInputByChannels = forcedFitsInputByChannels;
    ExecutionOutcome outcome;
    {
        py::gil_scoped_release release;
        outcome = ExecuteCommand(context, command, 0);
    }
    if (outcome.decodeResult == kDecodeNothingToDo) return Json(ConversionReportJson(command, 0, false, context.job));
    const bool completed = outcome.decodeResult == kDecodeReady && outcome.converted && !context.job.errorShown &&
                           frontend.Failures().empty() && outcome.engineResult == EngineResult::kCompleted;
    if (!completed) RaiseFailure(frontend, "Aborted by user");
    return Json(ConversionReportJson(command, 0, true, context.job));
}

py::object Convert(const py::dict& options, const py::object& progress) {
    ConvertOptions o;
    for (const auto& [key, value] : options) {
        const std::string name = py::str(key);
        if (value.is_none()) continue;
        if (name == "src") o.in = py::str(value);
        else if (name == "dst") o.out = py::str(value);
        else if (name == "from_") o.from = py::str(value);
        else if (name == "to") o.to = py::str(value);
        else if (name == "input_order") o.inputOrder = py::str(value);
        else if (name == "order") o.order = py::str(value);
        else if (name == "bitpix") o.bitpix = value.cast<int>();
        else if (name == "lx") o.lx = value.cast<int>();
        else if (name == "ly") o.ly = value.cast<int>();
        else if (name == "nc") o.nc = value.cast<int>();
        else if (name == "a") o.a = value.cast<float>();
        else if (name == "b") o.b = value.cast<float>();
        else if (name == "first") o.first = value.cast<int>();
        else if (name == "cfht") o.cfht = value.cast<int>();
        else if (name == "force") o.force = value.cast<bool>();
        else if (name == "dry_run") o.dryRun = value.cast<bool>();
        else throw py::type_error("convert() got an unexpected keyword argument '" + name + "'");
    }
    std::ostringstream err;
    const ComposedCommand composed = ComposeConvertCommand(o, err);
    if (composed.status != 0) RaiseText(err.str(), composed.problem);
    if (o.dryRun) {
        py::dict result;
        result["command"] = composed.command;
        return result;
    }
    return RunOne(composed.command, composed.forcedFitsInputByChannels, progress);
}

py::dict RunMacro(const std::string& path, const py::object& progress) {
    PythonFrontend frontend(progress);
    Context context(frontend);
    const std::filesystem::path macro = std::filesystem::absolute(path);
    // Relative names in the commands, and the log, belong to the macro's
    // directory, as on the command line; the caller's directory comes back.
    const std::filesystem::path before = std::filesystem::current_path();
    std::error_code error;
    std::filesystem::current_path(macro.parent_path(), error);
    if (error) RaiseError(kMacroCannotOpen, ErrorMessage(kMacroCannotOpen), path + ": " + error.message());
    MacroEnd end = MacroEnd::kStopped;
    {
        py::gil_scoped_release release;
        end = RunMacroFile(context, macro.string(), kMacroLogName);
    }
    std::filesystem::current_path(before, error);
    if (end != MacroEnd::kTerminated) RaiseFailure(frontend, "Aborted by user");
    py::list reports;
    for (const auto& report : frontend.Reports()) reports.append(Json(report));
    py::dict result;
    result["macro"] = macro.string();
    result["conversions"] = reports;
    return result;
}

std::vector<std::string> DecodeMacro(const std::string& path) {
    PythonFrontend frontend;
    Context context(frontend);
    std::vector<std::string> commands;
    if (DecodeMacroCommands(context, std::filesystem::absolute(path).string(), commands) != kOk) {
        RaiseFailure(frontend, {});
    }
    return commands;
}

// Values as numpy callers expect undefined ones.
void BlanksToNan(float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i] == BlankValue) values[i] = std::numeric_limits<float>::quiet_NaN();
    }
}

// A data file open read-only in slot 0 for reading parts or the whole of it,
// its lines and planes numbered as the dump numbers them.
class DataFile {
public:
    explicit DataFile(const std::string& path) : context_(std::make_unique<Context>(frontend_)) {
        if (OpenDumpFile(*context_, path, file_, true) != kOk) RaiseFailure(frontend_, {});
    }

    [[nodiscard]] py::tuple Shape() const {
        if (file_.nbdim == 2) return py::make_tuple(file_.ly, file_.lx);
        return py::make_tuple(file_.lz, file_.ly, file_.lx);
    }
    [[nodiscard]] bool ByChannels() const { return file_.byChannels != 0; }

    // Line y (from the top) of channel c, or of the image.
    py::array_t<float> Line(int y, int c) {
        Check(y, file_.ly, "y");
        Check(c, file_.nbdim == 3 ? file_.lz : 1, "channel");
        py::array_t<float> values(file_.lx);
        float* out = values.mutable_data();
        if (file_.nbdim == 2 || file_.byChannels != 0) {
            Status(ReadLine2D(Table(), 0, PlaneLine(c, y), file_.lx, out, 1));
        } else {
            for (int x = 0; x < file_.lx; ++x) Status(ReadSpectrumPart3D(Table(), 0, x, y, c, 1, out + x));
        }
        BlanksToNan(out, static_cast<std::size_t>(file_.lx));
        return values;
    }

    py::array_t<float> Spectrum(int x, int y) {
        if (file_.nbdim != 3) throw py::value_error("an image has no spectra; read its lines");
        Check(x, file_.lx, "x");
        Check(y, file_.ly, "y");
        py::array_t<float> values(file_.lz);
        float* out = values.mutable_data();
        if (file_.byChannels == 0) {
            Status(ReadSpectrum3D(Table(), 0, x, y, file_.lz, out));
        } else {
            for (int c = 0; c < file_.lz; ++c) Status(ReadLinePart2D(Table(), 0, PlaneLine(c, y), x, 1, out + c));
        }
        BlanksToNan(out, static_cast<std::size_t>(file_.lz));
        return values;
    }

    // Channel c as an image (ly, lx); the image itself for an image.
    py::array_t<float> Plane(int c) {
        Check(c, file_.nbdim == 3 ? file_.lz : 1, "channel");
        py::array_t<float> values({file_.ly, file_.lx});
        float* out = values.mutable_data();
        const std::size_t lx = static_cast<std::size_t>(file_.lx);
        {
            py::gil_scoped_release release;
            for (int y = 0; y < file_.ly && !Stopped(); ++y) {
                float* row = out + static_cast<std::size_t>(y) * lx;
                if (file_.nbdim == 2 || file_.byChannels != 0) {
                    Keep(ReadLine2D(Table(), 0, PlaneLine(c, y), file_.lx, row, 1));
                } else {
                    for (int x = 0; x < file_.lx && status_ == kOk; ++x) Keep(ReadSpectrumPart3D(Table(), 0, x, y, c, 1, row + x));
                }
            }
        }
        Finish();
        BlanksToNan(out, static_cast<std::size_t>(file_.ly) * lx);
        return values;
    }

    // The whole file as one array (ly, lx) or (lz, ly, lx). A cube by spectra
    // is read into an array laid out as the file (ly, lx, lz) and given as a
    // view in the (lz, ly, lx) order: no second copy of the data is made.
    py::array_t<float> All() {
        if (file_.nbdim == 2) return Plane(0);
        const auto lx = static_cast<std::size_t>(file_.lx);
        const auto ly = static_cast<std::size_t>(file_.ly);
        const auto lz = static_cast<std::size_t>(file_.lz);
        const bool spectra = file_.byChannels == 0;
        py::array_t<float> storage(spectra ? std::vector<std::size_t>{ly, lx, lz} : std::vector<std::size_t>{lz, ly, lx});
        float* out = storage.mutable_data();
        {
            py::gil_scoped_release release;
            if (spectra) {
                // The lx spectra of a row follow each other in every format:
                // one read a row, or a spectrum at a time for rows beyond a
                // count's range.
                const std::int64_t rowValues = std::int64_t{file_.lx} * file_.lz;
                const bool wholeRows = rowValues <= std::numeric_limits<int>::max();
                const int perRead = wholeRows ? static_cast<int>(rowValues) : file_.lz;
                for (int y = 0; y < file_.ly && !Stopped(); ++y) {
                    for (int x = 0; x < file_.lx && status_ == kOk; x += wholeRows ? file_.lx : 1) {
                        Keep(ReadSpectrum3D(Table(), 0, x, y, perRead, out + (y * lx + static_cast<std::size_t>(x)) * lz));
                    }
                }
            } else {
                for (int c = 0; c < file_.lz; ++c) {
                    for (int y = 0; y < file_.ly && !Stopped(); ++y) {
                        Keep(ReadLine2D(Table(), 0, PlaneLine(c, y), file_.lx, out + (c * ly + static_cast<std::size_t>(y)) * lx, 0));
                    }
                }
            }
            BlanksToNan(out, lx * ly * lz);
        }
        Finish();
        if (!spectra) return storage;
        return storage.attr("transpose")(2, 0, 1).cast<py::array_t<float>>();
    }

    void Close() { (void)CloseAllFiles(Table()); }

private:
    DataFileTable& Table() { return context_->table; }

    int PlaneLine(int c, int y) const { return file_.nbdim == 2 ? y : ChannelPlaneLine(file_, c, y); }

    static void Check(int value, int limit, const char* name) {
        if (value < 0 || value >= limit) {
            throw py::index_error(std::string(name) + " " + std::to_string(value) + " is outside 0.." + std::to_string(limit - 1));
        }
    }

    void Status(int status) {
        if (status == kOk) return;
        ReportLibraryError(*context_, status, file_.name);
        RaiseFailure(frontend_, {});
    }

    // Reads run without the lock: the first failure is kept, and reported once
    // the lock is back.
    void Keep(int status) {
        if (status_ == kOk) status_ = status;
    }
    bool Stopped() { return status_ != kOk || frontend_.Poll(); }
    void Finish() {
        frontend_.RaisePending();
        const int status = status_;
        status_ = kOk;
        Status(status);
    }

    PythonFrontend frontend_;
    std::unique_ptr<Context> context_;
    DumpFile file_;
    int status_ = kOk;
};

// The native parameters a written file may be given, by the names `info` lists.
using Member = std::variant<int SlotRecord::*, float SlotRecord::*>;
const std::vector<std::pair<std::string, Member>>& ParameterMembers(bool cube) {
    static const std::vector<std::pair<std::string, Member>> image = {
        {"scale", &SlotRecord::scale}, {"ix0", &SlotRecord::ix0},     {"iy0", &SlotRecord::iy0},
        {"zoom", &SlotRecord::zoom},   {"modevis", &SlotRecord::modevis}, {"thrhld", &SlotRecord::thrhld},
        {"step", &SlotRecord::step},   {"nbiso", &SlotRecord::nbiso}, {"pal", &SlotRecord::pal}};
    static const std::vector<std::pair<std::string, Member>> cubeMembers = {
        {"scale", &SlotRecord::scale}, {"ix0", &SlotRecord::ix0},   {"iy0", &SlotRecord::iy0},
        {"zoom", &SlotRecord::zoom},   {"xl1", &SlotRecord::xl1},   {"xil", &SlotRecord::xil},
        {"vr0", &SlotRecord::vr0},     {"corrv", &SlotRecord::corrv}, {"p0", &SlotRecord::p0},
        {"xlp0", &SlotRecord::xlp0},   {"xl0", &SlotRecord::xl0},   {"vr1", &SlotRecord::vr1},
        {"xik", &SlotRecord::xik}};
    return cube ? cubeMembers : image;
}

// Writes `array` as a native file, a cube in the ordering asked for, undefined
// values as BlankValue. The package converts it from there to the format asked
// for, so that every format is written by the core's own routines.
void WriteNative(const std::string& path, const py::array_t<float, py::array::c_style | py::array::forcecast>& array,
                 bool byChannels, const std::string& comment, const py::dict& parameters) {
    const py::ssize_t dims = array.ndim();
    if (dims != 2 && dims != 3) throw py::value_error("an image is a 2-D array (ly, lx), a cube a 3-D array (lz, ly, lx)");
    const bool cube = dims == 3;
    const auto extent = [&](py::ssize_t axis) {
        const py::ssize_t n = array.shape(axis);
        if (n < 1 || n > std::numeric_limits<int>::max()) throw py::value_error("every axis needs 1 to 2^31-1 values");
        return static_cast<int>(n);
    };
    const int lz = cube ? extent(0) : 1;
    const int ly = extent(cube ? 1 : 0);
    const int lx = extent(cube ? 2 : 1);
    PythonFrontend frontend;
    Context context(frontend);
    DataFileTable& table = context.table;
    const int assigned = cube ? Assign3D(table, 1, byChannels ? 1 : 0, lx, ly, lz, comment, path)
                              : Assign2D(table, 1, lx, ly, comment, path);
    if (assigned != kOk) RaiseError(assigned, ErrorMessage(assigned), path);
    FileSlot& slot = table.Slot(1);
    for (const auto& [key, value] : parameters) {
        const std::string name = py::str(key);
        bool known = false;
        for (const auto& [parameter, member] : ParameterMembers(cube)) {
            if (parameter != name) continue;
            known = true;
            if (std::holds_alternative<int SlotRecord::*>(member)) {
                slot.*std::get<int SlotRecord::*>(member) = value.cast<int>();
            } else {
                slot.*std::get<float SlotRecord::*>(member) = value.cast<float>();
            }
        }
        if (!known) throw py::type_error("write() got an unexpected keyword argument '" + name + "'");
    }
    int handle = 0;
    int status = CreateFile(table, 1, static_cast<int>(FileKind::kNative), handle);
    const float* values = array.data();
    const auto plane = static_cast<std::size_t>(lx) * static_cast<std::size_t>(ly);
    const auto defined = [](float v) { return std::isnan(v) ? BlankValue : v; };
    {
        py::gil_scoped_release release;
        if (!cube || byChannels) {
            std::vector<float> row(static_cast<std::size_t>(lx));
            const std::size_t lines = static_cast<std::size_t>(ly) * static_cast<std::size_t>(lz);
            for (std::size_t line = 0; line < lines && status == kOk; ++line) {
                std::transform(values + line * row.size(), values + (line + 1) * row.size(), row.begin(), defined);
                status = WriteLine2D(table, 1, static_cast<int>(line), lx, row.data(), 0);
            }
        } else {
            std::vector<float> spectrum(static_cast<std::size_t>(lz));
            for (int y = 0; y < ly && status == kOk; ++y) {
                for (int x = 0; x < lx && status == kOk; ++x) {
                    const float* pixel = values + static_cast<std::size_t>(y) * static_cast<std::size_t>(lx) + static_cast<std::size_t>(x);
                    for (std::size_t c = 0; c < spectrum.size(); ++c) spectrum[c] = defined(pixel[c * plane]);
                    status = WriteSpectrum3D(table, 1, x, y, lz, spectrum.data());
                }
            }
        }
    }
    const int closed = CloseFile(table, 1, status != kOk);
    if (status == kOk) status = closed;
    if (status != kOk) RaiseError(status, ErrorMessage(status), path);
}

}  // namespace
}  // namespace kvw

PYBIND11_MODULE(_kvwft, m) {
    using namespace kvw;
    m.doc() = "The compiled bindings of the kvwft package; use the package itself.";
    m.def("info", &Information, py::arg("path"));
    m.def("convert", &Convert, py::arg("options"), py::arg("progress") = py::none());
    m.def("run", [](const std::string& command, const py::object& progress) { return RunOne(command, -1, progress); },
          py::arg("command"), py::arg("progress") = py::none());
    m.def("run_macro", &RunMacro, py::arg("path"), py::arg("progress") = py::none());
    m.def("decode_macro", &DecodeMacro, py::arg("path"));
    m.def("write_native", &WriteNative, py::arg("path"), py::arg("array"), py::arg("by_channels"), py::arg("comment"),
          py::arg("parameters"));
    m.def("is_zyn_kind", &IsZynKind, py::arg("kind"));
    py::class_<DataFile>(m, "DataFile")
        .def(py::init<const std::string&>(), py::arg("path"))
        .def_property_readonly("shape", &DataFile::Shape)
        .def_property_readonly("by_channels", &DataFile::ByChannels)
        .def("line", &DataFile::Line, py::arg("y"), py::arg("channel") = 0)
        .def("spectrum", &DataFile::Spectrum, py::arg("x"), py::arg("y"))
        .def("plane", &DataFile::Plane, py::arg("channel"))
        .def("read_all", &DataFile::All)
        .def("close", &DataFile::Close);
}
