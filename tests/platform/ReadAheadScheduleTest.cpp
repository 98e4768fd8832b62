// The schedule that shares page reading between the calling thread and the
// read-ahead worker, driven step by step as the two threads would drive it.
#include "platform/host/pdf/ReadAheadSchedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace host {
namespace {

// Text that says which page it was read from.
PageText TextOf(std::int32_t page) {
    // The page number is stored as the only line end, so TextOf(5) holds 5 there and PageOf reads
    // 5 back. Pages must not be negative, as the value is stored unsigned.
    PageText text;
    text.lineEnds.push_back(static_cast<std::uint32_t>(page));
    return text;
}

// The page a result's text was read from; -1 for an error.
std::int32_t PageOf(const PageTextResult& result) {
    // get_if gives null when the result holds an exception instead of a text. A text without line
    // ends would make at(0) throw, so PageOf is only for results made by TextOf.
    const PageText* text = std::get_if<PageText>(&result);
    return text != nullptr ? static_cast<std::int32_t>(text->lineEnds.at(0)) : -1;
}

// One action of either thread and what must come of it. WorkerClaims ignores page, so its rows
// write 0 there; the two publishing kinds ignore expected and leave it out.
struct Step {
    enum Kind {
        // The worker claims a page: expected is the page, -1 when the worker
        // is told it is done.
        WorkerClaims,
        // A thread hands in the text of page.
        WorkerPublishes,
        CallerPublishes,
        // The calling thread asks for page: it takes the text of expected,
        // or it is told to read expected.
        CallerTakes,
        CallerReads,
    };
    Kind kind;
    std::int32_t page;
    std::int32_t expected = -1;
};

// Plays both threads' parts on one thread, so a script must not contain a step that has to wait:
// nobody else could end the wait. A failed ASSERT leaves only Play, and the calling test goes on.
void Play(ReadAheadSchedule& schedule, const std::vector<Step>& steps) {
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const Step& step = steps[index];
        SCOPED_TRACE("step " + std::to_string(index));
        switch (step.kind) {
            case Step::WorkerClaims: {
                // A default stop token can never be stopped, so this returns only with a page or
                // with the news that the worker is done.
                const std::optional<std::int32_t> claimed = schedule.WorkerClaim(std::stop_token{});
                EXPECT_EQ(claimed.value_or(-1), step.expected);
                break;
            }
            case Step::WorkerPublishes:
                schedule.Publish(ReadAheadSchedule::Reader::Worker, step.page, TextOf(step.page));
                break;
            case Step::CallerPublishes:
                schedule.Publish(ReadAheadSchedule::Reader::Caller, step.page, TextOf(step.page));
                break;
            case Step::CallerTakes:
            case Step::CallerReads: {
                // The answer is either a text or the number of a page to read. That page need not
                // be the one asked for: if the worker is on page 0, a caller asking for 0 may be
                // told to read 1.
                const ReadAheadSchedule::CallerStep next = schedule.CallerNext(step.page);
                if (step.kind == Step::CallerTakes) {
                    // ASSERT rather than EXPECT, since the next line dereferences the optional.
                    ASSERT_TRUE(next.text.has_value());
                    EXPECT_EQ(PageOf(*next.text), step.expected);
                } else {
                    EXPECT_FALSE(next.text.has_value());
                    EXPECT_EQ(next.page, step.expected);
                }
                break;
            }
        }
    }
}

TEST(ReadAheadScheduleTest, SharesPagesBetweenTheThreads) {
    using S = Step;
    const struct {
        const char* name;
        std::int32_t pageCount;
        // How many pages may be read ahead, counted from the page the caller needs next. With a
        // window of 2 the worker can claim pages 0 and 1; once the caller has taken 0, the window
        // covers 1 and 2, and the worker gets 2.
        std::int32_t window;
        // Asking out of order moves the window as well. In the case that jumps to page 5, the text
        // of page 1 was already published, yet after the return to page 0 the worker is given page
        // 1 again, because its text was dropped.
        std::vector<Step> steps;
    } cases[] = {
        {"the caller takes what the worker read ahead",
         10,
         3,
         {{S::WorkerClaims, 0, 0},
          {S::WorkerPublishes, 0},
          {S::WorkerClaims, 0, 1},
          {S::WorkerPublishes, 1},
          {S::CallerTakes, 0, 0},
          {S::WorkerClaims, 0, 2},
          {S::CallerTakes, 1, 1}}},
        {"the worker skips the page the caller reads",
         10,
         3,
         {{S::CallerReads, 0, 0}, {S::WorkerClaims, 0, 1}, {S::CallerPublishes, 0}, {S::CallerTakes, 0, 0}}},
        {"the caller reads further on while the worker is on its page",
         10,
         3,
         {{S::WorkerClaims, 0, 0},
          {S::CallerReads, 0, 1},
          {S::CallerPublishes, 1},
          {S::CallerReads, 0, 2},
          {S::WorkerPublishes, 0},
          {S::CallerTakes, 0, 0},
          {S::CallerTakes, 1, 1}}},
        {"the worker is done when the window reaches the last page",
         3,
         4,
         {{S::WorkerClaims, 0, 0},
          {S::CallerReads, 0, 1},
          {S::WorkerPublishes, 0},
          {S::WorkerClaims, 0, 2},
          {S::WorkerPublishes, 2},
          {S::WorkerClaims, 0, -1}}},
        {"the window moves only when the caller takes its page",
         10,
         2,
         {{S::WorkerClaims, 0, 0},
          {S::WorkerPublishes, 0},
          {S::WorkerClaims, 0, 1},
          {S::WorkerPublishes, 1},
          {S::CallerTakes, 0, 0},
          {S::WorkerClaims, 0, 2}}},
        {"asking out of order drops the text outside the new window",
         10,
         3,
         {{S::WorkerClaims, 0, 0},
          {S::WorkerPublishes, 0},
          {S::WorkerClaims, 0, 1},
          {S::WorkerPublishes, 1},
          {S::CallerReads, 5, 5},
          {S::WorkerClaims, 0, 6},
          {S::CallerPublishes, 5},
          {S::CallerTakes, 5, 5},
          {S::WorkerPublishes, 6},
          {S::CallerReads, 0, 0},
          {S::CallerPublishes, 0},
          {S::CallerTakes, 0, 0},
          {S::WorkerClaims, 0, 1}}},
        {"text for a page the window left behind is dropped",
         10,
         3,
         {{S::WorkerClaims, 0, 0},
          {S::CallerReads, 4, 4},
          {S::WorkerPublishes, 0},
          {S::CallerPublishes, 4},
          {S::CallerTakes, 4, 4},
          {S::CallerReads, 0, 0}}},
        {"the caller reads a page outside the document itself",
         2,
         3,
         {{S::CallerReads, 7, 7}, {S::CallerPublishes, 7}, {S::CallerTakes, 7, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new schedule for each case, so no claim or text carries over.
        ReadAheadSchedule schedule(c.pageCount, c.window);
        Play(schedule, c.steps);
    }
}

TEST(ReadAheadScheduleTest, AnErrorReachesTheCaller) {
    ReadAheadSchedule schedule(4, 2);
    ASSERT_EQ(schedule.WorkerClaim(std::stop_token{}), 0);
    // The exception takes the place of the text. CallerNext hands it on as a result and does not
    // throw it; rethrowing is left to whoever takes it.
    schedule.Publish(ReadAheadSchedule::Reader::Worker, 0,
                     std::make_exception_ptr(std::runtime_error("broken page")));
    const ReadAheadSchedule::CallerStep step = schedule.CallerNext(0);
    ASSERT_TRUE(step.text.has_value());
    // Points into step, so step has to outlive it.
    const std::exception_ptr* error = std::get_if<std::exception_ptr>(&*step.text);
    ASSERT_NE(error, nullptr);
    EXPECT_THROW(std::rethrow_exception(*error), std::runtime_error);
}

TEST(ReadAheadScheduleTest, ACallerWaitingForTheWorkersPageGetsItWhenPublished) {
    // One page: while the worker is on it the caller has nothing else to read.
    ReadAheadSchedule schedule(1, 2);
    ASSERT_EQ(schedule.WorkerClaim(std::stop_token{}), 0);
    std::optional<PageTextResult> taken;
    // The thread may ask before or after the Publish below; both orders must give page 0. If it is
    // already waiting, Publish has to wake it, or the join would never return.
    std::jthread caller([&] { taken = schedule.CallerNext(0).text; });
    schedule.Publish(ReadAheadSchedule::Reader::Worker, 0, TextOf(0));
    // Joining first makes it sound to read taken without a lock.
    caller.join();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(PageOf(*taken), 0);
}

TEST(ReadAheadScheduleTest, AWaitingWorkerClaimsThePageTheMovingWindowFrees) {
    // With a window of 1, page 0 published but not taken fills the window. The worker's next claim
    // has to wait until the caller takes page 0 and the window moves on to page 1.
    ReadAheadSchedule schedule(5, 1);
    ASSERT_EQ(schedule.WorkerClaim(std::stop_token{}), 0);
    schedule.Publish(ReadAheadSchedule::Reader::Worker, 0, TextOf(0));
    std::optional<std::int32_t> claimed;
    // jthread passes its own stop token to the lambda. If the thread starts only after page 0 is
    // taken, it finds page 1 free at once, with the same result.
    std::jthread worker([&](std::stop_token stop) { claimed = schedule.WorkerClaim(stop); });
    const std::optional<PageTextResult> taken = schedule.CallerNext(0).text;
    worker.join();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(PageOf(*taken), 0);
    EXPECT_EQ(claimed, 1);
}

TEST(ReadAheadScheduleTest, AWorkerClaimsOnlyPagesItCanReadAndGivesBackWhatItCannot) {
    ReadAheadSchedule schedule(4, 4);
    std::vector<std::int32_t> readable{1, 2, 3};
    // Captures the list by reference, so removing a page from it takes effect at the next claim.
    const auto canRead = [&readable](std::int32_t page) { return std::ranges::count(readable, page) != 0; };
    ASSERT_EQ(schedule.WorkerClaim(std::stop_token{}, canRead), 1) << "page 0 is not the worker's to read";
    // Page 1 turns out unreadable: handed back, never claimed again.
    std::erase(readable, 1);
    // Page 1 has to be out of readable before the next claim, as the page is free again from here
    // on and would otherwise pass canRead.
    schedule.GiveBack(1);
    ASSERT_EQ(schedule.WorkerClaim(std::stop_token{}, canRead), 2);
    schedule.Publish(ReadAheadSchedule::Reader::Worker, 2, TextOf(2));
    ASSERT_EQ(schedule.WorkerClaim(std::stop_token{}, canRead), 3);
    schedule.Publish(ReadAheadSchedule::Reader::Worker, 3, TextOf(3));
    // The window of 4 already covers pages 0 to 3, the whole document, so no later move could
    // bring a new page and the claim ends instead of waiting.
    EXPECT_EQ(schedule.WorkerClaim(std::stop_token{}, canRead), std::nullopt)
        << "nothing left the worker can read, and the window is at the end";

    // Carries on with the same schedule: the caller is told to read 0 and 1 itself, the pages the
    // worker left, and then takes 2 and 3 as the worker published them.
    Play(schedule, {{Step::CallerReads, 0, 0},
                    {Step::CallerPublishes, 0},
                    {Step::CallerTakes, 0, 0},
                    {Step::CallerReads, 1, 1},
                    {Step::CallerPublishes, 1},
                    {Step::CallerTakes, 1, 1},
                    {Step::CallerTakes, 2, 2},
                    {Step::CallerTakes, 3, 3}});
}

TEST(ReadAheadScheduleTest, StoppingReleasesAWaitingWorker) {
    ReadAheadSchedule schedule(5, 1);
    ASSERT_EQ(schedule.WorkerClaim(std::stop_token{}), 0);
    schedule.Publish(ReadAheadSchedule::Reader::Worker, 0, TextOf(0));
    // Starts as a page number, so the nullopt expected at the end can only come from the claim.
    std::optional<std::int32_t> claimed = 0;
    std::jthread worker([&](std::stop_token stop) { claimed = schedule.WorkerClaim(stop); });
    // No caller takes page 0 here, so the window never moves and the stop request is all that can
    // end the claim. It may arrive before the wait begins or during it.
    worker.request_stop();
    worker.join();
    EXPECT_EQ(claimed, std::nullopt);
}

}  // namespace
}  // namespace host
