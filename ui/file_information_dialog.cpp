/*
 * Shows the identity of a chosen data file. ShowFileInformation loops: it asks the main window for
 * a file, records the name in the main window's inspected-file record, fills the dialog and runs
 * it modally. It repeats only when the dialog closed with stopRequested at 2. Fill closes every
 * open file, identifies the chosen one and copies the result into that shared record. It then sets
 * the labels and enables only the FITS header, parameter and min/max buttons that fit the file's
 * kind. Those buttons call into the other windows through windows_ when clicked.
 */
#include "ui/file_information_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "command/file_information.h"
#include "filesys/format_catalogue.h"
#include "engine/context.h"
#include "filesys/data_access.h"
#include "filesys/detection.h"
#include "filesys/status_codes.h"
#include "ui/dialog_host.h"
#include "ui/fits_header_dialog.h"
#include "ui/main_window.h"
#include "ui/min_max_window.h"
#include "ui/parameters_dialog.h"
#include "ui/widget_helpers.h"

namespace kvw::ui {
namespace {

// Builds a group box around one word-wrapped label and returns the label through the reference;
// only a box given a name can later be found by it.
QGroupBox* Boxed(QWidget* parent, const QString& caption, QLabel*& label, const char* labelName,
                 const char* boxName = nullptr) {
    QGroupBox* box = MakeGroup(parent, caption, boxName != nullptr ? QString(boxName) : QString());
    label = MakeLabel(box, {}, labelName);
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(label);
    return box;
}

}  // namespace

FileInformationDialog::FileInformationDialog(Windows& windows)
    : KvwDialog(windows, "TFile_information", "KVwFT  File information", {560, 269}) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Boxed(this, "File name", name_, "FileNameLabel"));
    auto* row = new QHBoxLayout;
    row->addWidget(Boxed(this, "File type", type_, "FileTypeLabel"), 3);
    row->addWidget(Boxed(this, "Nb dim", nbdim_, "NbDimLabel"), 1);
    row->addWidget(Boxed(this, "Dimensions", dimensions_, "DimensionsLabel"), 3);
    // The order box is kept so Fill can hide it for files that are not 3D.
    orderBox_ = Boxed(this, "3D order", order_, "OrderLabel", "OrderBox");
    row->addWidget(orderBox_, 2);
    layout->addLayout(row);
    layout->addWidget(Boxed(this, "Comment", comment_, "CommentLabel"));
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    QPushButton* close = MakeButton(this, "&Return", "ReturnButton");
    header_ = MakeButton(this, "FITS &header", "FitsHeaderButton");
    parameters_ = MakeButton(this, "KORVAw &parameters", "ParametersButton");
    minMax_ = MakeButton(this, "&mini and maxi", "MinMaxButton");
    for (QPushButton* b : {close, header_, parameters_, minMax_}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The other windows are reached through windows_ when the button is clicked, so this
    // constructor does not need them to exist yet.
    connect(header_, &QPushButton::clicked, this, [this] { windows_.fitsHeader->ListFitsHeader(); });
    connect(parameters_, &QPushButton::clicked, this, [this] { windows_.parameters->EditNativeParameters(); });
    connect(minMax_, &QPushButton::clicked, this, [this] { windows_.minMax->SearchMinMax(); });
}

// A fresh showing starts with no stop request left over.
void FileInformationDialog::FormShow() { ProgramContext().job.stopRequested = 0; }

void FileInformationDialog::SetComment(const std::string& comment) { comment_->setText(Q(comment)); }

void FileInformationDialog::ShowFileInformation() {
    Context& context = ProgramContext();
    while (true) {
        // Cleared each round, or a 2 left from the previous run would loop again without a new
        // request.
        context.job.stopRequested = 0;
        const std::optional<QString> chosen = windows_.main->ChooseFile("any data file (*.*)|*.*");
        // A cancelled choice ends the loop.
        if (!chosen) return;
        windows_.main->Inspected().inspectedName = S(*chosen);
        Fill();
        (void)Host().Exec(*this);
        // The parameter editor's "&New file request" closed this dialog with 2.
        if (context.job.stopRequested != 2) return;
    }
}

void FileInformationDialog::Fill() {
    Context& context = ProgramContext();
    InspectedFile& file = windows_.main->Inspected();
    // All files are closed before identification, and any error from closing is reported.
    ReportLibraryError(context, CloseAllFiles(context.table));
    FileTypeInfo type;
    // The status is stored in the inspected record even when identification fails, so later
    // readers of the record see the failure.
    file.inspectedStatus = GetFileType(context.table, file.inspectedName, type);
    file.inspectedComment = type.comment;
    file.inspectedKind = type.kind;
    file.inspectedNbDim = type.nbdim;
    file.inspectedByChannels = type.byChannels;
    file.inspectedLx = type.lx;
    file.inspectedLy = type.ly;
    file.inspectedLz = type.lz;
    file.inspectedSwapped = type.swapped;
    ReportLibraryError(context, file.inspectedStatus);

    name_->setText(Q(ShortenName(file.inspectedName)));
    // Any status other than kOk counts as unidentified and blanks every field but the name.
    const bool identified = file.inspectedStatus == kOk;
    if (!identified) {
        type_->setText("UNKNOWN");
        nbdim_->clear();
        dimensions_->clear();
        comment_->clear();
        orderBox_->hide();
    } else {
        type_->setText(Q(TypeName(type.kind, type.swapped)));
        char text[96];
        // For example, a 3D file of 512 by 512 by 64 shows "X: 512   Y: 512   Z: 64"; 2D files
        // leave out Z.
        if (type.nbdim == 3) {
            std::snprintf(text, sizeof text, "X: %d   Y: %d   Z: %d", type.lx, type.ly, type.lz);
        } else {
            std::snprintf(text, sizeof text, "X: %d   Y: %d", type.lx, type.ly);
        }
        dimensions_->setText(text);
        nbdim_->setText(QString::number(type.nbdim));
        comment_->setText(Q(type.comment));
        order_->setText(type.byChannels != 0 ? "by channels" : "by spectra");
        // The channel order means something only for 3D files, so the box shows only for them.
        orderBox_->setVisible(type.nbdim == 3);
    }
    // An unidentified file offers none of the three functions.
    parameters_->setEnabled(identified && IsKind(type.kind, FileKind::kNative));
    // The FITS header button needs a FITS value kind; the min/max button accepts native, old and
    // FITS value kinds.
    header_->setEnabled(identified && IsFitsValueKind(type.kind));
    minMax_->setEnabled(identified && (IsNativeOrOldKind(type.kind) || IsFitsValueKind(type.kind)));
}

}  // namespace kvw::ui
