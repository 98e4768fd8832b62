/*
 * Turns one page of a PDF into flat lists of characters, line ends and fonts. Read finds the page
 * object, refuses it if its content is gone, runs its content streams through a text device into a
 * structured page, and then walks that page's blocks, lines and characters into the caller's
 * buffers. A font table made for each call numbers the page's fonts, while the font identities it
 * draws on last as long as the reader. The page checks and the run come before the caller's text
 * is touched, so a page refused there leaves it unchanged.
 */
#include "platform/host/pdf/PageTextReader.h"

#include <utility>
#include <vector>

#include "platform/host/pdf/Documents.h"

namespace host {
namespace {

DeviceQuad ToDeviceQuad(const fz_quad& q) {
    return {q.ul.x, q.ul.y, q.ur.x, q.ur.y, q.ll.x, q.ll.y, q.lr.x, q.lr.y};
}

Transform ToTransform(const fz_matrix& m) {
    return {m.a, m.b, m.c, m.d, m.e, m.f};
}

// The fonts of one page as it is read, each numbered in the order the
// page's text first uses it.
class PageFontTable {
public:
    PageFontTable(FontIdentities& identities, pdf_obj* pageObject, std::vector<FontIdentity>& fonts)
        : identities_(identities), pageObject_(pageObject), fonts_(fonts) {}

    // Fonts are told apart by pointer. A new one takes the current size of fonts_ as its number,
    // so with fonts_ empty at the start, fonts A, B, A give 0, 1, 0.
    std::uint32_t IndexOf(fz_font* font) {
        for (const auto& [known, index] : indices_) {
            if (known == font) {
                return index;
            }
        }
        const auto index = static_cast<std::uint32_t>(fonts_.size());
        fonts_.push_back(Identify(font));
        indices_.emplace_back(font, index);
        return index;
    }

private:
    // Learns the page's fonts on the first miss only; later misses go straight to AddUnnamed, so a
    // page is walked once at most.
    const FontIdentity& Identify(fz_font* font) {
        const FontIdentity* identity = identities_.Find(font);
        if (identity == nullptr && !walked_) {
            walked_ = true;
            identities_.LearnPage(pageObject_);
            identity = identities_.Find(font);
        }
        return identity != nullptr ? *identity : identities_.AddUnnamed(font);
    }

    FontIdentities& identities_;
    pdf_obj* pageObject_;
    std::vector<FontIdentity>& fonts_;
    std::vector<std::pair<const fz_font*, std::uint32_t>> indices_;
    bool walked_ = false;
};

// Must skip the same blocks as the copying loop in Read, which reserves exactly this many
// characters.
std::size_t CountChars(const fz_stext_page& text) {
    std::size_t count = 0;
    for (const fz_stext_block* block = text.first_block; block != nullptr; block = block->next) {
        if (block->type == FZ_STEXT_BLOCK_TEXT) {
            for (const fz_stext_line* line = block->u.t.first_line; line != nullptr; line = line->next) {
                for (const fz_stext_char* ch = line->first_char; ch != nullptr; ch = ch->next) {
                    ++count;
                }
            }
        }
    }
    return count;
}

// Whether every content stream the page names is in the file. A page
// without /Contents is a blank page; one whose streams a damaged or cut file
// has lost would read as blank too, and must not.
bool ContentsPresent(fz_context* ctx, pdf_obj* contents) noexcept {
    // An empty array passes, as a blank page; a single entry that is not a stream fails the whole
    // page.
    if (pdf_is_array(ctx, contents)) {
        for (int index = 0; index < pdf_array_len(ctx, contents); ++index) {
            if (!pdf_is_stream(ctx, pdf_array_get(ctx, contents, index))) {
                return false;
            }
        }
        return true;
    }
    // A null written directly counts as no contents. A reference that resolves to null points at a
    // lost object, so it goes on to the stream test and fails.
    return contents == nullptr || (!pdf_is_indirect(ctx, contents) && pdf_is_null(ctx, contents)) ||
           pdf_is_stream(ctx, contents);
}

// Raises for a page whose object or content the file has lost.
void CheckPagePresent(pdf_obj* page) {
    fz_context* ctx = Mupdf();
    // Tested before /Contents is looked up, because a lookup in something other than a dictionary
    // finds nothing and would pass for a blank page.
    const bool isPage = Guarded([&]() noexcept { return pdf_is_dict(ctx, page) != 0; }, sdk::kErrorBadPage);
    if (!isPage) {
        throw sdk::HostError(sdk::kErrorBadPage, "the page is missing from the file");
    }
    const bool present =
        Guarded([&]() noexcept { return ContentsPresent(ctx, pdf_dict_get(ctx, page, PDF_NAME(Contents))); },
                sdk::kErrorBadPage);
    if (!present) {
        throw sdk::HostError(sdk::kErrorBadPage, "its content stream is missing from the file");
    }
}

}  // namespace

PageTextReader::PageTextReader(MupdfPtr<pdf_document> document)
    : document_(std::move(document)), fonts_(document_.get()) {}

void PageTextReader::Read(std::int32_t pageIndex, fz_cookie* cookie, PageText& text) {
    fz_context* ctx = Mupdf();
    pdf_obj* page = FindPageObject(document_.get(), pageIndex);
    CheckPagePresent(page);
    // MuPDF counts the errors it reads past in a content stream on the cookie.
    const int errorsBefore = cookie != nullptr ? cookie->errors : 0;
    // Declared outside the guarded call so that whatever was created before a failing step is
    // still released, in reverse order: processor, device, then the page they write to.
    MupdfPtr<fz_stext_page> structured;
    MupdfPtr<fz_device> device;
    MupdfPtr<pdf_processor> processor;
    fz_matrix deviceToUser = fz_identity;
    // What running a loaded page does for a text device, which has no use
    // for colour spaces and transparency groups, without loading the page.
    Guarded(
        [&]() noexcept {
            fz_rect userBox;
            fz_matrix userToDevice;
            pdf_page_obj_transform(ctx, page, &userBox, &userToDevice);
            deviceToUser = fz_invert_matrix(userToDevice);
            structured.reset(fz_new_stext_page(ctx, fz_transform_rect(userBox, userToDevice)));
            const fz_stext_options options{};
            device.reset(fz_new_stext_device(ctx, structured.get(), &options));
            processor.reset(
                pdf_new_run_processor(ctx, device.get(), userToDevice, "View", nullptr, nullptr, cookie));
            pdf_process_contents(ctx, processor.get(), document_.get(),
                                 pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)),
                                 pdf_dict_get(ctx, page, PDF_NAME(Contents)), cookie);
            // The processor feeds the device, so it is closed first; closing finishes pending
            // output, which merely dropping them would not.
            pdf_close_processor(ctx, processor.get());
            fz_close_device(ctx, device.get());
        },
        sdk::kErrorBadPage);
    processor.reset();
    device.reset();
    // Compared with the count on entry because a cookie may arrive with errors from earlier work:
    // 2 before and 2 after passes, 3 after is refused.
    if (cookie != nullptr && cookie->errors > errorsBefore) {
        throw sdk::HostError(sdk::kErrorBadPage, "its content stream is damaged");
    }

    text.deviceToUser = ToTransform(deviceToUser);
    text.chars.clear();
    text.lineEnds.clear();
    text.fonts.clear();
    text.chars.reserve(CountChars(*structured));
    PageFontTable fonts(fonts_, page, text.fonts);
    const fz_font* lastFont = nullptr;
    std::uint32_t lastIndex = 0;
    for (const fz_stext_block* block = structured->first_block; block != nullptr; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT) {
            continue;
        }
        for (const fz_stext_line* line = block->u.t.first_line; line != nullptr; line = line->next) {
            for (const fz_stext_char* ch = line->first_char; ch != nullptr; ch = ch->next) {
                // Neighbouring characters mostly share a font, so the table is searched only on a
                // change. The empty test forces a lookup for the first character even if its font
                // is null, which would otherwise match lastFont and use index 0 with no entry
                // behind it.
                if (ch->font != lastFont || text.chars.empty()) {
                    lastFont = ch->font;
                    lastIndex = fonts.IndexOf(ch->font);
                }
                // A negative code is no character, so the replacement character stands in and
                // keeps the quad. The mask below drops the colour's top byte: 0xFF336699 becomes
                // 0x336699.
                const char32_t c = ch->c >= 0 ? static_cast<char32_t>(ch->c) : U'\uFFFD';
                text.chars.push_back({c, ToDeviceQuad(ch->quad), lastIndex, ch->size,
                                      static_cast<std::uint32_t>(ch->color) & 0xFFFFFFu});
            }
            // Each end is one past the line's last character, counted over the page: lines of 5
            // and 3 characters give 5 and 8. An empty line repeats the previous end.
            text.lineEnds.push_back(static_cast<std::uint32_t>(text.chars.size()));
        }
    }
}

}  // namespace host
