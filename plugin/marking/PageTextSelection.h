// A text selection as the plug-in highlights it: quads with their pages, in
// the order the host gives them, merged line by line.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sdk/HostTypes.h"

namespace lintel {

struct CPageTextSelection {
    // 0-based.
    std::int32_t page = 0;
    // User space.
    sdk::FixedQuad quad;
    friend bool operator==(const CPageTextSelection&, const CPageTextSelection&) = default;
};

// Joins each run of neighbouring entries into one: an entry joins the one
// before when both are on the same page and it lies on the same line (its
// top-left and bottom-left heights equal the other's) or in the same column
// (its top-left and bottom-right widths equal the other's). The joined
// entry keeps the first one's left corners and takes the last one's right
// corners.
std::vector<CPageTextSelection> MergeNeighbours(const std::vector<CPageTextSelection>& selection);

// The quad's eight numbers in the order of an annotation's quad points:
// tl, tr, bl, br as h, v pairs.
std::vector<sdk::Fixed> QuadPoints(const sdk::FixedQuad& quad);

}  // namespace lintel
