// Selecting the words inside a rectangle of a page, as the plug-in's page
// text sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ViewerFixture.h"
#include "platform/host/viewer/TextSelection.h"

namespace viewer_test {
namespace {

using host::SelectionType;
using host::TextSelection;
using host::UserBox;

// The words a selection should hold: line and index in the line.
struct ExpectedWord {
    // Points at one of the fixture's word lists and owns nothing, so the list must outlive the
    // case.
    const std::vector<std::string>* line;
    // In user space, where y grows upwards: a word's quad has its bottom below this value and its
    // top above it.
    double baseline;
    std::size_t index;
};

// One rectangle and the words it should select, in the order the selection must return them. An
// empty list also means that the selection's type must be None.
struct SelectionCase {
    const char* name;
    UserBox box;
    std::vector<ExpectedWord> words;
};

// The boxes are computed from the fixture's text widths through BoxAround and SpanOf, so they
// follow the words if the text, the font size or the margin changes.
std::vector<SelectionCase> SelectionCases() {
    return {
        {"an empty rectangle selects nothing", {0, 0, 0, 0}, {}},
        {"a rectangle over blank paper selects nothing", {300, 100, 400, 200}, {}},
        {"one word", BoxAround(kFirstLine, kFirstBaseline, 1, 1), {{&kFirstLine, kFirstBaseline, 1}}},
        {"one line gives one quad per word, in order",
         BoxAround(kFirstLine, kFirstBaseline, 0, 2),
         {{&kFirstLine, kFirstBaseline, 0},
          {&kFirstLine, kFirstBaseline, 1},
          {&kFirstLine, kFirstBaseline, 2}}},
        {"a rectangle given upside down selects the same",
         [] {
             // A UserBox lists left, bottom, right, top. Passing right, top, left, bottom
             // therefore swaps both pairs, and the selection has to put them in order itself.
             const UserBox box = BoxAround(kFirstLine, kFirstBaseline, 1, 2);
             return UserBox{box.right, box.top, box.left, box.bottom};
         }(),
         {{&kFirstLine, kFirstBaseline, 1}, {&kFirstLine, kFirstBaseline, 2}}},
        {"two lines, the upper one first",
         {kLeftMargin - 1, kSecondBaseline - 3, SpanOf(kFirstLine, 2).right + 1, kFirstBaseline + kFontSize},
         {{&kFirstLine, kFirstBaseline, 0},
          {&kFirstLine, kFirstBaseline, 1},
          {&kFirstLine, kFirstBaseline, 2},
          {&kSecondLine, kSecondBaseline, 0},
          {&kSecondLine, kSecondBaseline, 1}}},
        // The rectangle reaches past the spaces a little into the neighbours
        // on both sides, and well above and below the line.
        {"a word's neighbours touched at their edges stay out",
         {SpanOf(kFirstLine, 1).left - 5, kFirstBaseline - 8, SpanOf(kFirstLine, 1).right + 5,
          kFirstBaseline + 2 * kFontSize},
         {{&kFirstLine, kFirstBaseline, 1}}},
    };
}

// Compares the count, type, position, order and joined text of each selection with its case. The
// document is opened once and serves all the cases.
TEST(TextSelectionTest, SelectsTheWordsInsideARectangle) {
    const fixtures::TempFolder folder;
    host::PdfDocument document(folder.Write("lines.pdf", TwoLinePages()).string());
    for (const SelectionCase& entry : SelectionCases()) {
        SCOPED_TRACE(entry.name);
        const TextSelection selection = host::SelectWordsInBox(document, 0, entry.box);
        // Stops the test on a mismatch, because the loop below indexes selection.words by the
        // expected count.
        ASSERT_EQ(selection.words.size(), entry.words.size());
        EXPECT_EQ(selection.type, entry.words.empty() ? SelectionType::None : SelectionType::Text);
        std::vector<std::string> texts;
        for (std::size_t at = 0; at < entry.words.size(); ++at) {
            const ExpectedWord& expected = entry.words[at];
            const host::SelectedWord& word = selection.words[at];
            // Collects the expected words, which then serve as the failure messages and as the
            // source of the expected text.
            texts.push_back((*expected.line)[expected.index]);
            const WordSpan span = SpanOf(*expected.line, expected.index);
            EXPECT_EQ(word.page, 0);
            // The spans come from the fixture's own width sums and the quads from the host's
            // reading of the page, so the edges may differ by up to half a unit.
            EXPECT_NEAR(word.quad.tl.x, span.left, 0.5) << texts.back();
            EXPECT_NEAR(word.quad.bl.x, span.left, 0.5) << texts.back();
            EXPECT_NEAR(word.quad.tr.x, span.right, 0.5) << texts.back();
            EXPECT_NEAR(word.quad.br.x, span.right, 0.5) << texts.back();
            // The quad spans the line: below the baseline to above it.
            EXPECT_LT(word.quad.bl.y, expected.baseline) << texts.back();
            EXPECT_GT(word.quad.tl.y, expected.baseline + kFontSize / 2) << texts.back();
        }
        // Words are joined by single spaces across a line break too: both lines together read
        // "alpha beta gamma delta epsilon".
        EXPECT_EQ(selection.text, Joined(texts));
    }
}

TEST(TextSelectionTest, WordsOfOneLineShareTheirHeights) {
    // What lets a highlight merge one line's word quads into one.
    const fixtures::TempFolder folder;
    host::PdfDocument document(folder.Write("lines.pdf", TwoLinePages()).string());
    const TextSelection selection =
        host::SelectWordsInBox(document, 0, BoxAround(kFirstLine, kFirstBaseline, 0, 2));
    // The loop reads words[0] as its reference, so an empty selection must stop the test here.
    ASSERT_EQ(selection.words.size(), 3u);
    for (const host::SelectedWord& word : selection.words) {
        // Compared almost exactly, without the half unit allowed for positions elsewhere: the
        // heights have to be equal, not merely close.
        EXPECT_DOUBLE_EQ(word.quad.tl.y, selection.words[0].quad.tl.y);
        EXPECT_DOUBLE_EQ(word.quad.bl.y, selection.words[0].quad.bl.y);
    }
}

TEST(TextSelectionTest, APageThatDoesNotExistRaises) {
    const fixtures::TempFolder folder;
    host::PdfDocument document(folder.Write("lines.pdf", TwoLinePages()).string());
    // The document has two pages, so index 7 is past the end. The box itself would cover both
    // lines, which leaves the page number as the reason for the error.
    EXPECT_THROW(host::SelectWordsInBox(document, 7, {0, 0, 600, 800}), sdk::HostError);
}

}  // namespace
}  // namespace viewer_test
