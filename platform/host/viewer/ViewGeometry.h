// Where a page of a view lands on the screen: the map between PDF user
// space (points, y up) and the view's device space (pixels, y down, origin
// at the top-left corner of the page as shown, less the scroll position).
#pragma once

#include <cstdint>

#include "platform/host/pdf/Documents.h"
#include "platform/host/pdf/WordList.h"

namespace host {

struct DevicePoint {
    double x = 0;
    double y = 0;
};

// Normalised so that left <= right and top <= bottom.
struct DeviceBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct PageGeometry {
    // The visible area of the page.
    UserBox cropBox;
    // Clockwise, in quarter turns: 0, 90, 180 or 270.
    std::int32_t rotation = 0;
};

struct ViewPlacement {
    PageGeometry page;
    // Device pixels per point.
    double zoom = 1;
    // The device point of the page shown at the view's top-left corner.
    DevicePoint scroll;
};

// The page's size as shown, in points: width and height swap on a quarter turn.
DevicePoint ShownPageSize(const PageGeometry& page);

DevicePoint UserToDevice(const ViewPlacement& view, UserPoint point);
UserPoint DeviceToUser(const ViewPlacement& view, DevicePoint point);
DeviceBox UserBoxToDevice(const ViewPlacement& view, const UserBox& box);
UserBox DeviceBoxToUser(const ViewPlacement& view, const DeviceBox& box);

}  // namespace host
