// The host's viewer as the plug-in uses it: documents opened in its window,
// their views and text selection, menu items run by name, the folder
// chooser and the window dialogs take as their parent. Document views are
// the host's and are never released. Every operation may raise
// sdk::HostError; callers run call sequences inside a HostErrorFrame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/ViewerTable.h"
#include "plugin/host/HostFiles.h"

namespace lintel {

// Brings up the view of the file at path, opening it in the viewer when it
// is not open yet.
sdk::DocView HostOpenFileInViewer(const CHostPath& path);
// The view brought up last, or null when no document is open.
sdk::DocView HostActiveDocView();
// The document the view shows, borrowed from the viewer (never closed here).
sdk::Document HostDocViewDocument(sdk::DocView view);

// Whether the view's current selection is text.
bool HostSelectionIsText(sdk::DocView view);
// The quads of the view's selection in the host's order.
std::vector<sdk::PageQuad> HostSelectionQuads(sdk::DocView view);

// A run of the selected text: characters in reading order that share a
// font, a size and a colour.
struct CSelectionRun {
    // As the document names the font, subset tag included.
    std::string fontName;
    double size = 0;
    // 0xRRGGBB.
    std::uint32_t colour = 0;
    std::int32_t charCount = 0;
};
// The runs of the view's text selection; none without a selection.
std::vector<CSelectionRun> HostSelectionRuns(sdk::DocView view);

// Runs the item of that name in the host's menu bar as if the user chose
// it; false when the menu bar has no such item.
bool HostExecuteMenuItem(const std::string& name);

// The folder the user chose, or none when they cancelled or nobody could be
// asked.
std::optional<std::string> HostChooseFolder(const std::string& title, const std::string& start);
bool HostModalWindowIsOpen();

// The size in pixels of the page drawn as the viewer shows it (its own
// rotation applied, its crop box filling the image) at scale, 1.0 being 72
// pixels per inch.
sdk::DeviceRect HostPageImageBounds(sdk::Page page, double scale);
// Draws the page into image, which must have the size HostPageImageBounds
// gives for the same scale.
void HostDrawPageToImage(sdk::Page page, double scale, const sdk::PageImage& image);
// The window the plug-in's dialogs take as their parent; null without one.
void* HostParentWindow();

// One view operation of a page view: begun when made, ended when it goes,
// so that the changes between are shown together even when a host call
// between raised.
class CPageViewOperation {
public:
    explicit CPageViewOperation(sdk::PageView view);
    ~CPageViewOperation();
    CPageViewOperation(const CPageViewOperation&) = delete;
    CPageViewOperation& operator=(const CPageViewOperation&) = delete;

private:
    sdk::PageView view_;
};

}  // namespace lintel
