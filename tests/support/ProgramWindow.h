#pragma once

#include <filesystem>

#include "app/Shell.h"
#include "ui/MainWindow.h"
#include "ui/QtDesktop.h"

namespace tavrine::testing {

// The main window as the program makes it, on the library in `directory`: the desktop's ports,
// the shell, then the window, which go in the reverse order. For the GUI tests and benchmarks,
// which link the shell's library.
struct ProgramWindow {
    explicit ProgramWindow(const std::filesystem::path& directory)
        : shell(directory.string(), desktop.ports()), window(shell, desktop) {}

    ui::QtDesktop desktop;
    app::Shell shell;
    ui::MainWindow window;
};

}  // namespace tavrine::testing
