/*
 * Edits the stored parameters of a native-format image or cube. EditNativeParameters reads the
 * file type and its 2D or 3D parameters, then loops: Fill copies the values into line edits, the
 * dialog runs modally, and the button answer, read from the job's stopRequested, decides what
 * happens next. Depending on it, ReadBack takes the edits, Save writes them to the file, the form
 * is shown again, or the loop ends. All edits live in edits_, keyed by object name, so every
 * edits_.at lookup needs a name that the constructor registered through AddEdit.
 */
#include "ui/parameters_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "command/file_information.h"
#include "engine/context.h"
#include "filesys/data_access.h"
#include "filesys/status_codes.h"
#include "ui/dialog_host.h"
#include "ui/file_information_dialog.h"
#include "ui/main_window.h"
#include "ui/text_parsing.h"
#include "ui/widget_helpers.h"

namespace kvw::ui {
namespace {

// Used both as the comment edit's maximum length and as the cut applied when the comment is read
// back.
constexpr std::size_t kMostCommentChars = 127;

// kReadOnly shows a value that cannot be typed over, kEditable allows changes, and kDisabled
// empties and greys out a field that does not apply to the file's number of dimensions.
enum class Access { kReadOnly, kEditable, kDisabled };

QString Integer(int value) { return QString::asprintf("%d", value); }
QString Float(float value) { return QString::asprintf("%f", static_cast<double>(value)); }

// Text that does not parse leaves value untouched, so a mistyped field keeps the number it had
// when the form was filled.
void ReadInteger(const QLineEdit* edit, int& value) {
    if (const auto v = ParseInteger(S(edit->text()))) value = *v;
}

void ReadFloat(const QLineEdit* edit, float& value) {
    if (const auto v = ParseFloat(S(edit->text()))) value = *v;
}

}  // namespace

ParametersDialog::ParametersDialog(Windows& windows)
    : KvwDialog(windows, "TKVw_parameters", "KVwFT KVW parameters", {636, 532}) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeTitle(this, "General parameters of KORVAw data files", Qt::darkBlue));
    auto* general = new QGridLayout;
    // Each logical column takes two grid columns: the label goes at 2 * column and the edit at 2 *
    // column + 1. The file name edit spans grid columns 1 to 3.
    auto add = [this](QGridLayout* grid, int row, int column, const QString& label, const char* name) {
        grid->addWidget(MakeLabel(this, label), row, column * 2);
        grid->addWidget(AddEdit(name), row, column * 2 + 1);
    };
    general->addWidget(MakeLabel(this, "File name"), 0, 0);
    general->addWidget(AddEdit("EFileName"), 0, 1, 1, 3);
    add(general, 1, 0, "Nb of dimensions", "Enbdim");
    add(general, 1, 1, "Identification", "EId");
    add(general, 2, 0, "Dimension X", "Elx");
    add(general, 2, 1, "Scale (\"/pix)", "Escale");
    add(general, 3, 0, "Dimension Y", "Ely");
    add(general, 3, 1, "Top-left corner", "Eix0");
    add(general, 4, 0, "Dimension Z", "Elz");
    add(general, 4, 1, "Bottom-right corner", "Eiy0");
    add(general, 5, 1, "Zoom", "Ezoom");
    layout->addLayout(general);

    auto* columns = new QHBoxLayout;
    auto* image = new QGridLayout;
    image->addWidget(MakeTitle(this, "2 dimension parameters:", Qt::darkBlue), 0, 0, 1, 2);
    add(image, 1, 0, "modevis", "Emodvis");
    add(image, 2, 0, "Threshold", "Ethrhld");
    add(image, 3, 0, "Step", "Estep");
    add(image, 4, 0, "nbiso", "Enbiso");
    add(image, 5, 0, "Palette", "Epal");
    // The stretch below the image rows keeps them at the top while the cube column, which uses
    // rows 0 to 9, is taller.
    image->setRowStretch(9, 1);
    columns->addLayout(image);
    auto* cube = new QGridLayout;
    cube->addWidget(MakeTitle(this, "3 dimensions parameters", Qt::darkBlue), 0, 0, 1, 2);
    add(cube, 1, 0, "Lambda 1st channel", "Exl1");
    add(cube, 2, 0, "Interfringe (A)", "Exil");
    add(cube, 3, 0, "Mean RV of the object", "Evr0");
    add(cube, 4, 0, "Heliocentric corr (km/s)", "Ecorrv");
    add(cube, 5, 0, "PF interference order", "Ep0");
    add(cube, 6, 0, "Ref lambda for PF order", "Exlp0");
    add(cube, 7, 0, "Observed lambda 0", "Exl0");
    add(cube, 8, 0, "RV of 1st channel (km/s)", "Evr1");
    add(cube, 9, 0, "Interfringe (km/s)", "Exik");
    columns->addLayout(cube);
    layout->addLayout(columns);

    auto* comment = new QHBoxLayout;
    comment->addWidget(MakeLabel(this, "Comment"));
    comment->addWidget(AddEdit("EComment"), 1);
    layout->addLayout(comment);
    edits_.at("EComment")->setMaxLength(static_cast<int>(kMostCommentChars));
    QLabel* hint = MakeLabel(this, "Modify if necessary the adquate values");
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    hint->setPalette(palette);
    layout->addWidget(hint);

    auto* buttons = new QHBoxLayout;
    // kButtons and kNames run in parallel: entry i gives a button's caption and answer and also
    // its object name, so both arrays must keep the same order and length.
    const std::pair<const char*, int> kButtons[] = {{"&OK", kLeave},
                                                    {"&Save new parameters", kSave},
                                                    {"&Update", kUpdate},
                                                    {"&New file request", kNewFile}};
    const char* kNames[] = {"OKButton", "SaveButton", "UpdateButton", "NewFileButton"};
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        QPushButton* button = MakeButton(this, kButtons[i].first, kNames[i]);
        const int result = kButtons[i].second;
        connect(button, &QPushButton::clicked, this, [this, result] { Answer(result); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

// Returns the existing edit when the name is already registered, so each object name maps to
// exactly one QLineEdit, parented to the dialog.
QLineEdit* ParametersDialog::AddEdit(const char* name) {
    auto it = edits_.find(name);
    if (it != edits_.end()) return it->second;
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edits_[name] = edit;
    return edit;
}

void ParametersDialog::FormShow() { ProgramContext().job.stopRequested = 0; }

void ParametersDialog::Answer(int result) {
    ProgramContext().job.stopRequested = result;
    accept();
}

void ParametersDialog::EditNativeParameters() {
    Context& context = ProgramContext();
    const std::string name = windows_.main->Inspected().inspectedName;
    Values values;
    (void)CloseAllFiles(context.table);
    // The editor shows what it could read; reading failures are not reported.
    if (GetFileType(context.table, name, values.type) == kOk) {
        std::string comment;
        std::string queried = name;
        // A 2-dimensional file fills values.image, and any other number of dimensions fills
        // values.cube. The file name and comment are taken only when that read succeeds; otherwise
        // the fields keep their default values.
        const int status = values.type.nbdim == 2
                               ? Get2DParameters(context.table, values.type.kind, values.image, comment, queried)
                               : Get3DParameters(context.table, values.type.kind, values.cube, comment, queried);
        if (status == kOk) {
            edits_.at("EFileName")->setText(Q(name));
            values.comment = comment;
        }
    }
    int result = kLeave;
    // Each pass resets the answer to 0, refills the form and waits for a button. An answer of 0
    // ends at once without reading the edits. 3 reads the edits and saves. 4 only reads them, so
    // the next pass shows them with the derived fields recomputed. 2 closes the information
    // window, reads the edits and ends. The close box leaves the 0 set by FormShow and so ends
    // like OK.
    while (true) {
        context.job.stopRequested = 0;
        Fill(values);
        (void)Host().Exec(*this);
        result = context.job.stopRequested;
        if (result == kLeave) break;
        if (result == kNewFile) windows_.fileInformation->close();
        ReadBack(values);
        if (result == kSave) Save(values);
        if (result == kNewFile) break;
    }
    // After the loop the caller sees 2 only for a new-file request; every other ending leaves 0.
    context.job.stopRequested = result == kNewFile ? kNewFile : 0;
}

void ParametersDialog::Fill(const Values& v) {
    const bool cube = v.type.nbdim == 3;
    // The same edits are refilled on every pass and for both kinds of file, so each call sets the
    // text, enabled state, read-only state and palette rather than relying on the previous pass.
    auto set = [this](const char* name, const QString& text, Access access) {
        QLineEdit* edit = edits_.at(name);
        edit->setText(access == Access::kDisabled ? QString() : text);
        edit->setEnabled(access != Access::kDisabled);
        edit->setReadOnly(access == Access::kReadOnly);
        // Disabled boxes take the button face, the others the window colour.
        QPalette palette = this->palette();
        if (access == Access::kDisabled) {
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Button));
            }
        }
        edit->setPalette(palette);
    };
    const Access image = cube ? Access::kDisabled : Access::kEditable;
    const Access cubeEditable = cube ? Access::kEditable : Access::kDisabled;
    const Access cubeDerived = cube ? Access::kReadOnly : Access::kDisabled;

    set("EFileName", edits_.at("EFileName")->text(), Access::kReadOnly);
    set("Enbdim", Integer(v.type.nbdim), Access::kReadOnly);
    set("Elx", Integer(v.type.lx), Access::kReadOnly);
    set("Ely", Integer(v.type.ly), Access::kReadOnly);
    set("Elz", Integer(v.type.lz), Access::kReadOnly);
    set("EId", {}, Access::kDisabled);
    set("Escale", Float(cube ? v.cube.scale : v.image.scale), Access::kEditable);
    set("Eix0", Integer(cube ? v.cube.ix0 : v.image.ix0), Access::kEditable);
    set("Eiy0", Integer(cube ? v.cube.iy0 : v.image.iy0), Access::kEditable);
    set("Ezoom", Float(cube ? v.cube.zoom : v.image.zoom), Access::kEditable);
    set("Emodvis", Integer(v.image.modevis), image);
    set("Ethrhld", Float(v.image.thrhld), image);
    set("Estep", Float(v.image.step), image);
    set("Enbiso", Integer(v.image.nbiso), image);
    set("Epal", Integer(v.image.pal), image);
    // Both interfringe fields are not typed in: they are computed from p0, xlp0 and xl1 and shown
    // read-only for cubes.
    const InterferometerValues derived = InterferometerDerived(v.cube.p0, v.cube.xlp0, v.cube.xl1);
    set("Exl1", Float(v.cube.xl1), cubeEditable);
    set("Exil", Float(derived.xil), cubeDerived);
    set("Evr0", Float(v.cube.vr0), cubeEditable);
    set("Ecorrv", Float(v.cube.corrv), cubeEditable);
    set("Ep0", Float(v.cube.p0), cubeEditable);
    set("Exlp0", Float(v.cube.xlp0), cubeEditable);
    set("Exl0", Float(v.cube.xl0), cubeEditable);
    set("Evr1", Float(v.cube.vr1), cubeEditable);
    set("Exik", Float(derived.xik), cubeDerived);
    set("EComment", Q(v.comment), Access::kEditable);
}

void ParametersDialog::ReadBack(Values& v) const {
    // Only the fields of the file's own kind are read back; the identification, the dimensions and
    // the interfringe in km/s are never taken from the form.
    if (v.type.nbdim == 3) {
        CubeParameters& c = v.cube;
        ReadFloat(edits_.at("Escale"), c.scale);
        ReadInteger(edits_.at("Eix0"), c.ix0);
        ReadInteger(edits_.at("Eiy0"), c.iy0);
        ReadFloat(edits_.at("Ezoom"), c.zoom);
        ReadFloat(edits_.at("Exl1"), c.xl1);
        ReadFloat(edits_.at("Evr0"), c.vr0);
        ReadFloat(edits_.at("Ecorrv"), c.corrv);
        ReadFloat(edits_.at("Ep0"), c.p0);
        ReadFloat(edits_.at("Exlp0"), c.xlp0);
        ReadFloat(edits_.at("Exl0"), c.xl0);
        ReadFloat(edits_.at("Evr1"), c.vr1);
        // xil is recomputed from the newly read p0, xlp0 and xl1 instead of being read from its
        // read-only edit.
        c.xil = InterferometerDerived(c.p0, c.xlp0, c.xl1).xil;
    } else {
        ImageParameters& i = v.image;
        ReadFloat(edits_.at("Escale"), i.scale);
        ReadInteger(edits_.at("Eix0"), i.ix0);
        ReadInteger(edits_.at("Eiy0"), i.iy0);
        ReadFloat(edits_.at("Ezoom"), i.zoom);
        ReadInteger(edits_.at("Emodvis"), i.modevis);
        ReadFloat(edits_.at("Ethrhld"), i.thrhld);
        ReadFloat(edits_.at("Estep"), i.step);
        ReadInteger(edits_.at("Enbiso"), i.nbiso);
        ReadInteger(edits_.at("Epal"), i.pal);
    }
    // The comment is cut to kMostCommentChars bytes of its std::string form and passed to the
    // information dialog at once, even if nothing is saved.
    v.comment = S(edits_.at("EComment")->text()).substr(0, kMostCommentChars);
    windows_.fileInformation->SetComment(v.comment);
}

// A save the user asked for that did not happen is reported, so a read-only
// file is never left looking saved.
void ParametersDialog::Save(const Values& v) {
    Context& context = ProgramContext();
    DataFileTable& table = context.table;
    const std::string name = windows_.main->Inspected().inspectedName;
    const FileTypeInfo& t = v.type;
    // Each step runs only while status is kOk: slot 0 is assigned the file's dimensions, comment
    // and name, opened for update, filled with the edited parameters and written back.
    int status = CloseAllFiles(table);
    if (status == kOk) {
        status = t.nbdim == 2 ? Assign2D(table, 0, t.lx, t.ly, v.comment, name)
                              : Assign3D(table, 0, t.byChannels, t.lx, t.ly, t.lz, v.comment, name);
    }
    if (status == kOk) {
        int lx = 0, ly = 0, lz = 0, handle = 0;
        std::string comment;
        status = OpenFile(table, 0, 0, lx, ly, lz, handle, comment, FileAccess::kUpdate);
    }
    if (status == kOk) {
        FileSlot& s = table.Slot(0);
        if (t.nbdim == 2) {
            s.modevis = v.image.modevis;
            s.thrhld = v.image.thrhld;
            s.step = v.image.step;
            s.nbiso = v.image.nbiso;
            s.pal = v.image.pal;
            s.ix0 = v.image.ix0;
            s.iy0 = v.image.iy0;
            s.zoom = v.image.zoom;
            s.scale = v.image.scale;
        } else {
            // The derived interfringe values are recomputed here from the saved p0, xlp0 and xl1,
            // so the file stores values consistent with them.
            const InterferometerValues derived = InterferometerDerived(v.cube.p0, v.cube.xlp0, v.cube.xl1);
            s.p0 = v.cube.p0;
            s.xlp0 = v.cube.xlp0;
            s.xl0 = v.cube.xl0;
            s.vr0 = v.cube.vr0;
            s.corrv = v.cube.corrv;
            s.xl1 = v.cube.xl1;
            s.xil = derived.xil;
            s.vr1 = v.cube.vr1;
            s.xik = derived.xik;
            s.ix0 = v.cube.ix0;
            s.iy0 = v.cube.iy0;
            s.zoom = v.cube.zoom;
            s.scale = v.cube.scale;
        }
        s.comment = v.comment;
        status = WriteParameters(table, 0);
    }
    // The files are closed whatever happened before. The first failing status is reported, and the
    // status of closing is reported only when every earlier step returned kOk.
    const int closed = CloseAllFiles(table);
    ReportLibraryError(context, status != kOk ? status : closed);
}

}  // namespace kvw::ui
