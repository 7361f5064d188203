#pragma once

#include <string>

#include "engine/slice_list.h"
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
    // The files and parameters this dialog shows and will execute. A macro
    // run rewrites the job's fin, fout, dimensions and slice set between two
    // showings, so the dialog keeps its own copy and puts it back into the
    // job whenever it is shown: what it executes is what it shows.
    struct Choice {
        std::string fin;
        std::string fout;
        int lx = 0;
        int ly = 0;
        int nc = 0;
        int first = 1;
        int cfht = 0;
        int inputLx = 0;
        int inputLy = 0;
        int inputLz = 0;
        int rawDims = 0;
        SliceList slices;
        // The existing output the user agreed to replace, until the next execution.
        std::string overwriteAgreed;
    };

    void KeepChoice();
    void RestoreChoice();
    // Asks before an existing output is replaced; false when the answer is
    // "&No" (the output name is then emptied).
    [[nodiscard]] bool OverwriteAgreed(const std::string& output);
    void RequestRawDimensions();

    Choice choice_;

    QGroupBox* inputBox_;
    QGroupBox* outputBox_;
    NameDisplay* inputName_;
    NameDisplay* outputName_;
};

}  // namespace kvw::ui
