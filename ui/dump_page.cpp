/*
 * Runs the dump page. "Open file" opens the chosen file into file_ and records it in the main
 * window's inspected-file record. "Get values" parses the coordinate boxes, reads that line or
 * pixel, lists the values and hands them to the modify dialog. shown_ remembers the point whose
 * values are on screen. "Modify values" runs the modify dialog and then gets the values again;
 * when the dialog leaves stopRequested at ModifyDialog::kSave, that second step first writes the
 * grid's edits back to shown_. The page, the modify dialog and the main window share state through
 * windows_, and the Modify button is enabled only while the boxes still name shown_.
 */
#include "ui/dump_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "command/slice_set.h"
#include "engine/context.h"
#include "filesys/status_codes.h"
#include "ui/dialog_host.h"
#include "ui/main_window.h"
#include "ui/message_dialogs.h"
#include "ui/modify_dialog.h"
#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {

DumpPage::DumpPage(QWidget* parent, Windows& windows) : QWidget(parent), windows_(windows) {
    setObjectName("DumpPage");
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setVerticalSpacing(3);
    QLabel* description = MakeLabel(this,
                                     "This function gives the possibility to dump and print the values of a full line "
                                     "of a 2D file or of the pixel (spectrum) of a 3D file.");
    description->setWordWrap(true);
    layout->addWidget(description, 0, 0, 1, 2);

    valuesBox_ = MakeGroup(this, "Values", "ValuesBox");
    values_ = new QPlainTextEdit(valuesBox_);
    values_->setObjectName("ValuesText");
    values_->setReadOnly(true);
    values_->setLineWrapMode(QPlainTextEdit::NoWrap);
    values_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    UseFixedPitch(values_);
    (new QVBoxLayout(valuesBox_))->addWidget(values_);
    layout->addWidget(valuesBox_, 1, 0, 6, 1);

    // Group boxes holding a single row get a tight top margin so the page fits its fixed height.
    auto compact = [](QLayout* l) { l->setContentsMargins(6, 0, 6, 2); };
    QPushButton* open = MakeButton(this, "Open file", "OpenFileButton");
    layout->addWidget(open, 1, 1, Qt::AlignLeft);
    fileNameBox_ = MakeGroup(this, "File name ", "FileNameBox");
    fileName_ = MakeLabel(fileNameBox_, {}, "FileNameLabel");
    auto* fileNameLayout = new QVBoxLayout(fileNameBox_);
    compact(fileNameLayout);
    fileNameLayout->addWidget(fileName_);
    layout->addWidget(fileNameBox_, 2, 1);

    coordinatesBox_ = MakeGroup(this, "Coordinates of the value ", "CoordinatesBox");
    auto* coordinates = new QHBoxLayout(coordinatesBox_);
    compact(coordinates);
    xLabel_ = MakeLabel(coordinatesBox_, "  X", "XLabel");
    yLabel_ = MakeLabel(coordinatesBox_, "Y", "YLabel");
    edit1_ = new QLineEdit(coordinatesBox_);
    edit1_->setObjectName(widget::dump_page::kX);
    edit2_ = new QLineEdit(coordinatesBox_);
    edit2_->setObjectName(widget::dump_page::kY);
    coordinates->addWidget(xLabel_);
    coordinates->addWidget(edit1_);
    coordinates->addWidget(yLabel_);
    coordinates->addWidget(edit2_);
    layout->addWidget(coordinatesBox_, 3, 1);

    dimensionsBox_ = MakeGroup(this, "Dimensions ", "DimensionsBox");
    dimensions_ = MakeLabel(dimensionsBox_, {}, "DimensionsLabel");
    auto* dimensionsLayout = new QVBoxLayout(dimensionsBox_);
    compact(dimensionsLayout);
    dimensionsLayout->addWidget(dimensions_);
    layout->addWidget(dimensionsBox_, 4, 1);

    auto* buttons = new QHBoxLayout;
    get_ = MakeButton(this, "&Get values", "GetValuesButton");
    print_ = MakeButton(this, "&Print values", "PrintValuesButton");
    modify_ = MakeButton(this, "&Modify values", "ModifyValuesButton");
    buttons->addWidget(get_);
    buttons->addWidget(print_);
    buttons->addWidget(modify_);
    layout->addLayout(buttons, 5, 1);
    layout->setRowStretch(6, 1);
    layout->setColumnStretch(0, 1);

    connect(open, &QPushButton::clicked, this, &DumpPage::OpenDumpFile);
    connect(get_, &QPushButton::clicked, this, &DumpPage::GetValues);
    connect(print_, &QPushButton::clicked, this, &DumpPage::PrintValues);
    connect(modify_, &QPushButton::clicked, this, &DumpPage::ModifyValues);
    // Any edit of a coordinate box rechecks whether the boxes still name the shown point, so
    // Modify turns off as soon as they differ.
    for (QLineEdit* edit : {edit1_, edit2_}) connect(edit, &QLineEdit::textChanged, this, &DumpPage::UpdateModifyEnabled);
}

// Dropping shown_ together with the grid means no stale values can later be saved to a point that
// no longer matches them.
void DumpPage::ForgetShownValues() {
    shown_.reset();
    values_->clear();
    windows_.modify->SetValues({});
    windows_.modify->SetCurrent({});
    print_->setEnabled(false);
    modify_->setEnabled(false);
}

void DumpPage::UpdateModifyEnabled() {
    bool same = shown_.has_value();
    if (same) {
        // Read as "&Get values" would read them, without rewriting the boxes.
        const int first = ParseDumpCoordinate(S(edit1_->text()), file_.nbdim == 2 ? file_.ly : file_.lx);
        const int second = file_.nbdim == 2 ? 1 : ParseDumpCoordinate(S(edit2_->text()), file_.ly);
        same = first == shown_->first && (file_.nbdim == 2 || second == shown_->second);
    }
    modify_->setEnabled(same);
}

void DumpPage::HideUntilOpened() {
    // Every box and button is hidden except the "Open file" button.
    for (QWidget* w : std::initializer_list<QWidget*>{valuesBox_, fileNameBox_, coordinatesBox_, dimensionsBox_, get_,
                                                      print_, modify_}) {
        w->hide();
    }
    print_->setEnabled(false);
    modify_->setEnabled(false);
}

void DumpPage::OpenDumpFile() {
    Context& context = *windows_.context;
    // Cancelling the choice keeps the file and the values on the page.
    const std::optional<QString> chosen = windows_.main->ChooseFile(
        "KORVA or FITS files (KV2,KV3,VK2,VK3,FIT,FITS)|*.KV2;*.KV3;*.VK2;*.VK3;*.FIT;*.FITS|All files (*.*)|*.*");
    if (!chosen) return;
    // Opening a new file forgets the previous file's values first, so they cannot be saved into
    // the new one.
    ForgetShownValues();
    fileName_->clear();
    dimensions_->clear();
    windows_.modify->SetFileName({});
    windows_.modify->SetDimensions({});
    for (QLineEdit* edit : {edit1_, edit2_}) {
        edit->show();
        edit->setEnabled(true);
        // Both boxes start at coordinate 1.
        edit->setText("1");
    }
    modify_->show();
    print_->show();
    InspectedFile& inspected = windows_.main->Inspected();
    // The name is recorded before the file is opened, so the inspected record names the file even
    // when opening fails.
    inspected.inspectedName = S(*chosen);

    const PathParts parts = SplitPath(inspected.inspectedName);
    const QString name = Q(parts.baseName + "." + parts.extension);
    fileName_->setText(name);
    windows_.modify->SetFileName(name);

    const int status = kvw::OpenDumpFile(context, inspected.inspectedName, file_);
    inspected.inspectedStatus = status;
    // A file laid out by channels cannot be dumped: the error dialog is shown and the rest of the
    // page is left as it is.
    if (status == kDumpByChannels) {
        (void)windows_.host->Exec(*windows_.errorDump);
        return;
    }
    // On any other failure the status is kept in the inspected record, and the dimensions and the
    // Get button are not updated.
    if (status != kOk) return;
    inspected.inspectedComment = file_.comment;
    inspected.inspectedKind = file_.kind;
    inspected.inspectedNbDim = file_.nbdim;
    // Zero here because the kDumpByChannels case has already returned above.
    inspected.inspectedByChannels = 0;
    inspected.inspectedLx = file_.lx;
    inspected.inspectedLy = file_.ly;
    inspected.inspectedLz = file_.lz;

    // A 3D file is addressed by an X and Y pixel; a 2D file only by a line, so the second box is
    // hidden.
    if (file_.nbdim == 3) {
        xLabel_->setText("  X");
        yLabel_->show();
        edit2_->show();
    } else {
        xLabel_->setText("Line");
        yLabel_->hide();
        edit2_->hide();
    }
    const QString dimensions = Q(DumpDimensionsText(file_));
    dimensions_->setText(dimensions);
    windows_.modify->SetDimensions(dimensions);
    get_->show();
    get_->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{valuesBox_, fileNameBox_, coordinatesBox_, dimensionsBox_}) w->show();
}

// Parses the boxes, writes the parsed numbers back into them so they show the point actually used,
// and labels the modify dialog with that line or pixel.
DumpPoint DumpPage::ReadCoordinates() {
    DumpPoint point;
    if (file_.nbdim == 2) {
        point.first = ParseDumpCoordinate(S(edit1_->text()), file_.ly);
        edit1_->setText(QString::asprintf("%d", point.first));
        windows_.modify->SetCurrent(QString::asprintf("Line : %d", point.first));
    } else {
        point.first = ParseDumpCoordinate(S(edit1_->text()), file_.lx);
        point.second = ParseDumpCoordinate(S(edit2_->text()), file_.ly);
        edit1_->setText(QString::asprintf("%d", point.first));
        edit2_->setText(QString::asprintf("%d", point.second));
        windows_.modify->SetCurrent(QString::asprintf("Pixel : X= %d     Y= %d", point.first, point.second));
    }
    return point;
}

void DumpPage::GetValues() {
    // Print is enabled before the read, so it stays on even when the read fails.
    print_->setEnabled(true);
    GetDumpValues();
}

void DumpPage::GetDumpValues() {
    Context& context = *windows_.context;
    // The grid holds the values of the shown point: they go back there, and
    // nowhere else, whatever the boxes say by now.
    if (context.job.stopRequested == ModifyDialog::kSave && shown_) {
        (void)SaveDumpValues(context, file_, *shown_, windows_.modify->Edits());
    }
    // Cleared so that a later Get does not save the same edits again.
    context.job.stopRequested = 0;
    const DumpPoint point = ReadCoordinates();
    std::vector<float> values;
    // Values that could not be read are not listed: the failure has been
    // reported, and zeros would look like the file's contents.
    shown_.reset();
    if (ReadDumpValues(context, file_, point, values) == kOk) {
        // shown_ is set only after a successful read, so a failed read leaves Modify disabled.
        shown_ = point;
    } else {
        values.clear();
    }
    // The grid receives exactly the listed values, or none after a failure.
    windows_.modify->SetValues(values);
    QStringList lines;
    for (const std::string& line : DumpListing(file_, point, values)) lines << Q(line);
    values_->setPlainText(lines.join('\n'));
    // Run last, after shown_ is settled, because rewriting the boxes in ReadCoordinates already
    // triggered it with the old state.
    UpdateModifyEnabled();
}

// The listing is printed as one fixed-pitch document, so its columns stay aligned.
void DumpPage::PrintValues() {
    (void)windows_.host->Print(windows_.main, {{"KVwFT dump", values_->toPlainText(), true}});
}

void DumpPage::ModifyValues() {
    (void)windows_.host->Exec(*windows_.modify);
    GetDumpValues();
}

}  // namespace kvw::ui
