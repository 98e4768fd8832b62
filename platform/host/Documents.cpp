/*
 * Opens PDF files and reads their pages' geometry. OpenPdf yields an unlocked document or raises
 * an error, and PdfDocument holds it with its page count and a text source made on first request.
 * Pages are reached by zero-based index, which is checked before MuPDF loads anything. PdfPage
 * then settles rotation and boxes once, so that its crop box is never empty and lies within the
 * media box.
 */
#include "platform/host/Documents.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

// Used when a page has no usable media box, as MuPDF does: US Letter.
constexpr UserBox kDefaultMediaBox{0, 0, 612, 792};

bool IsEmpty(const UserBox& box) {
    return box.right <= box.left || box.top <= box.bottom;
}

// A missing or malformed box reads as empty.
UserBox ReadBox(pdf_obj* pageObject, pdf_obj* key) {
    // Boxes may be inherited from the page tree. Their corners may come in either order, so they
    // are sorted below.
    const fz_rect rect = Guarded([&]() noexcept {
        pdf_obj* box = pdf_dict_get_inheritable(Mupdf(), pageObject, key);
        return pdf_array_len(Mupdf(), box) == 4 ? pdf_to_rect(Mupdf(), box) : fz_make_rect(0, 0, 0, 0);
    });
    return {std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1), std::max(rect.x0, rect.x1),
            std::max(rect.y0, rect.y1)};
}

// Boxes that do not meet give crossed edges, which IsEmpty recognises: 0..612 and 700..800 give
// left 700 and right 612.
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
    // -90 has become 270 here and stays 270; 350 gives 395 / 90 = 4, which % 4 turns into 0. An
    // angle halfway between, such as 45, rounds up to 90.
    return (rotation + 45) / 90 % 4 * 90;
}

void CheckPageIndex(pdf_document* document, std::int32_t index) {
    const std::int32_t count = Guarded([&]() noexcept { return pdf_count_pages(Mupdf(), document); });
    if (index < 0 || index >= count) {
        throw sdk::HostError(sdk::kErrorBadPage, "no page " + std::to_string(index));
    }
}

}  // namespace

MupdfPtr<pdf_document> OpenPdf(const std::string& path) {
    fz_context* ctx = Mupdf();
    MupdfPtr<fz_stream> file;
    // The stream pointer can be dropped on return, since the document keeps its own reference.
    Guarded([&]() noexcept { file.reset(fz_open_file(ctx, path.c_str())); }, sdk::kErrorFileOpen);
    MupdfPtr<pdf_document> document;
    Guarded([&]() noexcept { document.reset(pdf_open_document_with_stream(ctx, file.get())); },
            sdk::kErrorBadDocument);
    const bool locked = Guarded(
        [&]() noexcept {
            return pdf_needs_password(ctx, document.get()) != 0 &&
                   pdf_authenticate_password(ctx, document.get(), "") == 0;
        },
        sdk::kErrorBadDocument);
    if (locked) {
        throw sdk::HostError(sdk::kErrorBadDocument, "the document needs a password: " + path);
    }
    return document;
}

// The argument has been moved from by the time the file is opened, so the member is read instead;
// it must stay declared before document_.
PdfDocument::PdfDocument(std::string path) : path_(std::move(path)), document_(OpenPdf(path_)) {
    // A file whose page tree cannot be found fails here rather than on its
    // first page.
    pageCount_ =
        Guarded([&]() noexcept { return pdf_count_pages(Mupdf(), document_.get()); }, sdk::kErrorBadDocument);
}

PdfDocument::~PdfDocument() {
    // Others may still share the text source, so it is told to stop here instead of when its last
    // owner lets go.
    if (textSource_) {
        textSource_->StopReadingAhead();
    }
}

std::shared_ptr<PageTextSource> PdfDocument::textSource() {
    if (!textSource_) {
        textSource_ = std::make_shared<PageTextSource>(
            MupdfPtr<pdf_document>(pdf_keep_document(Mupdf(), document_.get())), path_, pageCount_);
    }
    return textSource_;
}

MupdfPtr<pdf_page> LoadPage(pdf_document* document, std::int32_t index) {
    CheckPageIndex(document, index);
    MupdfPtr<pdf_page> page;
    Guarded([&]() noexcept { page.reset(pdf_load_page(Mupdf(), document, index)); }, sdk::kErrorBadPage);
    return page;
}

// Unlike LoadPage, gives a borrowed object that the caller must not drop.
pdf_obj* FindPageObject(pdf_document* document, std::int32_t index) {
    CheckPageIndex(document, index);
    return Guarded([&]() noexcept { return pdf_lookup_page_obj(Mupdf(), document, index); },
                   sdk::kErrorBadPage);
}

PdfPage::PdfPage(const PdfDocument& document, std::int32_t index)
    : page_(LoadPage(document.get(), index)), index_(index) {
    pdf_obj* object = page_->obj;
    rotation_ = NormaliseRotation(Guarded([&]() noexcept {
        return pdf_to_int(Mupdf(), pdf_dict_get_inheritable(Mupdf(), object, PDF_NAME(Rotate)));
    }));
    mediaBox_ = ReadBox(object, PDF_NAME(MediaBox));
    if (IsEmpty(mediaBox_)) {
        mediaBox_ = kDefaultMediaBox;
    }
    // The media box must be final by now. A missing crop box reads as empty, stays empty after the
    // intersection and is replaced by the media box.
    cropBox_ = Intersect(ReadBox(object, PDF_NAME(CropBox)), mediaBox_);
    if (IsEmpty(cropBox_)) {
        cropBox_ = mediaBox_;
    }
}

}  // namespace host
