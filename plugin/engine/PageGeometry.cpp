#include "plugin/engine/PageGeometry.h"

#include <algorithm>

namespace lintel {

sdk::FixedRect QuadBounds(const sdk::FixedQuad& quad) {
    return {
        .left = std::min({quad.tl.h, quad.tr.h, quad.bl.h, quad.br.h}),
        .top = std::max({quad.tl.v, quad.tr.v, quad.bl.v, quad.br.v}),
        .right = std::max({quad.tl.h, quad.tr.h, quad.bl.h, quad.br.h}),
        .bottom = std::min({quad.tl.v, quad.tr.v, quad.bl.v, quad.br.v}),
    };
}

sdk::FixedRect RectUnion(const sdk::FixedRect& a, const sdk::FixedRect& b) {
    return {
        .left = std::min(a.left, b.left),
        .top = std::max(a.top, b.top),
        .right = std::max(a.right, b.right),
        .bottom = std::min(a.bottom, b.bottom),
    };
}

sdk::FixedRect ViewToUserRect(const sdk::FixedRect& view, const sdk::FixedRect& crop, std::int32_t rotation) {
    switch (rotation) {
        case 90:
            return {.left = crop.left + view.top,
                    .top = crop.bottom + view.right,
                    .right = crop.left + view.bottom,
                    .bottom = crop.bottom + view.left};
        case 180:
            return {.left = crop.right - view.right,
                    .top = crop.bottom + view.bottom,
                    .right = crop.right - view.left,
                    .bottom = crop.bottom + view.top};
        case 270:
            return {.left = crop.right - view.bottom,
                    .top = crop.top - view.left,
                    .right = crop.right - view.top,
                    .bottom = crop.top - view.right};
        default:
            return {.left = crop.left + view.left,
                    .top = crop.top - view.top,
                    .right = crop.left + view.right,
                    .bottom = crop.top - view.bottom};
    }
}

sdk::FixedRect UserToViewRect(const sdk::FixedRect& user, const sdk::FixedRect& crop, std::int32_t rotation) {
    switch (rotation) {
        case 90:
            return {.left = user.bottom - crop.bottom,
                    .top = user.left - crop.left,
                    .right = user.top - crop.bottom,
                    .bottom = user.right - crop.left};
        case 180:
            return {.left = crop.right - user.right,
                    .top = user.bottom - crop.bottom,
                    .right = crop.right - user.left,
                    .bottom = user.top - crop.bottom};
        case 270:
            return {.left = crop.top - user.top,
                    .top = crop.right - user.right,
                    .right = crop.top - user.bottom,
                    .bottom = crop.right - user.left};
        default:
            return {.left = user.left - crop.left,
                    .top = crop.top - user.top,
                    .right = user.right - crop.left,
                    .bottom = crop.top - user.bottom};
    }
}

}  // namespace lintel
