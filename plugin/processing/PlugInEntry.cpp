/*
 * Brings the plug-in up inside its host and takes it down again. The host calls PlugInMain, which
 * hands back Setup; Setup imports the host's tables and hands back HandshakeProc, which registers
 * Initialize and Unload for the host to call later. Two function-local statics carry state between
 * these calls: the menu procedures given through SetMenuProcedures, and the module path given
 * through PlugInMainFor, which must be stored before Initialize sets up the paths. Initialize adds
 * the menu items and loads the settings; Unload saves them and stops the log.
 */
#include "plugin/processing/PlugInEntry.h"

#include <algorithm>
#include <string>

#include "plugin/host/HostMenus.h"
#include "plugin/host/HostServices.h"
#include "plugin/processing/BatchCommand.h"
#include "plugin/processing/LintelApp.h"
#include "plugin/processing/ProcessingLog.h"

namespace lintel {
namespace {

// Built at first use, so SetMenuProcedures may be called before this file's other statics are
// initialized.
CMenuProcedures& MenuProcedures() {
    static CMenuProcedures procedures;
    return procedures;
}

// Each item calls what it was given when the module loaded, or nothing.
template <CHostMenuItem::ExecuteProc CMenuProcedures::*procedure>
void Run(void* data) {
    // Looked up at each click, not when the menu is built, so procedures set later still take
    // effect.
    if (const CHostMenuItem::ExecuteProc given = MenuProcedures().*procedure) {
        given(data);
    }
}

const CHostMenuItem::ExecuteProc RunSimpleCommand = Run<&CMenuProcedures::runSimpleCommand>;
const CHostMenuItem::ExecuteProc RunRulesCommand = Run<&CMenuProcedures::runRulesCommand>;
const CHostMenuItem::ExecuteProc OpenUserGuide = Run<&CMenuProcedures::openUserGuide>;
const CHostMenuItem::ExecuteProc ShowHelp = Run<&CMenuProcedures::showHelp>;
const CHostMenuItem::ExecuteProc ShowAbout = Run<&CMenuProcedures::showAbout>;

struct MenuEntry {
    const char* title;
    const char* name;
    CHostMenuItem::ExecuteProc execute;
};

void BuildExtensionsMenu(const CHostMenu& extensions) {
    // Submenus are filled before the items that open them, because such an item is given the
    // address of its submenu.
    const CHostMenu documentation("Documentation", "ZOLT:LintelDocumentation");
    for (const MenuEntry& entry :
         {MenuEntry{"Getting Started Manual", "ZOLT:LintelGettingStarted", OpenUserGuide},
          MenuEntry{"Read Help Documentation", "ZOLT:LintelHelpDoc", ShowHelp}}) {
        documentation.Append(CHostMenuItem(entry.title, entry.name, entry.execute));
    }

    const CHostMenu lintelMenu("Lintel Plug-in", "ZOLT:LintelMenu");
    for (const MenuEntry& entry :
         {MenuEntry{"Search PDF Files...", "ZOLT:LintelSearchOnly", RunSimpleCommand},
          MenuEntry{"Process Files Based On Text Search Rules...", "ZOLT:LintelSearchAndCopy",
                    RunRulesCommand},
          MenuEntry{"-", "ZOLT:LintelSeparator", nullptr}}) {
        lintelMenu.Append(CHostMenuItem(entry.title, entry.name, entry.execute));
    }
    lintelMenu.Append(CHostMenuItem("Documentation and Getting Started", "ZOLT:LintelMenuDocRoot", nullptr,
                                    &documentation));

    extensions.Append(CHostMenuItem("Lintel Plug-in", "ZOLT:LintelMenuRoot", nullptr, &lintelMenu));
}

// Appends one item to the menu bar's menu of that name, when there is one.
void AppendToMenu(const char* menuName, const MenuEntry& entry) {
    // Each call has a frame of its own, so a host error over one menu does not keep the item out
    // of the other.
    HostErrorFrame([&] {
        if (const CHostMenu menu = CHostMenu::FromMenubar(menuName)) {
            menu.Append(CHostMenuItem(entry.title, entry.name, entry.execute));
        }
    });
}

bool ExportTables() {
    return true;
}

bool ImportReplaceAndRegister() {
    return true;
}

// The module the host loaded, when it is not this one (see PlugInMainFor).
std::string& LoadedModulePath() {
    static std::string path;
    return path;
}

bool Initialize() {
    CLintelApp& app = TheApp();
    // Empty when the host came in through PlugInMain directly; then the paths are set up without a
    // module path.
    if (LoadedModulePath().empty()) {
        app.SetUpPaths();
    } else {
        app.SetUpPaths(LoadedModulePath());
    }
    // The frame's result is dropped: a host error here costs menu items but does not fail the
    // start.
    HostErrorFrame([] {
        if (const CHostMenu extensions = CHostMenu::FromMenubar("Extensions")) {
            BuildExtensionsMenu(extensions);
        }
    });
    AppendToMenu("UsingExtensions", {"Lintel...", "ZOLT:LintelHelp", ShowHelp});
    AppendToMenu("AboutExtensions", {"Lintel Plug-in...", "ZOLT:AboutLintel", ShowAbout});
    app.CreateSettingsFolder();
    app.LoadSimpleSettings();
    RegisterBatchCommands();
    return true;
}

bool Unload() {
    if (const auto closeWindows = MenuProcedures().closeWindows) {
        closeWindows();
    }
    CLintelApp& app = TheApp();
    app.CreateSettingsFolder();
    app.SaveSimpleSettings();
    // Last, so that an open log gets its closing line after the settings are saved.
    StopProcessingLog();
    return true;
}

bool HandshakeProc(std::uint32_t handshakeVersion, sdk::PlugInRegistration* registration) {
    if (handshakeVersion != sdk::kHandshakeVersion || registration == nullptr) {
        return false;
    }
    // Only the name needs a call to the host. If that fails the procedures are still filled in,
    // but the handshake answers false.
    const bool named = HostErrorFrame(
        [registration] { registration->extensionName = Host().core->AtomFromString(kExtensionName); });
    registration->ExportTables = ExportTables;
    registration->ImportReplaceAndRegister = ImportReplaceAndRegister;
    registration->Initialize = Initialize;
    registration->Unload = Unload;
    return named;
}

bool Setup(std::uint32_t handshakeVersion, sdk::HandshakeData* data) {
    if (handshakeVersion != sdk::kHandshakeVersion || data == nullptr ||
        data->handshakeVersion != sdk::kHandshakeVersion || data->core == nullptr) {
        return false;
    }
    // A host error and a plain false both end the setup, so HandshakeProc, which calls the host
    // through Host(), is given out only after the import succeeded.
    if (!HostTry([data] { return ImportHostTables(*data->core); }).value_or(false)) {
        return false;
    }
    data->handshake = HandshakeProc;
    return true;
}

}  // namespace

void SetMenuProcedures(const CMenuProcedures& procedures) {
    MenuProcedures() = procedures;
}

bool PlugInMain(std::uint32_t hostHandshakeVersion, std::uint32_t* handshakeVersion, sdk::SetupProc* setup) {
    // The lower version wins: were this module at 3, a host offering 5 would get 3, and one
    // offering 2 would get 2, which Setup then refuses because it accepts only an exact match.
    if (handshakeVersion != nullptr) {
        *handshakeVersion = std::min(hostHandshakeVersion, sdk::kHandshakeVersion);
    }
    if (setup != nullptr) {
        *setup = Setup;
    }
    return true;
}

bool PlugInMainFor(const char* modulePath, std::uint32_t hostHandshakeVersion,
                   std::uint32_t* handshakeVersion, sdk::SetupProc* setup) {
    // A std::string must not be assigned a null pointer, hence the test. The path is kept here
    // because Initialize, which reads it, runs only later.
    LoadedModulePath() = modulePath != nullptr ? modulePath : "";
    return PlugInMain(hostHandshakeVersion, handshakeVersion, setup);
}

}  // namespace lintel
