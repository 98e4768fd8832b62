/*
 * Converts rectangles between user space, where y grows upwards, and client pixels, where y grows
 * downwards. Host rectangles in fixed point become a PageRegion of doubles, PageToClient derives
 * the transform from it, and ClientRectOf and ClientPixelsOf apply that transform. RegionUnder
 * goes the other way and so needs the inverse transform. The functions keep no state.
 */
#include "plugin/ui/PreviewGeometry.h"

#include <cmath>

#include "plugin/host/HostServices.h"

namespace lintel {

PageRegion RegionOf(const sdk::FixedRect& user) {
    return {.left = HostFixedToDouble(user.left),
            .bottom = HostFixedToDouble(user.bottom),
            .right = HostFixedToDouble(user.right),
            .top = HostFixedToDouble(user.top)};
}

sdk::FixedRect FixedRectOf(const PageRegion& region) {
    return {.left = HostDoubleToFixed(region.left),
            .top = HostDoubleToFixed(region.top),
            .right = HostDoubleToFixed(region.right),
            .bottom = HostDoubleToFixed(region.bottom)};
}

std::optional<QTransform> PageToClient(const PageRegion& region, int rotation, QSize client) {
    const double width = region.right - region.left;
    const double height = region.top - region.bottom;
    // The negated comparisons also reject NaN edges, and the test has to come before the divisions
    // below.
    if (!(width > 0) || !(height > 0) || client.isEmpty()) {
        return std::nullopt;
    }
    const bool turned = rotation == 90 || rotation == 270;
    const double shownWidth = turned ? height : width;
    const double shownHeight = turned ? width : height;
    const double across = client.width() / shownWidth;
    const double down = client.height() / shownHeight;
    // The smaller scale makes both sides fit: a 600 x 800 region unturned in a 300 x 300 client
    // gives 0.5 and 0.375, so it is shown 225 x 300 with 75 pixels left at the right.
    const double s = across <= down ? across : down;
    // QTransform maps (x, y) to (m11 x + m21 y + dx, m12 x + m22 y + dy).
    // Each case sends the corner of the region that the turn brings to the
    // top-left (top-left, bottom-left, bottom-right, top-right) to (0, 0).
    switch (rotation) {
        case 90:
            return QTransform(0, s, s, 0, -s * region.bottom, -s * region.left);
        case 180:
            return QTransform(-s, 0, 0, s, s * region.right, -s * region.bottom);
        case 270:
            return QTransform(0, -s, -s, 0, s * region.top, s * region.right);
        default:
            return QTransform(s, 0, 0, -s, -s * region.left, s * region.top);
    }
}

QRectF ClientRectOf(const QTransform& pageToClient, const PageRegion& region) {
    return pageToClient.mapRect(
        QRectF(QPointF(region.left, region.bottom), QPointF(region.right, region.top)).normalized());
}

QRect ClientPixelsOf(const QTransform& pageToClient, const PageRegion& region) {
    const QRectF exact = ClientRectOf(pageToClient, region);
    // Edges are rounded, not the size, so rectangles that share an edge meet without gap or
    // overlap: 10.4 to 20.6 becomes 10 to 21, 11 pixels wide.
    const auto pixel = [](double edge) { return static_cast<int>(std::lround(edge)); };
    const int left = pixel(exact.left());
    const int top = pixel(exact.top());
    return {left, top, pixel(exact.right()) - left, pixel(exact.bottom()) - top};
}

PageRegion RegionUnder(const QTransform& clientToPage, const QRectF& client) {
    const QRectF user = clientToPage.mapRect(client.normalized());
    // QRectF calls the smaller y its top, which in user space is the lower edge, hence the swap.
    return {.left = user.left(), .bottom = user.top(), .right = user.right(), .top = user.bottom()};
}

}  // namespace lintel
