#include "platform/host/plugins/WindowModule.h"

#include <dlfcn.h>

#include <optional>

#include "platform/host/InstallLayout.h"
#include "platform/host/base/Failure.h"
#include "platform/host/plugins/PlugInsFolder.h"

namespace host {

namespace fs = std::filesystem;

fs::path WindowModuleFor(const fs::path& programFolder) {
    const fs::path installed =
        (programFolder / kModulesFromProgramFolder / kWindowModuleName).lexically_normal();
    std::error_code error;
    if (fs::is_regular_file(installed, error)) {
        return installed;
    }
    return programFolder / kWindowModuleName;
}

WindowEntry* LoadWindowModule() {
    const std::optional<fs::path> programFolder = RunningProgramFolder();
    if (!programFolder) {
        // Without a folder the loader would search its own paths for the
        // module, and start whatever it found there under that name.
        throw Failure("the window cannot be shown: the program cannot find its own folder");
    }
    const fs::path file = WindowModuleFor(*programFolder);
    ::dlerror();
    // Never unloaded: Qt leaves handlers behind that run when the process
    // ends, so the handle is let go of and the module stays.
    void* const module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) {
        const char* reason = ::dlerror();
        throw Failure("the window cannot be shown: " +
                      std::string(reason != nullptr ? reason : file.string()));
    }
    const auto entry = reinterpret_cast<WindowEntry*>(::dlsym(module, kWindowEntryName));
    ::dlclose(module);
    if (entry == nullptr) {
        throw Failure("the window cannot be shown: " + file.string() + " has no " + kWindowEntryName);
    }
    return entry;
}

}  // namespace host
