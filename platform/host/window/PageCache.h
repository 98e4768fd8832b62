// Rendered pages kept for drawing again, bounded by the bytes of their
// images: the least recently drawn go first.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <tuple>

namespace host::window {

struct PageKey {
    // Which document, and which of its revisions: a document with changes
    // not saved yet is drawn from a snapshot of them.
    std::uintptr_t document = 0;
    std::uint64_t revision = 0;
    int page = 0;
    // Device pixels per point, in thousandths, so that keys compare exactly.
    std::int64_t scaleMilli = 0;

    auto operator<=>(const PageKey&) const = default;
};

std::int64_t ScaleKey(double scale);

class PageCache {
public:
    explicit PageCache(std::size_t byteLimit) : byteLimit_(byteLimit) {}

    // A null image when the page is not there; a hit counts as a use.
    QImage Find(const PageKey& key);
    // Whether the page is there, without counting as a use.
    bool Contains(const PageKey& key) const { return entries_.contains(key); }
    // Keeps the image, dropping the least recently used ones past the
    // limit; an image larger than the whole limit is not kept.
    void Insert(const PageKey& key, const QImage& image);
    // Drops every image of the document.
    void Forget(std::uintptr_t document);

    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return entries_.size(); }

private:
    using Order = std::list<PageKey>;
    struct Entry {
        QImage image;
        Order::iterator use;
    };

    void Drop(std::map<PageKey, Entry>::iterator entry);

    std::size_t byteLimit_;
    std::size_t bytes_ = 0;
    std::map<PageKey, Entry> entries_;
    // Most recently used first.
    Order uses_;
};

}  // namespace host::window
