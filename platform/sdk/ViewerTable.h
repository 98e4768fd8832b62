// The viewer's document windows: the documents open in the viewer and their
// views (page, zoom, page mode, scrolling, text selection), annotations,
// menu items run by name, the folder chooser, the window the plug-in's
// dialogs take as their parent, and drawing a page into an image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CoreTable.h"
#include "HostTypes.h"

namespace sdk {

// A document open in the viewer and the view that shows it. The handle is
// borrowed: it stays valid while the document is open in the viewer, and
// using it after the document was closed raises kErrorBadHandle.
struct DocViewRecord;
using DocView = DocViewRecord*;
// The page area of a document view; as borrowed as its view.
struct PageViewRecord;
using PageView = PageViewRecord*;

// Zoom types (PageViewZoomTo).
inline constexpr std::int32_t kZoomKeep = 0;
inline constexpr std::int32_t kZoomFitPage = 1;
inline constexpr std::int32_t kZoomFitWidth = 2;

// Page modes (DocViewSetPageMode).
inline constexpr std::int32_t kPageModeDocumentOnly = 1;
inline constexpr std::int32_t kPageModeWithBookmarks = 3;

// No atom: the selection type of a view without a selection.
inline constexpr Atom kNoAtom = 0xFFFFFFFF;

// A rectangle of a page view's device space in pixels, y down.
struct DeviceRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const DeviceRect&, const DeviceRect&) = default;
};

// One quad of a text selection and the 0-based page it lies on.
struct PageQuad {
    std::int32_t page = 0;
    FixedQuad quad;
};

// What an annotation made by PageAddAnnotation holds. Texts are UTF-8
// (null or empty: not written) and are stored in the document as PDF text
// strings in UTF-16BE with their byte-order mark.
struct AnnotationDescription {
    // A PDF annotation subtype such as "Highlight", "Text" or "Line".
    const char* subtype = nullptr;
    const char* title = nullptr;
    const char* subject = nullptr;
    const char* contents = nullptr;
    // RGB, each component from 0 to 1.
    Fixed colour[3] = {};
    Fixed borderWidth = kFixedOne;
    // Written as the annotation's rectangle exactly as given.
    FixedRect rect;
    // Eight numbers per quad (tl, tr, bl, br as h, v pairs); none when
    // quadPointCount is 0.
    const Fixed* quadPoints = nullptr;
    std::int32_t quadPointCount = 0;
};

// An image a page is drawn into: width x height pixels of components bytes
// each (3 for RGB, 4 for RGBA), rows stride bytes apart. The caller owns
// pixels, stride * height bytes of them.
struct PageImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t components = 3;
    std::int32_t stride = 0;
    std::uint8_t* pixels = nullptr;
};

// A run of a text selection: neighbouring selected characters that share a
// font, a size and a colour, in reading order.
struct SelectionRun {
    static constexpr std::size_t kFontNameSize = 128;
    // The font's name as the document gives it, subset tag included: UTF-8,
    // ended by a 0, cut at a character boundary when longer than fits.
    char fontName[kFontNameSize] = {};
    Fixed size = 0;
    // 0xRRGGBB.
    std::uint32_t colour = 0;
    std::int32_t page = 0;
    // Characters in the run; white space between words is not counted.
    std::int32_t charCount = 0;
};

struct ViewerTable {
    static constexpr const char* kName = "LintelViewer";
    std::uint32_t version;

    // The view brought up last, or null when no document is open.
    DocView (*GetActiveDocView)();
    // Brings up the view of the file, opening it in the viewer when it is not
    // open yet; a file already open is not opened twice. Raises when the file
    // is missing or not a readable PDF.
    DocView (*OpenFileInViewer)(Path path);
    // The view's document, for the model table's page and word services.
    // Borrowed: it is the viewer's, never closed with DocClose.
    Document (*DocViewGetDocument)(DocView view);
    PageView (*DocViewGetPageView)(DocView view);
    // kPageModeDocumentOnly or kPageModeWithBookmarks.
    void (*DocViewSetPageMode)(DocView view, std::int32_t mode);

    // A view operation groups changes that are shown together once it ends.
    // Operations nest; ending one that was not begun raises.
    void (*PageViewBeginOperation)(PageView view);
    void (*PageViewEndOperation)(PageView view);
    // Shows the 0-based page from its top; raises kErrorBadPage for a page
    // the document does not have.
    void (*PageViewGoTo)(PageView view, std::int32_t pageIndex);
    // A zoom type; scale (1.0 = 100 %) counts only with kZoomKeep.
    void (*PageViewZoomTo)(PageView view, std::int32_t zoomType, Fixed scale);
    // Scrolls as little as brings rect, with margin pixels around it, into
    // sight; a rectangle larger than the view shows its top-left corner.
    void (*PageViewScrollToRect)(PageView view, const DeviceRect* rect, std::int32_t margin);
    // A rectangle of the page shown, in user space, in the view's device space.
    DeviceRect (*PageViewRectToDevice)(PageView view, const FixedRect* rect);

    // Makes the words of the page inside rect (user space) the view's
    // selection, of type "Text"; no word inside leaves no selection.
    void (*DocViewSelectTextInRect)(DocView view, std::int32_t pageIndex, const FixedRect* rect);
    // The atom of "Text" for a text selection, kNoAtom without a selection.
    Atom (*DocViewGetSelectionType)(DocView view);
    // The quads of the selection in the order the host keeps them: writes at
    // most maximum of them and returns how many there are.
    std::int32_t (*DocViewGetSelectionQuads)(DocView view, PageQuad* quads, std::int32_t maximum);
    void (*DocViewClearSelection)(DocView view);
    // Adds an annotation at the end of the annotations of page, a page of a
    // document open in the viewer, dated now: an unsaved change of the
    // document until the user saves it.
    void (*PageAddAnnotation)(Page page, const AnnotationDescription* annotation);

    // The item of that name anywhere in the menu bar, a reference released
    // with the view table's MenuItemRelease; null when there is none.
    MenuItem (*MenubarAcquireMenuItemByName)(Menubar menubar, const char* name);
    // Runs the item as if the user chose it; raises what the item raises.
    void (*MenuItemExecute)(MenuItem item);

    // Asks the user for a folder, starting in start (UTF-8, may be null),
    // and hands its path (UTF-8) to receive with data. False, with receive
    // not called, when the user cancelled or there is nobody to ask.
    bool (*ChooseFolder)(const char* title, const char* start, void (*receive)(const char* path, void* data),
                         void* data);
    // Whether a modal window of the host or of a plug-in is open.
    bool (*ModalWindowIsOpen)();
    // The window the plug-in's dialogs take as their parent; null without one.
    void* (*GetParentWindow)();

    // The size in pixels of the page drawn at scale (1.0 = 72 pixels per
    // inch), turned clockwise by rotation degrees (a multiple of 90) on top
    // of its own rotation.
    DeviceRect (*PageImageBounds)(Page page, Fixed scale, std::int32_t rotation);
    // Draws the page into image on white (RGB) or transparent (RGBA); the
    // image must have the size PageImageBounds gives.
    void (*DrawPageToImage)(Page page, Fixed scale, std::int32_t rotation, const PageImage* image);

    // The runs of the view's text selection in reading order: writes at most
    // maximum of them and returns how many there are (0 without a selection).
    std::int32_t (*DocViewGetSelectionRuns)(DocView view, SelectionRun* runs, std::int32_t maximum);
};

}  // namespace sdk
