#include "platform/host/FontRegistry.h"

#include <set>
#include <utility>
#include <vector>

namespace host {
namespace {

struct NamedFont {
    const fz_font* font;
    std::string baseFont;
};

// Collects the fonts of a resource dictionary and of the forms and tiling
// patterns it holds, each with its /BaseFont.
class ResourceFontWalker {
public:
    explicit ResourceFontWalker(pdf_document* document) : document_(document) {}

    std::vector<NamedFont> Walk(pdf_obj* resources) {
        Visit(resources, 0);
        return std::move(found_);
    }

private:
    // Nesting deeper than this is a loop or a file nobody needs to search.
    static constexpr int kMaxDepth = 32;

    void Visit(pdf_obj* resources, int depth) {
        fz_context* ctx = Mupdf();
        if (depth > kMaxDepth || !FirstVisit(resources)) {
            return;
        }
        pdf_obj* fonts = Guarded([&]() noexcept { return pdf_dict_get(ctx, resources, PDF_NAME(Font)); });
        const int fontCount = Guarded([&]() noexcept { return pdf_dict_len(ctx, fonts); });
        for (int i = 0; i < fontCount; ++i) {
            AddFont(resources, Guarded([&]() noexcept { return pdf_dict_get_val(ctx, fonts, i); }));
        }
        for (pdf_obj* key : {PDF_NAME(XObject), PDF_NAME(Pattern)}) {
            pdf_obj* children = Guarded([&]() noexcept { return pdf_dict_get(ctx, resources, key); });
            const int childCount = Guarded([&]() noexcept { return pdf_dict_len(ctx, children); });
            for (int i = 0; i < childCount; ++i) {
                pdf_obj* child = Guarded([&]() noexcept { return pdf_dict_get_val(ctx, children, i); });
                if (FirstVisit(child)) {
                    Visit(Guarded([&]() noexcept { return pdf_dict_get(ctx, child, PDF_NAME(Resources)); }),
                          depth + 1);
                }
            }
        }
    }

    // Objects shared by several forms are walked once; direct objects cannot
    // be told apart and are walked each time, within kMaxDepth.
    bool FirstVisit(pdf_obj* object) {
        if (object == nullptr) {
            return false;
        }
        const int number = Guarded([&]() noexcept { return pdf_to_num(Mupdf(), object); });
        return number <= 0 || visited_.insert(number).second;
    }

    void AddFont(pdf_obj* resources, pdf_obj* fontObject) {
        fz_context* ctx = Mupdf();
        const char* baseFont =
            Guarded([&]() noexcept { return pdf_dict_get_name(ctx, fontObject, PDF_NAME(BaseFont)); });
        if (baseFont == nullptr || *baseFont == '\0') {
            return;
        }
        // Loading a font the page has just been run with finds MuPDF's cached
        // copy, and with it the very fz_font its characters carry.
        MupdfPtr<pdf_font_desc> description;
        try {
            Guarded(
                [&]() noexcept { description.reset(pdf_load_font(ctx, document_, resources, fontObject)); });
        } catch (const sdk::HostError&) {
            return;  // a font MuPDF cannot load has no characters to name
        }
        found_.push_back({description->font, baseFont});
    }

    pdf_document* document_;
    std::set<int> visited_;
    std::vector<NamedFont> found_;
};

}  // namespace

const sdk::FontRecord* FontRegistry::Find(fz_font* font, std::int32_t pageIndex) {
    auto position = records_.find(font);
    if (position == records_.end()) {
        MupdfPtr<fz_font> kept(fz_keep_font(Mupdf(), font));
        position =
            records_.emplace(font, sdk::FontRecord{this, std::move(kept), pageIndex, std::nullopt}).first;
    }
    return &position->second;
}

const std::string& FontRegistry::Name(const sdk::FontRecord& record) {
    if (!record.name) {
        try {
            NamePageFonts(record.pageIndex);
        } catch (const sdk::HostError&) {
            // Resources MuPDF cannot read leave the name to the fallback below.
        }
    }
    sdk::FontRecord& entry = records_.at(record.font.get());
    if (!entry.name) {
        // Not named by the page's resources (for example a font dropped from
        // MuPDF's cache and loaded anew, or a Type 3 font without /BaseFont):
        // MuPDF's own, possibly shortened name.
        entry.name = fz_font_name(Mupdf(), entry.font.get());
    }
    return *entry.name;
}

void FontRegistry::NamePageFonts(std::int32_t pageIndex) {
    fz_context* ctx = Mupdf();
    pdf_obj* resources = Guarded([&]() noexcept {
        return pdf_dict_get_inheritable(ctx, pdf_lookup_page_obj(ctx, document_, pageIndex),
                                        PDF_NAME(Resources));
    });
    for (NamedFont& named : ResourceFontWalker(document_).Walk(resources)) {
        const auto position = records_.find(named.font);
        if (position != records_.end() && !position->second.name) {
            position->second.name = std::move(named.baseFont);
        }
    }
}

}  // namespace host
