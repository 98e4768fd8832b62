// The host's command line: loads the plug-ins and runs batch sequences over
// PDF files and folders, lists the commands, or shows the menus.
#pragma once

namespace host {

// Returns the program's exit status: 0 done, 1 something failed, 2 bad usage.
int RunCommandLine(int argc, char** argv);

}  // namespace host
