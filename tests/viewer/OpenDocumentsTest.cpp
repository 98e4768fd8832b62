// The documents open in the viewer and the state of their views.
#include <gtest/gtest.h>

#include <filesystem>

#include "ViewerFixture.h"
#include "platform/host/viewer/OpenDocuments.h"
#include "platform/sdk/HostError.h"

namespace viewer_test {
namespace {

using host::DocumentView;
using host::OpenDocuments;

// Opens two files, moves the first view to another page, then asks for the first file again under
// three spellings of its path. Every answer must be the same DocumentView object, compared by
// address, and it must become the active one without adding to the count.
TEST(OpenDocumentsTest, OpeningAnOpenFileBringsUpItsView) {
    const fixtures::TempFolder folder;
    const std::filesystem::path first = folder.Write("first.pdf", TwoLinePages());
    const std::filesystem::path second = folder.Write("second.pdf", TwoLinePages());
    // The link's path shares nothing but the folder with the first file's path, so comparing path
    // strings, even tidied ones, would not find the open view.
    std::filesystem::create_symlink(first, folder.path() / "link.pdf");
    OpenDocuments documents;
    DocumentView& view = documents.Open(first.string());
    // Pages count from 0, so this is the second and last page. Leaving page 0 is what lets the
    // loop tell the kept view from a newly made one.
    view.GoToPage(1);
    DocumentView& other = documents.Open(second.string());
    EXPECT_EQ(documents.active(), &other);

    const std::filesystem::path spellings[] = {first, folder.path() / "." / "first.pdf",
                                               folder.path() / "link.pdf"};
    for (const std::filesystem::path& spelling : spellings) {
        SCOPED_TRACE(spelling.string());
        DocumentView& again = documents.Open(spelling.string());
        EXPECT_EQ(&again, &view);
        EXPECT_EQ(documents.active(), &view);
        // The same view, where it was, not a fresh one.
        EXPECT_EQ(again.currentPage(), 1);
        EXPECT_EQ(documents.size(), 2u);
        // Puts the second view in front again, so the next spelling has to bring the first one
        // back. Without this the active view would already be right from the pass before.
        documents.Activate(other);
    }
}

TEST(OpenDocumentsTest, AFileThatIsGoneGivesNoView) {
    const fixtures::TempFolder folder;
    // The file is written first and then removed, so the folder exists and the path is well
    // formed. Nothing but the file itself is missing.
    const std::filesystem::path path = folder.Write("gone.pdf", TwoLinePages());
    std::filesystem::remove(path);
    OpenDocuments documents;
    try {
        documents.Open(path.string());
        // Reached when Open raises nothing. ADD_FAILURE records the failure and lets the test go
        // on to the checks after the catch.
        ADD_FAILURE() << "a view of a missing file";
    } catch (const sdk::HostError& error) {
        EXPECT_NE(std::string(error.what()).find("gone.pdf"), std::string::npos) << error.what();
    }
    // A failed Open must leave nothing behind: no entry in the count, no active view and nothing
    // for Find to return.
    EXPECT_EQ(documents.size(), 0u);
    EXPECT_EQ(documents.active(), nullptr);
    EXPECT_EQ(documents.Find(path.string()), nullptr);
}

// Closes the active view first, which must pass the role to the remaining one, and then closes
// that too, after which the active view is null.
TEST(OpenDocumentsTest, ClosingTheActiveViewBringsUpAnother) {
    const fixtures::TempFolder folder;
    OpenDocuments documents;
    DocumentView& first = documents.Open(folder.Write("first.pdf", TwoLinePages()).string());
    DocumentView& second = documents.Open(folder.Write("second.pdf", TwoLinePages()).string());
    documents.Close(second);
    EXPECT_EQ(documents.active(), &first);
    documents.Close(first);
    EXPECT_EQ(documents.active(), nullptr);
    EXPECT_EQ(documents.size(), 0u);
}

TEST(DocumentViewTest, ZoomTypesFitTheCurrentPageToTheViewport) {
    const fixtures::TempFolder folder;
    DocumentView view(folder.Write("lines.pdf", TwoLinePages()).string());
    // Unturned pages are 612 by 792, so fit width gives 1224 / 612 = 2 and fit page takes the
    // smaller of 2 and 792 / 792 = 1. For the turned page the two ratios are 1224 / 792 = 1.55 and
    // 792 / 612 = 1.29, and fit page takes the second.
    view.SetViewportSize({1224, 792});
    struct Case {
        const char* name;
        std::int32_t page;
        host::ZoomType type;
        double factor;
        double zoom;
    };
    // The order matters, because one view runs through the whole table. The last case passes no
    // factor and expects the zoom that the fit page case before it left.
    const Case cases[] = {
        {"keep takes the factor", 0, host::ZoomType::Keep, 2.0, 2.0},
        {"fit width", 0, host::ZoomType::FitWidth, 0, 2.0},
        {"fit page: the height limits", 0, host::ZoomType::FitPage, 0, 1.0},
        // The second page is turned: 792 wide and 612 high as shown.
        {"fit width of a turned page", 1, host::ZoomType::FitWidth, 0, 1224.0 / 792},
        {"fit page of a turned page: the height limits", 1, host::ZoomType::FitPage, 0, 792.0 / 612},
        {"keep without a factor keeps the zoom", 1, host::ZoomType::Keep, 0, 792.0 / 612},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The page is chosen before the zoom, since fitting measures the page that is current at
        // that moment.
        view.GoToPage(entry.page);
        view.Zoom(entry.type, entry.factor);
        EXPECT_EQ(view.zoomType(), entry.type);
        EXPECT_DOUBLE_EQ(view.zoom(), entry.zoom);
    }
    // The document has pages 0 and 1. The refused call must leave the view on page 1, where the
    // last case put it.
    EXPECT_THROW(view.GoToPage(2), sdk::HostError);
    EXPECT_EQ(view.currentPage(), 1);
}

TEST(DocumentViewTest, ScrollingToABoxBringsItWithItsMarginIntoView) {
    const fixtures::TempFolder folder;
    DocumentView view(folder.Write("lines.pdf", TwoLinePages()).string());
    view.SetViewportSize({400, 300});
    struct Case {
        const char* name;
        host::DeviceBox box;
        host::DevicePoint scroll;
    };
    // With a 400 by 300 viewport and a margin of 40, the box below needs 520 + 40 - 300 = 260. The
    // box to the right needs 500 + 40 - 400 = 140, and the one above gives -80 - 40 = -120, a
    // negative scroll that is kept as it is. The large box cannot fit, so its corner less the
    // margin decides: 50 - 40 = 10 and 400 - 40 = 360.
    const Case cases[] = {
        {"already in view: no move", {100, 100, 200, 150}, {0, 0}},
        {"below: scrolls down just enough", {100, 500, 200, 520}, {0, 260}},
        {"right and above", {450, -80, 500, -60}, {140, -120}},
        {"larger than the view: its top-left corner", {50, 400, 900, 1200}, {10, 360}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Starts each case from the origin, as the expected values are total scroll positions and
        // the boxes are given for an unscrolled view.
        view.ScrollTo({0, 0});
        view.ScrollToDeviceBox(entry.box, 40);
        EXPECT_DOUBLE_EQ(view.scroll().x, entry.scroll.x);
        EXPECT_DOUBLE_EQ(view.scroll().y, entry.scroll.y);
    }
}

TEST(DocumentViewTest, SelectionFromARectangleAndClearing) {
    const fixtures::TempFolder folder;
    DocumentView view(folder.Write("lines.pdf", TwoLinePages()).string());
    view.SelectWordsInBox(0, BoxAround(kFirstLine, kFirstBaseline, 1, 2));
    EXPECT_EQ(view.selection().type, host::SelectionType::Text);
    EXPECT_EQ(view.selection().text, "beta gamma");
    // An empty rectangle replaces the earlier selection with none; it does not leave the old words
    // selected.
    view.SelectWordsInBox(0, {0, 0, 0, 0});
    EXPECT_EQ(view.selection().type, host::SelectionType::None);
    // Selects again so that ClearSelection has something to clear.
    view.SelectWordsInBox(0, BoxAround(kFirstLine, kFirstBaseline, 1, 2));
    view.ClearSelection();
    EXPECT_TRUE(view.selection().empty());
    // Selecting and clearing change the view's state, not the document, so neither marks it as
    // changed.
    EXPECT_FALSE(view.dirty());
}

}  // namespace
}  // namespace viewer_test
