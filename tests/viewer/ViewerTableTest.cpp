// The viewer services as plug-ins reach them through the host's table: the
// shared open documents, the views, selection, annotations, menu items by
// name, the window's services and page drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "platform/host/Session.h"
#include "platform/host/base/Host.h"
#include "platform/sdk/HostError.h"
#include "platform/sdk/HostTables.h"

namespace viewer_test {
namespace {

// Finds a host table by the name its type carries and by version. The lookup returns an untyped
// pointer, so the cast relies on kName belonging to the same Table type.
template <typename Table>
const Table& TableOf(std::uint32_t version) {
    const auto* table = static_cast<const Table*>(host::CoreTable().GetTable(Table::kName, version));
    if (table == nullptr) {
        // A logic_error is not a HostError, so ErrorCodeOf lets it through and a missing table
        // fails the test instead of passing for an error code.
        throw std::logic_error(std::string("the host lacks ") + Table::kName);
    }
    return *table;
}

const sdk::ViewerTable& Viewer() {
    return TableOf<sdk::ViewerTable>(sdk::MakeVersion(1, 0));
}
const sdk::ModelTable& Model() {
    return TableOf<sdk::ModelTable>(sdk::MakeVersion(6, 0));
}
const sdk::SupportTable& Support() {
    return TableOf<sdk::SupportTable>(sdk::MakeVersion(8, 1));
}
const sdk::ViewTable& View() {
    return TableOf<sdk::ViewTable>(sdk::MakeVersion(6, 0));
}

// Converts through the host's own table, so the tests carry no knowledge of the fixed-point
// format.
sdk::Fixed Fixed(double value) {
    return Support().DoubleToFixed(value);
}

// The two types order their sides differently: UserBox is left, bottom, right, top, while the
// fixed rectangle is left, top, right, bottom. The initialiser is positional, so top has to come
// second here.
sdk::FixedRect FixedRectOf(const host::UserBox& box) {
    return {Fixed(box.left), Fixed(box.top), Fixed(box.right), Fixed(box.bottom)};
}

// The code of the host error body raises, or 0 when it raises none.
template <typename Body>
int ErrorCodeOf(Body&& body) {
    // Catches HostError alone; any other exception goes on to the test framework and fails the
    // test.
    try {
        body();
    } catch (const sdk::HostError& error) {
        return error.code();
    }
    return 0;
}

// A window that answers the chooser with a folder it was given and
// remembers which views it was asked to show.
class RecordingWindow final : public host::ViewerWindow {
public:
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start) override {
        // Joins both arguments into one string, so a single comparison checks them and their
        // order.
        asked.push_back(title + "|" + start);
        // Returns whatever the test has set; left unset, it hands back an empty optional.
        return folder;
    }
    bool ModalWindowIsOpen() const override { return modal; }
    // Gives its own address, which a test can recognise on the far side of the table. The
    // const_cast is needed because the method is const and the result is a plain void pointer.
    void* ParentWindow() const override { return const_cast<RecordingWindow*>(this); }
    // Keeps the address alone, in call order and with repeats, so the tests can count how often a
    // view was shown.
    void ShowView(host::DocumentView& view) override { shown.push_back(&view); }

    std::optional<std::string> folder;
    bool modal = false;
    std::vector<std::string> asked;
    std::vector<host::DocumentView*> shown;
};

// Wraps the table calls that most tests repeat. The framework builds a new fixture for every test,
// so each starts with its own session and an empty folder.
class ViewerTableTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name) { return folder_.Write(name, TwoLinePages()).string(); }

    sdk::DocView Open(const std::string& path) {
        // The path record belongs to this function. PathRelease runs as the deleter when the
        // function returns and also when OpenFileInViewer raises, as it does for a missing file.
        const std::unique_ptr<sdk::PathRecord, void (*)(sdk::Path)> hostPath(
            Support().PathFromText(path.c_str()), Support().PathRelease);
        return Viewer().OpenFileInViewer(hostPath.get());
    }

    // Reads the handle as the address of the host's own view object, to look at state behind the
    // table. Nothing is checked, so the view must still be open.
    host::DocumentView& ViewOf(sdk::DocView view) { return *reinterpret_cast<host::DocumentView*>(view); }

    std::vector<sdk::PageQuad> SelectionQuads(sdk::DocView view) {
        // The first call passes no buffer and asks for the count alone; the second fills a vector
        // of exactly that size.
        std::vector<sdk::PageQuad> quads(
            static_cast<std::size_t>(Viewer().DocViewGetSelectionQuads(view, nullptr, 0)));
        Viewer().DocViewGetSelectionQuads(view, quads.data(), static_cast<std::int32_t>(quads.size()));
        return quads;
    }

    // The table calls are not handed a session, yet the documents they open appear in this one,
    // where the tests count and close them directly.
    host::Session session_;
    fixtures::TempFolder folder_;
};

// The same rule as for OpenDocuments, seen through handles: a second Open of the same file returns
// the same handle and makes it active.
TEST_F(ViewerTableTest, AnOpenFileIsBroughtUpNotOpenedTwiceAndAMissingOneRaises) {
    EXPECT_EQ(Viewer().GetActiveDocView(), nullptr);
    const std::string first = Write("first.pdf");
    const sdk::DocView view = Open(first);
    const sdk::DocView other = Open(Write("second.pdf"));
    EXPECT_EQ(Viewer().GetActiveDocView(), other);
    EXPECT_EQ(Open((folder_.path() / "." / "first.pdf").string()), view);
    EXPECT_EQ(Viewer().GetActiveDocView(), view);
    EXPECT_EQ(session_.documents.size(), 2u);

    // A path in an existing folder without a file gives the file-open code. The checks after it
    // make sure that neither the count nor the active view moved.
    EXPECT_EQ(ErrorCodeOf([&] { Open((folder_.path() / "missing.pdf").string()); }), sdk::kErrorFileOpen);
    EXPECT_EQ(session_.documents.size(), 2u);
    EXPECT_EQ(Viewer().GetActiveDocView(), view);
}

TEST_F(ViewerTableTest, TheViewsDocumentServesPagesAndWordsButIsNotTheCallersToClose) {
    const sdk::DocView view = Open(Write("lines.pdf"));
    const sdk::Document document = Viewer().DocViewGetDocument(view);
    EXPECT_EQ(Model().DocGetNumPages(document), 2);
    // Acquired pages, word lists and finders are given back by the caller, unlike the document,
    // which stays with the view.
    const sdk::Page page = Model().DocAcquirePage(document, 1);
    EXPECT_EQ(Model().PageGetRotation(page), 90);
    Model().PageRelease(page);
    const sdk::WordFinder finder = Model().WordFinderCreate(document, 0, 0);
    // Three words on the first line and two on the second.
    EXPECT_EQ(Model().WordFinderAcquireWordList(finder, 0), 5);
    Model().WordFinderReleaseWordList(finder, 0);
    Model().WordFinderDestroy(finder);

    // The document handle is good for reading, but closing it is refused as if it were a bad
    // handle. The page count read afterwards shows that the view still has its document.
    EXPECT_EQ(ErrorCodeOf([&] { Model().DocClose(document); }), sdk::kErrorBadHandle);
    EXPECT_EQ(Model().DocGetNumPages(Viewer().DocViewGetDocument(view)), 2);
}

TEST_F(ViewerTableTest, AViewClosedInTheViewerIsRefused) {
    const sdk::DocView view = Open(Write("lines.pdf"));
    // Closes through the session rather than the table, so the handle held here goes stale without
    // the plug-in's doing. ViewOf has to run before Close, while the view still exists.
    session_.documents.Close(ViewOf(view));
    // The page view's handle is formed by a cast because the closed view can no longer be asked
    // for one.
    const sdk::PageView pageView = reinterpret_cast<sdk::PageView>(view);
    EXPECT_EQ(ErrorCodeOf([&] { Viewer().DocViewGetDocument(view); }), sdk::kErrorBadHandle);
    EXPECT_EQ(ErrorCodeOf([&] { Viewer().PageViewGoTo(pageView, 0); }), sdk::kErrorBadHandle);
    // A null handle gets the same code as a closed view.
    EXPECT_EQ(ErrorCodeOf([&] { Viewer().DocViewGetSelectionType(nullptr); }), sdk::kErrorBadHandle);
}

TEST_F(ViewerTableTest, PageViewCallsMoveTheViewAndRefuseWhatItCannotShow) {
    const sdk::DocView view = Open(Write("lines.pdf"));
    const sdk::PageView pageView = Viewer().DocViewGetPageView(view);
    host::DocumentView& model = ViewOf(view);
    model.SetViewportSize({1000, 800});

    Viewer().PageViewGoTo(pageView, 1);
    Viewer().PageViewZoomTo(pageView, sdk::kZoomKeep, Fixed(2.0));
    Viewer().DocViewSetPageMode(view, sdk::kPageModeWithBookmarks);
    EXPECT_EQ(model.currentPage(), 1);
    EXPECT_EQ(model.zoomType(), host::ZoomType::Keep);
    EXPECT_DOUBLE_EQ(model.zoom(), 2.0);
    EXPECT_EQ(model.pageMode(), host::PageMode::WithBookmarks);

    // The factor is 0 here because fitting computes the zoom itself, and so replaces the 2.0 set
    // above.
    Viewer().PageViewZoomTo(pageView, sdk::kZoomFitWidth, 0);
    // The second page lies on its side: 792 points wide as shown.
    EXPECT_DOUBLE_EQ(model.zoom(), 1000.0 / 792.0);

    struct Refusal {
        const char* name;
        // The lambdas have different types; std::function lets them share one array.
        std::function<void()> call;
        int code;
    };
    // Each call carries one bad argument, apart from the last, which ends an operation that no
    // call has begun. Pages run from 0 to 1, so page 2 is the first one past the end.
    const Refusal refusals[] = {
        {"a page past the end", [&] { Viewer().PageViewGoTo(pageView, 2); }, sdk::kErrorBadPage},
        {"an unknown zoom type", [&] { Viewer().PageViewZoomTo(pageView, 7, Fixed(1)); }, sdk::kErrorGeneral},
        {"an unknown page mode", [&] { Viewer().DocViewSetPageMode(view, 2); }, sdk::kErrorGeneral},
        {"no rectangle", [&] { Viewer().PageViewRectToDevice(pageView, nullptr); }, sdk::kErrorGeneral},
        {"an operation never begun", [&] { Viewer().PageViewEndOperation(pageView); }, sdk::kErrorGeneral},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        EXPECT_EQ(ErrorCodeOf(refusal.call), refusal.code);
    }
    // The refused calls must leave the page and the mode as the successful calls above set them.
    EXPECT_EQ(model.currentPage(), 1);
    EXPECT_EQ(model.pageMode(), host::PageMode::WithBookmarks);
}

TEST_F(ViewerTableTest, AUserRectangleScrolledToLandsInsideTheViewWithItsMargin) {
    const sdk::DocView view = Open(Write("lines.pdf"));
    const sdk::PageView pageView = Viewer().DocViewGetPageView(view);
    host::DocumentView& model = ViewOf(view);
    model.SetViewportSize({400, 300});
    Viewer().PageViewZoomTo(pageView, sdk::kZoomKeep, Fixed(2.0));
    // The second line at 200 % lies about 264 pixels down the page, and far
    // to the left of the page's width of 1224 pixels.
    const sdk::FixedRect line = FixedRectOf(BoxAround(kSecondLine, kSecondBaseline, 0, 1));
    // Device rectangles hold whole pixels while the model's boxes are fractional, hence the
    // tolerance of 0.5 below. The top edge is (792 - 672) * 2 = 240 and the bottom edge (792 -
    // 657) * 2 = 270.
    const sdk::DeviceRect before = Viewer().PageViewRectToDevice(pageView, &line);
    const host::DeviceBox expected =
        host::UserBoxToDevice(model.placement(), BoxAround(kSecondLine, kSecondBaseline, 0, 1));
    EXPECT_NEAR(before.left, expected.left, 0.5);
    EXPECT_NEAR(before.top, expected.top, 0.5);
    EXPECT_NEAR(before.right, expected.right, 0.5);
    EXPECT_NEAR(before.bottom, expected.bottom, 0.5);

    // Moved 1000 pixels down, well past the viewport's 300, so that a scroll is certainly needed.
    // The bottom edge is now at 1270.
    const sdk::DeviceRect far{before.left, before.top + 1000, before.right, before.bottom + 1000};
    constexpr std::int32_t kMargin = 40;
    Viewer().PageViewScrollToRect(pageView, &far, kMargin);
    const sdk::DeviceRect after = Viewer().PageViewRectToDevice(pageView, &line);
    // Device coordinates are relative to the scrolled view, so the same line must move up by the
    // scroll: 1270 + 40 - 300 = 1010, which takes its top from 240 to -770.
    EXPECT_EQ(after.top, before.top - static_cast<std::int32_t>(model.scroll().y))
        << "the map follows the scroll";
    const host::DevicePoint viewport = model.viewportSize();
    EXPECT_NEAR(far.bottom - model.scroll().y, viewport.y - kMargin, 1.0)
        << "scrolled just far enough to show the rectangle and its margin";
}

TEST_F(ViewerTableTest, ARectangleSelectsItsWordsAsTextQuadsInTheHostsOrderUntilCleared) {
    const sdk::DocView view = Open(Write("lines.pdf"));
    // With no selection the type is the null atom rather than an atom for the word "None".
    EXPECT_EQ(Viewer().DocViewGetSelectionType(view), sdk::kNoAtom);

    const sdk::FixedRect twoLines = FixedRectOf(
        {kLeftMargin - 1, kSecondBaseline - 3, SpanOf(kFirstLine, 2).right + 1, kFirstBaseline + kFontSize});
    Viewer().DocViewSelectTextInRect(view, 0, &twoLines);
    // Atoms are compared by their string, since the number behind one is the host's own affair.
    EXPECT_STREQ(host::CoreTable().AtomGetString(Viewer().DocViewGetSelectionType(view)), "Text");
    const std::vector<sdk::PageQuad> quads = SelectionQuads(view);
    ASSERT_EQ(quads.size(), 5u);
    // The left edge and the baseline of each expected word, the upper line first and from left to
    // right within a line.
    const std::vector<std::pair<double, double>> lefts = {
        {SpanOf(kFirstLine, 0).left, kFirstBaseline},   {SpanOf(kFirstLine, 1).left, kFirstBaseline},
        {SpanOf(kFirstLine, 2).left, kFirstBaseline},   {SpanOf(kSecondLine, 0).left, kSecondBaseline},
        {SpanOf(kSecondLine, 1).left, kSecondBaseline},
    };
    for (std::size_t at = 0; at < quads.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(quads[at].page, 0);
        EXPECT_NEAR(Support().FixedToDouble(quads[at].quad.tl.h), lefts[at].first, 0.5);
        EXPECT_LT(Support().FixedToDouble(quads[at].quad.bl.v), lefts[at].second);
        EXPECT_GT(Support().FixedToDouble(quads[at].quad.tl.v), lefts[at].second);
    }
    // With room for one quad the call writes one and still returns 5. That is why a caller can
    // learn the size it needs from a call that has too little room.
    sdk::PageQuad first{};
    EXPECT_EQ(Viewer().DocViewGetSelectionQuads(view, &first, 1), 5) << "the count, whatever fits";
    EXPECT_EQ(first.quad, quads[0].quad);

    Viewer().DocViewClearSelection(view);
    EXPECT_EQ(Viewer().DocViewGetSelectionType(view), sdk::kNoAtom);
    EXPECT_EQ(Viewer().DocViewGetSelectionQuads(view, nullptr, 0), 0);

    // A rectangle over blank paper ends in the same state as a cleared selection, not in an empty
    // text selection.
    const sdk::FixedRect blank = FixedRectOf({300, 100, 400, 200});
    Viewer().DocViewSelectTextInRect(view, 0, &blank);
    EXPECT_EQ(Viewer().DocViewGetSelectionType(view), sdk::kNoAtom);
}

TEST_F(ViewerTableTest, NewBookmarkRunsOnTheActiveViewThroughTheMenuItemFoundByName) {
    const sdk::DocView view = Open(Write("lines.pdf"));
    const sdk::FixedRect word = FixedRectOf(BoxAround(kFirstLine, kFirstBaseline, 1, 1));
    Viewer().DocViewSelectTextInRect(view, 0, &word);
    // Makes sure that the change found after the menu item has run comes from the item and not
    // from opening or selecting.
    ASSERT_FALSE(ViewOf(view).dirty());

    const sdk::MenuItem item = Viewer().MenubarAcquireMenuItemByName(View().GetMenubar(), "NewBookmark");
    ASSERT_NE(item, nullptr);
    // The call names no view: the item works on the active one and its selection.
    Viewer().MenuItemExecute(item);
    // The item was acquired, so it is released once it is no longer needed.
    View().MenuItemRelease(item);
    EXPECT_TRUE(ViewOf(view).dirty());

    fz_context* ctx = host::Mupdf();
    // Reads the outline straight from the document with MuPDF, so the bookmark is checked where it
    // is stored. Its title is the selected word and its target the page of the selection. The
    // loaded outline belongs to the caller and has to be dropped.
    fz_outline* outline = fz_load_outline(ctx, &ViewOf(view).document().get()->super);
    ASSERT_NE(outline, nullptr);
    EXPECT_STREQ(outline->title, "beta");
    EXPECT_EQ(outline->page.page, 0);
    fz_drop_outline(ctx, outline);

    // An unknown name is an ordinary answer, null, while executing a null item raises an error.
    EXPECT_EQ(Viewer().MenubarAcquireMenuItemByName(View().GetMenubar(), "NoSuchItem"), nullptr);
    EXPECT_EQ(ErrorCodeOf([] { Viewer().MenuItemExecute(nullptr); }), sdk::kErrorBadHandle);
}

TEST_F(ViewerTableTest, AnnotationsGoToPagesOfDocumentsInTheViewerOnly) {
    const std::string path = Write("lines.pdf");
    const sdk::DocView view = Open(path);
    const sdk::Page page = Model().DocAcquirePage(Viewer().DocViewGetDocument(view), 0);
    // Four corners as x and y pairs, upper left, upper right, lower left, lower right, which makes
    // eight numbers for one quad. The description holds a pointer to this array, so the array must
    // live as long as the description is used.
    const sdk::Fixed points[8] = {Fixed(72), Fixed(712), Fixed(100), Fixed(712),
                                  Fixed(72), Fixed(697), Fixed(100), Fixed(697)};
    sdk::AnnotationDescription highlight{
        .subtype = "Highlight",
        .colour = {Fixed(1), Fixed(0), Fixed(0)},
        .rect = {Fixed(72), Fixed(712), Fixed(100), Fixed(697)},
        .quadPoints = points,
        .quadPointCount = 8,
    };
    Viewer().PageAddAnnotation(page, &highlight);
    EXPECT_TRUE(ViewOf(view).dirty());
    // Looks up the page's own dictionary in the PDF, which shows that the annotation reached the
    // document and not just the view's state.
    const pdf_obj* annots =
        pdf_dict_gets(host::Mupdf(), pdf_lookup_page_obj(host::Mupdf(), page->get()->doc, 0), "Annots");
    EXPECT_EQ(pdf_array_len(host::Mupdf(), const_cast<pdf_obj*>(annots)), 1);

    // Seven numbers do not make up whole quads of eight, so the call is refused.
    highlight.quadPointCount = 7;
    EXPECT_EQ(ErrorCodeOf([&] { Viewer().PageAddAnnotation(page, &highlight); }), sdk::kErrorGeneral);
    Model().PageRelease(page);

    // A document the batch path opened is not the viewer's to change.
    const sdk::Document batch = Model().DocOpen(path.c_str(), true);
    const sdk::Page batchPage = Model().DocAcquirePage(batch, 0);
    // Restores the valid count, so the refusal below can come only from the document's origin and
    // not from the description.
    highlight.quadPointCount = 8;
    EXPECT_EQ(ErrorCodeOf([&] { Viewer().PageAddAnnotation(batchPage, &highlight); }), sdk::kErrorGeneral);
    Model().PageRelease(batchPage);
    Model().DocClose(batch);
}

TEST_F(ViewerTableTest, WithoutAWindowThereIsNoFolderNoModalWindowAndNoParent) {
    // A lambda without captures converts to the plain function pointer the table takes; the
    // untyped pointer carries the result out.
    const auto receive = [](const char*, void* called) { *static_cast<bool*>(called) = true; };
    bool called = false;
    // Without a window the answer is false and the callback is not run, so a caller must not
    // expect its variable to be filled.
    EXPECT_FALSE(Viewer().ChooseFolder("Copy to", "/", receive, &called));
    EXPECT_FALSE(called);
    EXPECT_FALSE(Viewer().ModalWindowIsOpen());
    EXPECT_EQ(Viewer().GetParentWindow(), nullptr);
}

TEST_F(ViewerTableTest, AnInstalledWindowAnswersAndIsShownAViewOnceItsOperationEnds) {
    // Declared outside the block below, so the window outlives its installation, which refers to
    // it.
    RecordingWindow window;
    window.folder = "/srv/chosen";
    window.modal = true;
    {
        // The window serves the host for as long as this object lives. Leaving the block removes
        // it, which the last check of the test relies on.
        const host::ViewerWindowInstallation installed(window);
        std::string chosen;
        const auto receive = [](const char* path, void* into) { *static_cast<std::string*>(into) = path; };
        EXPECT_TRUE(Viewer().ChooseFolder("Copy to", "/srv", receive, &chosen));
        EXPECT_EQ(chosen, "/srv/chosen");
        EXPECT_EQ(window.asked, std::vector<std::string>{"Copy to|/srv"});
        EXPECT_TRUE(Viewer().ModalWindowIsOpen());
        EXPECT_EQ(Viewer().GetParentWindow(), &window);

        const sdk::DocView view = Open(Write("lines.pdf"));
        EXPECT_EQ(window.shown, std::vector<host::DocumentView*>{&ViewOf(view)}) << "a view opened is shown";
        // Drops the entry that opening the view made, so the counts below start from nothing.
        window.shown.clear();
        const sdk::PageView pageView = Viewer().DocViewGetPageView(view);
        // Operations nest: two begins need two ends. The first end leaves the view still inside an
        // operation, and the second shows it once for the page change and the zoom together.
        Viewer().PageViewBeginOperation(pageView);
        Viewer().PageViewBeginOperation(pageView);
        Viewer().PageViewGoTo(pageView, 1);
        Viewer().PageViewZoomTo(pageView, sdk::kZoomFitPage, 0);
        Viewer().PageViewEndOperation(pageView);
        EXPECT_TRUE(window.shown.empty()) << "nothing is drawn inside an operation";
        Viewer().PageViewEndOperation(pageView);
        EXPECT_EQ(window.shown, std::vector<host::DocumentView*>{&ViewOf(view)});
        Viewer().PageViewGoTo(pageView, 0);
        EXPECT_EQ(window.shown.size(), 2u) << "a change outside an operation is drawn at once";
    }
    EXPECT_FALSE(Viewer().ModalWindowIsOpen()) << "windowless again once the window went";
}

TEST_F(ViewerTableTest, APageIsDrawnAtItsScaleAndRotationIntoTheCallersImage) {
    const sdk::DocView view = Open(Write("lines.pdf"));
    const sdk::Page page = Model().DocAcquirePage(Viewer().DocViewGetDocument(view), 0);
    struct SizeCase {
        double scale;
        std::int32_t rotation;
        sdk::DeviceRect bounds;
    };
    // The page is 612 by 792. Half scale gives 306 by 396, a quarter turn swaps the sides, and
    // -270 degrees is the same turn as 90. Double size turned by 180 keeps the sides in place:
    // 1224 by 1584.
    const SizeCase sizes[] = {
        {1, 0, {0, 0, 612, 792}},    {0.5, 0, {0, 0, 306, 396}},   {1, 90, {0, 0, 792, 612}},
        {1, -270, {0, 0, 792, 612}}, {2, 180, {0, 0, 1224, 1584}},
    };
    for (const SizeCase& size : sizes) {
        SCOPED_TRACE(std::to_string(size.scale) + " " + std::to_string(size.rotation));
        EXPECT_EQ(Viewer().PageImageBounds(page, Fixed(size.scale), size.rotation), size.bounds);
    }

    // At half size: white paper with the dark text of the first line, at
    // about (36 + 4, 396 - 350) on its left.
    constexpr std::int32_t kWidth = 306;
    constexpr std::int32_t kHeight = 396;
    for (const std::int32_t components : {3, 4}) {
        SCOPED_TRACE(components);
        // Filled with a value that is neither white nor zero, so a pixel the drawing never reached
        // would fail the corner check below.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth * kHeight * components), 0x55);
        const sdk::PageImage image{kWidth, kHeight, components, kWidth * components, pixels.data()};
        Viewer().DrawPageToImage(page, Fixed(0.5), 0, &image);
        const auto at = [&](int x, int y) {
            return pixels[static_cast<std::size_t>((y * kWidth + x) * components)];
        };
        // The bottom right corner holds no text. With three components the paper is painted white;
        // with four it stays transparent, so even its colour bytes are 0.
        EXPECT_EQ(at(kWidth - 1, kHeight - 1), components == 3 ? 0xFF : 0x00) << "paper, or transparent";
        std::uint8_t darkest = 0xFF;
        // At half size the baseline lies at (792 - 700) / 2 = 46 and the left margin at 72 / 2 =
        // 36. These rows and columns therefore cover the start of the first word.
        for (int y = 40; y < 52; ++y) {
            for (int x = 36; x < 60; ++x) {
                const std::size_t offset = static_cast<std::size_t>((y * kWidth + x) * components);
                // With alpha, ink is where the page is opaque.
                darkest = std::min<std::uint8_t>(
                    darkest, components == 3 ? pixels[offset] : 0xFF - pixels[offset + 3]);
            }
        }
        EXPECT_LT(darkest, 0x80) << "the first line's ink";
    }

    // One small buffer backs all three refused images. Two of them claim far more pixels than it
    // holds, so the host has to check the description before it writes anything.
    std::vector<std::uint8_t> small(16 * 16 * 3, 0x55);
    // The description is consistent in itself, 16 * 3 = 48 bytes a row, but its size is not the
    // 306 by 396 that the page has at this scale.
    const sdk::PageImage wrongSize{16, 16, 3, 48, small.data()};
    // A row of three components needs 306 * 3 = 918 bytes, and this one claims 306.
    const sdk::PageImage noRows{kWidth, kHeight, 3, kWidth, small.data()};
    const sdk::PageImage twoComponents{kWidth, kHeight, 2, kWidth * 2, small.data()};
    for (const sdk::PageImage* image : {&wrongSize, &noRows, &twoComponents}) {
        EXPECT_EQ(ErrorCodeOf([&] { Viewer().DrawPageToImage(page, Fixed(0.5), 0, image); }),
                  sdk::kErrorGeneral);
    }
    // Shows that the refusals came before any drawing: no byte of the shared buffer has changed.
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](std::uint8_t byte) { return byte == 0x55; }));
    // The rotation has to be a multiple of 90 degrees, and in the next call the scale must not be
    // zero.
    EXPECT_EQ(ErrorCodeOf([&] { Viewer().PageImageBounds(page, Fixed(1), 45); }), sdk::kErrorGeneral);
    EXPECT_EQ(ErrorCodeOf([&] { Viewer().PageImageBounds(page, 0, 0); }), sdk::kErrorGeneral);
    Model().PageRelease(page);
}

// One line whose runs change font and size, then colour alone, then back,
// and a font whose name is longer than the record holds.
TEST_F(ViewerTableTest, ASelectionsRunsFollowFontSizeAndColourInReadingOrder) {
    const std::string longName(300, 'N');
    fixtures::PdfBuilder builder;
    // The pieces marked continuePrevious follow on the same line, so four pieces form the first
    // line. The raw "1 0 0 rg" and "0 g" between them change the fill colour to red and back to
    // black without touching the font.
    builder.AddPage()
        .AddText({.x = kLeftMargin, .y = kFirstBaseline, .size = 12, .text = "Plain text"})
        .AddText({.font = fixtures::StandardFont::HelveticaBold,
                  .baseFont = "ABCDEF+Helvetica-Bold",
                  .size = 9,
                  .text = " Bold",
                  .continuePrevious = true})
        .AddRawContent("1 0 0 rg\n")
        .AddText({.font = fixtures::StandardFont::HelveticaBold,
                  .baseFont = "ABCDEF+Helvetica-Bold",
                  .size = 9,
                  .text = " red",
                  .continuePrevious = true})
        .AddRawContent("0 g\n")
        .AddText({.font = fixtures::StandardFont::HelveticaBold,
                  .baseFont = "ABCDEF+Helvetica-Bold",
                  .size = 9,
                  .text = " tail",
                  .continuePrevious = true})
        .AddText({.x = kLeftMargin, .y = kSecondBaseline, .baseFont = longName, .size = 12, .text = "long"});
    const sdk::DocView view = Open(folder_.Write("runs.pdf", builder).string());
    EXPECT_EQ(Viewer().DocViewGetSelectionRuns(view, nullptr, 0), 0) << "no selection, no runs";

    // Covers the whole page of 612 by 792, so both lines are selected.
    const sdk::FixedRect page = FixedRectOf({0, 0, 612, 792});
    Viewer().DocViewSelectTextInRect(view, 0, &page);
    struct ExpectedRun {
        std::string fontName;
        double size;
        std::uint32_t colour;
        std::int32_t charCount;
    };
    // Counts leave out the spaces: "Plain text" has ten characters and gives 9, and " Bold" gives
    // 4. The tail matches the bold run in font, size and colour but stays a run of its own,
    // because the red one lies between them. The long name is cut to one less than the field's
    // size, which leaves room for the terminating zero.
    const std::vector<ExpectedRun> expected = {
        {"Helvetica", 12, 0x000000, 9},
        {"ABCDEF+Helvetica-Bold", 9, 0x000000, 4},
        {"ABCDEF+Helvetica-Bold", 9, 0xFF0000, 3},
        {"ABCDEF+Helvetica-Bold", 9, 0x000000, 4},
        {longName.substr(0, sdk::SelectionRun::kFontNameSize - 1), 12, 0x000000, 4},
    };
    // One record more than expected, so the buffer's size is not what limits the count.
    std::vector<sdk::SelectionRun> runs(expected.size() + 1);
    ASSERT_EQ(Viewer().DocViewGetSelectionRuns(view, runs.data(), static_cast<std::int32_t>(runs.size())),
              static_cast<std::int32_t>(expected.size()));
    for (std::size_t at = 0; at < expected.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(runs[at].fontName, expected[at].fontName);
        EXPECT_NEAR(Support().FixedToDouble(runs[at].size), expected[at].size, 0.01);
        EXPECT_EQ(runs[at].colour, expected[at].colour);
        EXPECT_EQ(runs[at].page, 0);
        EXPECT_EQ(runs[at].charCount, expected[at].charCount);
    }

    // Room for three records, of which the call is told about two. The third carries a mark that
    // must survive, and the return value is still the full count of five.
    std::vector<sdk::SelectionRun> two(3);
    two[2].charCount = -7;
    EXPECT_EQ(Viewer().DocViewGetSelectionRuns(view, two.data(), 2),
              static_cast<std::int32_t>(expected.size()))
        << "the count, whatever fits";
    EXPECT_EQ(two[1].colour, 0x000000u);
    EXPECT_EQ(two[1].charCount, 4);
    EXPECT_EQ(two[2].charCount, -7) << "nothing written past the maximum";

    Viewer().DocViewClearSelection(view);
    // Clearing the selection takes its runs with it, while a null view is an error and not an
    // empty answer.
    EXPECT_EQ(Viewer().DocViewGetSelectionRuns(view, nullptr, 0), 0);
    EXPECT_EQ(ErrorCodeOf([&] { Viewer().DocViewGetSelectionRuns(nullptr, nullptr, 0); }),
              sdk::kErrorBadHandle);
}

}  // namespace
}  // namespace viewer_test
