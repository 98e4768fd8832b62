// Looking up the next document's cache entry ahead: the document opened
// gets the key and entry of its bytes as they are when it opens, never those
// of a version the look-up saw before, and never another document's.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/host/pdf/EntryPrefetch.h"
#include "platform/host/pdf/PageTextCache.h"
#include "platform/host/pdf/PageTextCacheEntry.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/WholeEntry.h"

namespace platform_test {
namespace {

using lintel::testing::WriteBytes;

class EntryPrefetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
            WriteBytes(folder_.path() / name, std::string("bytes of ") + name);
        }
    }

    std::string Path(const char* name) const { return (folder_.path() / name).string(); }
    host::ContentKey KeyOf(const char* name) const { return host::KeyOfFile(Path(name)); }

    // Long enough for a look-up of a few bytes to be done: the assertions
    // hold either way, but only a look-up that is done can be stale.
    static void LetTheLookUpFinish() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

    fixtures::TempFolder folder_;
    const host::PageTextCache store_{(folder_.path() / "cache").string(), 1'000'000};
    host::EntryPrefetch prefetch_;
};

TEST_F(EntryPrefetchTest, TheNextDocumentIsLookedUpWhileTheOneBeforeIsOpen) {
    store_.Store(KeyOf("b.pdf"), "entry of b");
    prefetch_.Expect({Path("a.pdf"), Path("b.pdf"), Path("c.pdf")});

    EXPECT_FALSE(prefetch_.TakeAndLookAhead(Path("a.pdf"), store_).has_value());
    const std::optional<host::FoundEntry> b = prefetch_.TakeAndLookAhead(Path("b.pdf"), store_);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->key, KeyOf("b.pdf"));
    EXPECT_EQ(WholeEntry(b->bytes), "entry of b");
    const std::optional<host::FoundEntry> c = prefetch_.TakeAndLookAhead(Path("c.pdf"), store_);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->key, KeyOf("c.pdf"));
    EXPECT_FALSE(c->bytes.has_value());
}

TEST_F(EntryPrefetchTest, AFileWrittenAfterItWasLookedUpIsNotTakenForWhatItWas) {
    store_.Store(KeyOf("b.pdf"), "entry of b as it was");
    prefetch_.Expect({Path("a.pdf"), Path("b.pdf")});
    (void)prefetch_.TakeAndLookAhead(Path("a.pdf"), store_);
    LetTheLookUpFinish();
    // The same size, the same file: only its times tell.
    WriteBytes(folder_.path() / "b.pdf", "BYTES OF b.pdf");

    const std::optional<host::FoundEntry> b = prefetch_.TakeAndLookAhead(Path("b.pdf"), store_);
    if (b) {
        EXPECT_EQ(b->key, KeyOf("b.pdf"));
        EXPECT_FALSE(b->bytes.has_value());
    }
}

TEST_F(EntryPrefetchTest, AnEntryWrittenAfterTheLookUpIsRead) {
    // As when two documents have the same bytes: the first writes the entry
    // as it closes, after the second was looked up.
    prefetch_.Expect({Path("a.pdf"), Path("b.pdf")});
    (void)prefetch_.TakeAndLookAhead(Path("a.pdf"), store_);
    LetTheLookUpFinish();
    store_.Store(KeyOf("b.pdf"), "entry of b");

    const std::optional<host::FoundEntry> b = prefetch_.TakeAndLookAhead(Path("b.pdf"), store_);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(WholeEntry(b->bytes), "entry of b");
}

TEST_F(EntryPrefetchTest, NothingIsTakenForAnotherDocumentOrCacheThanTheOneLookedUp) {
    store_.Store(KeyOf("b.pdf"), "entry of b");
    store_.Store(KeyOf("c.pdf"), "entry of c");
    const host::PageTextCache otherStore((folder_.path() / "other cache").string(), 1'000'000);

    prefetch_.Expect({Path("a.pdf"), Path("b.pdf"), Path("c.pdf")});
    (void)prefetch_.TakeAndLookAhead(Path("a.pdf"), store_);
    EXPECT_FALSE(prefetch_.TakeAndLookAhead(Path("c.pdf"), store_).has_value()) << "b was looked up";

    prefetch_.Expect({Path("a.pdf"), Path("b.pdf")});
    (void)prefetch_.TakeAndLookAhead(Path("a.pdf"), store_);
    EXPECT_FALSE(prefetch_.TakeAndLookAhead(Path("b.pdf"), otherStore).has_value());

    // Expecting documents anew, or none, drops a look-up under way.
    prefetch_.Expect({Path("a.pdf"), Path("b.pdf")});
    (void)prefetch_.TakeAndLookAhead(Path("a.pdf"), store_);
    prefetch_.Clear();
    EXPECT_FALSE(prefetch_.TakeAndLookAhead(Path("b.pdf"), store_).has_value());
}

}  // namespace
}  // namespace platform_test
