// The word finder: builds the words of a page from its text and keeps them
// until the page's word list is released.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/host/pdf/Documents.h"
#include "platform/host/pdf/PageText.h"
#include "platform/host/pdf/PageTextSource.h"
#include "platform/host/pdf/WordList.h"

namespace host {

class WordFinder {
public:
    // algorithm and options select among the host's word finders; this host
    // has one, so they are recorded and otherwise unused.
    WordFinder(PdfDocument& document, std::int32_t algorithm, std::uint32_t options);

    // Builds the words of the page and makes them the current list; a page
    // already acquired is not built again.
    std::int32_t AcquireWordList(std::int32_t pageIndex);
    void ReleaseWordList(std::int32_t pageIndex);
    // A word of the current list; raises when there is none at index.
    const sdk::WordRecord& NthWord(std::int32_t index) const;

    std::int32_t algorithm() const { return algorithm_; }
    std::uint32_t options() const { return options_; }

private:
    // Shared with the document, and kept, so that closing the document
    // handle first leaves the finder working until it goes.
    std::shared_ptr<PageTextSource> text_;
    std::int32_t algorithm_;
    std::uint32_t options_;
    std::map<std::int32_t, std::unique_ptr<WordList>> lists_;
    const WordList* current_ = nullptr;
};

}  // namespace host

namespace sdk {
struct WordFinderRecord final : host::WordFinder {
    using WordFinder::WordFinder;
};
}  // namespace sdk
