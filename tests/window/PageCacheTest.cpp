#include "platform/host/window/PageCache.h"

#include <gtest/gtest.h>

namespace {

using host::window::PageCache;
using host::window::PageKey;

// An image of exactly bytes bytes: one row of 8-bit pixels.
QImage ImageOf(int bytes) {
    QImage image(bytes, 1, QImage::Format_Grayscale8);
    image.fill(0);
    return image;
}

PageKey Key(int page, std::uintptr_t document = 1) {
    return {document, 0, page, 1000};
}

TEST(PageCacheTest, KeepsWithinItsBytesDroppingTheLeastRecentlyUsed) {
    ASSERT_EQ(ImageOf(400).sizeInBytes(), 400);
    PageCache cache(1000);
    cache.Insert(Key(0), ImageOf(400));
    cache.Insert(Key(1), ImageOf(400));
    // Page 0 drawn again: page 1 is now the one used longest ago.
    EXPECT_FALSE(cache.Find(Key(0)).isNull());
    cache.Insert(Key(2), ImageOf(400));
    EXPECT_FALSE(cache.Find(Key(0)).isNull());
    EXPECT_TRUE(cache.Find(Key(1)).isNull());
    EXPECT_FALSE(cache.Find(Key(2)).isNull());
    EXPECT_EQ(cache.bytes(), 800u);
}

TEST(PageCacheTest, KeysDifferByEveryPart) {
    PageCache cache(10000);
    cache.Insert(Key(0), ImageOf(10));
    const PageKey others[] = {
        {2, 0, 0, 1000},  // another document
        {1, 1, 0, 1000},  // another revision of it
        {1, 0, 1, 1000},  // another page
        {1, 0, 0, 2000},  // another zoom
    };
    for (const PageKey& other : others) {
        EXPECT_TRUE(cache.Find(other).isNull())
            << other.document << " " << other.revision << " " << other.page;
    }
}

TEST(PageCacheTest, ReplacingOrForgettingGivesTheBytesBack) {
    PageCache cache(1000);
    cache.Insert(Key(0), ImageOf(300));
    cache.Insert(Key(0), ImageOf(500));
    EXPECT_EQ(cache.bytes(), 500u);
    EXPECT_EQ(cache.size(), 1u);
    cache.Insert(Key(1, 2), ImageOf(200));
    cache.Forget(1);
    EXPECT_EQ(cache.bytes(), 200u);
    EXPECT_TRUE(cache.Find(Key(0)).isNull());
    EXPECT_FALSE(cache.Find(Key(1, 2)).isNull());
}

TEST(PageCacheTest, AnImageLargerThanTheWholeCacheIsNotKept) {
    PageCache cache(1000);
    cache.Insert(Key(0), ImageOf(600));
    cache.Insert(Key(1), ImageOf(1001));
    EXPECT_TRUE(cache.Find(Key(1)).isNull());
    // What was there stays: dropping it would not have made room.
    EXPECT_FALSE(cache.Find(Key(0)).isNull());
}

}  // namespace
