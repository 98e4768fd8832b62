// Which pages the calling thread and the read-ahead worker read, and the
// pages read ahead until the calling thread takes them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <variant>

#include "platform/host/pdf/PageText.h"

namespace host {

// A page's text, or the error reading it raised, to be raised again on the
// thread that asked for the page.
using PageTextResult = std::variant<PageText, std::exception_ptr>;

// Pages are read inside a window that starts at the page the calling thread
// wants next and spans a few pages, which bounds the text held ahead. The
// worker reads the first page of the window nobody has claimed; the calling
// thread takes its page when it is ready, reads it itself when nobody has
// claimed it, and while the worker is on it reads a free page further on
// rather than wait.
class ReadAheadSchedule {
public:
    enum class Reader { Caller, Worker };

    // What the calling thread does next: take the text of the page it wants,
    // or read page (and hand it in) first.
    struct CallerStep {
        std::optional<PageTextResult> text;
        std::int32_t page = -1;
    };

    ReadAheadSchedule(std::int32_t pageCount, std::int32_t window);

    // Waits only while the worker is on the wanted page and no other page of
    // the window is free. Taking the wanted page moves the window past it.
    CallerStep CallerNext(std::int32_t wanted);
    // The next page for the worker, once one is free, among the pages it
    // can read when canRead is given. None once stop is requested, or once
    // the window reaches the last page with nothing left in it to read: the
    // worker has done its part of the document, and can go while the
    // calling thread finishes.
    std::optional<std::int32_t> WorkerClaim(std::stop_token stop,
                                            const std::function<bool(std::int32_t)>& canRead = {});
    // Hands in what reading a claimed page gave. Text for a page the window
    // has moved away from is dropped.
    void Publish(Reader reader, std::int32_t page, PageTextResult result);
    // Hands a page the worker claimed back unread: the calling thread reads
    // it. The worker must not claim it again.
    void GiveBack(std::int32_t page);

private:
    void MoveWindow(std::int64_t start);
    bool InWindow(std::int64_t page) const;
    // Neither being read nor read.
    bool IsFree(std::int32_t page) const;
    std::optional<std::int32_t> FirstFree(const std::function<bool(std::int32_t)>& canRead = {}) const;
    std::int32_t FreePages() const;

    const std::int32_t pageCount_;
    const std::int32_t window_;
    // The free pages that wake a waiting worker.
    const std::int32_t wakeAt_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::int64_t start_ = 0;
    std::map<std::int32_t, PageTextResult> ready_;
    // The page each reader is on, -1 for none.
    std::int32_t callerPage_ = -1;
    std::int32_t workerPage_ = -1;
};

}  // namespace host
