// The fonts a word finder has met, and their names as the document stores
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/host/MupdfContext.h"
#include "platform/sdk/HostTypes.h"

namespace host {
class FontRegistry;
}

namespace sdk {
struct FontRecord {
    host::FontRegistry* registry;
    host::MupdfPtr<fz_font> font;
    // A page whose resources name the font, where its name is looked up.
    std::int32_t pageIndex;
    std::optional<std::string> name;
};
}  // namespace sdk

namespace host {

// MuPDF keeps only the first 31 bytes of a font's name, so the full name,
// subset tag included, is read from the /BaseFont of the font dictionary
// that produced the font. That look-up walks a page's resources, which a
// search rarely needs, so it happens on the first request for a name.
class FontRegistry {
public:
    explicit FontRegistry(pdf_document* document) : document_(document) {}
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // The record of font, made on first sight on the page pageIndex.
    const sdk::FontRecord* Find(fz_font* font, std::int32_t pageIndex);
    const std::string& Name(const sdk::FontRecord& record);

private:
    void NamePageFonts(std::int32_t pageIndex);

    pdf_document* document_;
    // Records keep their addresses: they are the font handles.
    std::unordered_map<const fz_font*, sdk::FontRecord> records_;
};

}  // namespace host
