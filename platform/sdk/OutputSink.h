// Where a command writes text a person reads as it comes (the matching
// lines of a search, say): the host's standard output, a file, a buffer.
#pragma once

#include <cstddef>

namespace sdk {

struct OutputSink {
    // Writes size bytes of UTF-8 text; the sink may buffer them until Flush.
    void (*Write)(void* data, const char* bytes, std::size_t size);
    // Passes on what the sink holds; may be null.
    void (*Flush)(void* data);
    void* data;
};

}  // namespace sdk
