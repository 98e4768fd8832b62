// How the C library's allocator treats memory a command-line run frees.
#pragma once

namespace host {

// A run works through its documents one after another, and each frees
// buffers of megabytes (cache entries, decompressed frames, word lists)
// that the next one asks for again. Left to itself the allocator returns
// such buffers to the system and gets fresh ones, whose every page costs a
// fault and a clearing; kept instead, they are used again. A run is short,
// so holding on to what it freed costs nothing it would miss. For command
// runs, not for the window, which lives long.
void KeepFreedMemoryForReuse();

}  // namespace host
