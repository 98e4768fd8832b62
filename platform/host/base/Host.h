// The host's entry for the code that loads plug-ins: its Core table, from
// which every other table is obtained.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/sdk/CoreTable.h"
#include "platform/sdk/ViewTable.h"

namespace host {

// The version of the plug-in interface this host provides (major.minor in the high and low 16 bits).
inline constexpr std::uint32_t kHostInterfaceVersion = sdk::MakeVersion(9, 0);

const sdk::CoreTable& CoreTable();

// What the host's viewer offers its plug-ins; the command line and tests set it up.
struct ViewerSettings {
    const sdk::ProgressMonitor* progressMonitor = nullptr;
    sdk::PageUnits pageUnits = sdk::PageUnits::Points;
    // Where alerts go. Without a window a note is written to standard error
    // and a question is answered No, so nothing waits for a person.
    std::function<void(const std::string&)> alertNote;
    std::function<bool(const std::string&)> alertConfirm;
};
ViewerSettings& ViewerState();

// Bounds of the scripts the host's JavaScript command runs, and where their
// console text goes. Each script runs in a child process that is killed once
// it runs longer than timeLimit; memoryLimit bounds the script's heap and,
// with room for reading the document, the child's address space.
struct ScriptSettings {
    std::chrono::milliseconds timeLimit{std::chrono::seconds(30)};
    std::uint64_t memoryLimit = std::uint64_t{512} << 20;
    // Off: the JavaScript command runs nothing and counts what it skipped,
    // for a user who wants a settings file's rules without its scripts.
    bool enabled = true;
    std::int64_t skipped = 0;
    // Receives the console text of a script (app.alert, console.println, its
    // errors), one message at a time. Without one it goes to standard error.
    std::function<void(const std::string&)> console;
};
ScriptSettings& ScriptState();

}  // namespace host
