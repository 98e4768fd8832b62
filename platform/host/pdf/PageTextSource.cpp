#include "platform/host/pdf/PageTextSource.h"

#include <cstddef>
#include <exception>
#include <utility>

#include "platform/host/pdf/ReadAhead.h"

namespace host {
namespace {

// The window of pages read at once: the one the calling thread wants next
// and those after it. Enough to keep both threads busy, and to wake the
// worker for a few pages at a time; each page held ahead costs its text's
// and its words' memory.
constexpr std::int32_t kReadAheadWindow = 8;
// Texts in use at once: the window's, one of each thread's, and the one the
// word finder builds from.
constexpr std::size_t kSpareTexts = kReadAheadWindow + 3;

PageText Unpack(PageTextResult&& result) {
    if (const std::exception_ptr* error = std::get_if<std::exception_ptr>(&result)) {
        std::rethrow_exception(*error);
    }
    return std::get<PageText>(std::move(result));
}

}  // namespace

PageTextSource::PageTextSource(MupdfPtr<pdf_document> document, std::string path, std::int32_t pageCount,
                               std::unique_ptr<DocumentTextCache> cache)
    : reader_(std::move(document)),
      path_(std::move(path)),
      pageCount_(pageCount),
      pool_(kSpareTexts),
      builtWords_(kSpareTexts),
      cache_(std::move(cache)) {}

PageTextSource::~PageTextSource() = default;

PageText PageTextSource::Take(std::int32_t pageIndex) {
    PageText text = Collect(pageIndex);
    if (text.wordsOnly) {
        builtWords_.GiveBack(builtWords_.Take(pageIndex));
        text.wordsOnly = false;
        if (!cache_ || !cache_->Fill(pageIndex, text)) {
            reader_.Read(pageIndex, &cookie_, text);
        }
    }
    return text;
}

PageText PageTextSource::Collect(std::int32_t pageIndex) {
    PageText text = Read(pageIndex);
    if (cache_ && !text.wordsOnly) {
        cache_->Remember(pageIndex, text);
    }
    return text;
}

std::unique_ptr<WordList> PageTextSource::TakeWords(std::int32_t pageIndex) {
    PageText text = Collect(pageIndex);
    std::unique_ptr<WordList> list = builtWords_.Take(pageIndex);
    if (!list) {
        list = builtWords_.Spare();
        if (!text.wordsOnly) {
            BuildWords(text, fonts_, *list);
        } else if (!cache_ || !cache_->FillWords(pageIndex, fonts_, *list)) {
            // The words built from the cache went before they were asked
            // for, and the cache no longer gives them: the document does.
            reader_.Read(pageIndex, &cookie_, text);
            BuildWords(text, fonts_, *list);
        }
    }
    Recycle(std::move(text));
    return list;
}

void PageTextSource::ReadHere(std::int32_t pageIndex, PageText& text) {
    if (!cache_ || !BuildWordsFromCache(pageIndex, *cache_, fonts_, builtWords_, text)) {
        reader_.Read(pageIndex, &cookie_, text);
    }
}

PageTextResult PageTextSource::ReadHereCaptured(std::int32_t pageIndex, PageText&& text) noexcept {
    try {
        ReadHere(pageIndex, text);
        return std::move(text);
    } catch (...) {
        return std::current_exception();
    }
}

PageText PageTextSource::Read(std::int32_t pageIndex) {
    if (!started_) {
        started_ = true;
        StartReadingAhead();
    }
    if (!ahead_) {
        PageText text = pool_.Take();
        ReadHere(pageIndex, text);
        return text;
    }
    ReadAheadSchedule& schedule = ahead_->schedule();
    for (;;) {
        ReadAheadSchedule::CallerStep step = schedule.CallerNext(pageIndex);
        if (step.text) {
            return Unpack(std::move(*step.text));
        }
        schedule.Publish(ReadAheadSchedule::Reader::Caller, step.page,
                         ReadHereCaptured(step.page, pool_.Take()));
    }
}

void PageTextSource::StopReadingAhead() {
    started_ = true;
    ahead_.reset();
}

void PageTextSource::SaveCache() noexcept {
    if (cache_) {
        cache_->Save();
    }
}

void PageTextSource::StartReadingAhead() {
    if (!TextExtractionState().readAhead || pageCount_ < 2) {
        return;
    }
    try {
        ahead_ = std::make_unique<ReadAhead>(path_, pageCount_, kReadAheadWindow,
                                             ReadAhead::Shared{pool_, cache_.get(), fonts_, builtWords_});
    } catch (const std::exception&) {
        // No thread or no memory to be had: the calling thread reads alone.
    }
}

}  // namespace host
