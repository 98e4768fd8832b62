/*
 * Follows references inside a document to a page or a script, using the host's model and Cos
 * tables. A bookmark leads from its title to its action, whose subtype tells which of the action
 * functions applies; a named destination leads to an array and from there to a page. Both routes
 * to a page of the same document end in PageInDocument, which turns broken destinations into
 * nullopt. A missing target is thus an ordinary result, while host errors pass through to the
 * caller.
 */
#include "plugin/host/HostDocumentStructure.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "plugin/host/HostServices.h"
#include "plugin/host/HostText.h"

namespace lintel {
namespace {

const sdk::ModelTable& Model() {
    return *Host().model;
}
const sdk::CosTable& Cos() {
    return *Host().cos;
}

// Capitals in ASCII and Latin-1 lie 0x20 below their small letters: 0x41 (A) becomes 0x61, and
// 0xC9 becomes 0xE9. 0xD7 is the multiplication sign amid the capitals; folding it would make it
// equal to the division sign, 0xF7. Other characters compare as they are.
char16_t FoldCase(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

std::u16string BookmarkTitle(sdk::Bookmark bookmark) {
    return ReadHostText<char16_t>(
        [&](char16_t* buffer, std::size_t size) { return Model().BookmarkGetTitle(bookmark, buffer, size); });
}

std::string ObjectText(sdk::CosObject object) {
    return ReadHostText<char>(
        [&](char* buffer, std::size_t size) { return Cos().ObjGetText(object, buffer, size); });
}

// The page of a destination in its own document; nothing when the
// destination is broken or its page is not part of the document.
std::optional<std::int32_t> PageInDocument(sdk::Document document, sdk::ViewDest destination) {
    if (destination == nullptr || !Model().DestIsValid(destination)) {
        return std::nullopt;
    }
    const std::int32_t page = Model().DestGetPageIndex(destination, document);
    // Page 0 is the first page and valid; only a negative index means that the page is not in this
    // document.
    return page >= 0 ? std::optional<std::int32_t>(page) : std::nullopt;
}

}  // namespace

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
    // Given both ends, std::equal also compares the lengths, so "Intro" does not match
    // "Introduction".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

std::optional<sdk::CosObject> HostNamedDestinationArray(sdk::Document document, const std::string& name) {
    const sdk::NameTree tree = Model().DocGetNameTree(document, "Dests");
    if (tree == nullptr) {
        return std::nullopt;
    }
    const sdk::CosObject value = Model().NameTreeLookup(tree, name.c_str());
    // A name may lead straight to the array or to a dictionary that holds it under "D"; a value of
    // another type counts as no destination.
    switch (Cos().ObjGetType(value)) {
        case sdk::CosType::Dictionary: {
            const sdk::CosObject array = Cos().DictGet(value, "D");
            if (Cos().ObjGetType(array) == sdk::CosType::Null) {
                return std::nullopt;
            }
            // Only a null entry is turned away above; whether the array makes a usable destination
            // is tested later, in PageInDocument.
            return array;
        }
        case sdk::CosType::Array:
            return value;
        default:
            return std::nullopt;
    }
}

std::optional<std::int32_t> HostDestinationArrayPage(sdk::Document document, sdk::CosObject array) {
    return PageInDocument(document, Model().DestFromArray(document, array));
}

sdk::Bookmark HostFindBookmark(sdk::Document document, const std::u16string& title) {
    // Depth first, each bookmark before its children, the root first; an
    // explicit stack keeps a deep outline from exhausting the call stack.
    // A malformed outline may lead back to a bookmark already seen (through
    // /Next or /First); each is taken once, so such a file cannot hang us.
    std::vector<sdk::Bookmark> pending;
    std::unordered_set<sdk::Bookmark> seen;
    if (const sdk::Bookmark root = Model().DocGetBookmarkRoot(document)) {
        pending.push_back(root);
        // The root is marked too, so a child link leading back to it is not followed.
        seen.insert(root);
    }
    while (!pending.empty()) {
        const sdk::Bookmark bookmark = pending.back();
        pending.pop_back();
        if (EqualIgnoringCase(BookmarkTitle(bookmark), title)) {
            return bookmark;
        }
        std::vector<sdk::Bookmark> children;
        // The insert both tests and marks. A bookmark met a second time ends this list of
        // siblings, so a chain A, B, A yields A and B and stops.
        for (sdk::Bookmark child = Model().BookmarkGetFirstChild(bookmark);
             child != nullptr && seen.insert(child).second; child = Model().BookmarkGetNext(child)) {
            children.push_back(child);
        }
        // Pushed in reverse, because the stack gives back the last one first: children A, B, C go
        // in as C, B, A, and A with everything below it is searched before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

bool HostBookmarkIsValid(sdk::Bookmark bookmark) {
    return Model().BookmarkIsValid(bookmark);
}

sdk::Action HostBookmarkAction(sdk::Bookmark bookmark) {
    return Model().BookmarkGetAction(bookmark);
}

bool HostActionIsValid(sdk::Action action) {
    return Model().ActionIsValid(action);
}

std::string HostActionSubtype(sdk::Action action) {
    const char* subtype = Host().core->AtomGetString(Model().ActionGetSubtype(action));
    // An atom without a string gives an empty subtype instead of a std::string built from null.
    return subtype != nullptr ? subtype : "";
}

std::optional<std::int32_t> HostActionDestinationPage(sdk::Document document, sdk::Action action) {
    // The destination is resolved against the document first; a null result becomes nullopt in
    // PageInDocument.
    return PageInDocument(document, Model().DestResolve(Model().ActionGetDestination(action), document));
}

std::optional<std::int32_t> HostActionRemotePageNumber(sdk::Action action) {
    const sdk::ViewDest destination = Model().ActionGetDestination(action);
    if (destination == nullptr) {
        return std::nullopt;
    }
    // The page lies in another file, so no document is passed, and the number is returned without
    // the range test of PageInDocument.
    return Model().DestGetPageIndex(destination, nullptr);
}

std::optional<std::string> HostActionScript(sdk::Action action) {
    const sdk::CosObject script = Cos().DictGet(Model().ActionGetCosObject(action), "JS");
    const sdk::CosType type = Cos().ObjGetType(script);
    // PDF also allows a script to be kept as a stream. That case and a missing entry give nullopt,
    // which stays distinct from an empty script.
    if (type != sdk::CosType::Name && type != sdk::CosType::String) {
        return std::nullopt;
    }
    return ObjectText(script);
}

std::int32_t HostPageIndexForLabel(sdk::Document document, const std::string& label) {
    return Model().DocFindPageForLabel(document, label.c_str());
}

}  // namespace lintel
