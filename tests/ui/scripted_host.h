#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "ui/dialog_host.h"

namespace kvw::ui::test {

// Answers the program's modal dialogs by script. Exec shows the dialog (so its
// on-show handler runs on the real widgets), runs the next action queued for
// that dialog's objectName, and closes the dialog by its close box if the
// action left it open. A dialog nobody scripted is just closed. Everything
// asked is recorded.
class ScriptedHost final : public DialogHost {
public:
    using Action = std::function<void(QDialog&)>;

    void Answer(const QString& dialog, Action action) { answers_[dialog].push_back(std::move(action)); }
    // Runs this dialog with its real exec(), modal, the answer given from
    // inside its event loop (a test of what modality lets through).
    void ExecForReal(const QString& dialog) { realExec_.insert(dialog); }
    // A path chosen in the next file dialog; a null QString cancels it.
    void AnswerOpen(const QString& path) { openAnswers_.push_back(path); }
    void AnswerSave(const QString& path) { saveAnswers_.push_back(path); }

    std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest& request) override {
        openRequests.push_back(request);
        return Next(openAnswers_);
    }
    std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest& request) override {
        saveRequests.push_back(request);
        return Next(saveAnswers_);
    }
    int Exec(QDialog& dialog) override {
        shown.push_back(dialog.objectName());
        dialog.setResult(0);
        auto& queue = answers_[dialog.objectName()];
        if (realExec_.count(dialog.objectName()) != 0) {
            Action action = queue.empty() ? Action() : std::move(queue.front());
            if (!queue.empty()) queue.pop_front();
            QTimer::singleShot(0, &dialog, [&dialog, action] {
                if (action) action(dialog);
                if (dialog.isVisible()) dialog.close();
            });
            return dialog.exec();
        }
        dialog.show();
        if (!queue.empty()) {
            Action action = std::move(queue.front());
            queue.pop_front();
            action(dialog);
        }
        if (dialog.isVisible()) dialog.close();
        return dialog.result();
    }
    bool Print(QWidget*, const std::vector<PrintDocument>& documents) override {
        printed.push_back(documents);
        return true;
    }
    bool OpenUrl(const QUrl& url) override {
        urls.push_back(url);
        return desktopOpensUrls;
    }
    void Quit() override { ++quits; }

    [[nodiscard]] int Count(const QString& dialog) const {
        return static_cast<int>(std::count(shown.begin(), shown.end(), dialog));
    }
    // Whether every scripted answer was used.
    [[nodiscard]] bool AllAnswered() const {
        for (const auto& [name, queue] : answers_) {
            if (!queue.empty()) return false;
        }
        return openAnswers_.empty() && saveAnswers_.empty();
    }

    std::vector<QString> shown;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
    std::vector<std::vector<PrintDocument>> printed;
    std::vector<QUrl> urls;
    bool desktopOpensUrls = true;  // false: a desktop without a browser
    int quits = 0;

private:
    static std::optional<QString> Next(std::deque<QString>& answers) {
        if (answers.empty()) return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isNull()) return std::nullopt;
        return std::optional<QString>(answer);
    }

    std::map<QString, std::deque<Action>> answers_;
    std::set<QString> realExec_;
    std::deque<QString> openAnswers_;
    std::deque<QString> saveAnswers_;
};

// Clicks a button found by objectName under `parent`; fails the test when
// there is none or it is disabled.
inline bool Click(const QWidget& parent, const char* name) {
    auto* button = parent.findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (button == nullptr) {
        QTest::qFail(qPrintable(QString("no button ") + name), __FILE__, __LINE__);
        return false;
    }
    if (!button->isEnabled()) {
        QTest::qFail(qPrintable(QString("button disabled: ") + name), __FILE__, __LINE__);
        return false;
    }
    button->click();
    return true;
}

}  // namespace kvw::ui::test
