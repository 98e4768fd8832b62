#include "plugin/ui/PagePicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "plugin/host/HostServices.h"
#include "plugin/host/HostViewer.h"

namespace lintel {
namespace {

// A deep zoom into a small region would ask the host for an image of the
// whole page far larger than the screen; beyond this many pixels the page
// is drawn smaller and enlarged here, coarser but at a bounded cost.
constexpr double kMostPixelsDrawn = 3000.0 * 3000.0;

}  // namespace

const QImage& CPagePicture::Picture(const Key& key, sdk::Page page, const QTransform& pageToClient,
                                    const PageRegion& cropBox, const QRect& clip) {
    if (picture_.isNull() || !(key == key_)) {
        // Forgotten first, so that a host error leaves no stale picture under the new key.
        Forget();
        picture_ = Draw(page, key.size, pageToClient, cropBox, clip);
        key_ = key;
    }
    return picture_;
}

void CPagePicture::Forget() {
    picture_ = QImage();
    key_ = Key{};
}

QImage CPagePicture::Draw(sdk::Page page, QSize size, const QTransform& pageToClient,
                          const PageRegion& cropBox, const QRect& clip) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const QRectF shown = ClientRectOf(pageToClient, cropBox);
    if (shown.isEmpty()) {
        return picture;
    }
    // The transform turns by quarter turns only, so its scale is the length
    // of either column.
    const double scale = std::hypot(pageToClient.m11(), pageToClient.m12());
    const double pixels = shown.width() * shown.height();
    double drawnScale = pixels > kMostPixelsDrawn ? scale * std::sqrt(kMostPixelsDrawn / pixels) : scale;
    // The host takes its scale in fixed point; placing the image with the
    // scale it really used keeps the page where the transform puts it.
    drawnScale = HostFixedToDouble(HostDoubleToFixed(drawnScale));
    if (!(drawnScale > 0)) {
        return picture;
    }
    const sdk::DeviceRect bounds = HostPageImageBounds(page, drawnScale);
    QImage drawn(bounds.right - bounds.left, bounds.bottom - bounds.top, QImage::Format_RGB888);
    if (drawn.isNull()) {
        return picture;
    }
    HostDrawPageToImage(page, drawnScale,
                        {.width = drawn.width(),
                         .height = drawn.height(),
                         .components = 3,
                         .stride = static_cast<std::int32_t>(drawn.bytesPerLine()),
                         .pixels = drawn.bits()});
    QPainter painter(&picture);
    painter.setClipRect(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double enlarge = scale / drawnScale;
    painter.drawImage(QRectF(shown.topLeft(), QSizeF(drawn.width() * enlarge, drawn.height() * enlarge)),
                      drawn);
    return picture;
}

}  // namespace lintel
