// The worker thread that reads page text ahead of the calling thread.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

#include "platform/host/pdf/BuiltWordLists.h"
#include "platform/host/pdf/DocumentTextCache.h"
#include "platform/host/pdf/FontRegistry.h"
#include "platform/host/pdf/PageTextPool.h"
#include "platform/host/pdf/PageTextReader.h"
#include "platform/host/pdf/ReadAheadSchedule.h"

namespace host {

// Reads the page into text's buffers, catching whatever it raises.
PageTextResult ReadCaptured(PageTextReader& reader, std::int32_t pageIndex, fz_cookie* cookie,
                            PageText&& text) noexcept;

// The worker reads pages as the schedule gives them out, on a copy of the
// document of its own, opened on its own thread: MuPDF documents are not
// thread-safe, and nothing MuPDF made on one thread goes to the other.
// When the page-text cache holds pages of the document, the worker takes
// those from the cache instead and opens no copy: the calling thread reads
// the others. Either way it builds the words of each page it hands in.
class ReadAhead {
public:
    // What the worker shares with the calling thread; all of it outlives
    // the worker.
    struct Shared {
        PageTextPool& pool;
        // May be null. Pages the worker reads from the document are kept
        // for its entry.
        DocumentTextCache* cache;
        FontRegistry& fonts;
        BuiltWordLists& words;
    };

    // Starts the worker; throws std::system_error when no thread can be
    // started. When the worker cannot open its copy it reads nothing.
    ReadAhead(std::string path, std::int32_t pageCount, std::int32_t window, Shared shared);
    // Stops the worker, cutting short the page it is on, and joins it.
    ~ReadAhead() = default;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    ReadAheadSchedule& schedule() { return schedule_; }

private:
    static void Run(std::stop_token stop, const std::string& path, ReadAheadSchedule& schedule,
                    Shared shared) noexcept;
    static void ReadFromDocument(std::stop_token stop, const std::string& path, ReadAheadSchedule& schedule,
                                 Shared shared);
    static void TakeFromCache(std::stop_token stop, ReadAheadSchedule& schedule, Shared shared);
    // Builds the words of a page read, for the word finder that will ask;
    // a page whose words cannot be built has them built when asked for.
    static void BuildWordsAhead(std::int32_t page, const PageTextResult& result, Shared shared) noexcept;

    ReadAheadSchedule schedule_;
    // Last, so that it is joined before the schedule goes.
    std::jthread worker_;
};

}  // namespace host
