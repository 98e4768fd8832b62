// The picture of a page as the preview shows it: drawn by the host into an
// image, placed and clipped in client pixels, and kept until the page, the
// region shown or the client's size changes, so that a repaint (a frame
// drawn, a rubber band moved) costs one copy.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QTransform>

#include "platform/sdk/HostTypes.h"
#include "plugin/ui/PreviewGeometry.h"

namespace lintel {

class CPagePicture {
public:
    // What a picture depends on besides the page's own geometry.
    struct Key {
        sdk::Document document = nullptr;
        std::int32_t pageIndex = -1;
        QSize size;
        PageRegion region;
        friend bool operator==(const Key&, const Key&) = default;
    };

    // The page drawn with pageToClient into an image of key.size, clipped
    // to clip (the crop box in client pixels), transparent elsewhere; the
    // picture made last when key is unchanged. May raise sdk::HostError.
    const QImage& Picture(const Key& key, sdk::Page page, const QTransform& pageToClient,
                          const PageRegion& cropBox, const QRect& clip);

private:
    void Forget();

    static QImage Draw(sdk::Page page, QSize size, const QTransform& pageToClient, const PageRegion& cropBox,
                       const QRect& clip);

    Key key_;
    QImage picture_;
};

}  // namespace lintel
