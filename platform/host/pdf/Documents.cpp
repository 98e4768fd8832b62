#include "platform/host/pdf/Documents.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/host/base/Files.h"

namespace host {
namespace {

// Used when a page has no usable media box, as MuPDF does: US Letter.
constexpr UserBox kDefaultMediaBox{0, 0, 612, 792};

bool IsEmpty(const UserBox& box) {
    return box.right <= box.left || box.top <= box.bottom;
}

// A missing or malformed box reads as empty.
UserBox ReadBox(pdf_obj* pageObject, pdf_obj* key) {
    const fz_rect rect = Guarded([&]() noexcept {
        pdf_obj* box = pdf_dict_get_inheritable(Mupdf(), pageObject, key);
        return pdf_array_len(Mupdf(), box) == 4 ? pdf_to_rect(Mupdf(), box) : fz_make_rect(0, 0, 0, 0);
    });
    return {std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1), std::max(rect.x0, rect.x1),
            std::max(rect.y0, rect.y1)};
}

UserBox Intersect(const UserBox& a, const UserBox& b) {
    return {std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
            std::min(a.top, b.top)};
}

// Any multiple of 90 in either direction; other angles round to the nearest
// quarter turn.
std::int32_t NormaliseRotation(std::int32_t degrees) {
    std::int32_t rotation = degrees % 360;
    if (rotation < 0) {
        rotation += 360;
    }
    return (rotation + 45) / 90 % 4 * 90;
}

// Past the last page MuPDF's own look-up fails; /Count, which MuPDF takes
// for the page count, may claim any number.
void CheckPageIndex(std::int32_t index) {
    if (index < 0) {
        throw sdk::HostError(sdk::kErrorBadPage, "no page " + std::to_string(index));
    }
}

// The nodes of a page tree walk, declared outside MuPDF's error frame, whose
// errors skip destructors.
struct PageTreeWalk {
    std::vector<pdf_obj*> pending;
    std::unordered_set<pdf_obj*> visited;
};

// A kid that is an inner node of the tree, told apart as MuPDF's page look-up does.
bool IsPageTreeNode(fz_context* ctx, pdf_obj* kid) noexcept {
    pdf_obj* type = pdf_dict_get(ctx, kid, PDF_NAME(Type));
    if (type != nullptr) {
        return pdf_name_eq(ctx, type, PDF_NAME(Pages)) != 0;
    }
    return pdf_dict_get(ctx, kid, PDF_NAME(Kids)) != nullptr &&
           pdf_dict_get(ctx, kid, PDF_NAME(MediaBox)) == nullptr;
}

// The leaves under the tree's root. Every other kid is a page, also one the
// file has lost, which then fails as a page that cannot be read. An inner
// node is walked once, so a loop or a node shared by many parents does not
// multiply the count.
std::int64_t CountPageTreeLeaves(pdf_document* document, PageTreeWalk& walk) noexcept {
    fz_context* ctx = Mupdf();
    pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, document), "Root/Pages");
    if (!pdf_is_dict(ctx, root)) {
        return 0;
    }
    std::int64_t leaves = 0;
    walk.pending.assign(1, root);
    while (!walk.pending.empty()) {
        pdf_obj* node = pdf_resolve_indirect_chain(ctx, walk.pending.back());
        walk.pending.pop_back();
        if (!walk.visited.insert(node).second) {
            continue;
        }
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        const int count = pdf_array_len(ctx, kids);
        for (int index = count - 1; index >= 0; --index) {
            pdf_obj* kid = pdf_array_get(ctx, kids, index);
            if (IsPageTreeNode(ctx, kid)) {
                walk.pending.push_back(kid);
            } else {
                ++leaves;
            }
        }
    }
    return leaves;
}

}  // namespace

MupdfPtr<pdf_document> OpenPdf(const std::string& path) {
    RequireRegularFile(path);
    fz_context* ctx = Mupdf();
    MupdfPtr<fz_stream> file;
    Guarded([&]() noexcept { file.reset(fz_open_file(ctx, path.c_str())); }, sdk::kErrorFileOpen);
    MupdfPtr<pdf_document> document;
    Guarded([&]() noexcept { document.reset(pdf_open_document_with_stream(ctx, file.get())); },
            sdk::kErrorBadDocument);
    const auto opens = [&](const std::string& password) {
        return Guarded(
            [&]() noexcept { return pdf_authenticate_password(ctx, document.get(), password.c_str()) != 0; },
            sdk::kErrorBadDocument);
    };
    const bool needsPassword = Guarded(
        [&]() noexcept { return pdf_needs_password(ctx, document.get()) != 0; }, sdk::kErrorBadDocument);
    const std::vector<std::string>& passwords = DocumentPasswords();
    const bool locked =
        needsPassword && !opens(std::string()) && std::none_of(passwords.begin(), passwords.end(), opens);
    if (locked) {
        throw sdk::HostError(sdk::kErrorBadDocument, "the document needs a password: " + path);
    }
    return document;
}

std::int64_t ClaimedPageCount(pdf_document* document) {
    return Guarded(
        [&]() noexcept {
            fz_context* ctx = Mupdf();
            return std::int64_t{
                pdf_to_int(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, document), "Root/Pages/Count"))};
        },
        sdk::kErrorBadDocument);
}

std::optional<std::int64_t> ClaimedPageCountOfFile(const std::string& path) noexcept {
    try {
        const ThreadContext context;
        // The copy goes before the context it was opened in.
        return ClaimedPageCount(OpenPdf(path).get());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

PdfDocument::PdfDocument(std::string path)
    : path_(std::move(path)), document_(OpenPdf(path_)), cache_(DocumentTextCache::ForDocument(path_)) {
    pageCount_ = CountPages();
    if (cache_) {
        cache_->SetPageCount(pageCount_);
    }
}

std::int32_t PdfDocument::CountPages() {
    // Counting walks every node and leaf of the page tree, which for most
    // files means parsing most of their objects. The count an entry of the
    // cache holds was made by the walk below from the same bytes; it is
    // taken when the tree's root claims as many pages, as sound files do.
    // What the root claims may have been read ahead with the entry.
    if (const std::optional<std::int32_t> cached = cache_ ? cache_->EntryPageCount() : std::nullopt) {
        const std::optional<std::int64_t> readAhead = cache_->ClaimedPageCount();
        const std::int64_t claimed = readAhead ? *readAhead : ClaimedPageCount(document_.get());
        if (claimed == *cached) {
            return *cached;
        }
    }
    // The pages the tree holds, not the /Count it claims: a file claiming two
    // billion pages must not keep a search going for hours. A file whose
    // tree cannot be read fails here rather than on its first page.
    PageTreeWalk walk;
    const std::int64_t leaves = Guarded([&]() noexcept { return CountPageTreeLeaves(document_.get(), walk); },
                                        sdk::kErrorBadDocument);
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(leaves, std::numeric_limits<std::int32_t>::max()));
}

PdfDocument::~PdfDocument() {
    if (textSource_) {
        textSource_->StopReadingAhead();
        textSource_->SaveCache();
    }
}

std::shared_ptr<PageTextSource> PdfDocument::textSource() {
    if (!textSource_) {
        textSource_ = std::make_shared<PageTextSource>(
            MupdfPtr<pdf_document>(pdf_keep_document(Mupdf(), document_.get())), path_, pageCount_,
            std::move(cache_));
    }
    return textSource_;
}

MupdfPtr<pdf_page> LoadPage(pdf_document* document, std::int32_t index) {
    CheckPageIndex(index);
    MupdfPtr<pdf_page> page;
    Guarded([&]() noexcept { page.reset(pdf_load_page(Mupdf(), document, index)); }, sdk::kErrorBadPage);
    return page;
}

pdf_obj* FindPageObject(pdf_document* document, std::int32_t index) {
    CheckPageIndex(index);
    return Guarded([&]() noexcept { return pdf_lookup_page_obj(Mupdf(), document, index); },
                   sdk::kErrorBadPage);
}

PdfPage::PdfPage(const PdfDocument& document, std::int32_t index)
    : document_(pdf_keep_document(Mupdf(), document.get())), index_(index) {
    CheckPageIndex(index);
    if (index >= document.pageCount()) {
        throw sdk::HostError(sdk::kErrorBadPage, "no page " + std::to_string(index));
    }
}

const PdfPage::Geometry& PdfPage::geometry() const {
    if (geometry_) {
        return *geometry_;
    }
    pdf_obj* object = FindPageObject(document_.get(), index_);
    Geometry geometry;
    geometry.rotation = NormaliseRotation(Guarded([&]() noexcept {
        return pdf_to_int(Mupdf(), pdf_dict_get_inheritable(Mupdf(), object, PDF_NAME(Rotate)));
    }));
    geometry.mediaBox = ReadBox(object, PDF_NAME(MediaBox));
    if (IsEmpty(geometry.mediaBox)) {
        geometry.mediaBox = kDefaultMediaBox;
    }
    geometry.cropBox = Intersect(ReadBox(object, PDF_NAME(CropBox)), geometry.mediaBox);
    if (IsEmpty(geometry.cropBox)) {
        geometry.cropBox = geometry.mediaBox;
    }
    return geometry_.emplace(geometry);
}

pdf_page* PdfPage::get() const {
    if (!page_) {
        page_ = LoadPage(document_.get(), index_);
    }
    return page_.get();
}

}  // namespace host
