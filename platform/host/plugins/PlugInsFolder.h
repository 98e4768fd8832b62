// Where the program looks for its plug-ins: the folder a person names in the
// environment, else the one the installed layout puts beside the program's
// own folder, else the folder plug_ins beside the program (the build tree).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// The environment variable that names the plug-ins folder.
inline constexpr const char* kPlugInPathVariable = "LINTEL_PLUGIN_PATH";

// The folder of the running program; nothing when the system does not say.
std::optional<std::filesystem::path> RunningProgramFolder();

// The plug-ins folder for a program that lives in programFolder, given the
// value of LINTEL_PLUGIN_PATH (nothing, or empty, when it is not set). The
// installed folder is found relative to programFolder, so an installed tree
// that is moved elsewhere as a whole still finds its plug-ins.
std::filesystem::path PlugInsFolderFor(const std::filesystem::path& programFolder,
                                       const std::optional<std::string>& pathVariable);

}  // namespace host
