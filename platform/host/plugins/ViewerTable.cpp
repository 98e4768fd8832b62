// The viewer services: the documents open in the viewer and their views,
// selection, annotations, menu items by name, the window's choosers and
// page drawing.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/host/base/FileHandles.h"
#include "platform/host/base/Host.h"
#include "platform/host/plugins/Menus.h"
#include "platform/host/plugins/TableEntry.h"
#include "platform/host/plugins/TableInstances.h"
#include "platform/host/viewer/OpenDocuments.h"
#include "platform/host/viewer/PageDrawing.h"
#include "platform/host/viewer/ViewerWindow.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

// The name behind the atom that DocViewGetSelectionType returns. Plug-ins compare against that
// atom, so changing the text would break them.
constexpr const char* kTextSelection = "Text";

// Conversions go through the support table, so numbers here are rounded and limited just as when a
// plug-in converts them itself: a value too large for sdk::Fixed becomes the largest one, and NaN
// becomes 0.
double ToDouble(sdk::Fixed value) {
    return SupportTableInstance().FixedToDouble(value);
}

sdk::Fixed ToFixed(double value) {
    return SupportTableInstance().DoubleToFixed(value);
}

// A view handle is the view itself; one whose document was closed is no
// longer among the open ones and is refused.
sdk::DocView HandleOf(DocumentView& view) {
    return reinterpret_cast<sdk::DocView>(&view);
}

DocumentView& ViewOf(sdk::DocView handle) {
    auto* view = reinterpret_cast<DocumentView*>(handle);
    if (view == nullptr || !ViewerDocuments().Contains(*view)) {
        throw sdk::HostError(sdk::kErrorBadHandle, "not a document open in the viewer");
    }
    return *view;
}

// A page view handle has the same address as its document view's handle, so one check serves both.
// It stops being valid at the same moment, when the document is closed.
DocumentView& ViewOf(sdk::PageView handle) {
    return ViewOf(reinterpret_cast<sdk::DocView>(handle));
}

// Shows what a plug-in changed, unless it is in the middle of an operation.
void Changed(DocumentView& view) {
    if (!view.inOperation()) {
        CurrentViewerWindow().ShowView(view);
    }
}

template <typename Value>
const Value& Required(const Value* value, const char* what) {
    if (value == nullptr) {
        throw sdk::HostError(sdk::kErrorGeneral, std::string("no ") + what);
    }
    return *value;
}

UserBox UserBoxOf(const sdk::FixedRect& rect) {
    const double left = ToDouble(rect.left);
    const double right = ToDouble(rect.right);
    const double top = ToDouble(rect.top);
    const double bottom = ToDouble(rect.bottom);
    // Puts the corners in order, lower values first, so a rectangle given from any corner works.
    // Left 100, right 50, top 700 and bottom 600 become 50, 600, 100, 700.
    return {std::min(left, right), std::min(bottom, top), std::max(left, right), std::max(bottom, top)};
}

// Rounds to the nearest pixel, halves away from zero: 10.5 gives 11 and -0.5 gives -1. A plain
// cast would cut towards zero and shift edges by up to a pixel.
std::int32_t ToPixel(double value) {
    return static_cast<std::int32_t>(std::lround(value));
}

// ---- Documents in the viewer ----

sdk::DocView GetActiveDocView() {
    DocumentView* view = ViewerDocuments().active();
    // No open document is a normal state and gives null; the entries that take a view refuse that
    // null, so a plug-in must test for it.
    return view != nullptr ? HandleOf(*view) : nullptr;
}

sdk::DocView OpenFileInViewer(sdk::Path path) {
    // A bad path handle raises in PathOf before the viewer is asked to open anything. The view
    // belongs to the viewer's documents, and the handle returned only refers to it.
    DocumentView& view = ViewerDocuments().Open(PathOf(path));
    CurrentViewerWindow().ShowView(view);
    return HandleOf(view);
}

sdk::Document DocViewGetDocument(sdk::DocView view) {
    // The document is borrowed from the view. The caller gets its address and no ownership.
    return &ViewOf(view).document();
}

sdk::PageView DocViewGetPageView(sdk::DocView view) {
    return reinterpret_cast<sdk::PageView>(&ViewOf(view));
}

void DocViewSetPageMode(sdk::DocView handle, std::int32_t mode) {
    DocumentView& view = ViewOf(handle);
    // The number must be checked before the cast, which would turn any integer into a PageMode
    // without complaint. The cast relies on PageMode using the same numbers as the sdk constants.
    if (mode != sdk::kPageModeDocumentOnly && mode != sdk::kPageModeWithBookmarks) {
        throw sdk::HostError(sdk::kErrorGeneral, "no page mode " + std::to_string(mode));
    }
    view.SetPageMode(static_cast<PageMode>(mode));
    Changed(view);
}

// ---- Page views ----

void PageViewBeginOperation(sdk::PageView handle) {
    ViewOf(handle).BeginOperation();
}

void PageViewEndOperation(sdk::PageView handle) {
    DocumentView& view = ViewOf(handle);
    // Refuses an end without a begin, so that a plug-in's mistake does not upset the view's record
    // of operations. This has to come before EndOperation changes that record.
    if (!view.inOperation()) {
        throw sdk::HostError(sdk::kErrorGeneral, "a view operation ended that was not begun");
    }
    // EndOperation says whether the view is to be shown now. Changed has skipped its redraws in
    // the meantime, so this is where the changes made during the operation reach the window.
    if (view.EndOperation()) {
        CurrentViewerWindow().ShowView(view);
    }
}

void PageViewGoTo(sdk::PageView handle, std::int32_t pageIndex) {
    DocumentView& view = ViewOf(handle);
    view.GoToPage(pageIndex);
    Changed(view);
}

void PageViewZoomTo(sdk::PageView handle, std::int32_t zoomType, sdk::Fixed scale) {
    DocumentView& view = ViewOf(handle);
    // As with the page mode, the number is checked before it is cast, and ZoomType must keep the
    // numbers of the sdk constants. The scale is passed on for the fitting types too; a
    // fixed-point 98304 arrives as 1.5.
    if (zoomType != sdk::kZoomKeep && zoomType != sdk::kZoomFitPage && zoomType != sdk::kZoomFitWidth) {
        throw sdk::HostError(sdk::kErrorGeneral, "no zoom type " + std::to_string(zoomType));
    }
    view.Zoom(static_cast<ZoomType>(zoomType), ToDouble(scale));
    Changed(view);
}

void PageViewScrollToRect(sdk::PageView handle, const sdk::DeviceRect* rect, std::int32_t margin) {
    DocumentView& view = ViewOf(handle);
    const sdk::DeviceRect& box = Required(rect, "rectangle");
    // The corners are sorted and a negative margin counts as 0. Left 40, top 90, right 10, bottom
    // 20 with margin -5 scrolls to the box 10, 20, 40, 90 with margin 0.
    view.ScrollToDeviceBox({static_cast<double>(std::min(box.left, box.right)),
                            static_cast<double>(std::min(box.top, box.bottom)),
                            static_cast<double>(std::max(box.left, box.right)),
                            static_cast<double>(std::max(box.top, box.bottom))},
                           std::max(margin, 0));
    Changed(view);
}

sdk::DeviceRect PageViewRectToDevice(sdk::PageView handle, const sdk::FixedRect* rect) {
    // The result holds for the view's placement at this moment. After a scroll, a zoom or a change
    // of page the plug-in has to ask again.
    const DeviceBox box = UserBoxToDevice(ViewOf(handle).placement(), UserBoxOf(Required(rect, "rectangle")));
    return {ToPixel(box.left), ToPixel(box.top), ToPixel(box.right), ToPixel(box.bottom)};
}

// ---- Selection ----

void DocViewSelectTextInRect(sdk::DocView handle, std::int32_t pageIndex, const sdk::FixedRect* rect) {
    DocumentView& view = ViewOf(handle);
    // The rectangle is checked before SelectWordsInBox runs, so a null one raises an error and
    // leaves the present selection as it was.
    view.SelectWordsInBox(pageIndex, UserBoxOf(Required(rect, "rectangle")));
    Changed(view);
}

sdk::Atom DocViewGetSelectionType(sdk::DocView handle) {
    // Any selection other than text, and no selection at all, gives kNoAtom, so a plug-in cannot
    // tell those cases apart here.
    return ViewOf(handle).selection().type == SelectionType::Text ? CoreTable().AtomFromString(kTextSelection)
                                                                  : sdk::kNoAtom;
}

sdk::FixedPoint FixedPointOf(UserPoint point) {
    return {ToFixed(point.x), ToFixed(point.y)};
}

// Returns the number of selected words, one quad for each, however many were written. A plug-in
// can call it with null quads to learn the count, then again with an array. With 5 words and a
// maximum of 3 it writes 3 quads and returns 5; a maximum of 0 or less writes none.
std::int32_t DocViewGetSelectionQuads(sdk::DocView handle, sdk::PageQuad* quads, std::int32_t maximum) {
    const std::vector<SelectedWord>& words = ViewOf(handle).selection().words;
    const auto count = static_cast<std::int32_t>(words.size());
    if (quads != nullptr) {
        for (std::int32_t index = 0; index < std::min(count, maximum); ++index) {
            const SelectedWord& word = words[static_cast<std::size_t>(index)];
            // The corners go out in the order top left, top right, bottom left, bottom right, not
            // around the edge; drawing them as an outline in this order would cross over.
            quads[index] = {word.page,
                            {FixedPointOf(word.quad.tl), FixedPointOf(word.quad.tr),
                             FixedPointOf(word.quad.bl), FixedPointOf(word.quad.br)}};
        }
    }
    return count;
}

// Copies name into the fixed buffer, cut where a whole UTF-8 character
// still fits so that the plug-in never meets half of one.
void CopyFontName(const std::string& name, char (&buffer)[sdk::SelectionRun::kFontNameSize]) {
    // One byte is kept for the closing zero. If the name is cut, name[length] is the first byte
    // dropped; while that is a continuation byte (10xxxxxx), the cut lies inside a character and
    // moves back. With a buffer of 8, six letters and a two-byte character start at length 7, step
    // back to 6 and leave the six letters.
    std::size_t length = std::min(name.size(), sizeof buffer - 1);
    if (length < name.size()) {
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::copy_n(name.data(), length, buffer);
    buffer[length] = '\0';
}

// Works like DocViewGetSelectionQuads: null runs asks for the count, and the full count is
// returned even when fewer were written. Runs and words are separate lists, so the count from one
// call must not size the array for the other.
std::int32_t DocViewGetSelectionRuns(sdk::DocView handle, sdk::SelectionRun* runs, std::int32_t maximum) {
    const std::vector<SelectedRun>& selected = ViewOf(handle).selection().runs;
    const auto count = static_cast<std::int32_t>(selected.size());
    if (runs != nullptr) {
        for (std::int32_t index = 0; index < std::min(count, maximum); ++index) {
            const SelectedRun& run = selected[static_cast<std::size_t>(index)];
            sdk::SelectionRun& out = runs[index];
            CopyFontName(run.fontName, out.fontName);
            out.size = ToFixed(run.size);
            out.colour = run.colour;
            out.page = run.page;
            out.charCount = run.charCount;
        }
    }
    return count;
}

void DocViewClearSelection(sdk::DocView handle) {
    DocumentView& view = ViewOf(handle);
    view.ClearSelection();
    Changed(view);
}

// ---- Annotations ----

std::string TextOrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// Checks the plug-in's description and copies it into a spec that no longer depends on the
// plug-in's memory. Title, subject and contents may be null and become empty text; the subtype may
// be neither null nor empty.
AnnotationSpec SpecOf(const sdk::AnnotationDescription& description) {
    if (description.subtype == nullptr || *description.subtype == '\0') {
        throw sdk::HostError(sdk::kErrorGeneral, "an annotation needs a subtype");
    }
    // A quad is four corners of two numbers each, so 16 numbers are two quads and 12 are refused.
    // The test for a negative count is needed as well: -8 leaves no remainder, and the cast to
    // std::size_t below would make it enormous. A null pointer is accepted when the count is 0.
    if (description.quadPointCount < 0 || description.quadPointCount % 8 != 0 ||
        (description.quadPointCount > 0 && description.quadPoints == nullptr)) {
        throw sdk::HostError(sdk::kErrorGeneral, "quad points come in eights");
    }
    AnnotationSpec spec;
    spec.subtype = description.subtype;
    spec.title = TextOrEmpty(description.title);
    spec.subject = TextOrEmpty(description.subject);
    spec.contents = TextOrEmpty(description.contents);
    for (std::size_t component = 0; component < spec.colour.size(); ++component) {
        // Components are forced into the range 0 to 1 instead of being refused: 1.5 becomes 1 and
        // -0.2 becomes 0.
        spec.colour[component] = std::clamp(ToDouble(description.colour[component]), 0.0, 1.0);
    }
    spec.borderWidth = ToDouble(description.borderWidth);
    spec.rect = {ToDouble(description.rect.left), ToDouble(description.rect.top),
                 ToDouble(description.rect.right), ToDouble(description.rect.bottom)};
    spec.quadPoints.reserve(static_cast<std::size_t>(description.quadPointCount));
    for (std::int32_t index = 0; index < description.quadPointCount; ++index) {
        spec.quadPoints.push_back(ToDouble(description.quadPoints[index]));
    }
    return spec;
}

void PageAddAnnotation(sdk::Page page, const sdk::AnnotationDescription* annotation) {
    const PdfPage& shown = Required(page, "page");
    // The page is traced back to the view that shows its document, because the annotation is added
    // through the view, which is then redrawn. A document that is not open in the viewer is
    // refused.
    DocumentView* view = ViewerDocuments().ViewShowing(shown.document());
    if (view == nullptr) {
        throw sdk::HostError(sdk::kErrorGeneral, "annotations are added to documents open in the viewer");
    }
    // SpecOf finishes before AddAnnotation is called, so a faulty description raises an error with
    // nothing added.
    view->AddAnnotation(shown.index(), SpecOf(Required(annotation, "annotation")));
    Changed(*view);
}

// ---- Menu items by name ----

sdk::MenuItem MenubarAcquireMenuItemByName(sdk::Menubar menubar, const char* name) {
    // The menu bar handle is made by the view table, so it is compared with the one that table
    // gives out.
    if (menubar != ViewTableInstance().GetMenubar()) {
        throw sdk::HostError(sdk::kErrorBadHandle, "not the host's menu bar");
    }
    if (name == nullptr) {
        throw sdk::HostError(sdk::kErrorGeneral, "no item name");
    }
    std::shared_ptr<MenuItemNode> item = Menubar().FindItem(name);
    if (item == nullptr) {
        return nullptr;
    }
    // The handle joins the same set that the view table uses, so its MenuItemRelease and
    // MenuAddMenuItem accept it. Each successful call makes another handle, which the caller must
    // release.
    return MenuItemHandles().Adopt(
        std::make_unique<sdk::MenuItemRecord>(sdk::MenuItemRecord{std::move(item)}));
}

void MenuItemExecute(sdk::MenuItem item) {
    if (item == nullptr || !MenuItemHandles().Contains(item)) {
        throw sdk::HostError(sdk::kErrorBadHandle, "not a menu item the caller holds");
    }
    // Held here, so that an item its procedure releases runs to its end.
    const std::shared_ptr<MenuItemNode> node = item->item;
    // An item without a procedure, such as one that only opens a submenu, does nothing and raises
    // no error.
    if (node->execute != nullptr) {
        node->execute(node->data);
    }
}

// ---- The window ----

bool ChooseFolder(const char* title, const char* start, void (*receive)(const char*, void*), void* data) {
    if (receive == nullptr) {
        throw sdk::HostError(sdk::kErrorGeneral, "a folder chooser needs a receiver");
    }
    const std::optional<std::string> folder =
        CurrentViewerWindow().ChooseFolder(TextOrEmpty(title), TextOrEmpty(start));
    // When no folder was chosen, receive is not called and the result is false, which lets the
    // plug-in tell this from an error.
    if (!folder) {
        return false;
    }
    // The text belongs to the local folder and is gone when this function returns, so the receiver
    // must copy what it wants to keep.
    receive(folder->c_str(), data);
    return true;
}

// ---- Page drawing ----

PageDrawing DrawingOf(sdk::Fixed scale, std::int32_t rotation) {
    return {ToDouble(scale), rotation};
}

// The size comes from the same DrawingOf values that DrawPageToImage uses. A plug-in should ask
// here first, with the same scale and rotation, and make its image that large. The bounds start at
// 0, 0, so right and bottom are the width and the height.
sdk::DeviceRect PageImageBounds(sdk::Page page, sdk::Fixed scale, std::int32_t rotation) {
    const PixelSize size = PageImageSize(Required(page, "page"), DrawingOf(scale, rotation));
    return {0, 0, size.width, size.height};
}

void DrawPageToImage(sdk::Page page, sdk::Fixed scale, std::int32_t rotation, const sdk::PageImage* image) {
    const sdk::PageImage& target = Required(image, "image");
    // The page is drawn into memory the plug-in owns. Its size, components and stride are passed
    // on as given, so they must describe the buffer behind pixels correctly.
    DrawPageInto(Required(page, "page"), DrawingOf(scale, rotation),
                 {{target.width, target.height}, target.components, target.stride, target.pixels});
}

template <auto Function>
constexpr auto Entry = &TableEntry<Function>::Call;

}  // namespace

// Built once, at the first call, and kept until the program ends. GetActiveDocView and the two
// window queries are entered without the wrapper, so an exception from them would not be turned
// into sdk::HostError.
const sdk::ViewerTable& ViewerTableInstance() {
    static const sdk::ViewerTable table{
        .version = sdk::MakeVersion(1, 0),
        .GetActiveDocView = GetActiveDocView,
        .OpenFileInViewer = Entry<OpenFileInViewer>,
        .DocViewGetDocument = Entry<DocViewGetDocument>,
        .DocViewGetPageView = Entry<DocViewGetPageView>,
        .DocViewSetPageMode = Entry<DocViewSetPageMode>,
        .PageViewBeginOperation = Entry<PageViewBeginOperation>,
        .PageViewEndOperation = Entry<PageViewEndOperation>,
        .PageViewGoTo = Entry<PageViewGoTo>,
        .PageViewZoomTo = Entry<PageViewZoomTo>,
        .PageViewScrollToRect = Entry<PageViewScrollToRect>,
        .PageViewRectToDevice = Entry<PageViewRectToDevice>,
        .DocViewSelectTextInRect = Entry<DocViewSelectTextInRect>,
        .DocViewGetSelectionType = Entry<DocViewGetSelectionType>,
        .DocViewGetSelectionQuads = Entry<DocViewGetSelectionQuads>,
        .DocViewClearSelection = Entry<DocViewClearSelection>,
        .PageAddAnnotation = Entry<PageAddAnnotation>,
        .MenubarAcquireMenuItemByName = Entry<MenubarAcquireMenuItemByName>,
        .MenuItemExecute = Entry<MenuItemExecute>,
        .ChooseFolder = Entry<ChooseFolder>,
        .ModalWindowIsOpen = [] { return CurrentViewerWindow().ModalWindowIsOpen(); },
        .GetParentWindow = [] { return CurrentViewerWindow().ParentWindow(); },
        .PageImageBounds = Entry<PageImageBounds>,
        .DrawPageToImage = Entry<DrawPageToImage>,
        .DocViewGetSelectionRuns = Entry<DocViewGetSelectionRuns>,
    };
    return table;
}

}  // namespace host
