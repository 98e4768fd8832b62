// A match shown, highlighted and bookmarked in the host's viewer by the
// plug-in, on real documents through the real host's tables; what it wrote
// is read back with MuPDF.
#include "plugin/marking/ResultMarking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/Session.h"
#include "platform/host/base/Host.h"
#include "plugin/host/HostServices.h"
#include "tests/viewer/ViewerFixture.h"

namespace lintel {
namespace {

using viewer_test::kFirstBaseline;
using viewer_test::kFirstLine;
using viewer_test::kSecondBaseline;
using viewer_test::kSecondLine;
using viewer_test::SpanOf;

fz_context* Ctx() {
    return host::Mupdf();
}

sdk::Fixed Fixed(double value) {
    return HostDoubleToFixed(value);
}

// The bounds of words first to last of a line as a search records them: the
// characters from the descent to the cap height.
sdk::FixedRect MatchRect(const std::vector<std::string>& line, double baseline, std::size_t first,
                         std::size_t last) {
    // Y grows upwards on a PDF page, so top is the larger value: the rectangle runs from 2 points
    // below the baseline to 9 above it.
    return {.left = Fixed(SpanOf(line, first).left),
            .top = Fixed(baseline + 9),
            .right = Fixed(SpanOf(line, last).right),
            .bottom = Fixed(baseline - 2)};
}

// Top takes the larger value and bottom the smaller, because y grows upwards; swapping them would
// give the overlap in height instead of the cover of both lines.
sdk::FixedRect Union(const sdk::FixedRect& a, const sdk::FixedRect& b) {
    return {std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Reads a PDF array as doubles. MuPDF reports length 0 for a missing or non-array object, so an
// absent entry comes back empty and then fails the size check in ExpectNear.
std::vector<double> Numbers(pdf_obj* array) {
    std::vector<double> numbers;
    for (int at = 0; at < pdf_array_len(Ctx(), array); ++at) {
        numbers.push_back(pdf_to_real(Ctx(), pdf_array_get(Ctx(), array, at)));
    }
    return numbers;
}

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
    // A fatal check, since the loop indexes both lists by the same position. It leaves just this
    // helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t at = 0; at < actual.size(); ++at) {
        EXPECT_NEAR(actual[at], expected[at], tolerance) << "number " << at;
    }
}

// The quad points one highlight per line should carry: for each line, the
// left corners of its first selected word and the right ones of its last.
std::vector<std::vector<double>> LinesOf(const host::TextSelection& selection) {
    std::vector<std::vector<double>> lines;
    for (std::size_t at = 0; at < selection.words.size(); ++at) {
        const host::UserQuad& quad = selection.words[at].quad;
        // A word with the same top as the one before it extends the current line: the top right
        // corner at 2 and 3 and the bottom right corner at 6 and 7 are replaced, while the left
        // corners stay those of the first word. This relies on the selection listing a line's
        // words one after another.
        if (at > 0 && quad.tl.y == selection.words[at - 1].quad.tl.y) {
            lines.back()[2] = quad.tr.x;
            lines.back()[3] = quad.tr.y;
            lines.back()[6] = quad.br.x;
            lines.back()[7] = quad.br.y;
        } else {
            lines.push_back(
                {quad.tl.x, quad.tl.y, quad.tr.x, quad.tr.y, quad.bl.x, quad.bl.y, quad.br.x, quad.br.y});
        }
    }
    return lines;
}

class ResultMarkingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The plug-in calls the host through these tables, so they are imported before any test
        // body runs; a failure here skips the body.
        ASSERT_TRUE(ImportHostTables(host::CoreTable()));
        // Messages are collected instead of shown, so that tests can require that none appeared.
        host::ViewerState().alertNote = [this](const std::string& text) { alerts_.push_back(text); };
    }

    std::filesystem::path Write(const std::string& name) {
        return folder_.Write(name, viewer_test::TwoLinePages());
    }

    CFindTextEntryW Record(const std::filesystem::path& path, std::int32_t page, const sdk::FixedRect& rect) {
        return {.page = page, .text = u"match", .file = path.u16string(), .rect = rect};
    }

    sdk::DocView Show(const CFindTextEntryW& record, sdk::Fixed magnification = sdk::kFixedOne,
                      std::int32_t zoomType = sdk::kZoomKeep,
                      std::int32_t pageMode = sdk::kPageModeDocumentOnly) {
        // ShowResult takes the page mode before the zoom type, the reverse of this helper's own
        // parameters. Both are plain 32-bit integers, so the compiler would not notice a swap.
        return ShowResult(record.file, record.page, magnification, record.rect, pageMode, zoomType);
    }

    // Needs a document that is already open, so tests call Show first.
    host::DocumentView& Active() { return *session_.documents.active(); }

    host::Session session_;
    fixtures::TempFolder folder_;
    std::vector<std::string> alerts_;
};

TEST_F(ResultMarkingTest, AnEmptyRectShowsThePageAndSelectsNothing) {
    const sdk::DocView view = Show(Record(Write("lines.pdf"), 1, {}), Fixed(1.5));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Active().currentPage(), 1);
    EXPECT_DOUBLE_EQ(Active().zoom(), 1.5);
    EXPECT_EQ(Active().selection().type, host::SelectionType::None);
    EXPECT_FALSE(HighlightSelection(view, kYellowHighlight)) << "nothing selected, nothing to highlight";
    EXPECT_FALSE(Active().dirty());
}

TEST_F(ResultMarkingTest, TheMatchIsSelectedAndScrolledIntoSightAtTheZoomAndPageModeAsked) {
    const std::filesystem::path path = Write("lines.pdf");
    // Opens the document first, because the viewport size can be set only on an existing view. The
    // Show that is measured comes after it.
    ASSERT_NE(Show(Record(path, 0, {})), nullptr);
    Active().SetViewportSize({400, 300});
    const sdk::FixedRect rect = MatchRect(kSecondLine, kSecondBaseline, 0, 1);
    const sdk::DocView view =
        Show(Record(path, 0, rect), Fixed(4.0), sdk::kZoomKeep, sdk::kPageModeWithBookmarks);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(session_.documents.size(), 1u) << "shown in the view already open";
    EXPECT_DOUBLE_EQ(Active().zoom(), 4.0);
    EXPECT_EQ(Active().pageMode(), host::PageMode::WithBookmarks);
    EXPECT_EQ(Active().selection().text, "delta epsilon");

    // At 400 % the line lies about 530 pixels down: the view scrolled to it
    // and keeps 40 pixels about it.
    const host::DeviceBox shown = host::UserBoxToDevice(
        Active().placement(), {HostFixedToDouble(rect.left) + 1, HostFixedToDouble(rect.bottom) + 1,
                               HostFixedToDouble(rect.right) - 1, HostFixedToDouble(rect.top) - 1});
    // The view must have moved, and the match must lie between 40 and 260 pixels of the 300 pixel
    // height, with half a pixel allowed for rounding. The box tested is the match drawn in by one
    // point on each side, which is 4 pixels at this zoom.
    EXPECT_GT(Active().scroll().y, 0);
    EXPECT_GE(shown.top, 40 - 0.5);
    EXPECT_LE(shown.bottom, 300 - 40 + 0.5);

    Show(Record(path, 0, rect), sdk::kFixedOne, sdk::kZoomFitWidth);
    EXPECT_EQ(Active().zoomType(), host::ZoomType::FitWidth);
    // Fit width overrides the magnification of 1.0 that was passed: the 400 pixel viewport over
    // 612 gives about 0.65.
    EXPECT_DOUBLE_EQ(Active().zoom(), 400.0 / 612.0);
}

TEST_F(ResultMarkingTest, EachLineOfTheSelectionBecomesOneHighlightThatIsSavedWithItsColour) {
    struct HighlightCase {
        const char* name;
        sdk::FixedRect rect;
        std::uint32_t colour;
        std::vector<double> rgb;
        std::size_t highlights;
    };
    const HighlightCase cases[] = {
        {"a line of three words, a quad each, gives one highlight",
         MatchRect(kFirstLine, kFirstBaseline, 0, 2),
         kYellowHighlight,
         {1, 1, 0},
         1},
        {"one word", MatchRect(kFirstLine, kFirstBaseline, 1, 1), kGreenHighlight, {0, 1, 0}, 1},
        {"two lines give two highlights",
         Union(MatchRect(kFirstLine, kFirstBaseline, 0, 2), MatchRect(kSecondLine, kSecondBaseline, 0, 1)),
         kRedHighlight,
         {1, 0, 0},
         2},
    };
    for (const HighlightCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The case name becomes the file name, so each name must be unique and valid in a path.
        const std::filesystem::path path = Write(std::string(test.name) + ".pdf");
        const sdk::DocView view = Show(Record(path, 0, test.rect));
        ASSERT_NE(view, nullptr);
        // Taken before highlighting, which clears the selection; afterwards there would be nothing
        // left to compare the saved quads with.
        const std::vector<std::vector<double>> lines = LinesOf(Active().selection());
        ASSERT_EQ(lines.size(), test.highlights);

        EXPECT_TRUE(HighlightSelection(view, test.colour));
        EXPECT_EQ(Active().selection().type, host::SelectionType::None) << "the selection is used up";
        EXPECT_FALSE(HighlightSelection(view, test.colour)) << "a second press finds no text selection";
        EXPECT_TRUE(Active().dirty()) << "an unsaved change until the user saves";
        // The file is read back from disk below, so the change has to be saved first.
        Active().Save();

        // A second, separate opening of the file shows what was really written, not what the
        // viewer holds in memory. Both handles stay alive to the end of the case because the
        // annotation objects collected below belong to them.
        const host::MupdfPtr<pdf_document> reopened = host::OpenPdf(path.string());
        const host::MupdfPtr<pdf_page> page = host::LoadPage(reopened.get(), 0);
        std::vector<pdf_obj*> annotations;
        for (pdf_annot* annot = pdf_first_annot(Ctx(), page.get()); annot != nullptr;
             annot = pdf_next_annot(Ctx(), annot)) {
            annotations.push_back(pdf_annot_obj(Ctx(), annot));
        }
        // Fatal, because the loop uses the same position to index the expected lines.
        ASSERT_EQ(annotations.size(), test.highlights);
        for (std::size_t at = 0; at < annotations.size(); ++at) {
            SCOPED_TRACE(at);
            pdf_obj* annotation = annotations[at];
            EXPECT_STREQ(pdf_to_name(Ctx(), pdf_dict_gets(Ctx(), annotation, "Subtype")), "Highlight");
            ExpectNear(Numbers(pdf_dict_gets(Ctx(), annotation, "C")), test.rgb, 1e-4);
            ExpectNear(Numbers(pdf_dict_gets(Ctx(), annotation, "QuadPoints")), lines[at], 1e-3);
            // The corners are stored top left, top right, bottom left, bottom right. Positions 0,
            // 5, 2 and 1 are therefore left, bottom, right and top, the order of a PDF Rect.
            const std::vector<double>& quad = lines[at];
            ExpectNear(Numbers(pdf_dict_gets(Ctx(), annotation, "Rect")),
                       {quad[0], quad[5], quad[2], quad[1]}, 1e-3);
            // In PDF, an annotation flag value of 4 sets Print and nothing else, so the highlight
            // also appears on paper.
            EXPECT_EQ(pdf_to_int(Ctx(), pdf_dict_gets(Ctx(), annotation, "F")), 4);
            // Author, subject and note text must be missing altogether, not present as empty
            // strings.
            for (const char* absent : {"T", "Subj", "Contents"}) {
                EXPECT_EQ(pdf_dict_gets(Ctx(), annotation, absent), nullptr) << absent;
            }
        }
        // Closes this case's view so that the next case starts without it.
        session_.documents.Close(Active());
    }
}

TEST_F(ResultMarkingTest, AFileThatNoLongerExistsGivesNoViewAndNoMessage) {
    const std::filesystem::path other = Write("other.pdf");
    const std::filesystem::path gone = Write("gone.pdf");
    std::filesystem::remove(gone);
    // Another document is up on purpose: a failed show must not fall back to it, and the checks at
    // the end confirm that it stays the one open view and unchanged.
    ASSERT_NE(Show(Record(other, 0, {})), nullptr);

    const CFindTextEntryW record = Record(gone, 0, MatchRect(kFirstLine, kFirstBaseline, 0, 2));
    EXPECT_EQ(Show(record), nullptr);
    EXPECT_EQ(BookmarkResult(record), nullptr);
    EXPECT_FALSE(HighlightSelection(nullptr, kYellowHighlight));
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(session_.documents.size(), 1u);
    EXPECT_FALSE(Active().dirty()) << "the document that was up is not bookmarked instead";
}

TEST_F(ResultMarkingTest, TheBookmarkShowsItsMatchAt200PercentWithTheBookmarksPanel) {
    const std::filesystem::path path = Write("lines.pdf");
    // As the list shows matches: fit width, document only.
    ASSERT_NE(Show(Record(path, 0, {}), sdk::kFixedOne, sdk::kZoomFitWidth), nullptr);
    // The view before this was fit width and document only, so the zoom and panel checked next can
    // come only from bookmarking, which takes no view settings from the caller.
    const sdk::DocView view = BookmarkResult(Record(path, 1, MatchRect(kFirstLine, kFirstBaseline, 1, 2)));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Active().currentPage(), 1);
    EXPECT_EQ(Active().zoomType(), host::ZoomType::Keep);
    EXPECT_DOUBLE_EQ(Active().zoom(), 2.0);
    EXPECT_EQ(Active().pageMode(), host::PageMode::WithBookmarks);
    EXPECT_TRUE(alerts_.empty());

    // The outline is read from the open document in memory, without saving. The caller owns what
    // MuPDF returns here, hence the drop once the checks are done.
    fz_outline* outline = fz_load_outline(Ctx(), &Active().document().get()->super);
    ASSERT_NE(outline, nullptr);
    // The record's own text is "match", so this title shows that the name comes from the words
    // selected on the page.
    EXPECT_STREQ(outline->title, "beta gamma") << "named after the selected match";
    EXPECT_EQ(outline->page.page, 1);
    EXPECT_EQ(outline->next, nullptr);
    fz_drop_outline(Ctx(), outline);
    pdf_obj* destination =
        pdf_dict_getp(Ctx(), pdf_trailer(Ctx(), Active().document().get()), "Root/Outlines/First/Dest");
    // In a destination of the form page, XYZ, left, top, zoom, position 4 is the zoom, where 2.0
    // means 200 %. A missing destination would read as 0 and fail.
    EXPECT_DOUBLE_EQ(pdf_to_real(Ctx(), pdf_array_get(Ctx(), destination, 4)), 2.0);
}

}  // namespace
}  // namespace lintel
