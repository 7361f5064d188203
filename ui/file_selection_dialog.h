#pragma once

#include <string>

#include "ui/kvw_dialog.h"

class QGroupBox;

namespace kvw::ui {

class NameDisplay;

// The file selection dialog of the conversion pages: chooses the input and
// output (or a slice set), asks a raw input's dimensions, composes the
// DIZODIRU line and executes it.
class FileSelectionDialog final : public KvwDialog {
    Q_OBJECT

public:
    explicit FileSelectionDialog(Windows& windows);

    void SetBoxCaptions(const QString& input, const QString& output);
    // Blanks both name areas (the main window then empties fin and fout).
    void ClearNames();

    void SelectInputFile();    // "Select &input file"
    void CreateOutputFile();   // "Create &output file"
    void ExecuteTranslation(); // "E&xecute Translation"

    // The filters of the two file dialogs for the job's kind and codes, as
    // written for the dialogs ("...|All files (*.*)|*.*").
    [[nodiscard]] std::string InputFilter() const;
    [[nodiscard]] std::string OutputFilter() const;

protected:
    void FormShow() override;

private:
    void RequestRawDimensions();

    QGroupBox* inputBox_;
    QGroupBox* outputBox_;
    NameDisplay* inputName_;
    NameDisplay* outputName_;
};

}  // namespace kvw::ui
