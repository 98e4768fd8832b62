/*
 * Lends out spare page texts, last returned first, under one lock; a text keeps its old contents
 * while pooled, apart from the wordsOnly flag.
 */
#include "platform/host/pdf/PageTextPool.h"

#include <utility>

namespace host {

PageText PageTextPool::Take() {
    const std::lock_guard lock(mutex_);
    if (spares_.empty()) {
        return {};
    }
    PageText text = std::move(spares_.back());
    spares_.pop_back();
    return text;
}

void PageTextPool::Give(PageText&& text) {
    text.wordsOnly = false;
    const std::lock_guard lock(mutex_);
    if (spares_.size() < capacity_) {
        spares_.push_back(std::move(text));
    }
}

}  // namespace host
