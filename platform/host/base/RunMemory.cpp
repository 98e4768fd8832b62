#include "platform/host/base/RunMemory.h"

#include <malloc.h>

namespace host {

void KeepFreedMemoryForReuse() {
    // The largest threshold glibc takes: blocks below it come from the
    // heap, and are used again once freed.
    constexpr int kMapThreshold = 32 << 20;
    constexpr int kTrimThreshold = 1 << 30;
    // Either failing only leaves the allocator as it was.
    ::mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace host
