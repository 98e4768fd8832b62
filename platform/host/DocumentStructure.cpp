/*
 * Answers a plug-in's questions about name trees, bookmarks, actions, destinations and page labels
 * by reading the PDF's own objects. The handles given out are MuPDF object pointers under another
 * type, borrowed from the document without a reference of their own, so they must not be used once
 * it is gone. A typical path runs from the bookmark root through children and siblings to an
 * action, then to its destination, through DestResolve and on to a page index. The code that
 * touches MuPDF runs in noexcept lambdas under Guarded and keeps to plain pointers and views,
 * because MuPDF raises errors by longjmp, which runs no destructors.
 */
#include "platform/host/DocumentStructure.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/host/CosObjects.h"
#include "platform/host/Documents.h"
#include "platform/host/Host.h"
#include "platform/host/MupdfContext.h"
#include "platform/host/PageLabels.h"
#include "platform/host/TextEncoding.h"

namespace host {
namespace {

// Name trees and outlines come from the file; a malformed one may loop or
// nest without end, so every walk stops after this many nodes.
constexpr int kMaximumNodes = 1 << 20;

// Handles may point to const types, and reinterpret_cast cannot remove const, hence the const_cast
// first. Object and As are exact inverses, and neither touches a reference count.
template <typename Handle>
pdf_obj* Object(Handle handle) {
    return reinterpret_cast<pdf_obj*>(const_cast<std::remove_const_t<std::remove_pointer_t<Handle>>*>(handle));
}

template <typename Handle>
Handle As(pdf_obj* object) {
    return reinterpret_cast<Handle>(object);
}

// The document must not be null; callers check that first.
pdf_obj* Catalog(sdk::Document document) {
    pdf_document* pdf = document->get();
    return Guarded([pdf]() noexcept { return pdf_dict_get(Mupdf(), pdf_trailer(Mupdf(), pdf), PDF_NAME(Root)); });
}

// The view points into the object's own storage, so it lasts no longer than the object. Anything
// but a string reads as empty.
std::string_view StringBytes(pdf_obj* object) {
    fz_context* ctx = Mupdf();
    return {pdf_to_str_buf(ctx, object), pdf_to_str_len(ctx, object)};
}

// Searches a name tree for a key given as the bytes of a PDF string. Names
// arrays hold key, value pairs; kids narrow the search by their limits.
pdf_obj* FindInNameTree(pdf_obj* root, std::string_view key) noexcept {
    fz_context* ctx = Mupdf();
    pdf_obj* node = root;
    for (int visited = 0; node != nullptr && visited < kMaximumNodes; ++visited) {
        pdf_obj* names = pdf_dict_get(ctx, node, PDF_NAME(Names));
        if (pdf_is_array(ctx, names)) {
            const int length = pdf_array_len(ctx, names);
            // The bound skips a last key that has no value beside it.
            for (int index = 0; index + 1 < length; index += 2) {
                if (StringBytes(pdf_array_get(ctx, names, index)) == key) {
                    return pdf_array_get(ctx, names, index + 1);
                }
            }
        }
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        pdf_obj* next = nullptr;
        const int count = pdf_array_len(ctx, kids);
        for (int index = 0; index < count && next == nullptr; ++index) {
            pdf_obj* kid = pdf_array_get(ctx, kids, index);
            pdf_obj* limits = pdf_dict_get(ctx, kid, PDF_NAME(Limits));
            // A kid without usable limits is entered as if it could hold the key. Otherwise the
            // comparison is by unsigned bytes, both ends included: limits (c) and (m) admit the
            // key "d". The first kid that fits is followed, and the search does not come back to
            // try its siblings.
            if (pdf_array_len(ctx, limits) < 2 ||
                (StringBytes(pdf_array_get(ctx, limits, 0)) <= key && key <= StringBytes(pdf_array_get(ctx, limits, 1)))) {
                next = kid;
            }
        }
        // A node listed as its own kid would otherwise be visited until the node limit runs out.
        if (next == node) {
            break;
        }
        node = next;
    }
    return nullptr;
}

// The value under key in the document's "Dests" name tree, else in the
// catalogue's older /Dests dictionary.
pdf_obj* LookUp(pdf_obj* tree, const char* key) noexcept {
    fz_context* ctx = Mupdf();
    pdf_obj* value = nullptr;
    pdf_obj* needle = nullptr;
    // The needle is assigned inside fz_try and read in fz_always, possibly after a longjmp.
    // Without fz_var the compiler may restore the earlier null there, and the string would leak.
    fz_var(needle);
    fz_var(value);
    fz_try(ctx) {
        // Keys in the tree are PDF text strings, so the UTF-8 key must first take that form for
        // its bytes to compare equal.
        needle = pdf_new_text_string(ctx, key);
        const bool isTree = pdf_dict_get(ctx, tree, PDF_NAME(Names)) != nullptr ||
                            pdf_dict_get(ctx, tree, PDF_NAME(Kids)) != nullptr;
        if (isTree) {
            value = FindInNameTree(tree, StringBytes(needle));
        }
        if (value == nullptr) {
            if (pdf_document* document = pdf_get_bound_document(ctx, tree)) {
                pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, document), PDF_NAME(Root));
                // The older dictionary is keyed by PDF names, so it is asked for the key as given,
                // not for the needle.
                value = pdf_dict_gets(ctx, pdf_dict_get(ctx, root, PDF_NAME(Dests)), key);
            } else if (!isTree) {
                value = pdf_dict_gets(ctx, tree, key);
            }
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, needle); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    // The value is borrowed from the document, so dropping the needle does not affect it. The
    // return stands outside fz_try because leaving that block early would upset MuPDF's exception
    // stack.
    return value;
}

// Gives the full length without the terminator, even when less was copied, so a caller can measure
// with a null buffer and then allocate one more. With a size of 5, "section" is copied as "sect"
// and 7 is returned.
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
    pdf_obj* catalog = Catalog(document);
    return As<sdk::NameTree>(Guarded([catalog, name]() noexcept {
        fz_context* ctx = Mupdf();
        pdf_obj* tree = pdf_dict_gets(ctx, pdf_dict_get(ctx, catalog, PDF_NAME(Names)), name);
        // Older files keep destinations in a plain dictionary in the catalogue. It is handed out
        // as if it were a tree; LookUp recognises it by its lack of /Names and /Kids.
        if (!pdf_is_dict(ctx, tree) && std::strcmp(name, "Dests") == 0) {
            tree = pdf_dict_get(ctx, catalog, PDF_NAME(Dests));
        }
        return pdf_is_dict(ctx, tree) ? tree : nullptr;
    }));
}

sdk::CosObject NameTreeLookup(sdk::NameTree tree, const char* key) {
    // A null tree is what DocGetNameTree gives when the document has none, so it means "not found"
    // here and is no error.
    if (tree == nullptr || key == nullptr) {
        return nullptr;
    }
    pdf_obj* root = Object(tree);
    return ToHandle(Guarded([root, key]() noexcept { return LookUp(root, key); }));
}

sdk::Bookmark DocGetBookmarkRoot(sdk::Document document) {
    if (document == nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "no document");
    }
    pdf_obj* catalog = Catalog(document);
    return As<sdk::Bookmark>(Guarded([catalog]() noexcept {
        // The outline dictionary is the root itself and not a visible entry; the top-level
        // bookmarks start at its first child.
        pdf_obj* outlines = pdf_dict_get(Mupdf(), catalog, PDF_NAME(Outlines));
        return pdf_is_dict(Mupdf(), outlines) ? outlines : nullptr;
    }));
}

sdk::Bookmark BookmarkGetFirstChild(sdk::Bookmark bookmark) {
    pdf_obj* item = Object(bookmark);
    return As<sdk::Bookmark>(Guarded([item]() noexcept {
        // pdf_dict_get gives null for anything that is not a dictionary, so a null bookmark simply
        // has no child.
        pdf_obj* first = pdf_dict_get(Mupdf(), item, PDF_NAME(First));
        return pdf_is_dict(Mupdf(), first) ? first : nullptr;
    }));
}

sdk::Bookmark BookmarkGetNext(sdk::Bookmark bookmark) {
    pdf_obj* item = Object(bookmark);
    return As<sdk::Bookmark>(Guarded([item]() noexcept {
        pdf_obj* next = pdf_dict_get(Mupdf(), item, PDF_NAME(Next));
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
    const std::u16string text = Utf8ToUtf16(title != nullptr ? title : "");
    // The size counts UTF-16 units, not bytes, and includes the terminator: with 4, "Intro" is
    // copied as "Int" and 5 is returned.
    if (buffer != nullptr && size > 0) {
        const std::size_t copied = std::min(text.size(), size - 1);
        std::copy_n(text.data(), copied, buffer);
        buffer[copied] = u'\0';
    }
    return text.size();
}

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

// Accepts both forms BookmarkGetAction gives out: a real action with a subtype name in /S, and a
// bookmark item that carries /Dest.
bool ActionIsValid(sdk::Action action) {
    pdf_obj* object = Object(action);
    return object != nullptr && Guarded([object]() noexcept {
               fz_context* ctx = Mupdf();
               return pdf_is_dict(ctx, object) &&
                      (pdf_is_name(ctx, pdf_dict_get(ctx, object, PDF_NAME(S))) ||
                       pdf_dict_get(ctx, object, PDF_NAME(Dest)) != nullptr);
           });
}

sdk::Atom ActionGetSubtype(sdk::Action action) {
    pdf_obj* object = Object(action);
    const char* subtype = Guarded([object]() noexcept -> const char* {
        fz_context* ctx = Mupdf();
        pdf_obj* name = pdf_dict_get(ctx, object, PDF_NAME(S));
        if (pdf_is_name(ctx, name)) {
            return pdf_to_name(ctx, name);
        }
        // Keeps the promise made in BookmarkGetAction: an item with a bare destination reports
        // itself as GoTo.
        return pdf_dict_get(ctx, object, PDF_NAME(Dest)) != nullptr ? "GoTo" : "";
    });
    return CoreTable().AtomFromString(subtype);
}

sdk::ViewDest ActionGetDestination(sdk::Action action) {
    pdf_obj* object = Object(action);
    return As<sdk::ViewDest>(Guarded([object]() noexcept {
        fz_context* ctx = Mupdf();
        pdf_obj* destination = pdf_dict_get(ctx, object, PDF_NAME(D));
        // An action keeps its destination in /D, a bookmark item in /Dest. Either may be a name or
        // a string, which DestIsValid refuses, so the result should pass through DestResolve
        // first.
        return destination != nullptr ? destination : pdf_dict_get(ctx, object, PDF_NAME(Dest));
    }));
}

sdk::CosObject ActionGetCosObject(sdk::Action action) { return ToHandle(Object(action)); }

sdk::ViewDest DestFromArray(sdk::Document, sdk::CosObject array) {
    pdf_obj* object = ToObject(array);
    return Guarded([object]() noexcept { return pdf_is_array(Mupdf(), object) != 0; }) ? As<sdk::ViewDest>(object)
                                                                                       : nullptr;
}

sdk::ViewDest DestResolve(sdk::ViewDest destination, sdk::Document document) {
    pdf_obj* object = Object(destination);
    if (object == nullptr || document == nullptr) {
        return nullptr;
    }
    pdf_document* pdf = document->get();
    return As<sdk::ViewDest>(Guarded([object, pdf]() noexcept -> pdf_obj* {
        fz_context* ctx = Mupdf();
        pdf_obj* resolved = object;
        // A named destination may lead to a dictionary that wraps the array: /Intro can become <<
        // /D [5 0 R /Fit] >>, and the next step takes out [5 0 R /Fit]. An explicit array passes
        // through both steps unchanged.
        if (pdf_is_name(ctx, object) || pdf_is_string(ctx, object)) {
            resolved = pdf_lookup_dest(ctx, pdf, object);
        }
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
               pdf_obj* page = pdf_array_get(ctx, object, 0);
               // Only the first element is judged; the page it names need not exist in the
               // document.
               return pdf_is_array(ctx, object) && (pdf_is_int(ctx, page) || pdf_is_dict(ctx, page));
           });
}

std::int32_t DestGetPageIndex(sdk::ViewDest destination, sdk::Document document) {
    pdf_obj* object = Object(destination);
    pdf_document* pdf = document != nullptr ? document->get() : nullptr;
    return Guarded([object, pdf]() noexcept {
        fz_context* ctx = Mupdf();
        pdf_obj* page = pdf_array_get(ctx, object, 0);
        // A number is already a zero-based index and is passed on without comparing it with the
        // page count. A page object has to be looked up in the document, so without one the answer
        // is -1.
        if (pdf_is_int(ctx, page)) {
            return static_cast<std::int32_t>(pdf_to_int(ctx, page));
        }
        if (pdf == nullptr || !pdf_is_dict(ctx, page)) {
            return std::int32_t{-1};
        }
        return static_cast<std::int32_t>(pdf_lookup_page_number(ctx, pdf, page));
    });
}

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
    // The temporaries live until the end of the statement, so the text stays readable while
    // CopyText copies it.
    return CopyText(PageLabels(document->get(), document->pageCount()).Label(pageIndex), buffer, size);
}

}  // namespace host
