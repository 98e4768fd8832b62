// Runs one script on mujs, inside the child process the JavaScript command
// starts for it. `this` is the document, with the members scripts use;
// `app.alert` and `console.println` write to the console. There is no way
// to reach files or processes beyond the document's own members: mujs has
// no such functions, and none are added.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/sdk/HostTypes.h"

namespace host {

struct ScriptJob {
    std::string documentPath;
    std::string code;  // UTF-8
    std::string name;  // shown in error messages
    // Bytes the script's heap may hold at once.
    std::uint64_t heapLimit = std::uint64_t{512} << 20;
};

// Receives each console message; must not throw.
using ConsoleOutput = std::function<void(std::string_view)>;

// Done when the script ran to its end; Error when the document cannot be
// opened, the script does not compile, or it throws (its heap running out
// included). Errors are written to the console too.
sdk::CommandStatus RunScriptJob(const ScriptJob& job, const ConsoleOutput& console);

}  // namespace host
