#include "platform/host/window/PageLayout.h"

#include <gtest/gtest.h>

namespace {

using host::PageGeometry;
using host::window::PageLayout;

// Letter, a landscape page given as Letter turned a quarter, and a small page.
const std::vector<PageGeometry> kPages = {
    {{0, 0, 612, 792}, 0},
    {{0, 0, 612, 792}, 90},
    {{100, 100, 400, 300}, 0},
};

TEST(PageLayoutTest, StacksPagesAtTheZoomCentredInTheWidth) {
    PageLayout layout(kPages);
    layout.Arrange(0.5, 1000);
    constexpr int gap = PageLayout::kGap;
    EXPECT_EQ(layout.PageRect(0), QRect((1000 - 306) / 2, gap, 306, 396));
    // Turned a quarter, the page is as wide as Letter is tall.
    EXPECT_EQ(layout.PageRect(1), QRect((1000 - 396) / 2, 2 * gap + 396, 396, 306));
    EXPECT_EQ(layout.PageRect(2), QRect((1000 - 150) / 2, 3 * gap + 396 + 306, 150, 100));
    EXPECT_EQ(layout.size(), QSize(1000, 4 * gap + 396 + 306 + 100));

    // Narrower than the pages: the strip is as wide as the widest page.
    layout.Arrange(1, 300);
    EXPECT_EQ(layout.size().width(), 792 + 2 * gap);
    EXPECT_EQ(layout.PageRect(1).left(), gap);
}

TEST(PageLayoutTest, FindsThePagesOfALineAndOfABand) {
    PageLayout layout(kPages);
    layout.Arrange(1, 800);
    const int secondTop = layout.PageRect(1).top();
    const int thirdTop = layout.PageRect(2).top();
    const struct {
        int y;
        int page;
    } lines[] = {{0, 0}, {secondTop - 1, 0}, {secondTop, 1}, {thirdTop + 5, 2}, {100000, 2}, {-50, 0}};
    for (const auto& line : lines) {
        EXPECT_EQ(layout.PageAt(line.y), line.page) << "y " << line.y;
    }
    EXPECT_EQ(layout.PagesBetween(0, 10), std::vector<int>({0}));
    EXPECT_EQ(layout.PagesBetween(secondTop - 20, secondTop + 1), std::vector<int>({0, 1}));
    EXPECT_EQ(layout.PagesBetween(0, 100000), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(layout.PagesBetween(thirdTop + 200, thirdTop + 300), std::vector<int>());
}

}  // namespace
