/*
 * Turns the viewer table's raw calls into functions that take and return C++ values. The selection
 * readers ask once for a count and once for the data, a menu item is held by a handle that
 * releases it, and the folder chooser's callback is gathered into an optional. Host errors travel
 * to the caller, except when a menu item is released or a page view operation ends: there they are
 * dropped.
 */
#include "plugin/host/HostViewer.h"

#include <algorithm>

#include "plugin/host/HostHandle.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

const sdk::ViewerTable& Viewer() {
    // Needs a successful ImportHostTables; until then the pointer is null.
    return *Host().viewer;
}

void ReleaseMenuItem(sdk::MenuItem item) noexcept {
    HostErrorFrame([item] { Host().view->MenuItemRelease(item); });
}

}  // namespace

sdk::DocView HostOpenFileInViewer(const CHostPath& path) {
    return Viewer().OpenFileInViewer(path.Handle());
}

sdk::DocView HostActiveDocView() {
    return Viewer().GetActiveDocView();
}

sdk::Document HostDocViewDocument(sdk::DocView view) {
    return Viewer().DocViewGetDocument(view);
}

bool HostSelectionIsText(sdk::DocView view) {
    return Viewer().DocViewGetSelectionType(view) == Host().core->AtomFromString("Text");
}

std::vector<sdk::PageQuad> HostSelectionQuads(sdk::DocView view) {
    // The call without a buffer asks for the count alone, which sizes the vector.
    std::vector<sdk::PageQuad> quads(
        static_cast<std::size_t>(Viewer().DocViewGetSelectionQuads(view, nullptr, 0)));
    const std::int32_t count =
        Viewer().DocViewGetSelectionQuads(view, quads.data(), static_cast<std::int32_t>(quads.size()));
    // The second count may differ from the first. A smaller one trims the unused entries, a larger
    // one is capped at what the buffer held: 5 and then 3 leaves 3 quads, 5 and then 7 leaves 5.
    quads.resize(std::min(quads.size(), static_cast<std::size_t>(count)));
    return quads;
}

std::vector<CSelectionRun> HostSelectionRuns(sdk::DocView view) {
    std::vector<sdk::SelectionRun> runs(
        static_cast<std::size_t>(Viewer().DocViewGetSelectionRuns(view, nullptr, 0)));
    const std::int32_t count =
        Viewer().DocViewGetSelectionRuns(view, runs.data(), static_cast<std::int32_t>(runs.size()));
    runs.resize(std::min(runs.size(), static_cast<std::size_t>(count)));
    std::vector<CSelectionRun> result;
    result.reserve(runs.size());
    for (const sdk::SelectionRun& run : runs) {
        result.push_back({run.fontName, HostFixedToDouble(run.size), run.colour, run.charCount});
    }
    return result;
}

bool HostExecuteMenuItem(const std::string& name) {
    // The handle also releases the item when executing it raises.
    const CHostHandle<sdk::MenuItem, &ReleaseMenuItem> item(
        Viewer().MenubarAcquireMenuItemByName(Host().view->GetMenubar(), name.c_str()));
    if (!item) {
        return false;
    }
    Viewer().MenuItemExecute(item.Get());
    return true;
}

std::optional<std::string> HostChooseFolder(const std::string& title, const std::string& start) {
    std::optional<std::string> chosen;
    // Captures nothing, so that it converts to a plain function pointer; the result travels
    // through data instead. A null path becomes an empty string, which still differs from no
    // answer.
    const auto receive = [](const char* path, void* data) {
        *static_cast<std::optional<std::string>*>(data) = std::string(path != nullptr ? path : "");
    };
    // The callback writes to a local, so this relies on it running before ChooseFolder returns.
    Viewer().ChooseFolder(title.c_str(), start.c_str(), receive, &chosen);
    return chosen;
}

bool HostModalWindowIsOpen() {
    return Viewer().ModalWindowIsOpen();
}

sdk::DeviceRect HostPageImageBounds(sdk::Page page, double scale) {
    return Viewer().PageImageBounds(page, HostDoubleToFixed(scale), 0);
}

void HostDrawPageToImage(sdk::Page page, double scale, const sdk::PageImage& image) {
    Viewer().DrawPageToImage(page, HostDoubleToFixed(scale), 0, &image);
}

void* HostParentWindow() {
    return Viewer().GetParentWindow();
}

// If beginning raises, the object was never made and its destructor does not run, so no unmatched
// end is sent.
CPageViewOperation::CPageViewOperation(sdk::PageView view) : view_(view) {
    Viewer().PageViewBeginOperation(view_);
}

CPageViewOperation::~CPageViewOperation() {
    // The destructor may be running because another host error is unwinding the stack; a second
    // exception leaving it would end the process.
    HostErrorFrame([this] { Viewer().PageViewEndOperation(view_); });
}

}  // namespace lintel
