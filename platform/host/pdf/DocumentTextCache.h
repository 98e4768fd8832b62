// The page-text cache as one open document uses it: the pages its entry
// holds, handed out instead of being read, and the pages read from the
// document, written to the entry when the document closes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/host/pdf/EntryPrefetch.h"
#include "platform/host/pdf/PageTextCache.h"
#include "platform/host/pdf/PageTextCacheEntry.h"

namespace host {

class DocumentTextCache {
public:
    // Finds the document's entry by the file's content; an entry that is
    // missing or unsound holds no page. Raises sdk::HostError when the file
    // cannot be read. No page is handed out before SetPageCount.
    DocumentTextCache(PageTextCache store, std::string path);
    // The same with the key and entry already found for the file.
    DocumentTextCache(PageTextCache store, std::string path, FoundEntry found);

    // The cache of the document at path as the host's settings say: none
    // when they turn the cache off, when they name no folder and the user
    // has none, or when the file cannot be read.
    static std::unique_ptr<DocumentTextCache> ForDocument(const std::string& path);
    // Whether the cache the host's settings name has an entry for each of
    // the files; false when they turn it off or a file cannot be read. The
    // files are hashed on up to threads threads, the calling one among them.
    static bool HoldsEntriesFor(const std::vector<std::string>& paths, std::size_t threads);

    // The page count of the document the entry was written for, which
    // spares counting the pages of a file the entry is sound for; none
    // without an entry.
    std::optional<std::int32_t> EntryPageCount() const;
    // The page count the file's page tree claims, when it was read as the
    // entry was looked up ahead.
    std::optional<std::int64_t> ClaimedPageCount() const { return claimedPages_; }
    // The document's page count, told once before pages are asked for: an
    // entry written for another count holds no page.
    void SetPageCount(std::int32_t pageCount);

    // These three may be called from several threads at once, once the
    // page count is set.
    bool HoldsAny() const { return !cached_.empty(); }
    // Whether the entry holds the page, not known to be damaged.
    bool Holds(std::int32_t page) const { return cached_.Holds(page); }
    // Replaces what text held with the page's text from the entry; false
    // when the entry does not hold the page, or holds it damaged.
    bool Fill(std::int32_t page, PageText& text) const { return cached_.Fill(page, text); }
    // The same, straight into the page's words, its fonts recorded in fonts.
    bool FillWords(std::int32_t page, FontRegistry& fonts, WordList& list) const {
        return cached_.FillWords(page, fonts, list);
    }
    // Gets the entry's next frame after page's ready to be read.
    void PrepareFrameAfter(std::int32_t page) const { cached_.PrepareFrameAfter(page); }

    // Keeps the text of a page read from the document, for the entry; from
    // any thread. Only pages read without error belong here. A page the
    // entry holds, or that cannot be kept, is left out.
    void Remember(std::int32_t page, const PageText& text) noexcept;
    // Writes the entry, with the pages it held and those read since, when
    // pages were read; an entry that was damaged is rebuilt this way. Once
    // only: pages remembered later are not written. Failures leave the
    // cache as it was.
    void Save() noexcept;

private:
    void ReadEntry(std::optional<EntryBytes> bytes);

    PageTextCache store_;
    std::string path_;
    std::int32_t pageCount_ = 0;
    ContentKey key_;
    std::optional<std::int64_t> claimedPages_;
    CachedPages cached_;
    // Guards the pages read since the document opened.
    std::mutex freshMutex_;
    EntryWriter fresh_;
    std::unordered_set<std::int32_t> freshPages_;
    // Frames taken out of fresh_ and being compressed, which Save waits for.
    int compressing_ = 0;
    std::condition_variable compressed_;
    bool saved_ = false;
};

}  // namespace host
