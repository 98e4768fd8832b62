#include "platform/host/pdf/EntryPrefetch.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "platform/host/pdf/Documents.h"

namespace host {
// One document looked up on its own thread. What the thread finds is read
// only once it has been joined.
struct EntryPrefetch::LookUp {
    LookUp(std::string documentPath, const PageTextCache& store)
        : path(std::move(documentPath)), folder(store.folder()) {
        thread = std::jthread([this, store](std::stop_token stop) { Run(store, stop); });
    }

    // The entry's pages, with the first frame ready; none when there is no
    // entry or it does not read as sound.
    static std::optional<CachedPages> ReadPages(std::optional<EntryBytes> bytes, const ContentKey& key) {
        if (!bytes) {
            return std::nullopt;
        }
        std::optional<CachedPages> pages = CachedPages::Read(std::move(*bytes), key);
        if (pages) {
            pages->PrepareFirstFrame();
        }
        return pages;
    }

    void Run(const PageTextCache& store, std::stop_token stop) noexcept {
        try {
            // The file may be written while it is hashed: then the key is
            // of no version of it, and nothing is kept.
            const std::optional<FileIdentity> before = FileIdentity::Of(path);
            if (!before) {
                return;
            }
            // Stopped when the run ends or expects other documents: hashing
            // a large file should not hold it up.
            const std::optional<ContentKey> key = RunFileKeys().KeyOf(path, stop);
            if (!key || FileIdentity::Of(path) != before) {
                return;
            }
            std::optional<CachedPages> pages = ReadPages(store.Load(*key), *key);
            // Only a sound entry's count is checked against the file's.
            const std::optional<std::int64_t> claimed =
                pages && !stop.stop_requested() ? ClaimedPageCountOfFile(path) : std::nullopt;
            found = FoundEntry{*key, std::nullopt, std::move(pages), claimed};
            identity = *before;
        } catch (const std::exception&) {
            // The document's opening looks for itself.
        }
    }

    const std::string path;
    const std::string folder;
    std::optional<FoundEntry> found;
    FileIdentity identity;
    // Last, so that it is joined before what it writes goes.
    std::jthread thread;
};

EntryPrefetch::EntryPrefetch() = default;
EntryPrefetch::~EntryPrefetch() = default;

void EntryPrefetch::Expect(std::vector<std::string> paths) {
    // Declared before the lock, so that the look-up under way is stopped
    // and joined once the lock is released.
    std::unique_ptr<LookUp> stopped;
    const std::lock_guard lock(mutex_);
    expected_ = std::move(paths);
    next_ = 0;
    stopped = std::move(lookUp_);
}

std::optional<FoundEntry> EntryPrefetch::TakeAndLookAhead(const std::string& path,
                                                          const PageTextCache& store) {
    std::optional<FoundEntry> found = Take(path, store);
    // Started once this document's own look-up is done, so that the two do
    // not share a processor.
    LookAheadFrom(path, store);
    return found;
}

std::optional<FoundEntry> EntryPrefetch::Take(const std::string& path, const PageTextCache& store) {
    std::unique_ptr<LookUp> lookUp;
    {
        const std::lock_guard lock(mutex_);
        lookUp = std::move(lookUp_);
    }
    if (!lookUp || lookUp->path != path || lookUp->folder != store.folder()) {
        return std::nullopt;
    }
    lookUp->thread.join();
    if (!lookUp->found || FileIdentity::Of(path) != lookUp->identity) {
        return std::nullopt;
    }
    FoundEntry found = std::move(*lookUp->found);
    if (!found.pages) {
        // The document before may have had the same bytes, and written the
        // entry as it closed; or the entry looked up is unsound, and reads
        // as such again.
        found.bytes = store.Load(found.key);
    }
    return found;
}

void EntryPrefetch::LookAheadFrom(const std::string& path, const PageTextCache& store) {
    const std::lock_guard lock(mutex_);
    const auto opened =
        std::find(expected_.begin() + static_cast<std::ptrdiff_t>(next_), expected_.end(), path);
    if (opened == expected_.end()) {
        return;
    }
    next_ = static_cast<std::size_t>(opened - expected_.begin()) + 1;
    if (next_ >= expected_.size()) {
        return;
    }
    try {
        lookUp_ = std::make_unique<LookUp>(expected_[next_], store);
    } catch (const std::exception&) {
        // No thread or memory to be had: the document looks for itself.
    }
}

EntryPrefetch& RunEntryPrefetch() {
    static EntryPrefetch prefetch;
    return prefetch;
}

}  // namespace host
