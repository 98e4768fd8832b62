// Reads the text of pages of one copy of a document, on the thread that
// owns that copy.
#pragma once

#include <cstdint>

#include "platform/host/pdf/FontIdentities.h"
#include "platform/host/pdf/MupdfContext.h"
#include "platform/host/pdf/PageText.h"

namespace host {

class PageTextReader {
public:
    explicit PageTextReader(MupdfPtr<pdf_document> document);

    // Runs the page's own content, not its annotations, into MuPDF's
    // structured text with the default options: ligatures split into
    // letters, white space as spaces, gaps turned into spaces, images left
    // out. Raises sdk::HostError with kErrorBadPage for a page MuPDF cannot
    // find or run, whose object or content streams the file lacks, or whose
    // content has errors MuPDF read past (counted on the cookie), so that no
    // damaged page passes for a blank one. Setting cookie->abort cuts the
    // run short. The text
    // replaces what text held, in its buffers.
    void Read(std::int32_t pageIndex, fz_cookie* cookie, PageText& text);

private:
    MupdfPtr<pdf_document> document_;
    FontIdentities fonts_;
};

}  // namespace host
