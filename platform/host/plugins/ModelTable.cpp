// The PDModel table: documents, pages and the word finder, behind handles.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/host/pdf/DocumentStructure.h"
#include "platform/host/pdf/Documents.h"
#include "platform/host/pdf/FontRegistry.h"
#include "platform/host/pdf/WordFinder.h"
#include "platform/host/pdf/WordList.h"
#include "platform/host/plugins/TableInstances.h"
#include "platform/host/viewer/OpenDocuments.h"

namespace host {
namespace {

template <typename Record>
Record& Use(Record* handle) {
    // Only null is caught here and raised as a bad handle, so callers must not pass a handle they
    // have already released.
    if (handle == nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "null handle");
    }
    return *handle;
}

// Returns the full length and copies at most size - 1 bytes, terminated.
std::size_t CopyText(std::string_view text, char* buffer, std::size_t size) {
    if (buffer != nullptr && size > 0) {
        // One byte is kept for the terminator. "Chapter" into a buffer of 4 is stored as "Cha",
        // and the result is still 7, so a caller can see the text was cut. Calling with a null
        // buffer first gives the length, and a buffer of that length plus one then holds it all.
        const std::size_t count = std::min(text.size(), size - 1);
        std::memcpy(buffer, text.data(), count);
        buffer[count] = '\0';
    }
    return text.size();
}

sdk::Fixed ToFixed(double value) {
    // Going through the support table gives coordinates and sizes the same conversion that callers
    // of that table get.
    return SupportTableInstance().DoubleToFixed(value);
}

sdk::FixedRect ToFixedRect(const UserBox& box) {
    return {ToFixed(box.left), ToFixed(box.top), ToFixed(box.right), ToFixed(box.bottom)};
}

sdk::FixedPoint ToFixedPoint(const UserPoint& point) {
    return {ToFixed(point.x), ToFixed(point.y)};
}

// Documents. Repair cannot be refused: MuPDF repairs a broken file as it opens it.
sdk::Document DocOpen(const char* path, bool /*allowRepair*/) {
    if (path == nullptr) {
        throw sdk::HostError(sdk::kErrorFileOpen, "no path");
    }
    // Ownership passes to the caller, who gives it back through DocClose. If the constructor
    // throws, no handle was handed out and nothing is left to free.
    return std::make_unique<sdk::DocumentRecord>(path).release();
}

void DocClose(sdk::Document document) {
    // A document shown in a view belongs to the viewer, and deleting it here would leave the view
    // with a dead document. Null skips this test and is then ignored.
    if (document != nullptr && ViewerDocuments().ViewShowing(document->get()) != nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "the document is the viewer's, closed with its view");
    }
    // Taking the handle into a local unique pointer deletes the record on return. The other
    // release functions work the same way, and null is harmless in them.
    std::unique_ptr<sdk::DocumentRecord> closing(document);
}

std::int32_t DocGetNumPages(sdk::Document document) {
    return Use(document).pageCount();
}

std::size_t DocGetPathText(sdk::Document document, char* buffer, std::size_t size) {
    return CopyText(Use(document).path(), buffer, size);
}

// Pages.
sdk::Page DocAcquirePage(sdk::Document document, std::int32_t pageIndex) {
    // The caller owns the page record and returns it through PageRelease. A null document raises
    // before anything is allocated.
    return std::make_unique<sdk::PageRecord>(Use(document), pageIndex).release();
}

void PageRelease(sdk::Page page) {
    std::unique_ptr<sdk::PageRecord> releasing(page);
}

std::int32_t PageGetNumber(sdk::Page page) {
    return Use(page).index();
}
std::int32_t PageGetRotation(sdk::Page page) {
    return Use(page).rotation();
}
sdk::FixedRect PageGetCropBox(sdk::Page page) {
    return ToFixedRect(Use(page).cropBox());
}
sdk::FixedRect PageGetMediaBox(sdk::Page page) {
    return ToFixedRect(Use(page).mediaBox());
}

// Word finder.
sdk::WordFinder WordFinderCreate(sdk::Document document, std::int32_t algorithm, std::uint32_t options) {
    // The finder is owned by the caller until WordFinderDestroy.
    return std::make_unique<sdk::WordFinderRecord>(Use(document), algorithm, options).release();
}

void WordFinderDestroy(sdk::WordFinder finder) {
    std::unique_ptr<sdk::WordFinderRecord> destroying(finder);
}

std::int32_t WordFinderAcquireWordList(sdk::WordFinder finder, std::int32_t pageIndex) {
    return Use(finder).AcquireWordList(pageIndex);
}

void WordFinderReleaseWordList(sdk::WordFinder finder, std::int32_t pageIndex) {
    Use(finder).ReleaseWordList(pageIndex);
}

sdk::Word WordFinderGetNthWord(sdk::WordFinder finder, std::int32_t index) {
    // This is the address of a word the finder refers to, not a new record, so the caller has
    // nothing to free. The functions below reach the word's text, slots and styles through its
    // list pointer, so that list must still exist when they are called.
    return &Use(finder).NthWord(index);
}

std::uint16_t WordGetAttributes(sdk::Word word) {
    return Use(word).attributes;
}

const char16_t* WordGetText(sdk::Word word, std::int32_t* length) {
    // The result points straight into the view's characters, without a copy. A view does not
    // promise a terminating zero, so callers should go by the length, which counts UTF-16 units: a
    // character outside the basic plane counts as 2.
    const std::u16string_view text = Use(word).list->Text(*word);
    if (length != nullptr) {
        *length = static_cast<std::int32_t>(text.size());
    }
    return text.data();
}

std::int32_t WordGetNumSlots(sdk::Word word) {
    return Use(word).slotCount;
}

std::int32_t WordGetSlots(sdk::Word word, std::int32_t* spans, std::uint16_t* flags, std::int32_t maximum) {
    // Spans and flags are filled side by side, so if either array is absent the maximum drops to 0
    // and the list is told there is no room to write. The call is still made, and its result is
    // returned.
    if (spans == nullptr || flags == nullptr) {
        maximum = 0;
    }
    return Use(word).list->Slots(*word, spans, flags, maximum);
}

bool WordGetCharQuad(sdk::Word word, std::int32_t slot, sdk::FixedQuad* quad) {
    // The lookup comes before the test of quad, so a null word raises even when no quad was
    // passed. When the answer is false, the caller's quad is left untouched.
    const std::optional<UserQuad> found = Use(word).list->CharQuad(*word, slot);
    if (!found || quad == nullptr) {
        return false;
    }
    *quad = {ToFixedPoint(found->tl), ToFixedPoint(found->tr), ToFixedPoint(found->bl),
             ToFixedPoint(found->br)};
    return true;
}

std::int32_t WordGetNumChars(sdk::Word word) {
    return Use(word).charCount;
}

sdk::Style WordGetCharStyle(sdk::WordFinder finder, sdk::Word word, std::int32_t offset) {
    // The finder is only checked for null; the style itself comes from the word's own list.
    Use(finder);
    return Use(word).list->StyleAt(*word, offset);
}

std::int32_t WordGetStyleTransitions(sdk::WordFinder finder, sdk::Word word, std::int32_t* offsets,
                                     std::int32_t maximum) {
    Use(finder);
    // Without room for at least one offset the answer is 0, so this call cannot be used to ask how
    // many transitions there are. The word is not looked at in that case.
    if (offsets == nullptr || maximum <= 0) {
        return 0;
    }
    return Use(word).list->StyleTransitions(*word, offsets, maximum);
}

sdk::Font StyleGetFont(sdk::Style style) {
    // The font handle is the one stored in the style, so it is not the caller's to free.
    return Use(style).font;
}
sdk::Fixed StyleGetFontSize(sdk::Style style) {
    return ToFixed(Use(style).size);
}

std::size_t FontGetName(sdk::Font font, char* buffer, std::size_t size) {
    return CopyText(Use(font).name, buffer, size);
}

}  // namespace

const sdk::ModelTable& ModelTableInstance() {
    // The table is built on the first call and stays at the same address for the rest of the
    // program, so callers may keep pointers to it. Designated initialisers must follow the order
    // in which the members are declared, so a new entry goes in the same place in both.
    static const sdk::ModelTable table{
        .version = sdk::MakeVersion(6, 0),
        .DocOpen = DocOpen,
        .DocClose = DocClose,
        .DocGetNumPages = DocGetNumPages,
        .DocGetPathText = DocGetPathText,
        .DocAcquirePage = DocAcquirePage,
        .PageRelease = PageRelease,
        .PageGetNumber = PageGetNumber,
        .PageGetRotation = PageGetRotation,
        .PageGetCropBox = PageGetCropBox,
        .PageGetMediaBox = PageGetMediaBox,
        .WordFinderCreate = WordFinderCreate,
        .WordFinderDestroy = WordFinderDestroy,
        .WordFinderAcquireWordList = WordFinderAcquireWordList,
        .WordFinderReleaseWordList = WordFinderReleaseWordList,
        .WordFinderGetNthWord = WordFinderGetNthWord,
        .WordGetAttributes = WordGetAttributes,
        .WordGetText = WordGetText,
        .WordGetNumSlots = WordGetNumSlots,
        .WordGetSlots = WordGetSlots,
        .WordGetCharQuad = WordGetCharQuad,
        .WordGetNumChars = WordGetNumChars,
        .WordGetCharStyle = WordGetCharStyle,
        .WordGetStyleTransitions = WordGetStyleTransitions,
        .StyleGetFont = StyleGetFont,
        .StyleGetFontSize = StyleGetFontSize,
        .FontGetName = FontGetName,
        .DocGetNameTree = DocGetNameTree,
        .NameTreeLookup = NameTreeLookup,
        .DocGetBookmarkRoot = DocGetBookmarkRoot,
        .BookmarkGetFirstChild = BookmarkGetFirstChild,
        .BookmarkGetNext = BookmarkGetNext,
        .BookmarkIsValid = BookmarkIsValid,
        .BookmarkGetTitle = BookmarkGetTitle,
        .BookmarkGetAction = BookmarkGetAction,
        .ActionIsValid = ActionIsValid,
        .ActionGetSubtype = ActionGetSubtype,
        .ActionGetDestination = ActionGetDestination,
        .ActionGetCosObject = ActionGetCosObject,
        .DestFromArray = DestFromArray,
        .DestResolve = DestResolve,
        .DestIsValid = DestIsValid,
        .DestGetPageIndex = DestGetPageIndex,
        .DocFindPageForLabel = DocFindPageForLabel,
        .DocGetPageLabel = DocGetPageLabel,
    };
    return table;
}

}  // namespace host
