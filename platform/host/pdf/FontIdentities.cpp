#include "platform/host/pdf/FontIdentities.h"

#include <set>
#include <utility>
#include <vector>

namespace host {
namespace {

struct FoundFont {
    MupdfPtr<pdf_font_desc> description;
    FontIdentity identity;
};

// Collects the fonts of a resource dictionary and of the forms and tiling
// patterns it holds.
class ResourceFontWalker {
public:
    explicit ResourceFontWalker(pdf_document* document) : document_(document) {}

    std::vector<FoundFont> Walk(pdf_obj* resources) {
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
            pdf_obj* key = Guarded([&]() noexcept { return pdf_dict_get_key(ctx, fonts, i); });
            pdf_obj* font = Guarded([&]() noexcept { return pdf_dict_get_val(ctx, fonts, i); });
            AddFont(resources, key, font);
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

    void AddFont(pdf_obj* resources, pdf_obj* key, pdf_obj* fontObject) {
        fz_context* ctx = Mupdf();
        FontIdentity identity;
        const char* baseFont = nullptr;
        const char* resourceName = nullptr;
        Guarded([&]() noexcept {
            identity.object = pdf_to_num(ctx, fontObject);
            if (identity.object == 0) {
                identity.object = pdf_obj_parent_num(ctx, fontObject);
                resourceName = pdf_to_name(ctx, key);
            }
            baseFont = pdf_dict_get_name(ctx, fontObject, PDF_NAME(BaseFont));
        });
        // Loading a font the page has just been run with finds MuPDF's cached
        // copy, and with it the very fz_font its characters carry.
        MupdfPtr<pdf_font_desc> description;
        try {
            Guarded(
                [&]() noexcept { description.reset(pdf_load_font(ctx, document_, resources, fontObject)); });
        } catch (const sdk::HostError&) {
            return;  // a font MuPDF cannot load has no characters to name
        }
        if (resourceName != nullptr) {
            identity.resourceName = resourceName;
        }
        identity.name =
            baseFont != nullptr && *baseFont != '\0' ? baseFont : fz_font_name(ctx, description->font);
        found_.push_back({std::move(description), std::move(identity)});
    }

    pdf_document* document_;
    std::set<int> visited_;
    std::vector<FoundFont> found_;
};

}  // namespace

const FontIdentity* FontIdentities::Find(const fz_font* font) const {
    const auto position = known_.find(font);
    return position != known_.end() ? &position->second.identity : nullptr;
}

void FontIdentities::LearnPage(pdf_obj* pageObject) {
    std::vector<FoundFont> found;
    try {
        pdf_obj* resources = Guarded(
            [&]() noexcept { return pdf_dict_get_inheritable(Mupdf(), pageObject, PDF_NAME(Resources)); });
        found = ResourceFontWalker(document_).Walk(resources);
    } catch (const sdk::HostError&) {
        return;
    }
    // The first dictionary found for a font names it, and keeps naming it.
    for (FoundFont& entry : found) {
        Add(entry.description->font, std::move(entry.identity));
    }
}

const FontIdentity& FontIdentities::AddUnnamed(fz_font* font) {
    Add(font, {0, {}, fz_font_name(Mupdf(), font)});
    return known_.at(font).identity;
}

void FontIdentities::Add(fz_font* font, FontIdentity identity) {
    if (!known_.contains(font)) {
        known_.emplace(font, Known{MupdfPtr<fz_font>(fz_keep_font(Mupdf(), font)), std::move(identity)});
    }
}

}  // namespace host
