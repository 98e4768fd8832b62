// Where a page lands in the preview: the page-to-client transform that shows
// a region of user space upright as the viewer displays the page, as large
// as fits, from the client's top-left corner.
#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <optional>

#include "platform/sdk/HostTypes.h"

namespace lintel {

// A rectangle of user space in points, y up: left < right, bottom < top
// for any region worth showing.
struct PageRegion {
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
    friend bool operator==(const PageRegion&, const PageRegion&) = default;
};

PageRegion RegionOf(const sdk::FixedRect& user);
sdk::FixedRect FixedRectOf(const PageRegion& region);

// The transform from user space to client pixels that shows region turned
// clockwise by rotation degrees (0, 90, 180 or 270; anything else counts as
// 0), uniformly scaled to the largest size inside client, its displayed
// top-left corner at (0, 0); the strip left over lies at the right or the
// bottom. None for an empty region or client.
std::optional<QTransform> PageToClient(const PageRegion& region, int rotation, QSize client);

// The region's place in client pixels (a rotation by quarter turns keeps it
// upright), as exact numbers.
QRectF ClientRectOf(const QTransform& pageToClient, const PageRegion& region);
// The same with each edge on the nearest pixel; right and bottom are the
// first pixels past the rectangle.
QRect ClientPixelsOf(const QTransform& pageToClient, const PageRegion& region);

// The user-space region under a rectangle of client pixels.
PageRegion RegionUnder(const QTransform& clientToPage, const QRectF& client);

}  // namespace lintel
