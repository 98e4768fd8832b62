#include "platform/host/pdf/DocumentTextCache.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "platform/host/pdf/EntryPrefetch.h"
#include "platform/host/pdf/PageTextCodec.h"
#include "platform/host/pdf/PageTextSource.h"

namespace host {

DocumentTextCache::DocumentTextCache(PageTextCache store, std::string path)
    : store_(std::move(store)), path_(std::move(path)), key_(KeyOfFile(path_)) {
    ReadEntry(store_.Load(key_));
}

DocumentTextCache::DocumentTextCache(PageTextCache store, std::string path, FoundEntry found)
    : store_(std::move(store)), path_(std::move(path)), key_(found.key) {
    ReadEntry(std::move(found.bytes));
}

void DocumentTextCache::ReadEntry(std::optional<std::string> bytes) {
    if (bytes) {
        if (std::optional<CachedPages> pages = CachedPages::Read(std::move(*bytes), key_)) {
            cached_ = std::move(*pages);
        }
    }
}

std::unique_ptr<DocumentTextCache> DocumentTextCache::ForDocument(const std::string& path) {
    const PageTextCacheSettings& settings = TextExtractionState().cache;
    if (!settings.enabled) {
        return nullptr;
    }
    std::optional<std::string> folder =
        settings.folder.empty() ? DefaultPageTextCacheFolder() : std::optional<std::string>(settings.folder);
    if (!folder) {
        return nullptr;
    }
    try {
        PageTextCache store(std::move(*folder), settings.sizeLimit);
        // Looking ahead takes a thread, which a run reading on one thread
        // (as shards that fill the processors between them do) leaves out.
        if (TextExtractionState().readAhead) {
            if (std::optional<FoundEntry> found = RunEntryPrefetch().TakeAndLookAhead(path, store)) {
                return std::make_unique<DocumentTextCache>(std::move(store), path, std::move(*found));
            }
        }
        return std::make_unique<DocumentTextCache>(std::move(store), path);
    } catch (const std::exception&) {
        // Whatever keeps the cache from the file, the document is read as
        // it would be without one.
        return nullptr;
    }
}

std::optional<std::int32_t> DocumentTextCache::EntryPageCount() const {
    if (cached_.documentPages() <= 0) {
        return std::nullopt;
    }
    return cached_.documentPages();
}

void DocumentTextCache::SetPageCount(std::int32_t pageCount) {
    pageCount_ = pageCount;
    if (cached_.documentPages() != pageCount) {
        cached_ = CachedPages();
    }
}

void DocumentTextCache::Remember(std::int32_t page, const PageText& text) noexcept {
    try {
        if (cached_.Holds(page)) {
            return;
        }
        // Encoding and compressing are done outside the lock, so that the
        // threads reading pages do not wait for each other's pages.
        thread_local std::string encoded;
        encoded.clear();
        EncodePageText(text, encoded);
        std::optional<EntryWriter::FullFrame> full;
        {
            const std::lock_guard lock(freshMutex_);
            if (saved_ || !freshPages_.insert(page).second) {
                return;
            }
            full = fresh_.AddEncodedLater(page, encoded);
            compressing_ += full ? 1 : 0;
        }
        if (full) {
            std::optional<EntryWriter::CompressedFrame> compressed;
            try {
                compressed = EntryWriter::Compress(std::move(*full));
            } catch (const std::exception&) {
                // The frame's pages are left out of the entry.
            }
            const std::lock_guard lock(freshMutex_);
            if (compressed) {
                fresh_.AddFrame(std::move(*compressed));
            }
            --compressing_;
            compressed_.notify_all();
        }
    } catch (const std::exception&) {
        // A page not kept is read again by the next run.
    }
}

void DocumentTextCache::Save() noexcept {
    std::unique_lock lock(freshMutex_);
    compressed_.wait(lock, [this] { return compressing_ == 0; });
    if (saved_ || fresh_.pageCount() == 0) {
        return;
    }
    saved_ = true;
    try {
        // The file changed while it was open: its text may be the old or
        // the new content's, and belongs under neither key.
        if (KeyOfFile(path_) != key_) {
            return;
        }
        for (const std::int32_t page : cached_.Pages()) {
            if (!freshPages_.contains(page)) {
                // A page of a frame found damaged only now is left out.
                if (const std::string_view encoded = cached_.Encoded(page); !encoded.empty()) {
                    fresh_.AddEncoded(page, encoded);
                }
            }
        }
        store_.Store(key_, fresh_.Finish(key_, pageCount_));
    } catch (const std::exception&) {
        // A cache that cannot be written costs the next run time, nothing else.
    }
}

}  // namespace host
