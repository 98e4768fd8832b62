/*
 * Checks the conversion between view rectangles, whose y grows downwards, and user rectangles,
 * whose y grows upwards, along with the helpers that bound a quad and join two rectangles. The
 * rotation table is run in both directions, so each row pins the two conversions as inverses of
 * one another.
 */
#include "plugin/engine/PageGeometry.h"

#include <limits>

#include <gtest/gtest.h>

namespace lintel {
namespace {

// The cast drops any fraction of a fixed unit; the whole points used here lose nothing.
sdk::FixedRect Points(double left, double top, double right, double bottom) {
    auto fixed = [](double value) { return static_cast<sdk::Fixed>(value * sdk::kFixedOne); };
    return {fixed(left), fixed(top), fixed(right), fixed(bottom)};
}

struct RotationCase {
    std::int32_t rotation;
    sdk::FixedRect crop;
    sdk::FixedRect view;
    sdk::FixedRect user;
};

TEST(PageGeometryTest, ViewAndUserRectanglesForEveryRotation) {
    const sdk::FixedRect crop = Points(10, 800, 600, 20);  // left, top, right, bottom
    const sdk::FixedRect view = Points(10, 20, 30, 40);
    // View offsets count from the crop corner that the rotation brings to the top left. At 90 that
    // is the lower left one: left is 10 + 20 = 30 and bottom 20 + 10 = 30. At 180 it is the lower
    // right one: left is 600 - 30 = 570. A rotation of 45 gives the result of 0.
    const RotationCase cases[] = {
        {90, Points(0, 792, 612, 0), view, Points(20, 30, 40, 10)},
        {0, crop, view, Points(20, 780, 40, 760)},
        {90, crop, view, Points(30, 50, 50, 30)},
        {180, crop, view, Points(570, 60, 590, 40)},
        {270, crop, view, Points(560, 790, 580, 770)},
        {45, crop, view, Points(20, 780, 40, 760)},
    };
    for (const RotationCase& test : cases) {
        SCOPED_TRACE(test.rotation);
        EXPECT_EQ(ViewToUserRect(test.view, test.crop, test.rotation), test.user);
        EXPECT_EQ(UserToViewRect(test.user, test.crop, test.rotation), test.view);
    }
}

// A settings file may hold areas of ±1e300, which reach the geometry as the ends of the fixed-point
// range. Converted, they must still be rectangles the right way round: a sum that wrapped around
// would turn a huge right edge into one left of the left edge.
TEST(PageGeometryTest, ExtremeAreasDoNotWrapAround) {
    constexpr sdk::Fixed kMax = std::numeric_limits<sdk::Fixed>::max();
    constexpr sdk::Fixed kMin = std::numeric_limits<sdk::Fixed>::min();
    const sdk::FixedRect crop = Points(10, 800, 600, 20);
    const sdk::FixedRect views[] = {
        {.left = kMin, .top = kMin, .right = kMax, .bottom = kMax},
        {.left = kMax, .top = kMax, .right = kMax, .bottom = kMax},
        {.left = kMin, .top = kMin, .right = kMin, .bottom = kMin},
    };
    for (const std::int32_t rotation : {0, 90, 180, 270}) {
        for (const sdk::FixedRect& view : views) {
            SCOPED_TRACE(testing::Message() << rotation << " " << view.left << " " << view.right);
            const sdk::FixedRect user = ViewToUserRect(view, crop, rotation);
            EXPECT_LE(user.left, user.right);
            EXPECT_GE(user.top, user.bottom);
            // Top and bottom trade places because a user rectangle has its larger y at the top.
            const sdk::FixedRect back = UserToViewRect(
                {.left = view.left, .top = view.bottom, .right = view.right, .bottom = view.top}, crop,
                rotation);
            EXPECT_LE(back.left, back.right);
            EXPECT_LE(back.top, back.bottom);
        }
    }
}

TEST(PageGeometryTest, QuadBoundsAndUnion) {
    // Here tl lies below tr, so the bounds must come from the smallest and largest coordinates,
    // not from named corners.
    const sdk::FixedQuad rotated{.tl = {5, 1}, .tr = {5, 9}, .bl = {2, 1}, .br = {2, 9}};
    EXPECT_EQ(QuadBounds(rotated), (sdk::FixedRect{.left = 2, .top = 9, .right = 5, .bottom = 1}));
    EXPECT_EQ(RectUnion({0, 10, 5, 5}, {3, 12, 8, 2}), (sdk::FixedRect{0, 12, 8, 2}));
}

}  // namespace
}  // namespace lintel
