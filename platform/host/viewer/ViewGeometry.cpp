/*
 * Maps points and boxes between a page's user space and the pixels of a view. Going to the device,
 * a point is made relative to the crop box with y flipped, turned, scaled by the zoom and shifted
 * by the scroll position. The way back undoes these steps in reverse order, so a change to one
 * direction needs its counterpart in the other. Boxes are mapped by two opposite corners.
 */
#include "platform/host/viewer/ViewGeometry.h"

#include <algorithm>
#include <array>

namespace host {
namespace {

double Width(const UserBox& box) {
    return box.right - box.left;
}

double Height(const UserBox& box) {
    return box.top - box.bottom;
}

// Any rotation that is not a quarter turn reads as none, as the pages of
// Documents.h never carry one.
std::int32_t QuarterTurns(std::int32_t rotation) {
    switch (rotation) {
        case 90:
            return 1;
        case 180:
            return 2;
        case 270:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

DevicePoint ShownPageSize(const PageGeometry& page) {
    const double width = Width(page.cropBox);
    const double height = Height(page.cropBox);
    return QuarterTurns(page.rotation) % 2 == 0 ? DevicePoint{width, height} : DevicePoint{height, width};
}

DevicePoint UserToDevice(const ViewPlacement& view, UserPoint point) {
    const UserBox& crop = view.page.cropBox;
    // The unrotated page with y down, in points from its top-left corner.
    const double x = point.x - crop.left;
    const double y = crop.top - point.y;
    DevicePoint turned{x, y};
    switch (QuarterTurns(view.page.rotation)) {
        case 1:
            // With a crop box of 600 x 800 at the origin, user point (100, 700) is (100, 100) from
            // the top-left corner and turns to (700, 100). At zoom 2 and scroll (0, 50) it lands
            // on (1400, 150).
            turned = {Height(crop) - y, x};
            break;
        case 2:
            turned = {Width(crop) - x, Height(crop) - y};
            break;
        case 3:
            turned = {y, Width(crop) - x};
            break;
        default:
            break;
    }
    return {turned.x * view.zoom - view.scroll.x, turned.y * view.zoom - view.scroll.y};
}

UserPoint DeviceToUser(const ViewPlacement& view, DevicePoint point) {
    const UserBox& crop = view.page.cropBox;
    // A zoom of zero or less counts as 1, which avoids dividing by zero.
    const double zoom = view.zoom > 0 ? view.zoom : 1;
    const double tx = (point.x + view.scroll.x) / zoom;
    const double ty = (point.y + view.scroll.y) / zoom;
    double x = tx;
    double y = ty;
    switch (QuarterTurns(view.page.rotation)) {
        case 1:
            // Undoes the clockwise quarter turn: device point (1400, 150) of the example above
            // gives tx 700 and ty 100, hence x 100 and y 100, and user point (100, 700) again.
            x = ty;
            y = Height(crop) - tx;
            break;
        case 2:
            x = Width(crop) - tx;
            y = Height(crop) - ty;
            break;
        case 3:
            x = Width(crop) - ty;
            y = tx;
            break;
        default:
            break;
    }
    return {x + crop.left, crop.top - y};
}

DeviceBox UserBoxToDevice(const ViewPlacement& view, const UserBox& box) {
    // Two opposite corners are enough because quarter turns and an even zoom keep the sides
    // parallel to the axes. Which corner ends up top-left depends on the rotation, hence the
    // minimum and maximum.
    const std::array corners{UserToDevice(view, UserPoint{box.left, box.bottom}),
                             UserToDevice(view, UserPoint{box.right, box.top})};
    return {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
            std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

UserBox DeviceBoxToUser(const ViewPlacement& view, const DeviceBox& box) {
    const std::array corners{DeviceToUser(view, DevicePoint{box.left, box.top}),
                             DeviceToUser(view, DevicePoint{box.right, box.bottom})};
    // User space has y up, so the smaller y is the bottom here, where it is the top in a device
    // box.
    return {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
            std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

}  // namespace host
