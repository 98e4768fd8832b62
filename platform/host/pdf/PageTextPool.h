// Page text whose buffers are handed back for the next page, so that
// reading pages allocates little once the buffers are warm, and memory
// allocated on one thread is not freed on the other.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/host/pdf/PageText.h"

namespace host {

// Shared by the calling thread and the read-ahead worker.
class PageTextPool {
public:
    explicit PageTextPool(std::size_t capacity) : capacity_(capacity) {}

    // A spare text to read a page into; empty when there is none.
    PageText Take();
    // Keeps text's buffers for a later page, unless the pool is full.
    void Give(PageText&& text);

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::vector<PageText> spares_;
};

}  // namespace host
