// Cabinet handles, shared by every table that hands cabinets to plug-ins. A
// handle is the cabinet itself: owned ones (from CabinetNew or a read) are
// listed, borrowed ones (a sub-cabinet, a command's cabinet) are not.
#pragma once

#include <memory>

#include "platform/host/base/OwnedHandles.h"
#include "platform/host/cabinet/Cabinet.h"
#include "platform/sdk/HostTypes.h"

namespace host {

OwnedHandles<Cabinet>& OwnedCabinets();

inline sdk::Cabinet ToCabinetHandle(Cabinet* cabinet) {
    return reinterpret_cast<sdk::Cabinet>(cabinet);
}

// The cabinet behind a handle, owned or borrowed; raises for null.
Cabinet& CabinetOf(sdk::Cabinet handle);

// A new handle the plug-in owns until it destroys it or gives it away.
sdk::Cabinet AdoptCabinet(std::unique_ptr<Cabinet> cabinet);

// Takes over a cabinet the plug-in owns; raises for one it does not own or
// one that holds target (a cabinet cannot end up inside itself).
std::unique_ptr<Cabinet> TakeOwnedCabinet(sdk::Cabinet handle, const Cabinet* target = nullptr);

}  // namespace host
