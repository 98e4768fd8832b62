// The page-text cache entry of the document a run opens next, looked up on
// a thread of its own while the run works on the document before. On a warm
// cache, hashing a file and finding its entry are most of what opening the
// document costs, and the calling thread would otherwise do both while the
// read-ahead worker, which starts with the document, has nothing to do.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/pdf/FileKeys.h"
#include "platform/host/pdf/PageTextCache.h"
#include "platform/host/pdf/PageTextCacheEntry.h"

namespace host {

// A document's key and its entry, if there is one: its pages when it was
// read ahead as sound, its bytes otherwise.
struct FoundEntry {
    ContentKey key;
    std::optional<EntryBytes> bytes;
    // Read from the bytes on the look-up's thread, with the frame of the
    // first page decompressed: the document's first page, which the calling
    // thread reads itself, is then ready when the document opens.
    std::optional<CachedPages> pages;
    // The page count the file's page tree claims, read with pages: the
    // document opening checks the entry's count against it, and finding it
    // on the calling thread would cost that thread much of the opening of a
    // small file.
    std::optional<std::int64_t> claimedPages;
};

class EntryPrefetch {
public:
    EntryPrefetch();
    ~EntryPrefetch();
    EntryPrefetch(const EntryPrefetch&) = delete;
    EntryPrefetch& operator=(const EntryPrefetch&) = delete;

    // The documents a run is to open, in its order; replaces those expected
    // before, and stops a look-up under way.
    void Expect(std::vector<std::string> paths);
    void Clear() { Expect({}); }

    // For the document at path, opening now with its entries in store: the
    // key and entry looked up ahead for it, when the file is still as it was
    // then (an entry written since is read now). Then the document expected
    // after it is looked up. Nothing when none was looked up ahead; the
    // caller then looks itself.
    std::optional<FoundEntry> TakeAndLookAhead(const std::string& path, const PageTextCache& store);

private:
    struct LookUp;

    std::optional<FoundEntry> Take(const std::string& path, const PageTextCache& store);
    void LookAheadFrom(const std::string& path, const PageTextCache& store);

    std::mutex mutex_;
    std::vector<std::string> expected_;
    // Where in expected_ the next document opened is looked for.
    std::size_t next_ = 0;
    std::unique_ptr<LookUp> lookUp_;
};

// The one the documents this process opens use.
EntryPrefetch& RunEntryPrefetch();

// Expects the run's documents while it lives.
class ExpectedDocuments {
public:
    explicit ExpectedDocuments(std::vector<std::string> paths) {
        RunEntryPrefetch().Expect(std::move(paths));
    }
    ~ExpectedDocuments() { RunEntryPrefetch().Clear(); }
    ExpectedDocuments(const ExpectedDocuments&) = delete;
    ExpectedDocuments& operator=(const ExpectedDocuments&) = delete;
};

}  // namespace host
