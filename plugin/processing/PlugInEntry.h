// The module's entry: the handshake with its host, its registration, and
// what it does when it starts and ends.
#pragma once

#include <cstdint>

#include "platform/sdk/PlugIn.h"

namespace lintel {

// The extension name the module registers under.
inline constexpr const char* kExtensionName = "ZOLT:Lintel";

// The host's first call: answers the handshake version the module speaks
// (never more than the host offers) and the setup procedure.
bool PlugInMain(std::uint32_t hostHandshakeVersion, std::uint32_t* handshakeVersion, sdk::SetupProc* setup);

}  // namespace lintel
