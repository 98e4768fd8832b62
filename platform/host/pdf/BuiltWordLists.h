// Word lists the read-ahead worker built for the pages it read, waiting for
// the word finder that asks for their page, and spare lists whose buffers
// later pages reuse. Building a page's words is much of the work of handing
// out a cached page; done on the worker, it leaves the calling thread free
// to search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/host/pdf/DocumentTextCache.h"
#include "platform/host/pdf/FontRegistry.h"
#include "platform/host/pdf/PageText.h"
#include "platform/host/pdf/WordList.h"

namespace host {

// Fills list with the words of a page's text, its fonts recorded in fonts.
void BuildWords(const PageText& text, FontRegistry& fonts, WordList& list);

class BuiltWordLists;

// Builds the words of a page the cache holds straight from it, without its
// text, and keeps them in lists; text then stands in for the page: empty,
// marked wordsOnly. False, text untouched, when the cache does not give the
// page.
bool BuildWordsFromCache(std::int32_t page, const DocumentTextCache& cache, FontRegistry& fonts,
                         BuiltWordLists& lists, PageText& text);

// Shared by the calling thread and the read-ahead worker.
class BuiltWordLists {
public:
    // Built lists kept at most: those of the read-ahead window.
    explicit BuiltWordLists(std::size_t capacity) : capacity_(capacity) {}

    // A list to build into: a spare one, or a new one.
    std::unique_ptr<WordList> Spare();
    // Keeps the list built for page; the lowest pages make way when more
    // than the capacity wait.
    void Put(std::int32_t page, std::unique_ptr<WordList> list);
    // The list built for page, or null. Lists of earlier pages are not asked
    // for any more, as pages are asked for in increasing order: they become
    // spares.
    std::unique_ptr<WordList> Take(std::int32_t page);
    // Keeps a list no longer needed as a spare, unless there are enough.
    void GiveBack(std::unique_ptr<WordList> list);

private:
    void KeepSpare(std::unique_ptr<WordList> list);

    const std::size_t capacity_;
    std::mutex mutex_;
    std::map<std::int32_t, std::unique_ptr<WordList>> built_;
    std::vector<std::unique_ptr<WordList>> spares_;
};

}  // namespace host
