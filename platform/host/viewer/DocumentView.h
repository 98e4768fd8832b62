// One open document as the viewer shows it: where it is looked at, what is
// selected in it, and the changes not saved yet. Drawing it is the window's
// job; this model needs no display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/pdf/Documents.h"
#include "platform/host/viewer/DocumentEdits.h"
#include "platform/host/viewer/TextSelection.h"
#include "platform/host/viewer/ViewGeometry.h"

namespace host {

// The values are those plug-ins pass.
enum class ZoomType : std::int32_t {
    Keep = 0,
    FitPage = 1,
    FitWidth = 2,
};

enum class PageMode : std::int32_t {
    DocumentOnly = 1,
    WithBookmarks = 3,
};

inline constexpr const char* kUntitledBookmark = "Untitled";

class DocumentView {
public:
    // Opens the file; raises sdk::HostError when it cannot be read.
    explicit DocumentView(const std::string& path);

    sdk::DocumentRecord& document() { return *document_; }
    const std::string& path() const { return document_->path(); }
    std::int32_t pageCount() const { return document_->pageCount(); }

    std::int32_t currentPage() const { return currentPage_; }
    // Shows the page from its top; raises sdk::HostError with kErrorBadPage
    // for a page the document does not have.
    void GoToPage(std::int32_t pageIndex);

    ZoomType zoomType() const { return zoomType_; }
    // Device pixels per point; for the fitting types, what fits now.
    double zoom() const { return zoom_; }
    // factor counts only with ZoomType::Keep; one that is not positive
    // keeps the zoom as it is.
    void Zoom(ZoomType type, double factor);

    PageMode pageMode() const { return pageMode_; }
    void SetPageMode(PageMode mode) { pageMode_ = mode; }

    // The area the view shows, in device pixels; the fitting zooms follow it.
    DevicePoint viewportSize() const { return viewport_; }
    void SetViewportSize(DevicePoint size);

    DevicePoint scroll() const { return scroll_; }
    void ScrollTo(DevicePoint position) { scroll_ = position; }
    // Scrolls as little as brings box, a rectangle of the view's device
    // space, with margin pixels around it, into the viewport; a box larger
    // than the viewport shows its top-left corner.
    void ScrollToDeviceBox(const DeviceBox& box, double margin);

    // The current page as shown now: its geometry, the zoom and the scroll.
    ViewPlacement placement() const;

    // A view operation groups changes that are shown together: the window
    // draws the view once the outermost one ends. Ending one that was not
    // begun raises std::logic_error.
    void BeginOperation() { ++operationDepth_; }
    // True when that ended the outermost operation.
    bool EndOperation();
    bool inOperation() const { return operationDepth_ > 0; }

    const TextSelection& selection() const { return selection_; }
    // Makes the words of the page inside box, in user space, the selection;
    // none inside clears it.
    void SelectWordsInBox(std::int32_t pageIndex, const UserBox& box);
    void ClearSelection() { selection_ = {}; }

    void AddAnnotation(std::int32_t pageIndex, const AnnotationSpec& spec);
    // Adds an outline item titled with the selected text, or "Untitled"
    // without a selection, leading to the current page as it is shown.
    void NewBookmark();

    bool dirty() const { return dirty_; }
    // Writes the changes into the file the view shows, appended to it when
    // that is still possible. A failure raises and leaves the file as it was.
    void Save();
    // Writes the document with its changes to another file; the view goes on
    // showing the document it opened.
    void SaveAs(const std::string& path);

private:
    void Refit();

    std::unique_ptr<sdk::DocumentRecord> document_;
    std::int32_t currentPage_ = 0;
    PageGeometry pageGeometry_;
    ZoomType zoomType_ = ZoomType::Keep;
    double zoom_ = 1;
    PageMode pageMode_ = PageMode::DocumentOnly;
    DevicePoint viewport_{1024, 768};
    DevicePoint scroll_;
    TextSelection selection_;
    bool dirty_ = false;
    std::int32_t operationDepth_ = 0;
    // Once MuPDF has written the document, an increment made from the file
    // as it was opened might lack what the first write held: later saves
    // write the whole document.
    bool written_ = false;
};

}  // namespace host
