// A match shown in its document in the host's viewer, highlighted there, or
// bookmarked: what the results list does with the row a user picks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sdk/ViewerTable.h"
#include "plugin/engine/AcrobatPage.h"
#include "plugin/model/FindTextEntry.h"

namespace lintel {

// Colours as the results list passes them, 0x00BBGGRR.
inline constexpr std::uint32_t kYellowHighlight = 0x00FFFF;
inline constexpr std::uint32_t kRedHighlight = 0x0000FF;
inline constexpr std::uint32_t kGreenHighlight = 0x00FF00;

// Bookmarks show their match at 200 %, whatever the display settings say.
inline constexpr sdk::Fixed kBookmarkMagnification = 2 * sdk::kFixedOne;

CRgbColour RgbFromColourRef(std::uint32_t colour);

// Shows the file's page in the viewer at magnification (1.0 = 100 %, with
// sdk::kZoomKeep) or zoomType, in pageMode, and selects and scrolls to the
// words inside rect (user space) shrunk by a point on every side; an empty
// rect selects nothing. The file's view, or null when no file is at path
// (silently: the match's file may have gone since the search). A host error
// after the file was opened ends the steps and still gives its view.
sdk::DocView ShowResult(const std::u16string& path, std::int32_t pageIndex, sdk::Fixed magnification,
                        const sdk::FixedRect& rect, std::int32_t pageMode, std::int32_t zoomType) noexcept;

// Highlights the view's text selection in colour (0x00BBGGRR), one
// highlight per line of it, and clears the selection. False when the
// selection is not text or the view cannot be reached.
bool HighlightSelection(sdk::DocView view, std::uint32_t colour) noexcept;

// Shows the record's match at 200 % with the bookmarks panel and runs the
// host's "NewBookmark" on it. The view, or null when the record's file is gone.
sdk::DocView BookmarkResult(const CFindTextEntryW& record) noexcept;

}  // namespace lintel
