// Keys kept for files already hashed: given again only while the file's
// status is what it was, and never for a file changed just before hashing,
// whose status may not show a change made within the same tick.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/host/pdf/FileKeys.h"
#include "platform/host/pdf/PageTextCacheEntry.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/TempFolder.h"

namespace platform_test {
namespace {

using lintel::testing::WriteBytes;

// A token whose stop is requested: a key that has to be made from the
// file's bytes then comes back as nothing, so only a kept key comes back.
std::stop_token Stopped() {
    std::stop_source source;
    source.request_stop();
    return source.get_token();
}

TEST(FileKeysTest, AKeyIsKeptOnlyForASettledFileAndOnlyWhileItIsUnchanged) {
    const struct {
        std::string name;
        std::chrono::nanoseconds settled;
        bool kept;
    } cases[] = {
        {"changed before the settling time", std::chrono::nanoseconds(0), true},
        {"changed within the settling time", std::chrono::hours(1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempFolder folder;
        const std::string path = (folder.path() / "a.pdf").string();
        WriteBytes(path, "first bytes");
        host::FileKeys keys(c.settled);

        const std::optional<host::ContentKey> first = keys.KeyOf(path);
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(*first, host::KeyOfFile(path));
        const std::optional<host::ContentKey> again = keys.KeyOf(path, Stopped());
        EXPECT_EQ(again.has_value(), c.kept);
        if (again) {
            EXPECT_EQ(*again, *first);
        }

        // The same size, the same file: only its times tell.
        WriteBytes(path, "other bytes");
        EXPECT_FALSE(keys.KeyOf(path, Stopped()).has_value()) << "the key kept is of bytes gone";
        EXPECT_EQ(keys.KeyOf(path), host::KeyOfFile(path));
    }
}

TEST(FileKeysTest, AFileThatCannotBeReadRaises) {
    fixtures::TempFolder folder;
    host::FileKeys keys(std::chrono::nanoseconds(0));
    EXPECT_ANY_THROW((void)keys.KeyOf((folder.path() / "missing.pdf").string()));
}

}  // namespace
}  // namespace platform_test
