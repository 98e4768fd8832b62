// Device and user space of a view: rotation, crop box, zoom and scroll.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/viewer/ViewGeometry.h"

namespace {

using host::DevicePoint;
using host::UserBox;
using host::UserPoint;
using host::ViewPlacement;

// Given as left, bottom, right, top. The sides differ in length, so a rotation that failed to swap
// width and height would show in the results.
constexpr UserBox kLetterish{0, 0, 600, 800};

// A point in both spaces under one placement. The placement is written as crop box and rotation,
// then zoom, then scroll in device units.
struct MappingCase {
    const char* name;
    ViewPlacement view;
    UserPoint user;
    DevicePoint device;
};

// Unturned, x runs from the crop box's left and y down from its top: (100, 700) becomes (100,
// 100), doubled (200, 200), less the scroll (150, 180). A quarter turn makes user y the device x
// and user x the device y: 700 * 1.5 - 10 = 1040 and 100 * 1.5 - 10 = 140. At 270 degrees, x is
// measured from the top and y from the right: (700 - 600) * 2 = 200 and (500 - 200) * 2 = 600.
const std::vector<MappingCase> kMappings = {
    {"top-left corner at the origin", {{kLetterish, 0}, 1, {}}, {0, 800}, {0, 0}},
    {"bottom-right corner", {{kLetterish, 0}, 1, {}}, {600, 0}, {600, 800}},
    {"y grows downwards", {{kLetterish, 0}, 1, {}}, {100, 700}, {100, 100}},
    {"zoom then scroll", {{kLetterish, 0}, 2, {50, 20}}, {100, 700}, {150, 180}},
    {"crop box moves the origin", {{{100, 100, 500, 700}, 0}, 1, {}}, {100, 700}, {0, 0}},
    {"quarter turn: bottom-left becomes top-left", {{kLetterish, 90}, 1, {}}, {0, 0}, {0, 0}},
    {"quarter turn: top-left becomes top-right", {{kLetterish, 90}, 1, {}}, {0, 800}, {800, 0}},
    {"quarter turn with zoom and scroll", {{kLetterish, 90}, 1.5, {10, 10}}, {100, 700}, {1040, 140}},
    {"half turn: top-left becomes bottom-right", {{kLetterish, 180}, 1, {}}, {0, 800}, {600, 800}},
    {"half turn: bottom-right becomes top-left", {{kLetterish, 180}, 1, {}}, {600, 0}, {0, 0}},
    {"three quarters: top-right becomes top-left", {{kLetterish, 270}, 1, {}}, {600, 800}, {0, 0}},
    {"three quarters: top-left becomes bottom-left", {{kLetterish, 270}, 1, {}}, {0, 800}, {0, 600}},
    {"three quarters, cropped and zoomed", {{{100, 100, 500, 700}, 270}, 2, {}}, {200, 600}, {200, 600}},
};

TEST(ViewGeometryTest, MapsUserToDeviceAndBack) {
    for (const MappingCase& entry : kMappings) {
        SCOPED_TRACE(entry.name);
        const DevicePoint device = host::UserToDevice(entry.view, entry.user);
        EXPECT_NEAR(device.x, entry.device.x, 1e-9);
        EXPECT_NEAR(device.y, entry.device.y, 1e-9);
        // Starts from the table's device point, not from the one just computed, so an error in one
        // direction cannot be cancelled by the same error in the other.
        const UserPoint user = host::DeviceToUser(entry.view, entry.device);
        EXPECT_NEAR(user.x, entry.user.x, 1e-9);
        EXPECT_NEAR(user.y, entry.user.y, 1e-9);
    }
}

// A rotation changes which corner of the box is the top-left one, so mapping two opposite corners
// is not enough: the results have to be sorted again in both directions.
TEST(ViewGeometryTest, BoxesStayNormalisedUnderEveryRotation) {
    const UserBox box{100, 600, 250, 700};
    for (const int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        const ViewPlacement view{{kLetterish, rotation}, 1.25, {30, 40}};
        // At 90 degrees, x runs from 600 * 1.25 - 30 = 720 to 700 * 1.25 - 30 = 845, and y from
        // 100 * 1.25 - 40 = 85 to 250 * 1.25 - 40 = 272.5.
        const host::DeviceBox device = host::UserBoxToDevice(view, box);
        EXPECT_LT(device.left, device.right);
        EXPECT_LT(device.top, device.bottom);
        const UserBox back = host::DeviceBoxToUser(view, device);
        EXPECT_NEAR(back.left, box.left, 1e-9);
        EXPECT_NEAR(back.bottom, box.bottom, 1e-9);
        EXPECT_NEAR(back.right, box.right, 1e-9);
        EXPECT_NEAR(back.top, box.top, 1e-9);
    }
}

// The size comes back as a point with the width in x and the height in y. At 90 and 270 degrees
// the 800 side becomes the width and the 600 side the height.
TEST(ViewGeometryTest, QuarterTurnsSwapTheShownSize) {
    EXPECT_DOUBLE_EQ(host::ShownPageSize({kLetterish, 0}).x, 600);
    EXPECT_DOUBLE_EQ(host::ShownPageSize({kLetterish, 90}).x, 800);
    EXPECT_DOUBLE_EQ(host::ShownPageSize({kLetterish, 180}).y, 800);
    EXPECT_DOUBLE_EQ(host::ShownPageSize({kLetterish, 270}).y, 600);
}

}  // namespace
