/*
 * Keeps images in a map and their keys in a list ordered by use, each entry holding its own place
 * in that list. Find moves a hit to the front, Insert evicts from the back, and removal goes
 * through Drop, which keeps map, list and byte count in step.
 */
#include "platform/host/window/PageCache.h"

#include <cmath>

namespace host::window {
namespace {

std::size_t BytesOf(const QImage& image) {
    return static_cast<std::size_t>(image.sizeInBytes());
}

}  // namespace

std::int64_t ScaleKey(double scale) {
    // Rounds to whole thousandths: 1.33333 gives 1333.
    return std::llround(scale * 1000);
}

QImage PageCache::Find(const PageKey& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return {};
    }
    // splice relinks the node without copying it, so the iterator stored in the entry stays valid.
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return found->second.image;
}

void PageCache::Insert(const PageKey& key, const QImage& image) {
    if (const auto old = entries_.find(key); old != entries_.end()) {
        Drop(old);
    }
    if (BytesOf(image) > byteLimit_) {
        return;
    }
    while (!uses_.empty() && bytes_ + BytesOf(image) > byteLimit_) {
        Drop(entries_.find(uses_.back()));
    }
    uses_.push_front(key);
    entries_.emplace(key, Entry{image, uses_.begin()});
    bytes_ += BytesOf(image);
}

void PageCache::Forget(std::uintptr_t document) {
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        // Taken before Drop, which invalidates the iterator it erases.
        const auto next = std::next(entry);
        if (entry->first.document == document) {
            Drop(entry);
        }
        entry = next;
    }
}

void PageCache::Drop(std::map<PageKey, Entry>::iterator entry) {
    bytes_ -= BytesOf(entry->second.image);
    uses_.erase(entry->second.use);
    entries_.erase(entry);
}

}  // namespace host::window
