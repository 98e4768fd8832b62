#include "platform/host/pdf/DocumentTextCache.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/host/pdf/EntryPrefetch.h"
#include "platform/host/pdf/FileKeys.h"
#include "platform/host/pdf/PageTextCodec.h"
#include "platform/host/pdf/PageTextSource.h"

namespace host {

DocumentTextCache::DocumentTextCache(PageTextCache store, std::string path)
    : store_(std::move(store)), path_(std::move(path)), key_(*RunFileKeys().KeyOf(path_)) {
    ReadEntry(store_.Load(key_));
}

DocumentTextCache::DocumentTextCache(PageTextCache store, std::string path, FoundEntry found)
    : store_(std::move(store)), path_(std::move(path)), key_(found.key), claimedPages_(found.claimedPages) {
    if (found.pages) {
        cached_ = std::move(*found.pages);
    } else {
        ReadEntry(std::move(found.bytes));
    }
}

void DocumentTextCache::ReadEntry(std::optional<EntryBytes> bytes) {
    if (bytes) {
        if (std::optional<CachedPages> pages = CachedPages::Read(std::move(*bytes), key_)) {
            cached_ = std::move(*pages);
        }
    }
}

namespace {

// The cache the host's settings name; none when they turn it off, or name
// no folder and the user has none.
std::optional<PageTextCache> SettingsStore() {
    const PageTextCacheSettings& settings = TextExtractionState().cache;
    if (!settings.enabled) {
        return std::nullopt;
    }
    std::optional<std::string> folder =
        settings.folder.empty() ? DefaultPageTextCacheFolder() : std::optional<std::string>(settings.folder);
    if (!folder) {
        return std::nullopt;
    }
    return PageTextCache(std::move(*folder), settings.sizeLimit);
}

}  // namespace

bool DocumentTextCache::HoldsEntriesFor(const std::vector<std::string>& paths, std::size_t threads) {
    const std::optional<PageTextCache> store = SettingsStore();
    if (!store) {
        return false;
    }
    // Each thread takes the next file not yet taken; the first file
    // without an entry stops them all.
    std::atomic<std::size_t> next{0};
    std::stop_source missing;
    const auto check = [&]() noexcept {
        for (std::size_t index = next++; index < paths.size() && !missing.stop_requested(); index = next++) {
            try {
                const std::optional<ContentKey> key = RunFileKeys().KeyOf(paths[index], missing.get_token());
                if (key && !store->Holds(*key)) {
                    missing.request_stop();
                }
            } catch (const std::exception&) {
                missing.request_stop();
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        try {
            for (std::size_t helper = 1; helper < std::min(threads, paths.size()); ++helper) {
                helpers.emplace_back(check);
            }
        } catch (const std::system_error&) {
            // Fewer threads hash all the same.
        }
        check();
    }
    return !missing.stop_requested();
}

std::unique_ptr<DocumentTextCache> DocumentTextCache::ForDocument(const std::string& path) {
    std::optional<PageTextCache> settingsStore = SettingsStore();
    if (!settingsStore) {
        return nullptr;
    }
    try {
        PageTextCache store = std::move(*settingsStore);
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
        if (RunFileKeys().KeyOf(path_) != key_) {
            return;
        }
        for (const std::int32_t page : cached_.Pages()) {
            if (!freshPages_.contains(page)) {
                // A page of a frame found damaged only now is left out.
                if (const std::string encoded = cached_.Encoded(page); !encoded.empty()) {
                    fresh_.AddEncoded(page, encoded);
                }
            }
        }
        store_.Store(key_, fresh_.FinishInPieces(key_, pageCount_).InOrder());
    } catch (const std::exception&) {
        // A cache that cannot be written costs the next run time, nothing else.
    }
}

}  // namespace host
