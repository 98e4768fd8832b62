/*
 * Keeps the state of one open document's view: page, zoom, scroll, selection, and whether changes
 * are unsaved. Page, zoom type and viewport changes all go through Refit, which recomputes the
 * fitting zooms from the cached page geometry. Edits and saves are passed to free functions that
 * raise on failure, and the flags change only after those return.
 */
#include "platform/host/viewer/DocumentView.h"

#include <algorithm>
#include <stdexcept>

#include "platform/host/viewer/DocumentSaving.h"

namespace host {
namespace {

PageGeometry GeometryOf(const PdfDocument& document, std::int32_t pageIndex) {
    if (pageIndex < 0 || pageIndex >= document.pageCount()) {
        throw sdk::HostError(sdk::kErrorBadPage, "no page " + std::to_string(pageIndex));
    }
    const PdfPage page(document, pageIndex);
    return {page.cropBox(), page.rotation()};
}

// How far to move one axis so that [low, high] lies in [0, size].
double ScrollToShow(double low, double high, double size) {
    // A start before the viewport, or a range too long for it, is aligned at its start. With size
    // 100, [-20, 30] moves by -20, [120, 150] by 50, and [10, 40] not at all.
    if (low < 0 || high - low > size) {
        return low;
    }
    return high > size ? high - size : 0;
}

}  // namespace

DocumentView::DocumentView(const std::string& path) : document_(std::make_unique<sdk::DocumentRecord>(path)) {
    // A document without pages keeps the default geometry, as asking for page 0 would raise.
    if (pageCount() > 0) {
        pageGeometry_ = GeometryOf(*document_, 0);
    }
}

void DocumentView::GoToPage(std::int32_t pageIndex) {
    // Comes first because it raises for a bad page, leaving the view where it was.
    pageGeometry_ = GeometryOf(*document_, pageIndex);
    currentPage_ = pageIndex;
    scroll_ = {};
    Refit();
}

void DocumentView::Zoom(ZoomType type, double factor) {
    zoomType_ = type;
    if (type == ZoomType::Keep && factor > 0) {
        zoom_ = factor;
    }
    Refit();
}

void DocumentView::SetViewportSize(DevicePoint size) {
    // At least one pixel each way, so a collapsed window cannot make a fitting zoom zero.
    viewport_ = {std::max(size.x, 1.0), std::max(size.y, 1.0)};
    Refit();
}

// For a 600 by 800 page in a 1200 by 600 viewport, FitWidth gives 2 and FitPage the smaller of 2
// and 0.75. Keep leaves the zoom alone, as does a page without area, which would mean dividing by
// zero.
void DocumentView::Refit() {
    const DevicePoint page = ShownPageSize(pageGeometry_);
    if (page.x <= 0 || page.y <= 0) {
        return;
    }
    if (zoomType_ == ZoomType::FitWidth) {
        zoom_ = viewport_.x / page.x;
    } else if (zoomType_ == ZoomType::FitPage) {
        zoom_ = std::min(viewport_.x / page.x, viewport_.y / page.y);
    }
}

void DocumentView::ScrollToDeviceBox(const DeviceBox& box, double margin) {
    // The box is measured from the viewport's corner, so the result is added to the present
    // scroll.
    scroll_.x += ScrollToShow(box.left - margin, box.right + margin, viewport_.x);
    scroll_.y += ScrollToShow(box.top - margin, box.bottom + margin, viewport_.y);
}

ViewPlacement DocumentView::placement() const {
    return {pageGeometry_, zoom_, scroll_};
}

bool DocumentView::EndOperation() {
    if (operationDepth_ == 0) {
        throw std::logic_error("a view operation ended that was not begun");
    }
    --operationDepth_;
    return operationDepth_ == 0;
}

void DocumentView::SelectWordsInBox(std::int32_t pageIndex, const UserBox& box) {
    selection_ = host::SelectWordsInBox(*document_, pageIndex, box);
}

void DocumentView::AddAnnotation(std::int32_t pageIndex, const AnnotationSpec& spec) {
    host::AddAnnotation(*document_, pageIndex, spec);
    dirty_ = true;
}

void DocumentView::NewBookmark() {
    const std::string title = selection_.type == SelectionType::Text && !selection_.text.empty()
                                  ? selection_.text
                                  : std::string(kUntitledBookmark);
    // Device point (0, 0) is the viewport's top-left corner, turned into page coordinates under
    // the present scroll and zoom.
    const UserPoint topLeft = DeviceToUser(placement(), DevicePoint{0, 0});
    AppendOutlineItem(*document_, title, {currentPage_, topLeft, zoom_});
    dirty_ = true;
}

void DocumentView::Save() {
    // Only the first successful write may be incremental; written_ also counts writes made by
    // SaveAs.
    const SaveMethod method =
        !written_ && CanSaveIncrementally(*document_) ? SaveMethod::Incremental : SaveMethod::Full;
    SaveDocument(*document_, path(), method);
    written_ = true;
    dirty_ = false;
}

void DocumentView::SaveAs(const std::string& path) {
    const SaveMethod method =
        !written_ && CanSaveIncrementally(*document_) ? SaveMethod::Incremental : SaveMethod::Full;
    SaveDocument(*document_, path, method);
    // Set here too, so a later Save writes the whole document even though this went to another
    // path.
    written_ = true;
    dirty_ = false;
}

}  // namespace host
