// Runs the host's main window: the only place a QApplication is made, so
// that every other command of the program needs no display.
#pragma once

#include <string>
#include <vector>

namespace host::window {

// Whether Qt has somewhere to show a window: a platform named in
// QT_QPA_PLATFORM, an X display or a Wayland display.
bool DisplayAvailable();

// Shows the window with the files open, until it is closed; returns the
// program's exit status (1 when there is no display to show it on).
int RunMainWindow(int& argc, char** argv, const std::vector<std::string>& files);

}  // namespace host::window
