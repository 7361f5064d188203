/*
 * Lets the user choose the conversion job's input and output (a file, or a slice pattern through
 * the slices dialog for the slice kinds), asks the dimensions of a raw input, and executes the
 * composed command. Each choice is written straight into the context's job, and KeepChoice then
 * copies the chosen fields into choice_. FormShow copies them back with RestoreChoice, so a job
 * changed between two showings is reset to what the dialog displays. choice_.overwriteAgreed holds
 * the one existing output the user agreed to replace, so that name is not asked about twice before
 * the next execution clears it.
 */
#include "ui/file_selection_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "command/execution.h"
#include "command/remembered_directory.h"
#include "engine/context.h"
#include "filesys/format_catalogue.h"
#include "ui/compose_command.h"
#include "ui/dialog_host.h"
#include "ui/dimension_request_dialog.h"
#include "ui/file_filters.h"
#include "ui/main_window.h"
#include "ui/message_dialogs.h"
#include "ui/name_display.h"
#include "ui/slices_dialog.h"
#include "ui/type_lists.h"
#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {
namespace {

// Kinds whose input is a cube, so the input filter comes from CubeFilterEntry rather than
// ImageFilterEntry.
bool CubeInput(ConversionKind kind) { return kind == ConversionKind::k3D3D || kind == ConversionKind::k3DSlices; }
// Kinds whose output is a cube; used only by OutputFilter.
bool CubeOutput(ConversionKind kind) { return kind == ConversionKind::k3D3D || kind == ConversionKind::kSlices3D; }
// Kinds whose raw input is asked as an image: RequestRawDimensions fixes Z at 1 and rawDims at 2
// for these.
bool ImageShapedInput(ConversionKind kind) {
    return kind == ConversionKind::k2D2D || kind == ConversionKind::kSlices3D;
}

// True only for a regular file that opens read-only, so a directory or an unreadable file fails;
// the QFile closes when it leaves scope.
bool Readable(const std::string& name) {
    QFile file(Q(name));
    return QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly);
}

}  // namespace

FileSelectionDialog::FileSelectionDialog(Windows& windows)
    : KvwDialog(windows, "TFileBox", "KVwFT  FileBox 3D3D", {557, 247}) {
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    inputBox_ = MakeGroup(this, {}, widget::file_box::kInputGroup);
    inputName_ = new NameDisplay(inputBox_, widget::file_box::kInputName);
    (new QVBoxLayout(inputBox_))->addWidget(inputName_);
    outputBox_ = MakeGroup(this, {}, widget::file_box::kOutputGroup);
    outputName_ = new NameDisplay(outputBox_, widget::file_box::kOutputName);
    (new QVBoxLayout(outputBox_))->addWidget(outputName_);
    boxes->addWidget(inputBox_);
    boxes->addWidget(outputBox_);
    layout->addLayout(boxes, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* input = MakeButton(this, "Select &input file", widget::file_box::kSelectInput);
    QPushButton* output = MakeButton(this, "Create &output file", widget::file_box::kCreateOutput);
    QPushButton* execute = MakeButton(this, "E&xecute Translation", widget::file_box::kExecute);
    QPushButton* quit = MakeButton(this, "&Quit", widget::file_box::kQuit);
    for (QPushButton* b : {input, output, execute, quit}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(input, &QPushButton::clicked, this, &FileSelectionDialog::SelectInputFile);
    connect(output, &QPushButton::clicked, this, &FileSelectionDialog::CreateOutputFile);
    connect(execute, &QPushButton::clicked, this, &FileSelectionDialog::ExecuteTranslation);
    // Quit rejects without executing, and the job keeps whatever names were chosen.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void FileSelectionDialog::SetBoxCaptions(const QString& input, const QString& output) {
    inputBox_->setTitle(input);
    outputBox_->setTitle(output);
}

// Only the displays and choice_ are cleared, not the job; the next FormShow restores the empty
// names into the job. The agreement is dropped too, so an existing output is asked about again.
void FileSelectionDialog::ClearNames() {
    inputName_->Clear();
    outputName_->Clear();
    choice_.fin.clear();
    choice_.fout.clear();
    choice_.overwriteAgreed.clear();
}

namespace {

// The job's fields that the dialog chooses, copied either way.
template <typename From, typename To>
void CopyChosenFields(const From& from, To& to) {
    to.fin = from.fin;
    to.fout = from.fout;
    to.lx = from.lx;
    to.ly = from.ly;
    to.nc = from.nc;
    to.first = from.first;
    to.cfht = from.cfht;
    to.inputLx = from.inputLx;
    to.inputLy = from.inputLy;
    to.inputLz = from.inputLz;
    to.rawDims = from.rawDims;
}

}  // namespace

// Runs after each change this dialog makes, so the next showing restores exactly these fields and
// the slice set.
void FileSelectionDialog::KeepChoice() {
    const Context& context = ProgramContext();
    CopyChosenFields(context.job, choice_);
    choice_.slices = context.slices;
}

// Reverse of KeepChoice; FormShow calls it so the job executed matches the names shown.
void FileSelectionDialog::RestoreChoice() {
    Context& context = ProgramContext();
    CopyChosenFields(choice_, context.job);
    context.slices = choice_.slices;
}

void FileSelectionDialog::FormShow() {
    const MainWindow& main = *windows_.main;
    const float factor = main.Scaling().screenPpiFactor;
    // The offsets are design pixels scaled by the screen factor and truncated: with factor 1.5 the
    // dialog lands 307 right and 232 down from the main window's corner.
    move(main.x() + static_cast<int>(factor * 205.0f), main.y() + static_cast<int>(factor * 155.0f));
    RestoreChoice();
    ConversionJob& job = ProgramContext().job;
    // kindWord is refreshed from the current kind's conversion page on every showing, after the
    // restore.
    job.kindWord = std::string(ConversionPageOf(job.conversionKind).kindWord);
}

std::string FileSelectionDialog::InputFilter() const {
    const ConversionJob& job = ProgramContext().job;
    // The cube entry gets false here and true in OutputFilter; the file codes are tin for input
    // and tout for output.
    return FilterText(CubeInput(job.conversionKind) ? CubeFilterEntry(job.tin, false) : ImageFilterEntry(job.tin));
}

std::string FileSelectionDialog::OutputFilter() const {
    const ConversionJob& job = ProgramContext().job;
    return FilterText(CubeOutput(job.conversionKind) ? CubeFilterEntry(job.tout, true) : ImageFilterEntry(job.tout));
}

void FileSelectionDialog::SelectInputFile() {
    Context& context = ProgramContext();
    ConversionJob& job = context.job;
    // For Slices3D the input is a slice set: the slices dialog runs modally and its pattern text
    // becomes fin, whatever the dialog's outcome.
    if (job.conversionKind == ConversionKind::kSlices3D) {
        windows_.slices->SetFilters(InputFilter(), OutputFilter());
        (void)Host().Exec(*windows_.slices);
        job.fin = context.slices.patternText;
    } else {
        const std::optional<QString> chosen =
            Host().OpenFileName(this, {"Open input data file", Q(context.lastDirectory), QtFileFilter(InputFilter())});
        // The directory is remembered before the cancel test; on cancel an empty name is passed.
        RememberDirectory(context, chosen ? S(*chosen) : std::string());
        if (!chosen) return;  // cancelled: the input already chosen stays
        job.fin = S(*chosen);
        // An unreadable name is reported and emptied, so Execute then refuses through the
        // not-correct dialog rather than running on it.
        if (!job.fin.empty() && !Readable(job.fin)) {
            windows_.errorDoesNotExist->SetFileName(job.fin);
            (void)Host().Exec(*windows_.errorDoesNotExist);
            job.fin.clear();
        }
    }
    inputName_->ShowName(job.fin);
    // A raw input code asks for dimensions after every accepted selection, including a slice set.
    if (IsRawCode(job.tin)) RequestRawDimensions();
    KeepChoice();
}

void FileSelectionDialog::RequestRawDimensions() {
    ConversionJob& job = ProgramContext().job;
    const bool image = ImageShapedInput(job.conversionKind);
    windows_.dimensionRequest->Prepare(image);
    // Starting at -1 means the loop below repeats until the request dialog supplies every
    // dimension as positive. An image presets Z to 1 so that only X and Y matter.
    job.inputLx = job.inputLy = job.inputLz = -1;
    job.rawDims = 3;
    if (image) {
        job.inputLz = 1;
        job.rawDims = 2;
    }
    // Asked again while any value is zero or less, so entering 512 by 0 brings the request back. A
    // stop request from that dialog rejects this whole dialog instead.
    do {
        job.stopRequested = 0;
        (void)Host().Exec(*windows_.dimensionRequest);
        if (job.stopRequested != 0) {
            reject();
            return;
        }
        windows_.dimensionRequest->Read(job.inputLx, job.inputLy, job.inputLz);
    } while (job.inputLx <= 0 || job.inputLy <= 0 || job.inputLz <= 0);
    job.lx = job.inputLx;
    job.ly = job.inputLy;
    // The Z of an image is the 1 of the request; a slice set keeps its number
    // of channels from the slices dialog.
    if (!image) job.nc = job.inputLz;
}

void FileSelectionDialog::CreateOutputFile() {
    Context& context = ProgramContext();
    ConversionJob& job = context.job;
    // For 3DSlices the output is a slice pattern taken from the slices dialog. No overwrite
    // question is asked, since the pattern names no single file.
    if (job.conversionKind == ConversionKind::k3DSlices) {
        windows_.slices->SetFilters(InputFilter(), OutputFilter());
        (void)Host().Exec(*windows_.slices);
        job.fout = context.slices.patternText;
    } else {
        const std::optional<QString> chosen = Host().SaveFileName(
            this, {"Create output data file", Q(context.lastDirectory), QtFileFilter(OutputFilter())});
        RememberDirectory(context, chosen ? S(*chosen) : std::string());
        // Unlike the input, a cancelled save dialog empties the output name.
        job.fout = chosen ? S(*chosen) : std::string();
        // Cleared before asking, so choosing the previously agreed name again still brings the
        // question.
        choice_.overwriteAgreed.clear();
        if (!job.fout.empty() && !OverwriteAgreed(job.fout)) job.fout.clear();
    }
    outputName_->ShowName(job.fout);
    KeepChoice();
}

bool FileSelectionDialog::OverwriteAgreed(const std::string& output) {
    // No question when this name was already agreed or no file exists; answer 1 of the warning
    // counts as a refusal and leaves the agreement unchanged.
    if (output == choice_.overwriteAgreed || !QFileInfo::exists(Q(output))) return true;
    windows_.warningAlreadyExists->SetFileName(output);
    (void)Host().Exec(*windows_.warningAlreadyExists);
    if (windows_.warningAlreadyExists->OverwriteAnswer() == 1) return false;
    choice_.overwriteAgreed = output;
    return true;
}

void FileSelectionDialog::ExecuteTranslation() {
    Context& context = ProgramContext();
    ConversionJob& job = context.job;
    // The main window's normalisation settings are read into the job first, so the composed
    // command carries them.
    windows_.main->ReadNormalisation();
    // Nothing executed: the dialog stays, with the names chosen so far, so
    // that the user can mend them.
    if (job.fin.find(' ') != std::string::npos || job.fout.find(' ') != std::string::npos) {
        ReportCommandError(context, "SPACES are not allowed in file or directory names");
        return;
    }
    // The spaces test comes first, so a name with spaces gets its own message even when the other
    // name is empty.
    if (job.fin.empty() || job.fout.empty()) {
        (void)Host().Exec(*windows_.notCorrect);
        return;
    }
    // The output may have appeared since it was chosen (the last run of these
    // very names, or a macro): it is never replaced without the question. A
    // slice set's pattern names no file of its own.
    if (job.conversionKind != ConversionKind::k3DSlices && !OverwriteAgreed(job.fout)) {
        job.fout.clear();
        outputName_->ShowName(job.fout);
        KeepChoice();
        return;
    }
    // The agreement is dropped before running, because the output written now exists and the next
    // execution of the same name must ask again.
    choice_.overwriteAgreed.clear();
    (void)ExecuteCommand(context, ComposeCommand(job), 0);
    // The dialog closes after the command, whatever ExecuteCommand returned.
    accept();
}

}  // namespace kvw::ui
