// The arithmetic under the area dialog: distance units with their rounding,
// and where the preview puts a page region for each rotation.
#include <gtest/gtest.h>

#include <QPointF>
#include <QTransform>

#include "plugin/ui/DistanceUnits.h"
#include "plugin/ui/PreviewGeometry.h"

namespace lintel {
namespace {

// Both directions of the conversion share this shape. `from` is in points when the test converts
// to a shown value, and in the shown unit when it converts back; `expected` is in the other one.
struct ConversionCase {
    const char* name;
    DistanceUnit unit;
    double from;
    double expected;
};

// Each unit has its own step: 1 point is 0.0139 inch and shows as 0.01, but it is 0.353 mm and
// shows as 0.4. The ties use 10.25, which binary holds exactly, so they test the rounding rule
// itself and not a representation error.
TEST(DistanceUnitsTest, PointsAreShownOnEachUnitsGrid) {
    const ConversionCase cases[] = {
        {"an inch", DistanceUnit::Inches, 72, 1},
        {"inches keep two decimals", DistanceUnit::Inches, 1, 0.01},
        {"an inch in centimetres", DistanceUnit::Centimeters, 72, 2.54},
        {"an inch in millimetres, one decimal", DistanceUnit::Millimeters, 72, 25.4},
        {"millimetres round to one decimal", DistanceUnit::Millimeters, 1, 0.4},
        {"a half rounds away from zero", DistanceUnit::Points, 10.25, 10.3},
        {"below zero too", DistanceUnit::Points, -10.25, -10.3},
    };
    for (const ConversionCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // This comparison allows only a few units in the last place, so a value converted but left
        // unrounded would fail.
        EXPECT_DOUBLE_EQ(PointsToShown(entry.unit, entry.from), entry.expected);
    }
}

// The way back rounds to a tenth of a point whatever the unit: 0.01 inch is 0.72 points and gives
// 0.7, and 1 cm is 28.35 points and gives 28.3. A round trip can therefore lose a little: 1 point
// shows as 0.01 inch, which returns as 0.7.
TEST(DistanceUnitsTest, ShownValuesGoBackToPointsWithOneDecimal) {
    const ConversionCase cases[] = {
        {"seven and a half inches", DistanceUnit::Inches, 7.5, 540},
        {"a hundredth of an inch", DistanceUnit::Inches, 0.01, 0.7},
        {"a centimetre", DistanceUnit::Centimeters, 1, 28.3},
        {"2.54 centimetres are an inch", DistanceUnit::Centimeters, 2.54, 72},
        {"a millimetre", DistanceUnit::Millimeters, 1, 2.8},
        {"points keep one decimal, halves away from zero", DistanceUnit::Points, 0.25, 0.3},
    };
    for (const ConversionCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_DOUBLE_EQ(ShownToPoints(entry.unit, entry.from), entry.expected);
    }
}

TEST(DistanceUnitsTest, AFieldShowsNoTrailingZeros) {
    EXPECT_EQ(ShownText(1), "1");
    EXPECT_EQ(ShownText(7.5), "7.5");
    // 25.2 / 72 is 0.35, so a value fresh from the conversion prints with just its two decimals.
    EXPECT_EQ(ShownText(PointsToShown(DistanceUnit::Inches, 25.2)), "0.35");
    // Negative zero compares equal to zero but carries a sign, which must not reach the field as
    // "-0".
    EXPECT_EQ(ShownText(-0.0), "0");
}

struct PlacementCase {
    const char* name;
    int rotation;
    PageRegion region;
    QSize client;
    // Where two user-space points land in client pixels.
    QPointF user[2];
    // Paired with `user` by index. The first point is the corner expected at the client's origin,
    // the second the corner diagonally opposite, so the pair checks position and scale together.
    QPointF expected[2];
};

TEST(PreviewGeometryTest, TheRegionIsShownTurnedClockwiseFromTheTopLeftCorner) {
    // A 612 x 792 page at half size: 306 x 396 upright, 396 x 306 on its side.
    const PageRegion page{0, 0, 612, 792};
    // One scale serves both axes, the smaller of the two that would fit. A 500 x 396 client allows
    // 0.82 across but 0.5 down, so the page takes 306 pixels and leaves 194 at the right. At 90
    // and 270 the page's width is measured against the client's height. Regions are written left,
    // bottom, right, top.
    const PlacementCase cases[] = {
        {"upright: the top-left corner at the origin",
         0,
         page,
         {306, 396},
         {{0, 792}, {612, 0}},
         {{0, 0}, {306, 396}}},
        {"a quarter turn: the bottom-left corner at the origin",
         90,
         page,
         {396, 306},
         {{0, 0}, {612, 792}},
         {{0, 0}, {396, 306}}},
        {"a half turn: the bottom-right corner at the origin",
         180,
         page,
         {306, 396},
         {{612, 0}, {0, 792}},
         {{0, 0}, {306, 396}}},
        {"three quarters: the top-right corner at the origin",
         270,
         page,
         {396, 306},
         {{612, 792}, {0, 0}},
         {{0, 0}, {396, 306}}},
        {"a wide client leaves a strip at the right",
         0,
         page,
         {500, 396},
         {{0, 792}, {612, 0}},
         {{0, 0}, {306, 396}}},
        {"a tall client leaves a strip at the bottom",
         90,
         page,
         {396, 600},
         {{0, 0}, {612, 792}},
         {{0, 0}, {396, 306}}},
        {"a region away from the origin fills the client",
         0,
         {100, 200, 200, 300},
         {50, 80},
         {{100, 300}, {200, 200}},
         {{0, 0}, {50, 50}}},
        {"the same region on a page turned a quarter",
         90,
         {100, 200, 200, 300},
         {80, 50},
         {{100, 200}, {200, 300}},
         {{0, 0}, {50, 50}}},
    };
    for (const PlacementCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::optional<QTransform> toClient = PageToClient(entry.region, entry.rotation, entry.client);
        // The transform is dereferenced below, so an empty result has to end the test here.
        ASSERT_TRUE(toClient);
        for (int at = 0; at < 2; ++at) {
            const QPointF mapped = toClient->map(entry.user[at]);
            EXPECT_NEAR(mapped.x(), entry.expected[at].x(), 1e-9) << "point " << at;
            EXPECT_NEAR(mapped.y(), entry.expected[at].y(), 1e-9) << "point " << at;
        }
        // Back from client pixels to the same region.
        const QRectF shown = ClientRectOf(*toClient, entry.region);
        // User space grows upwards and client space downwards, and a quarter turn also swaps the
        // axes. The region must nevertheless come back with its edges under their own names, left
        // still left and top still top.
        const PageRegion back = RegionUnder(toClient->inverted(), shown);
        EXPECT_NEAR(back.left, entry.region.left, 1e-9);
        EXPECT_NEAR(back.bottom, entry.region.bottom, 1e-9);
        EXPECT_NEAR(back.right, entry.region.right, 1e-9);
        EXPECT_NEAR(back.top, entry.region.top, 1e-9);
    }
}

// The result is empty, not a flattened transform that could not be inverted. The cases are a
// region without width, one whose top lies below its bottom, and a client without width.
TEST(PreviewGeometryTest, AnEmptyRegionOrClientShowsNothing) {
    EXPECT_FALSE(PageToClient({0, 0, 0, 792}, 0, {300, 300}));
    EXPECT_FALSE(PageToClient({0, 792, 612, 0}, 0, {300, 300}));
    EXPECT_FALSE(PageToClient({0, 0, 612, 792}, 0, {0, 300}));
}

}  // namespace
}  // namespace lintel
