// The host's entry for the code that loads plug-ins: its Core table, from
// which every other table is obtained.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/sdk/HostTables.h"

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

}  // namespace host
