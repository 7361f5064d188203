#pragma once

#include <QWidget>

#include <optional>

#include "command/dump.h"
#include "ui/windows.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kvw::ui {

// The "Dump and modify" page: the values of one image line or one pixel
// spectrum, listed, printed and changed in place. The file stays open in
// slot 0 from "Open file" on.
class DumpPage final : public QWidget {
    Q_OBJECT

public:
    DumpPage(QWidget* parent, Windows& windows);

    // The main window's first showing hides everything but "Open file".
    void HideUntilOpened();

    void OpenDumpFile();   // "Open file"
    void GetValues();      // "&Get values"
    void GetDumpValues();  // also the second step of "&Modify values"
    void PrintValues();    // "&Print values"
    void ModifyValues();   // "&Modify values"

private:
    [[nodiscard]] DumpPoint ReadCoordinates();
    // "&Modify values" is enabled only while the listing and the grid show
    // the values of the open file at the coordinates in the boxes.
    void UpdateModifyEnabled();
    void ForgetShownValues();

    Windows& windows_;
    DumpFile file_;
    std::optional<DumpPoint> shown_;  // whose values the listing and the grid show
    QGroupBox* valuesBox_;
    QPlainTextEdit* values_;
    QGroupBox* fileNameBox_;
    QLabel* fileName_;
    QGroupBox* coordinatesBox_;
    QLabel* xLabel_;
    QLabel* yLabel_;
    QLineEdit* edit1_;
    QLineEdit* edit2_;
    QGroupBox* dimensionsBox_;
    QLabel* dimensions_;
    QPushButton* get_;
    QPushButton* print_;
    QPushButton* modify_;
};

}  // namespace kvw::ui
