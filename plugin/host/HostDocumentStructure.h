// The structure of a document as the page-range references need it: named
// destinations, bookmarks, actions and page labels. Every operation may raise
// sdk::HostError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sdk/HostTypes.h"

namespace lintel {

// The destination array stored under a name in the document's "Dests" (an
// array, or a dictionary's "D" entry); nothing when there is none.
std::optional<sdk::CosObject> HostNamedDestinationArray(sdk::Document document, const std::string& name);
// The 0-based page a destination array leads to.
std::optional<std::int32_t> HostDestinationArrayPage(sdk::Document document, sdk::CosObject array);

// The first bookmark, depth first from the root, whose title equals title
// regardless of letter case; null when none does.
sdk::Bookmark HostFindBookmark(sdk::Document document, const std::u16string& title);
bool HostBookmarkIsValid(sdk::Bookmark bookmark);
sdk::Action HostBookmarkAction(sdk::Bookmark bookmark);

bool HostActionIsValid(sdk::Action action);
std::string HostActionSubtype(sdk::Action action);
// The page a GoTo action's destination leads to in its own document.
std::optional<std::int32_t> HostActionDestinationPage(sdk::Document document, sdk::Action action);
// The page number a GoToR action's destination holds for the other document.
std::optional<std::int32_t> HostActionRemotePageNumber(sdk::Action action);
// The script of a JavaScript action when it is kept as a name or a string.
std::optional<std::string> HostActionScript(sdk::Action action);

// The 0-based page with that label, or -1.
std::int32_t HostPageIndexForLabel(sdk::Document document, const std::string& label);

// Equality of two texts regardless of letter case (ASCII and Latin-1 letters).
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace lintel
