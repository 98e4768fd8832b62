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

ReadAhead::ReadAhead(std::string path, std::int32_t pageCount, std::int32_t window, PageTextPool& pool,
                     const DocumentTextCache* cache)
    : schedule_(pageCount, window),
      worker_(Run, std::move(path), std::ref(schedule_), std::ref(pool), cache) {}

void ReadAhead::Run(std::stop_token stop, const std::string& path, ReadAheadSchedule& schedule,
                    PageTextPool& pool, const DocumentTextCache* cache) noexcept {
    try {
        if (cache != nullptr && cache->HoldsAny()) {
            TakeFromCache(stop, *cache, schedule, pool);
        } else {
            ReadFromDocument(stop, path, schedule, pool);
        }
    } catch (...) {
        // Whatever ends the worker early, a copy of the document it cannot
        // open or memory it cannot have, the calling thread reads the pages
        // the worker leaves.
    }
}

void ReadAhead::ReadFromDocument(std::stop_token stop, const std::string& path, ReadAheadSchedule& schedule,
                                 PageTextPool& pool) {
    const ThreadContext context;
    PageTextReader reader(OpenPdf(path));
    fz_cookie cookie{};
    // MuPDF polls the flag while it runs a page.
    const std::stop_callback abort(stop, [&cookie] { std::atomic_ref(cookie.abort).store(1); });
    for (;;) {
        // Taken first: between claiming a page and handing it in nothing
        // may throw, or the calling thread would wait for it for ever.
        PageText text = pool.Take();
        const std::optional<std::int32_t> page = schedule.WorkerClaim(stop);
        if (!page) {
            break;
        }
        schedule.Publish(ReadAheadSchedule::Reader::Worker, *page,
                         ReadCaptured(reader, *page, &cookie, std::move(text)));
    }
}

void ReadAhead::TakeFromCache(std::stop_token stop, const DocumentTextCache& cache,
                              ReadAheadSchedule& schedule, PageTextPool& pool) {
    const auto held = [&cache](std::int32_t page) { return cache.Holds(page); };
    for (;;) {
        PageText text = pool.Take();
        const std::optional<std::int32_t> page = schedule.WorkerClaim(stop, held);
        if (!page) {
            break;
        }
        bool filled = false;
        try {
            filled = cache.Fill(*page, text);
        } catch (...) {
            schedule.GiveBack(*page);
            throw;
        }
        if (filled) {
            schedule.Publish(ReadAheadSchedule::Reader::Worker, *page, std::move(text));
        } else {
            // Damaged: no longer held, so never claimed again.
            pool.Give(std::move(text));
            schedule.GiveBack(*page);
        }
    }
}

}  // namespace host
