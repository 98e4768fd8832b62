/*
 * Walks a PDF's own objects through MuPDF to answer questions about named destinations, outlines,
 * actions and page labels. A usual path starts at the catalogue, steps along outline items, takes
 * an item's action and the action's destination, resolves that to an explicit array and reads a
 * page index from it. Handles are plain casts of MuPDF objects, so the functions share no state
 * and later calls depend only on the document staying open. MuPDF work runs in noexcept lambdas
 * under Guarded, while C++ objects with destructors are kept outside them. Structure that is
 * absent or of the wrong type mostly reads as null, false, -1 or empty text.
 */
#include "platform/host/pdf/DocumentStructure.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "platform/host/base/Host.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/pdf/CosObjects.h"
#include "platform/host/pdf/Documents.h"
#include "platform/host/pdf/MupdfContext.h"
#include "platform/host/pdf/PageLabels.h"

namespace host {
namespace {

// The handles point to const records, and reinterpret_cast cannot drop const, so the pointee type
// is rebuilt without it and const_cast goes first. A null handle stays null.
template <typename Handle>
pdf_obj* Object(Handle handle) {
    return reinterpret_cast<pdf_obj*>(
        const_cast<std::remove_const_t<std::remove_pointer_t<Handle>>*>(handle));
}

// The way back from Object. It takes no reference, so making a handle does not prolong the
// object's life.
template <typename Handle>
Handle As(pdf_obj* object) {
    return reinterpret_cast<Handle>(object);
}

pdf_obj* Catalog(sdk::Document document) {
    pdf_document* pdf = document->get();
    return Guarded(
        [pdf]() noexcept { return pdf_dict_get(Mupdf(), pdf_trailer(Mupdf(), pdf), PDF_NAME(Root)); });
}

// The view borrows the string's bytes from the object. The length is passed along because a PDF
// string may contain zero bytes, at which a C string would end.
std::string_view StringBytes(pdf_obj* object) {
    fz_context* ctx = Mupdf();
    return {pdf_to_str_buf(ctx, object), pdf_to_str_len(ctx, object)};
}

// The object itself rather than a reference to it, so that one object has
// one handle however it was reached.
pdf_obj* Resolved(pdf_obj* object) noexcept {
    return pdf_resolve_indirect_chain(Mupdf(), object);
}

// A name to look up: the bytes a file stores it as, and the text (UTF-8) it
// stands for. Producers store the same text in different encodings, so a
// key matches on either.
struct LookupKey {
    std::string_view bytes;
    const char* text;
};

// Bytes are compared first, then the decoded text. For example, "é" may be stored as the single
// byte E9 or as FE FF 00 E9; the bytes differ, but both decode to the UTF-8 bytes C3 A9 and so
// match. Keys that are not strings never match.
bool KeyMatches(pdf_obj* key, const LookupKey& wanted) noexcept {
    fz_context* ctx = Mupdf();
    return pdf_is_string(ctx, key) &&
           (StringBytes(key) == wanted.bytes || std::strcmp(pdf_to_text_string(ctx, key), wanted.text) == 0);
}

// The nodes of a tree walk. Name trees come from the file and may loop, so
// each node is visited once. Declared outside MuPDF's error frames, whose
// errors skip destructors.
struct TreeWalk {
    std::vector<pdf_obj*> pending;
    std::unordered_set<pdf_obj*> visited;
};

// Searches a whole name tree, leaves in their order. Kids are not narrowed
// by their limits: limits order keys by their bytes, and a key may be held
// in another encoding than the one looked for.
pdf_obj* FindInNameTree(pdf_obj* root, const LookupKey& key, TreeWalk& walk) noexcept {
    fz_context* ctx = Mupdf();
    // Starting afresh lets a TreeWalk be used again. A null root is harmless: it fails the
    // dictionary test below and the search ends with null.
    walk.pending.assign(1, root);
    walk.visited.clear();
    while (!walk.pending.empty()) {
        pdf_obj* node = Resolved(walk.pending.back());
        walk.pending.pop_back();
        // The visited set holds resolved objects, so two references to one node count as the same
        // node and a loop ends here.
        if (!pdf_is_dict(ctx, node) || !walk.visited.insert(node).second) {
            continue;
        }
        pdf_obj* names = pdf_dict_get(ctx, node, PDF_NAME(Names));
        const int length = pdf_array_len(ctx, names);
        // Names holds keys and values in turn. The bound index + 1 < length leaves out a last key
        // without a value: with length 5, only the keys at 0 and 2 are tried.
        for (int index = 0; index + 1 < length; index += 2) {
            if (KeyMatches(pdf_array_get(ctx, names, index), key)) {
                return pdf_array_get(ctx, names, index + 1);
            }
        }
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        // Kids are pushed last to first because the stack pops from its end: for [A, B, C], A is
        // searched next, with everything below it, before B. If a key occurs twice, the first in
        // leaf order wins.
        for (int index = pdf_array_len(ctx, kids) - 1; index >= 0; --index) {
            walk.pending.push_back(pdf_array_get(ctx, kids, index));
        }
    }
    return nullptr;
}

// A named destination: the "Dests" name tree first, then the catalogue's
// older /Dests dictionary, whose keys are names.
pdf_obj* FindDestination(pdf_document* document, const LookupKey& key, TreeWalk& walk) noexcept {
    fz_context* ctx = Mupdf();
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, document), PDF_NAME(Root));
    pdf_obj* value = FindInNameTree(
        pdf_dict_get(ctx, pdf_dict_get(ctx, root, PDF_NAME(Names)), PDF_NAME(Dests)), key, walk);
    return value != nullptr ? value : pdf_dict_gets(ctx, pdf_dict_get(ctx, root, PDF_NAME(Dests)), key.text);
}

// The value under key in a tree DocGetNameTree gave out. Only the document's
// destinations have the older dictionary to fall back on.
pdf_obj* LookUp(pdf_obj* tree, const char* key, TreeWalk& walk) noexcept {
    fz_context* ctx = Mupdf();
    // The caller's key serves as both raw bytes and UTF-8 text, as its encoding in the file is not
    // known here.
    const LookupKey wanted{key, key};
    pdf_obj* node = Resolved(tree);
    if (pdf_document* document = pdf_get_bound_document(ctx, node)) {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, document), PDF_NAME(Root));
        pdf_obj* destinationsTree =
            pdf_dict_get(ctx, pdf_dict_get(ctx, root, PDF_NAME(Names)), PDF_NAME(Dests));
        // The comparison is by pointer, so both sides must be resolved first. The older dictionary
        // is tested too, since DocGetNameTree may have given it out and its entries are direct
        // ones that a search of Names and Kids would not find.
        if (node == Resolved(destinationsTree) ||
            node == Resolved(pdf_dict_get(ctx, root, PDF_NAME(Dests)))) {
            return FindDestination(document, wanted, walk);
        }
    }
    return FindInNameTree(node, wanted, walk);
}

// Returns the full length without the terminator, even when the copy is cut short. "Title" with a
// size of 4 writes "Tit" and a terminator and returns 5, so a caller can ask with a null buffer
// and then allocate the result plus one.
std::size_t CopyText(std::string_view text, char* buffer, std::size_t size) {
    if (buffer != nullptr && size > 0) {
        const std::size_t copied = std::min(text.size(), size - 1);
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
    }
    return text.size();
}

}  // namespace

sdk::NameTree DocGetNameTree(sdk::Document document, const char* name) {
    if (document == nullptr || name == nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "no document");
    }
    // Fetched before the lambda below, not in it: Catalog has its own Guarded call, and an
    // exception leaving a noexcept lambda would end the program.
    pdf_obj* catalog = Catalog(document);
    return As<sdk::NameTree>(Guarded([catalog, name]() noexcept {
        fz_context* ctx = Mupdf();
        pdf_obj* tree = pdf_dict_gets(ctx, pdf_dict_get(ctx, catalog, PDF_NAME(Names)), name);
        // Only "Dests" has an older place to look, and only when the name tree is missing or not a
        // dictionary. The result may still be an indirect reference, which LookUp resolves.
        if (!pdf_is_dict(ctx, tree) && std::strcmp(name, "Dests") == 0) {
            tree = pdf_dict_get(ctx, catalog, PDF_NAME(Dests));
        }
        return pdf_is_dict(ctx, tree) ? tree : nullptr;
    }));
}

sdk::CosObject NameTreeLookup(sdk::NameTree tree, const char* key) {
    if (tree == nullptr || key == nullptr) {
        return nullptr;
    }
    pdf_obj* root = Object(tree);
    TreeWalk walk;
    return ToHandle(Guarded([root, key, &walk]() noexcept { return LookUp(root, key, walk); }));
}

sdk::Bookmark DocGetBookmarkRoot(sdk::Document document) {
    if (document == nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "no document");
    }
    pdf_obj* catalog = Catalog(document);
    return As<sdk::Bookmark>(Guarded([catalog]() noexcept {
        // Resolving gives each outline item one handle, so a caller walking the outline can
        // compare handles to notice an item it has already met.
        pdf_obj* outlines = Resolved(pdf_dict_get(Mupdf(), catalog, PDF_NAME(Outlines)));
        return pdf_is_dict(Mupdf(), outlines) ? outlines : nullptr;
    }));
}

// Null when the item has no child. A null bookmark also gives null, as MuPDF finds no entries in a
// null object.
sdk::Bookmark BookmarkGetFirstChild(sdk::Bookmark bookmark) {
    pdf_obj* item = Object(bookmark);
    return As<sdk::Bookmark>(Guarded([item]() noexcept {
        pdf_obj* first = Resolved(pdf_dict_get(Mupdf(), item, PDF_NAME(First)));
        return pdf_is_dict(Mupdf(), first) ? first : nullptr;
    }));
}

sdk::Bookmark BookmarkGetNext(sdk::Bookmark bookmark) {
    pdf_obj* item = Object(bookmark);
    return As<sdk::Bookmark>(Guarded([item]() noexcept {
        pdf_obj* next = Resolved(pdf_dict_get(Mupdf(), item, PDF_NAME(Next)));
        return pdf_is_dict(Mupdf(), next) ? next : nullptr;
    }));
}

bool BookmarkIsValid(sdk::Bookmark bookmark) {
    pdf_obj* item = Object(bookmark);
    return item != nullptr && Guarded([item]() noexcept { return pdf_is_dict(Mupdf(), item) != 0; });
}

std::size_t BookmarkGetTitle(sdk::Bookmark bookmark, char16_t* buffer, std::size_t size) {
    pdf_obj* item = Object(bookmark);
    const char* title =
        Guarded([item]() noexcept { return pdf_dict_get_text_string(Mupdf(), item, PDF_NAME(Title)); });
    // Converted outside the Guarded call, because a MuPDF error there would skip the string's
    // destructor. Lengths from here on count UTF-16 units, not characters or bytes.
    const std::u16string text = Utf8ToUtf16(title != nullptr ? title : "");
    if (buffer != nullptr && size > 0) {
        // One unit is kept for the terminator: a title of 5 units with a size of 3 copies 2 and
        // still returns 5.
        const std::size_t copied = std::min(text.size(), size - 1);
        std::copy_n(text.data(), copied, buffer);
        buffer[copied] = u'\0';
    }
    return text.size();
}

// A dictionary under A wins over Dest. With only Dest, the handle returned is the outline item
// itself, so the action functions below must accept an object that has Dest but no S.
sdk::Action BookmarkGetAction(sdk::Bookmark bookmark) {
    pdf_obj* item = Object(bookmark);
    return As<sdk::Action>(Guarded([item]() noexcept -> pdf_obj* {
        fz_context* ctx = Mupdf();
        pdf_obj* action = pdf_dict_get(ctx, item, PDF_NAME(A));
        if (pdf_is_dict(ctx, action)) {
            return action;
        }
        // The item itself carries its destination; it reads as a GoTo action.
        return pdf_dict_get(ctx, item, PDF_NAME(Dest)) != nullptr ? item : nullptr;
    }));
}

bool ActionIsValid(sdk::Action action) {
    pdf_obj* object = Object(action);
    return object != nullptr && Guarded([object]() noexcept {
               fz_context* ctx = Mupdf();
               return pdf_is_dict(ctx, object) && (pdf_is_name(ctx, pdf_dict_get(ctx, object, PDF_NAME(S))) ||
                                                   pdf_dict_get(ctx, object, PDF_NAME(Dest)) != nullptr);
           });
}

// S decides when it is a name. Otherwise an object with Dest counts as "GoTo", which covers
// outline items given out as actions; with neither, the atom is that of the empty string.
sdk::Atom ActionGetSubtype(sdk::Action action) {
    pdf_obj* object = Object(action);
    const char* subtype = Guarded([object]() noexcept -> const char* {
        fz_context* ctx = Mupdf();
        pdf_obj* name = pdf_dict_get(ctx, object, PDF_NAME(S));
        if (pdf_is_name(ctx, name)) {
            return pdf_to_name(ctx, name);
        }
        return pdf_dict_get(ctx, object, PDF_NAME(Dest)) != nullptr ? "GoTo" : "";
    });
    return CoreTable().AtomFromString(subtype);
}

// The result may be a name, a string, a dictionary or an array, just as the file holds it.
// DestResolve turns it into an array, which DestIsValid and DestGetPageIndex need.
sdk::ViewDest ActionGetDestination(sdk::Action action) {
    pdf_obj* object = Object(action);
    return As<sdk::ViewDest>(Guarded([object]() noexcept {
        fz_context* ctx = Mupdf();
        pdf_obj* destination = pdf_dict_get(ctx, object, PDF_NAME(D));
        return destination != nullptr ? destination : pdf_dict_get(ctx, object, PDF_NAME(Dest));
    }));
}

sdk::CosObject ActionGetCosObject(sdk::Action action) {
    return ToHandle(Object(action));
}

sdk::ViewDest DestFromArray(sdk::Document, sdk::CosObject array) {
    pdf_obj* object = ToObject(array);
    return Guarded([object]() noexcept { return pdf_is_array(Mupdf(), object) != 0; })
               ? As<sdk::ViewDest>(object)
               : nullptr;
}

sdk::ViewDest DestResolve(sdk::ViewDest destination, sdk::Document document) {
    pdf_obj* object = Object(destination);
    if (object == nullptr || document == nullptr) {
        return nullptr;
    }
    pdf_document* pdf = document->get();
    TreeWalk walk;
    // Named destinations are found the way NameTreeLookup finds them, so a
    // bookmark and a "Dests" look-up agree on where a name leads.
    return As<sdk::ViewDest>(Guarded([object, pdf, &walk]() noexcept -> pdf_obj* {
        fz_context* ctx = Mupdf();
        pdf_obj* resolved = object;
        // Names and strings are looked up; an explicit array passes through unchanged. A name
        // serves as its own bytes and text, while a string is tried both as stored and as decoded.
        if (pdf_is_name(ctx, object)) {
            const char* name = pdf_to_name(ctx, object);
            resolved = FindDestination(pdf, {name, name}, walk);
        } else if (pdf_is_string(ctx, object)) {
            resolved = FindDestination(pdf, {StringBytes(object), pdf_to_text_string(ctx, object)}, walk);
        }
        // The value found may be the array itself or a dictionary holding it under D. Only this
        // one step is taken: a name that leads to another name gives null.
        if (pdf_is_dict(ctx, resolved)) {
            resolved = pdf_dict_get(ctx, resolved, PDF_NAME(D));
        }
        return pdf_is_array(ctx, resolved) ? resolved : nullptr;
    }));
}

bool DestIsValid(sdk::ViewDest destination) {
    pdf_obj* object = Object(destination);
    return object != nullptr && Guarded([object]() noexcept {
               fz_context* ctx = Mupdf();
               // Reading the element before the type test is harmless, since MuPDF returns null
               // for anything but an array. The first element is a page number or a page
               // dictionary.
               pdf_obj* page = pdf_array_get(ctx, object, 0);
               return pdf_is_array(ctx, object) && (pdf_is_int(ctx, page) || pdf_is_dict(ctx, page));
           });
}

std::int32_t DestGetPageIndex(sdk::ViewDest destination, sdk::Document document) {
    pdf_obj* object = Object(destination);
    pdf_document* pdf = document != nullptr ? document->get() : nullptr;
    return Guarded([object, pdf]() noexcept {
        fz_context* ctx = Mupdf();
        pdf_obj* page = pdf_array_get(ctx, object, 0);
        // A number is returned as it stands, unchecked against the page count, and needs no
        // document. A page dictionary can only be placed by searching the document's pages, so
        // without one the answer is -1.
        if (pdf_is_int(ctx, page)) {
            return static_cast<std::int32_t>(pdf_to_int(ctx, page));
        }
        if (pdf == nullptr || !pdf_is_dict(ctx, page)) {
            return std::int32_t{-1};
        }
        return static_cast<std::int32_t>(pdf_lookup_page_number(ctx, pdf, page));
    });
}

// Unlike DocGetPageLabel, which raises on a null document, this answers -1. The labels are set up
// anew for each call.
std::int32_t DocFindPageForLabel(sdk::Document document, const char* label) {
    if (document == nullptr || label == nullptr) {
        return -1;
    }
    return PageLabels(document->get(), document->pageCount()).FindPage(label);
}

std::size_t DocGetPageLabel(sdk::Document document, std::int32_t pageIndex, char* buffer, std::size_t size) {
    if (document == nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "no document");
    }
    // The temporary PageLabels lives until the whole statement ends, so the label's text is still
    // there while CopyText copies it.
    return CopyText(PageLabels(document->get(), document->pageCount()).Label(pageIndex), buffer, size);
}

}  // namespace host
