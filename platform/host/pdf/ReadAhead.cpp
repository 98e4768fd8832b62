#include "platform/host/pdf/ReadAhead.h"

#include <atomic>
#include <utility>

#include "platform/host/pdf/Documents.h"

namespace host {

PageTextResult ReadCaptured(PageTextReader& reader, std::int32_t pageIndex, fz_cookie* cookie,
                            PageText&& text) noexcept {
    try {
        reader.Read(pageIndex, cookie, text);
        return std::move(text);
    } catch (...) {
        return std::current_exception();
    }
}

ReadAhead::ReadAhead(std::string path, std::int32_t pageCount, std::int32_t window, Shared shared)
    : schedule_(pageCount, window), worker_(Run, std::move(path), std::ref(schedule_), shared) {}

void ReadAhead::Run(std::stop_token stop, const std::string& path, ReadAheadSchedule& schedule,
                    Shared shared) noexcept {
    try {
        if (shared.cache != nullptr && shared.cache->HoldsAny()) {
            TakeFromCache(stop, schedule, shared);
        } else {
            ReadFromDocument(stop, path, schedule, shared);
        }
    } catch (...) {
        // Whatever ends the worker early, a copy of the document it cannot
        // open or memory it cannot have, the calling thread reads the pages
        // the worker leaves.
    }
}

void ReadAhead::ReadFromDocument(std::stop_token stop, const std::string& path, ReadAheadSchedule& schedule,
                                 Shared shared) {
    const ThreadContext context;
    PageTextReader reader(OpenPdf(path));
    fz_cookie cookie{};
    // MuPDF polls the flag while it runs a page.
    const std::stop_callback abort(stop, [&cookie] { std::atomic_ref(cookie.abort).store(1); });
    for (;;) {
        // Taken first: between claiming a page and handing it in nothing
        // may throw, or the calling thread would wait for it for ever.
        PageText text = shared.pool.Take();
        const std::optional<std::int32_t> page = schedule.WorkerClaim(stop);
        if (!page) {
            break;
        }
        PageTextResult result = ReadCaptured(reader, *page, &cookie, std::move(text));
        if (stop.stop_requested()) {
            // The page may have been cut short: neither its words nor the
            // cache may have it, and nobody waits for it any more.
            break;
        }
        if (const PageText* read = std::get_if<PageText>(&result);
            read != nullptr && shared.cache != nullptr) {
            shared.cache->Remember(*page, *read);
        }
        BuildWordsAhead(*page, result, shared);
        schedule.Publish(ReadAheadSchedule::Reader::Worker, *page, std::move(result));
    }
}

void ReadAhead::TakeFromCache(std::stop_token stop, ReadAheadSchedule& schedule, Shared shared) {
    const DocumentTextCache& cache = *shared.cache;
    const auto held = [&cache](std::int32_t page) { return cache.Holds(page); };
    for (;;) {
        PageText text = shared.pool.Take();
        const std::optional<std::int32_t> page = schedule.WorkerClaim(stop, held);
        if (!page) {
            break;
        }
        bool built = false;
        try {
            built = BuildWordsFromCache(*page, cache, shared.fonts, shared.words, text);
        } catch (...) {
            schedule.GiveBack(*page);
            throw;
        }
        if (!built) {
            // Damaged: no longer held, so never claimed again.
            shared.pool.Give(std::move(text));
            schedule.GiveBack(*page);
            continue;
        }
        schedule.Publish(ReadAheadSchedule::Reader::Worker, *page, std::move(text));
        // The calling thread reads pages of the cache too, mostly just
        // behind: the worker decompresses the frame after, so that neither
        // waits for the other to decompress one both need.
        cache.PrepareFrameAfter(*page);
    }
}

void ReadAhead::BuildWordsAhead(std::int32_t page, const PageTextResult& result, Shared shared) noexcept {
    const PageText* text = std::get_if<PageText>(&result);
    if (text == nullptr) {
        return;
    }
    try {
        std::unique_ptr<WordList> list = shared.words.Spare();
        BuildWords(*text, shared.fonts, *list);
        shared.words.Put(page, std::move(list));
    } catch (...) {
        // The word finder builds them itself.
    }
}

}  // namespace host
