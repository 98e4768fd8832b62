// Documents, pages, their words, fonts, outlines and labels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CoreTable.h"
#include "HostTypes.h"

namespace sdk {

struct ModelTable {
    static constexpr const char* kName = "PDModel";
    std::uint32_t version;

    // Documents. Open raises when the file is missing or not a readable PDF.
    Document (*DocOpen)(const char* path, bool allowRepair);
    void (*DocClose)(Document document);
    std::int32_t (*DocGetNumPages)(Document document);
    // The display text of the document's file path; returns its full length in
    // bytes and copies at most size - 1 of them, always terminated.
    std::size_t (*DocGetPathText)(Document document, char* buffer, std::size_t size);

    // Pages.
    Page (*DocAcquirePage)(Document document, std::int32_t pageIndex);
    void (*PageRelease)(Page page);
    std::int32_t (*PageGetNumber)(Page page);
    std::int32_t (*PageGetRotation)(Page page);
    FixedRect (*PageGetCropBox)(Page page);
    FixedRect (*PageGetMediaBox)(Page page);

    // Word finder: words of a page in reading order. A word, its text, its
    // styles and fonts stay valid until the page's word list is released.
    WordFinder (*WordFinderCreate)(Document document, std::int32_t algorithm, std::uint32_t options);
    void (*WordFinderDestroy)(WordFinder finder);
    // Builds the word list of a page and returns the number of words.
    std::int32_t (*WordFinderAcquireWordList)(WordFinder finder, std::int32_t pageIndex);
    void (*WordFinderReleaseWordList)(WordFinder finder, std::int32_t pageIndex);
    Word (*WordFinderGetNthWord)(WordFinder finder, std::int32_t index);

    std::uint16_t (*WordGetAttributes)(Word word);
    // The word's Unicode text; length receives its number of UTF-16 units.
    const char16_t* (*WordGetText)(Word word, std::int32_t* length);
    // Character slots: at most 255 per word.
    std::int32_t (*WordGetNumSlots)(Word word);
    // Per slot: the number of slots the character starting there spans (0 when
    // none starts there) and its flags. Writes at most maximum of each and
    // returns the slot count.
    std::int32_t (*WordGetSlots)(Word word, std::int32_t* spans, std::uint16_t* flags, std::int32_t maximum);
    // The quad of the character at slot in user space; false when there is none.
    bool (*WordGetCharQuad)(Word word, std::int32_t slot, FixedQuad* quad);
    std::int32_t (*WordGetNumChars)(Word word);
    // Style of the character at a slot offset; null when there is none.
    Style (*WordGetCharStyle)(WordFinder finder, Word word, std::int32_t offset);
    // Slot offsets where a new style starts, in order; returns how many were written.
    std::int32_t (*WordGetStyleTransitions)(WordFinder finder, Word word, std::int32_t* offsets,
                                            std::int32_t maximum);
    Font (*StyleGetFont)(Style style);
    Fixed (*StyleGetFontSize)(Style style);
    // Font name as stored in the document, subset tag included; same
    // buffer contract as DocGetPathText.
    std::size_t (*FontGetName)(Font font, char* buffer, std::size_t size);

    // Document structure. Handles stay valid while the document is open.
    // The name tree with that name in the catalogue's /Names; for "Dests"
    // the catalogue's older /Dests dictionary stands in when there is no tree.
    // Null when the document has neither.
    NameTree (*DocGetNameTree)(Document document, const char* name);
    // The value under a key given as UTF-8; null when missing. A key of the
    // file matches when its bytes, or the text they decode to as a PDF text
    // string, equal it. A key missing from the "Dests" tree is also looked
    // for in the older /Dests dictionary.
    CosObject (*NameTreeLookup)(NameTree tree, const char* key);

    // The outline root (a bookmark without a title); null when there is none.
    // A bookmark has one handle however it is reached, so a walker can tell
    // when a malformed outline leads back to a bookmark it has seen.
    Bookmark (*DocGetBookmarkRoot)(Document document);
    Bookmark (*BookmarkGetFirstChild)(Bookmark bookmark);
    Bookmark (*BookmarkGetNext)(Bookmark bookmark);
    bool (*BookmarkIsValid)(Bookmark bookmark);
    // The title as UTF-16; same buffer contract as CabinetGetText.
    std::size_t (*BookmarkGetTitle)(Bookmark bookmark, char16_t* buffer, std::size_t size);
    // Null when the bookmark has no action. A bookmark with only a
    // destination gives a GoTo action to it.
    Action (*BookmarkGetAction)(Bookmark bookmark);

    bool (*ActionIsValid)(Action action);
    // The subtype's name ("GoTo", "URI", "JavaScript", …) as an atom.
    Atom (*ActionGetSubtype)(Action action);
    // The destination of a GoTo or GoToR action as stored: explicit or named.
    ViewDest (*ActionGetDestination)(Action action);
    // The action's own dictionary, for entries such as "JS".
    CosObject (*ActionGetCosObject)(Action action);

    // A destination made from an explicit destination array; null when the
    // object is not an array.
    ViewDest (*DestFromArray)(Document document, CosObject array);
    // A named destination looked up in the document, an explicit one as it is.
    ViewDest (*DestResolve)(ViewDest destination, Document document);
    bool (*DestIsValid)(ViewDest destination);
    // The 0-based index of the destination's page in document; a destination
    // into another document holds the page number itself (document may then
    // be null). -1 when the page is not in the document.
    std::int32_t (*DestGetPageIndex)(ViewDest destination, Document document);

    // The 0-based index of the first page with that label, or -1.
    std::int32_t (*DocFindPageForLabel)(Document document, const char* label);
    // The label of a page (its number from 1 when the document has no labels);
    // same buffer contract as DocGetPathText.
    std::size_t (*DocGetPageLabel)(Document document, std::int32_t pageIndex, char* buffer, std::size_t size);
};

}  // namespace sdk
