// Geometry of page text: rectangles of quads, and the mapping between view
// rectangles (as the page is displayed: rotated, y down from the top-left
// corner of the crop box) and user space (PDF points, y up).
#pragma once

#include <cstdint>

#include "platform/sdk/HostTypes.h"

namespace lintel {

// Smallest rectangle holding the quad's four corners (top >= bottom).
sdk::FixedRect QuadBounds(const sdk::FixedQuad& quad);

// The smaller left and bottom, the larger right and top.
sdk::FixedRect RectUnion(const sdk::FixedRect& a, const sdk::FixedRect& b);

// Rotation is 0, 90, 180 or 270; any other value counts as 0.
sdk::FixedRect ViewToUserRect(const sdk::FixedRect& view, const sdk::FixedRect& cropBox,
                              std::int32_t rotation);
sdk::FixedRect UserToViewRect(const sdk::FixedRect& user, const sdk::FixedRect& cropBox,
                              std::int32_t rotation);

}  // namespace lintel
