// The one symbol the plug-in's twin with dialogs exports, which the module
// the host loaded calls when the host's window is up.
#include <cstdint>
#include <type_traits>

#include "plugin/processing/PlugInEntry.h"
#include "plugin/ui/ModuleDialogs.h"

extern "C" __attribute__((visibility("default"))) bool LintelPlugInMainFor(const char* modulePath,
                                                                           std::uint32_t hostHandshakeVersion,
                                                                           std::uint32_t* handshakeVersion,
                                                                           sdk::SetupProc* setup) {
    lintel::InstallDialogs();
    return lintel::PlugInMainFor(modulePath, hostHandshakeVersion, handshakeVersion, setup);
}

static_assert(std::is_same_v<decltype(LintelPlugInMainFor), lintel::DialogsEntry>,
              "the export is called through lintel::DialogsEntry");
