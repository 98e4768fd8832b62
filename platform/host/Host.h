// The host's entry for the code that loads plug-ins: its Core table, from
// which every other table is obtained.
#pragma once

#include <cstdint>

#include "platform/sdk/HostTables.h"

namespace host {

// The version of the plug-in interface this host provides (major.minor in the high and low 16 bits).
inline constexpr std::uint32_t kHostInterfaceVersion = sdk::MakeVersion(9, 0);

const sdk::CoreTable& CoreTable();

// What the host's viewer offers its plug-ins; the command line and tests set it up.
struct ViewerSettings {
    const sdk::ProgressMonitor* progressMonitor = nullptr;
    sdk::PageUnits pageUnits = sdk::PageUnits::Points;
};
ViewerSettings& ViewerState();

}  // namespace host
