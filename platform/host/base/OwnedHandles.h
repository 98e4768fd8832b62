// The objects behind the handles a table hands out and its callers own.
// Only these may be released, so a handle that is unknown, borrowed or
// already released raises the host error instead of freeing memory twice.
#pragma once

#include <memory>
#include <unordered_set>

#include "platform/sdk/HostError.h"

namespace host {

template <typename T>
class OwnedHandles {
public:
    OwnedHandles() = default;
    // What callers still hold when the handles end is freed with them.
    ~OwnedHandles() {
        for (const T* object : owned_) {
            std::unique_ptr<const T> freeing(object);
        }
    }
    OwnedHandles(const OwnedHandles&) = delete;
    OwnedHandles& operator=(const OwnedHandles&) = delete;

    T* Adopt(std::unique_ptr<T> object) {
        owned_.insert(object.get());
        return object.release();
    }

    std::unique_ptr<T> Take(T* object) {
        if (owned_.erase(object) == 0) {
            throw sdk::HostError(sdk::kErrorBadHandle, "the handle is not one its caller owns");
        }
        return std::unique_ptr<T>(object);
    }

    bool Contains(const T* object) const { return owned_.contains(object); }

private:
    std::unordered_set<const T*> owned_;
};

}  // namespace host
