// How the host loads a plug-in module. The module exports one C function,
// PlugInMain. The host calls it, then the setup procedure it answers (with
// the handshake data: the Core table, from which the module imports every
// other table), then the handshake procedure the setup put into the data,
// which fills in the module's registration: its extension name and its
// life-cycle callbacks. The host calls those in order: ExportTables,
// ImportReplaceAndRegister and Initialize at start, Unload at the end.
#pragma once

#include <cstdint>

#include "CoreTable.h"

namespace sdk {

// The one handshake version this interface speaks.
inline constexpr std::uint32_t kHandshakeVersion = MakeVersion(2, 0);

// The host's identity for a loaded module.
struct ExtensionRecord;
using Extension = ExtensionRecord*;

struct PlugInRegistration {
    std::uint32_t size;
    Atom extensionName;
    bool (*ExportTables)();
    bool (*ImportReplaceAndRegister)();
    bool (*Initialize)();
    bool (*Unload)();
};

using HandshakeProc = bool (*)(std::uint32_t handshakeVersion, PlugInRegistration* registration);

struct HandshakeData {
    std::uint32_t handshakeVersion;
    Extension extension;
    const CoreTable* core;
    // Set by the module's setup procedure.
    HandshakeProc handshake;
};

using SetupProc = bool (*)(std::uint32_t handshakeVersion, HandshakeData* data);

// The exported entry: answers the handshake version the module speaks for
// the one the host offers, and the setup procedure.
using PlugInMainProc = bool (*)(std::uint32_t hostHandshakeVersion, std::uint32_t* handshakeVersion,
                                SetupProc* setup);
inline constexpr const char* kPlugInMainName = "PlugInMain";

// Plug-in modules are files with this extension in the host's plug-ins folder.
inline constexpr const char* kPlugInExtension = ".api";

}  // namespace sdk
