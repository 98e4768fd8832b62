/*
 * Extracts the words of a page through MuPDF's structured text and keeps one list per acquired
 * page. AcquireWordList has BuildPageWords make a missing list, which runs the page into a text
 * device and feeds the characters line by line to a WordListBuilder. The page acquired last is the
 * current one, and NthWord reads from its list.
 */
#include "platform/host/WordFinder.h"

#include <string>
#include <utility>

namespace host {
namespace {

// The corners go over as upper left, upper right, lower left, lower right, not around the outline.
DeviceQuad ToDeviceQuad(const fz_quad& q) {
    return {q.ul.x, q.ul.y, q.ur.x, q.ur.y, q.ll.x, q.ll.y, q.lr.x, q.lr.y};
}

Transform ToTransform(const fz_matrix& m) {
    return {m.a, m.b, m.c, m.d, m.e, m.f};
}

}  // namespace

void BuildPageWords(pdf_document* document, std::int32_t pageIndex, FontRegistry& fonts, WordList& list) {
    fz_context* ctx = Mupdf();
    MupdfPtr<pdf_page> page = LoadPage(document, pageIndex);
    // Declared outside the guarded call so that a MuPDF error still frees them, and in this order
    // so that the device, which writes into text, is dropped first.
    MupdfPtr<fz_stext_page> text;
    MupdfPtr<fz_device> device;
    fz_matrix deviceToUser = fz_identity;
    Guarded(
        [&]() noexcept {
            fz_rect userBox;
            fz_matrix userToDevice;
            pdf_page_transform(ctx, page.get(), &userBox, &userToDevice);
            // The page is run into device space; the inverse lets the builder bring the quads back
            // to user space.
            deviceToUser = fz_invert_matrix(userToDevice);
            text.reset(fz_new_stext_page(ctx, fz_transform_rect(userBox, userToDevice)));
            // Default options: ligatures split into letters, white space as
            // spaces, gaps turned into spaces, images left out. Only the
            // page's own content: annotations are not page text.
            const fz_stext_options options{};
            device.reset(fz_new_stext_device(ctx, text.get(), &options));
            fz_run_page_contents(ctx, &page->super, device.get(), fz_identity, nullptr);
            fz_close_device(ctx, device.get());
        },
        sdk::kErrorBadPage);
    device.reset();
    page.reset();

    WordListBuilder builder(list, ToTransform(deviceToUser));
    const fz_font* lastFont = nullptr;
    const sdk::FontRecord* lastRecord = nullptr;
    for (const fz_stext_block* block = text->first_block; block != nullptr; block = block->next) {
        // The block's content is a union, and u.t is valid only for text blocks.
        if (block->type != FZ_STEXT_BLOCK_TEXT) {
            continue;
        }
        for (const fz_stext_line* line = block->u.t.first_line; line != nullptr; line = line->next) {
            builder.BeginLine();
            for (const fz_stext_char* ch = line->first_char; ch != nullptr; ch = ch->next) {
                // Runs of characters mostly share a font, so the registry is asked only when the
                // font changes, even across lines.
                if (ch->font != lastFont) {
                    lastFont = ch->font;
                    lastRecord = fonts.Find(ch->font, pageIndex);
                }
                // A negative value would become a huge code point, for example -1 would turn into
                // 0xFFFFFFFF.
                const char32_t c = ch->c >= 0 ? static_cast<char32_t>(ch->c) : U'\uFFFD';
                builder.AddChar(c, ToDeviceQuad(ch->quad), lastRecord, ch->size);
            }
            builder.EndLine();
        }
    }
}

// Takes its own reference to the document. fonts_ is built from document_, so document_ must be
// declared before it.
WordFinder::WordFinder(const PdfDocument& document, std::int32_t algorithm, std::uint32_t options)
    : document_(pdf_keep_document(Mupdf(), document.get())),
      algorithm_(algorithm),
      options_(options),
      fonts_(document_.get()) {}

std::int32_t WordFinder::AcquireWordList(std::int32_t pageIndex) {
    auto position = lists_.find(pageIndex);
    if (position == lists_.end()) {
        std::unique_ptr<WordList> list = spare_ ? std::move(spare_) : std::make_unique<WordList>();
        try {
            BuildPageWords(document_.get(), pageIndex, fonts_, *list);
        } catch (...) {
            // The list is kept for the next attempt; lists_ and current_ are still as they were
            // before the call.
            spare_ = std::move(list);
            throw;
        }
        position = lists_.emplace(pageIndex, std::move(list)).first;
    }
    current_ = position->second.get();
    return current_->size();
}

// Acquisitions are not counted: one release ends a page acquired several times, and a page without
// a list is ignored.
void WordFinder::ReleaseWordList(std::int32_t pageIndex) {
    const auto position = lists_.find(pageIndex);
    if (position == lists_.end()) {
        return;
    }
    // The released list may be refilled for another page, so current_ must not go on pointing at
    // it.
    if (current_ == position->second.get()) {
        current_ = nullptr;
    }
    spare_ = std::move(position->second);
    lists_.erase(position);
}

// With no current list, each index raises the same error as one out of range.
const sdk::WordRecord& WordFinder::NthWord(std::int32_t index) const {
    const sdk::WordRecord* word = current_ != nullptr ? current_->at(index) : nullptr;
    if (word == nullptr) {
        throw sdk::HostError(sdk::kErrorBadHandle, "no word " + std::to_string(index) + " in the word list");
    }
    return *word;
}

}  // namespace host
