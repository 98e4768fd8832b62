/*
 * Reduces a selection to fewer, longer quads and lays a quad out as a flat list of numbers.
 * MergeNeighbours walks the entries once and compares each with the last merged one only, so its
 * result depends on their order.
 */
#include "plugin/marking/PageTextSelection.h"

namespace lintel {
namespace {

bool Joins(const CPageTextSelection& current, const CPageTextSelection& next) {
    if (next.page != current.page) {
        return false;
    }
    // The comparison is exact: heights one fixed-point unit apart are different lines.
    const bool sameLine = next.quad.tl.v == current.quad.tl.v && next.quad.bl.v == current.quad.bl.v;
    const bool sameColumn = next.quad.tl.h == current.quad.tl.h && next.quad.br.h == current.quad.br.h;
    return sameLine || sameColumn;
}

}  // namespace

std::vector<CPageTextSelection> MergeNeighbours(const std::vector<CPageTextSelection>& selection) {
    std::vector<CPageTextSelection> merged;
    for (const CPageTextSelection& next : selection) {
        // The last merged entry may already span several, so three words of a line fold into one
        // quad in two steps.
        if (!merged.empty() && Joins(merged.back(), next)) {
            merged.back().quad.tr = next.quad.tr;
            merged.back().quad.br = next.quad.br;
        } else {
            merged.push_back(next);
        }
    }
    return merged;
}

std::vector<sdk::Fixed> QuadPoints(const sdk::FixedQuad& quad) {
    return {quad.tl.h, quad.tl.v, quad.tr.h, quad.tr.v, quad.bl.h, quad.bl.v, quad.br.h, quad.br.v};
}

}  // namespace lintel
