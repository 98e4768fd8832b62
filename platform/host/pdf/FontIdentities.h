// What the fonts a document's pages are run with are in the document: the
// identities of the fz_font objects one thread's copy of the document gives.
#pragma once

#include <unordered_map>

#include "platform/host/pdf/MupdfContext.h"
#include "platform/host/pdf/PageText.h"

namespace host {

// MuPDF's characters name only their fz_font, which is private to the copy
// of the document that loaded it, and keeps only the first 31 bytes of the
// font's name. The font dictionary that produced a font is found by walking
// the resources of a page that uses it; that happens once per font.
class FontIdentities {
public:
    explicit FontIdentities(pdf_document* document) : document_(document) {}
    FontIdentities(const FontIdentities&) = delete;
    FontIdentities& operator=(const FontIdentities&) = delete;

    // Null for a font not met so far.
    const FontIdentity* Find(const fz_font* font) const;
    // Learns the fonts of the resources of pageObject, and of the forms and
    // tiling patterns they hold. Resources MuPDF cannot read teach nothing.
    void LearnPage(pdf_obj* pageObject);
    // A font the page's resources do not name (for example a font loaded
    // anew after MuPDF dropped it from its cache) goes by MuPDF's name.
    const FontIdentity& AddUnnamed(fz_font* font);

private:
    struct Known {
        // Kept, so that the address is never reused for another font.
        MupdfPtr<fz_font> font;
        FontIdentity identity;
    };

    void Add(fz_font* font, FontIdentity identity);

    pdf_document* document_;
    std::unordered_map<const fz_font*, Known> known_;
};

}  // namespace host
