// The one symbol the module exports: the host finds it by name.
#include <cstdint>

#include "plugin/processing/PlugInEntry.h"
#include "plugin/ui/ModuleDialogs.h"

extern "C" __attribute__((visibility("default"))) bool PlugInMain(std::uint32_t hostHandshakeVersion,
                                                                  std::uint32_t* handshakeVersion,
                                                                  sdk::SetupProc* setup) {
    lintel::InstallDialogs();
    return lintel::PlugInMain(hostHandshakeVersion, handshakeVersion, setup);
}
