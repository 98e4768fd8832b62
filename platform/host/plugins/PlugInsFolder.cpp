/*
 * Finds the plug-ins folder in three tries: a non-empty path variable is taken as given, without a
 * look at the disk, then the installed folder if it exists, then plug_ins beside the program,
 * which is returned whether or not it exists.
 */
#include "platform/host/plugins/PlugInsFolder.h"

#include <system_error>

#include "platform/host/InstallLayout.h"

namespace host {

namespace fs = std::filesystem;

std::optional<fs::path> RunningProgramFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path()) {
        return std::nullopt;
    }
    return program.parent_path();
}

fs::path PlugInsFolderFor(const fs::path& programFolder, const std::optional<std::string>& pathVariable) {
    if (pathVariable.has_value() && !pathVariable->empty()) {
        return fs::path(*pathVariable);
    }
    const fs::path installed = (programFolder / kPlugInsFromProgramFolder).lexically_normal();
    std::error_code error;
    if (fs::is_directory(installed, error)) {
        return installed;
    }
    return programFolder / "plug_ins";
}

}  // namespace host
