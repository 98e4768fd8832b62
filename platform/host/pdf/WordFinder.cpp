/*
 * Keeps the word lists a client has acquired, one per page, and answers word lookups from the one
 * acquired last. Lists come from the shared text source and go back to it on release, so their
 * buffers serve later pages.
 */
#include "platform/host/pdf/WordFinder.h"

#include <string>
#include <utility>

#include "platform/host/pdf/DocumentDeadline.h"

namespace host {

WordFinder::WordFinder(PdfDocument& document, std::int32_t algorithm, std::uint32_t options)
    : text_(document.textSource()), algorithm_(algorithm), options_(options) {}

std::int32_t WordFinder::AcquireWordList(std::int32_t pageIndex) {
    // Once a page: the plug-in asks for every page's words through here.
    DocumentDeadline::Check();
    auto position = lists_.find(pageIndex);
    if (position == lists_.end()) {
        // TakeWords runs before anything is inserted, so if it throws, lists_ and current_ stay as
        // they were.
        position = lists_.emplace(pageIndex, text_->TakeWords(pageIndex)).first;
    }
    current_ = position->second.get();
    return current_->size();
}

void WordFinder::ReleaseWordList(std::int32_t pageIndex) {
    const auto position = lists_.find(pageIndex);
    if (position == lists_.end()) {
        return;
    }
    // Cleared before the list is recycled, or NthWord would read another page's words.
    if (current_ == position->second.get()) {
        current_ = nullptr;
    }
    text_->RecycleWordList(std::move(position->second));
    lists_.erase(position);
}

const sdk::WordRecord& WordFinder::NthWord(std::int32_t index) const {
    const sdk::WordRecord* word = current_ != nullptr ? current_->at(index) : nullptr;
    if (word == nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "no word " + std::to_string(index) + " in the word list");
    }
    return *word;
}

}  // namespace host
