#include "platform/host/pdf/FontRegistry.h"

namespace host {

const sdk::FontRecord* FontRegistry::Find(const FontIdentity& identity) {
    const std::lock_guard lock(mutex_);
    auto position = records_.find(identity);
    if (position == records_.end()) {
        position = records_.emplace(identity, sdk::FontRecord{identity.name}).first;
    }
    return &position->second;
}

}  // namespace host
