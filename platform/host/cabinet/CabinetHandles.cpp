/*
 * Converts between plug-in handles and cabinets by pointer cast, and moves ownership into and out
 * of the shared OwnedCabinets list.
 */
#include "platform/host/cabinet/CabinetHandles.h"

#include "platform/sdk/HostError.h"

namespace host {

Cabinet& CabinetOf(sdk::Cabinet handle) {
    if (handle == nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "null cabinet");
    }
    return *reinterpret_cast<Cabinet*>(handle);
}

sdk::Cabinet AdoptCabinet(std::unique_ptr<Cabinet> cabinet) {
    return ToCabinetHandle(OwnedCabinets().Adopt(std::move(cabinet)));
}

std::unique_ptr<Cabinet> TakeOwnedCabinet(sdk::Cabinet handle, const Cabinet* target) {
    Cabinet* cabinet = &CabinetOf(handle);
    if (!OwnedCabinets().Contains(cabinet)) {
        throw sdk::HostError(sdk::kErrorBadHandle, "the cabinet already belongs to a cabinet");
    }
    // Both checks come before Take, so a refused cabinet stays on the list and the plug-in still
    // owns it.
    if (target != nullptr && cabinet->Holds(target)) {
        throw sdk::HostError(sdk::kErrorGeneral, "a cabinet cannot hold itself");
    }
    return OwnedCabinets().Take(cabinet);
}

}  // namespace host
