// A table the plug-in or the host supplies to be told the progress of a long operation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HostTypes.h"

namespace sdk {

// Receives the progress of a long operation on a document. Every member may
// be null; data is handed back to each call.
struct ProgressMonitor {
    void (*BeginOperation)(void* data);
    void (*EndOperation)(void* data);
    void (*SetDuration)(void* data, std::int32_t duration);
    void (*SetCurrentValue)(void* data, std::int32_t value);
    // The text in the host encoding (UTF-8).
    void (*SetText)(void* data, const char* text);
    void* data;
};

}  // namespace sdk
