// The main window lives in a module of its own, which the program loads only
// to show the window: every other command starts without Qt and the forty
// libraries it brings (X11, GL, fonts, D-Bus, ICU), which would otherwise be
// most of the time a short run takes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

// The module's file name, and the one function it exports: shows the window
// with the files open until it is closed and returns the program's exit
// status. The module takes the host's services from the program.
inline constexpr const char* kWindowModuleName = "lintel-window.so";
inline constexpr const char* kWindowEntryName = "LintelRunWindow";
using WindowEntry = int(int& argc, char** argv, const std::vector<std::string>& files);

// The window module for a program that lives in programFolder: the one the
// installed layout puts beside the program's folder, else the one beside
// the program (the build tree).
std::filesystem::path WindowModuleFor(const std::filesystem::path& programFolder);

// Loads the window module of the running program, which stays loaded until
// the process ends, and returns its entry. Raises Failure, saying why, when
// the module cannot be loaded.
WindowEntry* LoadWindowModule();

}  // namespace host
