// The one symbol the module exports: the host finds it by name.
//
// This module holds no dialogs, so that loading it brings no toolkit into a
// run from the command line. When the host's window is up, Qt's widgets are
// already in the process: the module then hands the host over to its twin
// beside it, the same plug-in with its dialogs. Only one of the two is ever
// started, so nothing of the plug-in's state is kept twice.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "plugin/base/FilePaths.h"
#include "plugin/processing/LintelApp.h"
#include "plugin/processing/PlugInEntry.h"

namespace {

bool WidgetsInProcess() {
    void* const widgets = ::dlopen(LINTEL_QT_WIDGETS_LIBRARY, RTLD_LAZY | RTLD_NOLOAD);
    if (widgets == nullptr) {
        return false;
    }
    ::dlclose(widgets);
    return true;
}

// The twin's entry, or nothing, having said why on the standard error: the
// host only learns that the module refused to load.
lintel::DialogsEntry* LoadDialogsModule(const std::string& modulePath) {
    const std::string folder = lintel::FolderPrefix(modulePath);
    if (folder.empty()) {
        // A name without a folder would have the loader search its own
        // paths, and start whatever module of that name it found there.
        std::fprintf(stderr, "Lintel: the dialogs cannot be loaded: the module's folder is unknown\n");
        return nullptr;
    }
    const std::string twin = folder + lintel::kDialogsModuleName;
    ::dlerror();
    // The twin's procedures are the host's until the process ends.
    void* const module = ::dlopen(twin.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) {
        const char* reason = ::dlerror();
        std::fprintf(stderr, "Lintel: the dialogs cannot be loaded: %s\n",
                     reason != nullptr ? reason : twin.c_str());
        return nullptr;
    }
    const auto entry = reinterpret_cast<lintel::DialogsEntry*>(::dlsym(module, lintel::kDialogsEntryName));
    ::dlclose(module);
    if (entry == nullptr) {
        std::fprintf(stderr, "Lintel: the dialogs cannot be loaded: %s has no %s\n", twin.c_str(),
                     lintel::kDialogsEntryName);
    }
    return entry;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool PlugInMain(std::uint32_t hostHandshakeVersion,
                                                                  std::uint32_t* handshakeVersion,
                                                                  sdk::SetupProc* setup) {
    if (!WidgetsInProcess()) {
        return lintel::PlugInMain(hostHandshakeVersion, handshakeVersion, setup);
    }
    const std::string modulePath = lintel::OwnModulePath();
    lintel::DialogsEntry* const withDialogs = LoadDialogsModule(modulePath);
    return withDialogs != nullptr &&
           withDialogs(modulePath.c_str(), hostHandshakeVersion, handshakeVersion, setup);
}
