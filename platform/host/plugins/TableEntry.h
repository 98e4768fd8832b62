// Table entries raise only the host error: running out of memory (a huge
// stream, say) or a host Failure must reach the plug-in's error frames like
// any other failure.
#pragma once

#include <new>
#include <stdexcept>

#include "platform/host/base/Failure.h"
#include "platform/sdk/HostError.h"

namespace host {

template <auto Function>
struct TableEntry;

// TableEntry<&F>::Call is F with memory exhaustion and Failure turned into
// sdk::HostError.
template <typename Result, typename... Arguments, Result (*Function)(Arguments...)>
struct TableEntry<Function> {
    static Result Call(Arguments... arguments) {
        try {
            return Function(arguments...);
        } catch (const std::bad_alloc&) {
            throw sdk::HostError(sdk::kErrorOutOfMemory, "out of memory");
        } catch (const std::length_error&) {
            throw sdk::HostError(sdk::kErrorOutOfMemory, "out of memory");
        } catch (const Failure& failure) {
            throw sdk::HostError(sdk::kErrorGeneral, failure.what());
        }
    }
};

}  // namespace host
