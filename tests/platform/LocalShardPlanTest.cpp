// How a run splits into local shards: a shard per processor while pages
// are read from the documents; half as many, each reading ahead, when the
// page-text cache holds every input; in this process when that leaves one.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/batch/Shards.h"
#include "platform/host/pdf/PageTextCache.h"
#include "platform/host/pdf/PageTextCacheEntry.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/CacheOn.h"

namespace platform_test {
namespace {

using lintel::testing::WriteBytes;

// Two processors and four cached files leave one shard, four leave two. Eight would halve to four,
// but two files can fill no more than two shards. One file without an entry puts the whole run
// back to a shard per processor, held to the number of files: three files and four jobs make three
// shards.
TEST(LocalShardPlanTest, CachedInputsTakeHalfAsManyShardsEachReadingAhead) {
    fixtures::TempFolder folder;
    const host::PageTextCache store((folder.path() / "cache").string(), 1'000'000);
    const auto path = [&](const std::string& name) { return (folder.path() / name).string(); };
    for (const std::string name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf", "new.pdf"}) {
        WriteBytes(path(name), "bytes of " + name);
        // new.pdf is written but gets no entry, so it stands for a readable input that the cache
        // does not hold. gone.pdf in the table below is not written at all.
        if (name != "new.pdf") {
            store.Store(host::KeyOfFile(path(name)), "entry of " + name);
        }
    }
    const std::vector<std::string> cached = {path("a.pdf"), path("b.pdf"), path("c.pdf"), path("d.pdf")};
    const struct {
        std::string name;
        bool cacheOn;
        std::vector<std::string> files;
        std::size_t jobs;
        std::size_t count;
        bool readAhead;
    } cases[] = {
        {"cached, two processors", true, cached, 2, 1, true},
        {"cached, four processors", true, cached, 4, 2, true},
        {"cached, more processors than files", true, {path("a.pdf"), path("b.pdf")}, 8, 2, true},
        {"one file not cached", true, {path("a.pdf"), path("new.pdf"), path("b.pdf")}, 4, 3, false},
        {"a file that cannot be read", true, {path("a.pdf"), path("gone.pdf")}, 2, 2, false},
        {"the cache off", false, cached, 2, 2, false},
        {"one file", true, {path("a.pdf")}, 4, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each row and destroyed at the end of it, so a row with the cache off
        // holds no CacheOn of an earlier row.
        std::optional<CacheOn> cacheOn;
        if (c.cacheOn) {
            cacheOn.emplace(folder.path() / "cache");
        }
        const host::LocalShardPlan plan = host::PlanLocalShards(c.jobs, c.files);
        EXPECT_EQ(plan.count, c.count);
        // With a count of one the flag is not compared, so the readAhead value in such rows has no
        // effect on the result.
        if (plan.count > 1) {
            EXPECT_EQ(plan.readAhead, c.readAhead);
        }
    }
}

}  // namespace
}  // namespace platform_test
