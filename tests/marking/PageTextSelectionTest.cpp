// Neighbouring quads of a selection joined into one per line (or column).
#include "plugin/marking/PageTextSelection.h"

#include <gtest/gtest.h>

#include <vector>

namespace lintel {
namespace {

// A quad from left to right between bottom and top, in whole points.
sdk::FixedQuad Quad(int left, int bottom, int right, int top) {
    const auto f = [](int value) { return value * sdk::kFixedOne; };
    return {{f(left), f(top)}, {f(right), f(top)}, {f(left), f(bottom)}, {f(right), f(bottom)}};
}

// The first quad's left corners with the second's right ones.
sdk::FixedQuad Joined(const sdk::FixedQuad& first, const sdk::FixedQuad& last) {
    return {first.tl, last.tr, first.bl, last.br};
}

struct MergeCase {
    const char* name;
    std::vector<CPageTextSelection> selection;
    std::vector<CPageTextSelection> merged;
};

std::vector<MergeCase> MergeCases() {
    const sdk::FixedQuad alpha = Quad(72, 697, 100, 712);
    const sdk::FixedQuad beta = Quad(104, 697, 128, 712);
    const sdk::FixedQuad gamma = Quad(132, 697, 170, 712);
    const sdk::FixedQuad delta = Quad(72, 657, 100, 672);
    const sdk::FixedQuad indented = Quad(80, 657, 110, 672);
    // A second line as tall as the first but lower: same column as alpha.
    const sdk::FixedQuad under = Quad(72, 640, 100, 652);
    // A taller word on the first line's top but not its bottom.
    const sdk::FixedQuad taller = Quad(104, 690, 128, 712);
    return {
        {"nothing stays nothing", {}, {}},
        {"one entry is used unchanged", {{0, alpha}}, {{0, alpha}}},
        {"a line's words become one quad", {{0, alpha}, {0, beta}, {0, gamma}}, {{0, Joined(alpha, gamma)}}},
        {"two lines stay two",
         {{0, alpha}, {0, beta}, {0, delta}, {0, Quad(104, 657, 140, 672)}},
         {{0, Joined(alpha, beta)}, {0, Joined(delta, Quad(104, 657, 140, 672))}}},
        {"a column's quads of equal left and right become one",
         {{0, alpha}, {0, under}},
         {{0, Joined(alpha, under)}}},
        {"the same line on another page is not joined", {{0, alpha}, {1, beta}}, {{0, alpha}, {1, beta}}},
        {"a word sharing only the top is not on the line",
         {{0, alpha}, {0, taller}},
         {{0, alpha}, {0, taller}}},
        {"only neighbours join: back on the first line after another starts anew",
         {{0, alpha}, {0, indented}, {0, gamma}},
         {{0, alpha}, {0, indented}, {0, gamma}}},
        // After alpha and beta joined, the run's right edge is beta's: a
        // quad below with alpha's left and beta's right is in its column.
        {"the column is the joined run's",
         {{0, alpha}, {0, beta}, {0, Quad(72, 657, 128, 672)}},
         {{0, Joined(alpha, Quad(72, 657, 128, 672))}}},
    };
}

TEST(PageTextSelectionTest, NeighboursOnOneLineOrColumnJoin) {
    for (const MergeCase& test : MergeCases()) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(MergeNeighbours(test.selection), test.merged);
    }
}

TEST(PageTextSelectionTest, QuadPointsRunTopLeftTopRightBottomLeftBottomRight) {
    const sdk::FixedQuad quad{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    EXPECT_EQ(QuadPoints(quad), (std::vector<sdk::Fixed>{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace lintel
