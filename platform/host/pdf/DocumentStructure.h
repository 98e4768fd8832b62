// Named destinations, outlines, actions, destinations and page labels of a
// PDF, behind the model table's structure handles. Every handle is the
// MuPDF object it names, borrowed from the open document.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sdk/HostTypes.h"

namespace host {

sdk::NameTree DocGetNameTree(sdk::Document document, const char* name);
sdk::CosObject NameTreeLookup(sdk::NameTree tree, const char* key);

sdk::Bookmark DocGetBookmarkRoot(sdk::Document document);
sdk::Bookmark BookmarkGetFirstChild(sdk::Bookmark bookmark);
sdk::Bookmark BookmarkGetNext(sdk::Bookmark bookmark);
bool BookmarkIsValid(sdk::Bookmark bookmark);
std::size_t BookmarkGetTitle(sdk::Bookmark bookmark, char16_t* buffer, std::size_t size);
sdk::Action BookmarkGetAction(sdk::Bookmark bookmark);

bool ActionIsValid(sdk::Action action);
sdk::Atom ActionGetSubtype(sdk::Action action);
sdk::ViewDest ActionGetDestination(sdk::Action action);
sdk::CosObject ActionGetCosObject(sdk::Action action);

sdk::ViewDest DestFromArray(sdk::Document document, sdk::CosObject array);
sdk::ViewDest DestResolve(sdk::ViewDest destination, sdk::Document document);
bool DestIsValid(sdk::ViewDest destination);
std::int32_t DestGetPageIndex(sdk::ViewDest destination, sdk::Document document);

std::int32_t DocFindPageForLabel(sdk::Document document, const char* label);
std::size_t DocGetPageLabel(sdk::Document document, std::int32_t pageIndex, char* buffer, std::size_t size);

}  // namespace host
