#pragma once

#include <map>
#include <string>

#include "filesys/detection.h"
#include "ui/kvw_dialog.h"

class QLineEdit;

namespace kvw::ui {

// The native format's parameter editor. Its buttons answer through the job's
// stopRequested: 0 leave, 3 save, 4 update, 2 choose another file.
class ParametersDialog final : public KvwDialog {
    Q_OBJECT

public:
    explicit ParametersDialog(Windows& windows);

    // "KORVAw &parameters" of the information dialog.
    void EditNativeParameters();

    static constexpr int kLeave = 0;
    static constexpr int kNewFile = 2;
    static constexpr int kSave = 3;
    static constexpr int kUpdate = 4;

protected:
    void FormShow() override;

private:
    struct Values {
        FileTypeInfo type;
        ImageParameters image;
        CubeParameters cube;
        std::string comment;
    };

    QLineEdit* AddEdit(const char* name);
    void Fill(const Values& values);
    void ReadBack(Values& values) const;
    void Save(const Values& values);
    void Answer(int result);

    std::map<std::string, QLineEdit*> edits_;
};

}  // namespace kvw::ui
