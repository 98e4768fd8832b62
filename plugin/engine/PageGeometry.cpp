/*
 * Computes bounding rectangles in user space, where top is the larger value, and converts
 * rectangles between that space and the displayed page. The two mappings are inverses: each has
 * one branch per rotation, and a rectangle sent through both comes back unchanged unless a
 * coordinate was cut to the fixed-point range. Their sums and differences all go through the
 * clamping helpers. Nothing is stored between calls.
 */
#include "plugin/engine/PageGeometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lintel {
namespace {

// Stored areas may hold any value a settings file gives; sums and differences beyond the fixed-point
// range stay at its ends instead of wrapping around.
sdk::Fixed Clamped(std::int64_t value) {
    return static_cast<sdk::Fixed>(std::clamp<std::int64_t>(value, std::numeric_limits<sdk::Fixed>::min(),
                                                            std::numeric_limits<sdk::Fixed>::max()));
}

// The first operand is widened before the sum, so the 64-bit result exists before it is cut to
// range; adding in the fixed-point type would overflow first.
sdk::Fixed Add(sdk::Fixed a, sdk::Fixed b) {
    return Clamped(std::int64_t{a} + b);
}

sdk::Fixed Sub(sdk::Fixed a, sdk::Fixed b) {
    return Clamped(std::int64_t{a} - b);
}

}  // namespace

// Every edge looks at all four corners, so a turned or mirrored quad, whose tl need not be its
// upper left point, still gives left <= right and bottom <= top.
sdk::FixedRect QuadBounds(const sdk::FixedQuad& quad) {
    return {
        .left = std::min({quad.tl.h, quad.tr.h, quad.bl.h, quad.br.h}),
        .top = std::max({quad.tl.v, quad.tr.v, quad.bl.v, quad.br.v}),
        .right = std::max({quad.tl.h, quad.tr.h, quad.bl.h, quad.br.h}),
        .bottom = std::min({quad.tl.v, quad.tr.v, quad.bl.v, quad.br.v}),
    };
}

// An all-zero rectangle is not neutral here: it pulls the union towards the origin, so a running
// union has to start from a real rectangle.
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
        // A quarter turn swaps the axes. With a crop box whose left and bottom are 0, view left
        // 10, top 20, right 30, bottom 50 becomes user left 20, top 30, right 50, bottom 10.
        case 90:
            return {.left = Add(crop.left, view.top),
                    .top = Add(crop.bottom, view.right),
                    .right = Add(crop.left, view.bottom),
                    .bottom = Add(crop.bottom, view.left)};
        case 180:
            return {.left = Sub(crop.right, view.right),
                    .top = Add(crop.bottom, view.bottom),
                    .right = Sub(crop.right, view.left),
                    .bottom = Add(crop.bottom, view.top)};
        case 270:
            return {.left = Sub(crop.right, view.bottom),
                    .top = Sub(crop.top, view.left),
                    .right = Sub(crop.right, view.top),
                    .bottom = Sub(crop.top, view.right)};
        default:
            return {.left = Add(crop.left, view.left),
                    .top = Sub(crop.top, view.top),
                    .right = Add(crop.left, view.right),
                    .bottom = Sub(crop.top, view.bottom)};
    }
}

sdk::FixedRect UserToViewRect(const sdk::FixedRect& user, const sdk::FixedRect& crop, std::int32_t rotation) {
    switch (rotation) {
        // Undoes the 90 case of ViewToUserRect: user left 20, top 30, right 50, bottom 10 gives
        // back view left 10, top 20, right 30, bottom 50. A change to one mapping needs the
        // matching change in the other.
        case 90:
            return {.left = Sub(user.bottom, crop.bottom),
                    .top = Sub(user.left, crop.left),
                    .right = Sub(user.top, crop.bottom),
                    .bottom = Sub(user.right, crop.left)};
        case 180:
            return {.left = Sub(crop.right, user.right),
                    .top = Sub(user.bottom, crop.bottom),
                    .right = Sub(crop.right, user.left),
                    .bottom = Sub(user.top, crop.bottom)};
        case 270:
            return {.left = Sub(crop.top, user.top),
                    .top = Sub(crop.right, user.right),
                    .right = Sub(crop.top, user.bottom),
                    .bottom = Sub(crop.right, user.left)};
        default:
            return {.left = Sub(user.left, crop.left),
                    .top = Sub(crop.top, user.top),
                    .right = Sub(user.right, crop.left),
                    .bottom = Sub(crop.top, user.bottom)};
    }
}

}  // namespace lintel
