/*
 * Gives each font identity one record with a lasting address: Find looks it up under the mutex and
 * makes it on first sight, and std::map never moves its nodes, so later insertions leave earlier
 * pointers valid.
 */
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

std::vector<const sdk::FontRecord*> FontRegistry::FindAll(const std::vector<FontIdentity>& identities) {
    std::vector<const sdk::FontRecord*> records;
    records.reserve(identities.size());
    for (const FontIdentity& identity : identities) {
        records.push_back(Find(identity));
    }
    return records;
}

}  // namespace host
