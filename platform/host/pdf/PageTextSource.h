// The page text of one open document, shared by the word finders made on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/pdf/BuiltWordLists.h"
#include "platform/host/pdf/DocumentTextCache.h"
#include "platform/host/pdf/FontRegistry.h"
#include "platform/host/pdf/MupdfContext.h"
#include "platform/host/pdf/PageText.h"
#include "platform/host/pdf/PageTextCache.h"
#include "platform/host/pdf/PageTextPool.h"
#include "platform/host/pdf/PageTextReader.h"
#include "platform/host/pdf/ReadAheadSchedule.h"

namespace host {

class ReadAhead;

struct TextExtractionSettings {
    // Whether a document of more than one page has a worker thread read the
    // text of the next pages while the calling thread works on the current
    // one. Looked at when a document is first asked for a page's text.
    bool readAhead = true;
    // Looked at when a document opens.
    PageTextCacheSettings cache;
};
TextExtractionSettings& TextExtractionState();

// Hands out page text on the calling thread. With reading ahead, the worker
// and the calling thread share the reading, each on its own copy of the
// document; the text and the errors are the same either way. Anything that
// keeps the worker from starting leaves the calling thread reading alone.
// With a page-text cache, the pages it holds are handed out from it without
// reading (the worker, then, takes them from the cache ahead of the calling
// thread), and the pages read are kept for it until the document closes.
class PageTextSource {
public:
    // document is the calling thread's copy; cache may be null.
    PageTextSource(MupdfPtr<pdf_document> document, std::string path, std::int32_t pageCount,
                   std::unique_ptr<DocumentTextCache> cache = nullptr);
    ~PageTextSource();
    PageTextSource(const PageTextSource&) = delete;
    PageTextSource& operator=(const PageTextSource&) = delete;

    // Raises sdk::HostError for a page that cannot be read, as
    // PageTextReader::Read does. Pages may be asked for in any order; in
    // increasing order they are mostly ready when asked for.
    PageText Take(std::int32_t pageIndex);
    // Hands back a text taken, whose buffers a later page reuses.
    void Recycle(PageText&& text) { pool_.Give(std::move(text)); }

    // The words of a page: built ahead with its text, built straight from
    // the cache, or built here from its text. Raises as Take does.
    std::unique_ptr<WordList> TakeWords(std::int32_t pageIndex);
    // The fonts of the document's pages, shared by its word finders.
    FontRegistry& fonts() { return fonts_; }
    // Hands back a word list no longer needed, whose buffers a later page reuses.
    void RecycleWordList(std::unique_ptr<WordList> list) { builtWords_.GiveBack(std::move(list)); }
    // Stops the worker and waits for it; later pages are read on the
    // calling thread.
    void StopReadingAhead();
    // Writes the pages read to the cache, when there is one; pages read
    // later are not written.
    void SaveCache() noexcept;

private:
    // The page as read, kept for the cache when it was read from the
    // document; for a page the cache holds, only its words may have been
    // built (wordsOnly).
    PageText Collect(std::int32_t pageIndex);
    PageText Read(std::int32_t pageIndex);
    // The page from the cache when it holds it sound (its words only, put
    // with the words built ahead), else from the document.
    void ReadHere(std::int32_t pageIndex, PageText& text);
    PageTextResult ReadHereCaptured(std::int32_t pageIndex, PageText&& text) noexcept;
    void StartReadingAhead();

    PageTextReader reader_;
    // The calling thread's runs are never cut short.
    fz_cookie cookie_{};
    std::string path_;
    std::int32_t pageCount_;
    bool started_ = false;
    PageTextPool pool_;
    FontRegistry fonts_;
    BuiltWordLists builtWords_;
    std::unique_ptr<DocumentTextCache> cache_;
    // Last, so that the worker is joined first.
    std::unique_ptr<ReadAhead> ahead_;
};

}  // namespace host
