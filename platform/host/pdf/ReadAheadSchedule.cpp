/*
 * Divides the reading of pages between the calling thread and a worker, with one mutex over all
 * changing state and one condition variable for both threads. CallerNext gives out a ready result
 * or claims a page for the caller, and WorkerClaim claims one for the worker. Each claim has to
 * end in Publish, or in GiveBack for the worker, since the other thread may sleep until then.
 */
#include "platform/host/pdf/ReadAheadSchedule.h"

#include <algorithm>
#include <utility>

namespace host {

// Half a window of free pages wakes the worker: 4 for a window of 8, and at least 1 for a window
// of 1.
ReadAheadSchedule::ReadAheadSchedule(std::int32_t pageCount, std::int32_t window)
    : pageCount_(pageCount), window_(window), wakeAt_(std::max(1, window / 2)) {}

ReadAheadSchedule::CallerStep ReadAheadSchedule::CallerNext(std::int32_t wanted) {
    std::unique_lock lock(mutex_);
    MoveWindow(wanted);
    for (;;) {
        if (const auto position = ready_.find(wanted); position != ready_.end()) {
            CallerStep step{std::move(position->second)};
            ready_.erase(position);
            MoveWindow(std::int64_t{wanted} + 1);
            return step;
        }
        // The claim, made under the lock, keeps the worker off the page. Once published, the page
        // is found in ready_ by the caller's next call.
        if (workerPage_ != wanted) {
            callerPage_ = wanted;
            return {std::nullopt, wanted};
        }
        if (const std::optional<std::int32_t> page = FirstFree()) {
            callerPage_ = *page;
            return {std::nullopt, *page};
        }
        changed_.wait(lock);
    }
}

std::optional<std::int32_t> ReadAheadSchedule::WorkerClaim(std::stop_token stop,
                                                           const std::function<bool(std::int32_t)>& canRead) {
    std::unique_lock lock(mutex_);
    std::optional<std::int32_t> page;
    // The second condition ends the wait when no later page can enter the window: with 20 pages
    // and a window of 8, from start 12 on.
    changed_.wait(lock, stop, [this, &page, &canRead] {
        page = FirstFree(canRead);
        return page.has_value() || start_ + window_ >= pageCount_;
    });
    // A stop wins over a page just found, which stays unclaimed.
    if (stop.stop_requested()) {
        return std::nullopt;
    }
    if (page) {
        workerPage_ = *page;
    }
    return page;
}

void ReadAheadSchedule::Publish(Reader reader, std::int32_t page, PageTextResult result) {
    // Claim and result change under one lock, so nobody sees the page as free in between and reads
    // it twice.
    std::unique_lock lock(mutex_);
    (reader == Reader::Caller ? callerPage_ : workerPage_) = -1;
    try {
        if (InWindow(page)) {
            ready_.insert_or_assign(page, std::move(result));
        }
    } catch (...) {
        // The page is free again: whoever waits for it reads it.
        changed_.notify_all();
        throw;
    }
    lock.unlock();
    changed_.notify_all();
}

void ReadAheadSchedule::GiveBack(std::int32_t page) {
    std::unique_lock lock(mutex_);
    if (workerPage_ == page) {
        workerPage_ = -1;
    }
    lock.unlock();
    changed_.notify_all();
}

void ReadAheadSchedule::MoveWindow(std::int64_t start) {
    if (start == start_) {
        return;
    }
    start_ = start;
    // Moving back drops pages too: going from 10 to 3 with a window of 8 keeps only 3 to 10.
    std::erase_if(ready_, [this](const auto& entry) { return !InWindow(entry.first); });
    // A worker waiting for a free page is woken once several are free, or
    // once it may be done: waking it for each page the caller takes costs
    // more than the page when pages come from the cache.
    if (FreePages() >= wakeAt_ || start_ + window_ >= pageCount_) {
        changed_.notify_all();
    }
}

std::int32_t ReadAheadSchedule::FreePages() const {
    std::int32_t free = 0;
    const std::int64_t end = std::min<std::int64_t>(start_ + window_, pageCount_);
    for (std::int64_t page = std::max<std::int64_t>(start_, 0); page < end; ++page) {
        free += IsFree(static_cast<std::int32_t>(page)) ? 1 : 0;
    }
    return free;
}

bool ReadAheadSchedule::IsFree(std::int32_t page) const {
    return page != callerPage_ && page != workerPage_ && !ready_.contains(page);
}

bool ReadAheadSchedule::InWindow(std::int64_t page) const {
    return page >= start_ && page < start_ + window_;
}

std::optional<std::int32_t> ReadAheadSchedule::FirstFree(
    const std::function<bool(std::int32_t)>& canRead) const {
    const std::int64_t end = std::min<std::int64_t>(start_ + window_, pageCount_);
    for (std::int64_t page = std::max<std::int64_t>(start_, 0); page < end; ++page) {
        const auto candidate = static_cast<std::int32_t>(page);
        if (IsFree(candidate) && (!canRead || canRead(candidate))) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace host
