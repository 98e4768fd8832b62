// The host's command line: loads the plug-ins and runs batch sequences over
// PDF files and folders, lists the commands, or shows the menus.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// Shows the main window with the files open in it until the window closes,
// and returns the program's exit status. The window lives in a module of
// its own, so that this room and every windowless command stay free of it.
using WindowRunner = std::function<int(int& argc, char** argv, const std::vector<std::string>& files)>;
// Makes the window ready to run, before any plug-in loads, so that the
// plug-ins find the toolkit it brings; raises Failure, saying why, when
// there is no window to be had.
using WindowLoader = std::function<WindowRunner()>;

// Returns the program's exit status: 0 done, 1 something failed, 2 bad usage.
// No command, or `open FILE...`, loads the window with loadWindow, then the
// plug-ins, then runs it.
int RunCommandLine(int argc, char** argv, const WindowLoader& loadWindow = {});

}  // namespace host
