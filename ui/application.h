#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "ui/window_scaling.h"
#include "ui/windows.h"

namespace kvw::ui {

class DialogHost;

// The program's windows, created once in their fixed order (the main window
// first) and destroyed in the reverse order.
class Application {
public:
    Application(DialogHost& host, const ScreenMetrics& screen);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    [[nodiscard]] Windows& AllWindows() { return windows_; }
    [[nodiscard]] MainWindow& Main() { return *windows_.main; }
    [[nodiscard]] Context& ProgramContext() { return *windows_.context; }

    // Shows the main window; its first showing runs the screen check, sizes
    // it and restores the remembered directory.
    void Start();

private:
    template <typename T, typename... Args>
    T* Create(Args&&... args);

    Windows windows_;
    std::vector<std::unique_ptr<QWidget>> owned_;
};

}  // namespace kvw::ui
