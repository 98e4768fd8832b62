// Table entries raise only the host error: running out of memory (a huge
// stream, say) must reach the plug-in's error frames like any other failure.
#pragma once

#include <new>
#include <stdexcept>

#include "platform/sdk/HostError.h"

namespace host {

template <auto Function>
struct TableEntry;

// TableEntry<&F>::Call is F with memory exhaustion turned into sdk::HostError.
template <typename Result, typename... Arguments, Result (*Function)(Arguments...)>
struct TableEntry<Function> {
    static Result Call(Arguments... arguments) {
        try {
            return Function(arguments...);
        } catch (const std::bad_alloc&) {
            throw sdk::HostError(sdk::kErrorOutOfMemory, "out of memory");
        } catch (const std::length_error&) {
            throw sdk::HostError(sdk::kErrorOutOfMemory, "out of memory");
        }
    }
};

}  // namespace host
