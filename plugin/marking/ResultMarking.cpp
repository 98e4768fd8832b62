/*
 * Brings a match up in the viewer, highlights selected text and bookmarks matches. ShowResult
 * opens the file and leaves page, zoom, selection and scrolling to ShowOnPage; BookmarkResult
 * builds on it and then runs a menu command. HighlightSelection works on whatever text the view
 * has selected at that moment. These three let no host error out: it becomes a null view, a false,
 * or a display that stopped partway.
 */
#include "plugin/marking/ResultMarking.h"

#include <optional>
#include <vector>

#include "plugin/engine/AcrobatDoc.h"
#include "plugin/host/HostFiles.h"
#include "plugin/host/HostServices.h"
#include "plugin/host/HostViewer.h"
#include "plugin/marking/PageTextSelection.h"

namespace lintel {
namespace {

// Keeps the selection off the words that only touch the match's rectangle.
constexpr sdk::Fixed kShrink = sdk::kFixedOne;
// Pixels kept around the match when it is scrolled into sight.
constexpr std::int32_t kScrollMargin = 40;
constexpr const char* kNewBookmarkItem = "NewBookmark";
constexpr const char* kHighlightSubtype = "Highlight";

// One zero side is enough, so a rectangle with width but no height is empty too.
bool IsEmpty(const sdk::FixedRect& rect) {
    return rect.left == rect.right || rect.top == rect.bottom;
}

// Top is the larger value in user space.
sdk::FixedRect Shrunk(const sdk::FixedRect& rect) {
    // With left 100, top 700, right 200 and bottom 680 in points, the result is 101, 699, 199 and
    // 681.
    return {.left = rect.left + kShrink,
            .top = rect.top - kShrink,
            .right = rect.right - kShrink,
            .bottom = rect.bottom + kShrink};
}

sdk::DocView OpenInViewer(const std::u16string& path) {
    const CHostPath hostPath = CHostPath::FromTextPath(path);
    // Checked first, so that the viewer is not asked to open a file that has gone.
    if (!HostGetItemProperties(hostPath).exists) {
        return nullptr;
    }
    return HostOpenFileInViewer(hostPath);
}

void ShowOnPage(sdk::DocView view, std::int32_t pageIndex, sdk::Fixed magnification,
                const sdk::FixedRect& rect, std::int32_t pageMode, std::int32_t zoomType) {
    const sdk::ViewerTable& viewer = *Host().viewer;
    const sdk::PageView pageView = viewer.DocViewGetPageView(view);
    // Lives to the end of the function, so the early return for an empty rectangle ends the
    // operation as well.
    const CPageViewOperation operation(pageView);
    viewer.PageViewGoTo(pageView, pageIndex);
    viewer.PageViewZoomTo(pageView, zoomType, magnification);
    viewer.DocViewSetPageMode(view, pageMode);
    if (IsEmpty(rect)) {
        return;
    }
    const sdk::FixedRect area = Shrunk(rect);
    viewer.DocViewSelectTextInRect(view, pageIndex, &area);
    // Converted only after the page and zoom were set, because device coordinates depend on both.
    const sdk::DeviceRect device = viewer.PageViewRectToDevice(pageView, &area);
    viewer.PageViewScrollToRect(pageView, &device, kScrollMargin);
}

std::vector<CPageTextSelection> SelectionOf(sdk::DocView view) {
    std::vector<CPageTextSelection> selection;
    for (const sdk::PageQuad& quad : HostSelectionQuads(view)) {
        selection.push_back({quad.page, quad.quad});
    }
    return selection;
}

void HighlightEntry(const CAcrobatDoc& document, const CPageTextSelection& entry, const CRgbColour& colour) {
    // Acquiring has a frame of its own: a page that cannot be had skips this entry, and the
    // remaining ones are still highlighted.
    std::optional<CAcrobatPage> page =
        HostTry([&] { return CAcrobatPage(Host().model->DocAcquirePage(document.Handle(), entry.page)); });
    if (page) {
        page->CreateHighlight(kHighlightSubtype, colour, QuadPoints(entry.quad));
    }
}

}  // namespace

// The lowest byte comes first in the result: 0x00FFFF gives 1.0, 1.0, 0.0, which is yellow, since
// each byte is divided by 255. The conversion to fixed point is a host call and can raise, so
// callers need a frame around this.
CRgbColour RgbFromColourRef(std::uint32_t colour) {
    const auto component = [colour](int shift) {
        return HostDoubleToFixed(static_cast<double>((colour >> shift) & 0xFF) / 255.0);
    };
    return {component(0), component(8), component(16)};
}

sdk::DocView ShowResult(const std::u16string& path, std::int32_t pageIndex, sdk::Fixed magnification,
                        const sdk::FixedRect& rect, std::int32_t pageMode, std::int32_t zoomType) noexcept {
    // A missing file and a host error while opening both end as null.
    const sdk::DocView view = HostTry([&] { return OpenInViewer(path); }).value_or(nullptr);
    if (view != nullptr) {
        // What was done before a failure stays done, and the view is still the caller's to bring up.
        HostErrorFrame([&] { ShowOnPage(view, pageIndex, magnification, rect, pageMode, zoomType); });
    }
    return view;
}

bool HighlightSelection(sdk::DocView view, std::uint32_t colour) noexcept {
    return HostTry([&] {
               if (!HostSelectionIsText(view)) {
                   return false;
               }
               const CAcrobatDoc document = CAcrobatDoc::Attach(Host().viewer->DocViewGetDocument(view));
               const CRgbColour rgb = RgbFromColourRef(colour);
               // The selection is copied and merged before the first highlight is made, so the
               // loop does not depend on what the view does meanwhile.
               for (const CPageTextSelection& entry : MergeNeighbours(SelectionOf(view))) {
                   HighlightEntry(document, entry, rgb);
               }
               // Skipped when a step above raised: the selection then stays, the result is false,
               // and highlights already made remain.
               Host().viewer->DocViewClearSelection(view);
               return true;
           })
        .value_or(false);
}

sdk::DocView BookmarkResult(const CFindTextEntryW& record) noexcept {
    const sdk::DocView view = ShowResult(record.file, record.page, kBookmarkMagnification, record.rect,
                                         sdk::kPageModeWithBookmarks, sdk::kZoomKeep);
    // The host's command bookmarks whatever document is active: without the
    // record's own view it would mark another document.
    if (view != nullptr) {
        // The outcome is not looked at. When the menu item is missing or the host raises, the
        // match is still shown and its view returned.
        HostErrorFrame([] { HostExecuteMenuItem(kNewBookmarkItem); });
    }
    return view;
}

}  // namespace lintel
