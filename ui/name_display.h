#pragma once

#include <QLabel>

#include <string>

namespace kvw::ui {

// The area where a dialog shows a chosen file name: up to seven rows of 40
// characters, so names up to 280 characters are shown whole.
class NameDisplay final : public QLabel {
    Q_OBJECT

public:
    NameDisplay(QWidget* parent, const QString& objectName);

    void ShowName(const std::string& name);
    void Clear();

    static constexpr int kRowChars = 40;
    static constexpr int kRows = 7;
};

}  // namespace kvw::ui
