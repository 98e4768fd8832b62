// The module's entry: the handshake with its host, its registration, and
// what it does when it starts and ends.
#pragma once

#include <cstdint>

#include "platform/sdk/PlugIn.h"
#include "plugin/host/HostMenus.h"

namespace lintel {

// The extension name the module registers under.
inline constexpr const char* kExtensionName = "ZOLT:Lintel";

// What the module's menu items do, and what closes the windows they leave
// open. The dialogs' layer, above this one, gives them before the host
// loads the module; an item given none does nothing.
struct CMenuProcedures {
    CHostMenuItem::ExecuteProc runSimpleCommand = nullptr;
    CHostMenuItem::ExecuteProc runRulesCommand = nullptr;
    CHostMenuItem::ExecuteProc openUserGuide = nullptr;
    CHostMenuItem::ExecuteProc showHelp = nullptr;
    CHostMenuItem::ExecuteProc showAbout = nullptr;
    // Called as the module unloads, before anything it keeps goes.
    void (*closeWindows)() = nullptr;
};
void SetMenuProcedures(const CMenuProcedures& procedures);

// The host's first call: answers the handshake version the module speaks
// (never more than the host offers) and the setup procedure.
bool PlugInMain(std::uint32_t hostHandshakeVersion, std::uint32_t* handshakeVersion, sdk::SetupProc* setup);

// The module the host loads holds no dialogs, so that a run without the
// host's window loads no toolkit. Beside it lies its twin, the same plug-in
// with its dialogs, which it hands the host over to when the window is up.
inline constexpr const char* kDialogsModuleName = "LintelDialogs.so";
// The twin's entry: PlugInMain, told the path of the module the host loaded,
// beside which the plug-in's help, guide and settings are found.
inline constexpr const char* kDialogsEntryName = "LintelPlugInMainFor";
using DialogsEntry = bool(const char* modulePath, std::uint32_t hostHandshakeVersion,
                          std::uint32_t* handshakeVersion, sdk::SetupProc* setup);
bool PlugInMainFor(const char* modulePath, std::uint32_t hostHandshakeVersion,
                   std::uint32_t* handshakeVersion, sdk::SetupProc* setup);

}  // namespace lintel
