// Open PDF documents and their pages, behind the handles the model table
// gives out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/pdf/MupdfContext.h"
#include "platform/host/pdf/PageTextSource.h"
#include "platform/sdk/HostTypes.h"

namespace host {

// A box of a page in PDF user space (y up), normalised so that
// left <= right and bottom <= top.
struct UserBox {
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
};

// The passwords tried, in order, on a document that needs one, after the
// empty one. Given by a person for a run (lintel grep --password).
std::vector<std::string>& DocumentPasswords();

// Opens a PDF in the calling thread's context. Fails with sdk::HostError
// when the file is missing, is not a PDF MuPDF can read (MuPDF repairs what
// it can), or needs a password none of DocumentPasswords() opens.
MupdfPtr<pdf_document> OpenPdf(const std::string& path);

// The page count the root of the document's page tree claims (its /Count),
// raising sdk::HostError when the trailer cannot be read. Finding the root
// may parse a whole stream of objects, much of what opening a small file
// costs.
std::int64_t ClaimedPageCount(pdf_document* document);
// The same for the file at path, from a copy opened on the calling thread in
// a context of its own; for a thread of the host's that has none bound.
// None when the file does not open or its trailer cannot be read.
std::optional<std::int64_t> ClaimedPageCountOfFile(const std::string& path) noexcept;

// A PDF opened from a path, failing as OpenPdf does.
class PdfDocument {
public:
    explicit PdfDocument(std::string path);
    // Stops the text source reading ahead, and writes the pages it read to
    // the page-text cache; word finders still using it read on their own
    // from then on.
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    const std::string& path() const { return path_; }
    std::int32_t pageCount() const { return pageCount_; }
    pdf_document* get() const { return document_.get(); }
    // Made on first use.
    std::shared_ptr<PageTextSource> textSource();

private:
    std::int32_t CountPages();

    std::string path_;
    MupdfPtr<pdf_document> document_;
    // The page-text cache's entry, looked up as the document opens; the
    // text source takes it over.
    std::unique_ptr<DocumentTextCache> cache_;
    std::int32_t pageCount_ = 0;
    std::shared_ptr<PageTextSource> textSource_;
};

// One page of a document. Its geometry is read from its dictionary, and
// the page itself, whose loading reads its links and annotations, is
// loaded, only when asked for: a search whose text comes from the
// page-text cache needs neither, and would otherwise parse most of the
// file's objects for nothing.
class PdfPage {
public:
    // Raises sdk::HostError when the index is outside the document.
    PdfPage(const PdfDocument& document, std::int32_t index);

    std::int32_t index() const { return index_; }
    // The geometry raises sdk::HostError when the page's dictionary cannot
    // be found.
    // 0, 90, 180 or 270, rounded the way MuPDF displays the page.
    std::int32_t rotation() const { return geometry().rotation; }
    const UserBox& mediaBox() const { return geometry().mediaBox; }
    // The visible area: the crop box clipped to the media box.
    const UserBox& cropBox() const { return geometry().cropBox; }
    pdf_document* document() const { return document_.get(); }
    // Loads the page on first use, raising as LoadPage does.
    pdf_page* get() const;

private:
    struct Geometry {
        std::int32_t rotation = 0;
        UserBox mediaBox;
        UserBox cropBox;
    };
    const Geometry& geometry() const;

    MupdfPtr<pdf_document> document_;
    std::int32_t index_;
    mutable std::optional<Geometry> geometry_;
    mutable MupdfPtr<pdf_page> page_;
};

// Loads the page at index, raising sdk::HostError with kErrorBadPage when
// the document has no such page.
MupdfPtr<pdf_page> LoadPage(pdf_document* document, std::int32_t index);
// The dictionary of the page at index, which the document owns, raising as
// LoadPage does. Finding it costs a fraction of loading the page, which
// reads its links and annotations too.
pdf_obj* FindPageObject(pdf_document* document, std::int32_t index);

}  // namespace host

// The handles the model table gives out are these host objects.
namespace sdk {
struct DocumentRecord final : host::PdfDocument {
    using PdfDocument::PdfDocument;
};
struct PageRecord final : host::PdfPage {
    using PdfPage::PdfPage;
};
}  // namespace sdk
