/*
 * Selects words by testing character centres against a rectangle and gathers their quads, text and
 * style runs in one pass over the page's word list. Each word is first tested as a whole; one that
 * passes is then taken completely, even if only one of its characters lies inside. Runs are
 * extended across words, so they depend on words being added in the finder's order.
 */
#include "platform/host/viewer/TextSelection.h"

#include <algorithm>
#include <optional>

#include "platform/host/base/TextEncoding.h"
#include "platform/host/pdf/FontRegistry.h"
#include "platform/host/pdf/WordFinder.h"

namespace host {
namespace {

// The finder the plug-in's documents use by default.
constexpr std::int32_t kDefaultAlgorithm = 0;

UserPoint Centre(const UserQuad& quad) {
    return {(quad.tl.x + quad.tr.x + quad.bl.x + quad.br.x) / 4,
            (quad.tl.y + quad.tr.y + quad.bl.y + quad.br.y) / 4};
}

// The edges count as inside. The box must be normalised, since swapped sides would match no point.
bool Inside(const UserBox& box, UserPoint point) {
    return point.x >= box.left && point.x <= box.right && point.y >= box.bottom && point.y <= box.top;
}

UserBox Normalised(const UserBox& box) {
    return {std::min(box.left, box.right), std::min(box.bottom, box.top), std::max(box.left, box.right),
            std::max(box.bottom, box.top)};
}

// The word's quad when one of its characters has its centre inside box.
std::optional<UserQuad> WordQuadInside(const WordList& list, const sdk::WordRecord& word,
                                       const UserBox& box) {
    std::optional<UserQuad> first;
    std::optional<UserQuad> last;
    bool inside = false;
    for (std::int32_t slot = 0; slot < word.slotCount; ++slot) {
        const std::optional<UserQuad> quad = list.CharQuad(word, slot);
        // Slots without a quad are passed over, so the corners come from the first and last
        // characters that have one.
        if (!quad) {
            continue;
        }
        if (!first) {
            first = quad;
        }
        last = quad;
        // The loop goes on after a hit because the last character's quad is still needed.
        inside = inside || Inside(box, Centre(*quad));
    }
    if (!inside) {
        return std::nullopt;
    }
    // The left corners come from the first character and the right ones from the last, so the quad
    // follows slanted text where a bounding box would not.
    return UserQuad{first->tl, last->tr, first->bl, last->br};
}

// Adds the characters of a selected word to the runs, starting a new run
// where the font, size or colour changes.
void AddRuns(const WordList& list, const sdk::WordRecord& word, std::int32_t page,
             std::vector<SelectedRun>& runs) {
    for (std::int32_t slot = 0; slot < word.slotCount; ++slot) {
        // A slot that spans nothing is not a character of its own and would inflate the run's
        // count.
        if (list.CharSpan(word, slot) == 0) {
            continue;
        }
        const sdk::StyleRecord* style = list.StyleAt(word, slot);
        const std::string fontName = style != nullptr && style->font != nullptr ? style->font->name : "";
        const float size = style != nullptr ? style->size : 0.0f;
        const std::uint32_t colour = list.ColourAt(word, slot);
        // The page is compared as well, so a run never crosses pages. Two words with 3 and 4
        // counted slots in one style give a single run of 7; the space joining them in the text is
        // not counted.
        if (runs.empty() || runs.back().page != page || runs.back().fontName != fontName ||
            runs.back().size != size || runs.back().colour != colour) {
            runs.push_back({page, fontName, size, colour, 0});
        }
        ++runs.back().charCount;
    }
}

}  // namespace

TextSelection SelectWordsInBox(PdfDocument& document, std::int32_t pageIndex, const UserBox& box) {
    const UserBox area = Normalised(box);
    TextSelection selection;
    // A box without width or height selects nothing, and returning here spares the word search.
    if (area.left == area.right || area.bottom == area.top) {
        return selection;
    }
    WordFinder finder(document, kDefaultAlgorithm, 0);
    const std::int32_t count = finder.AcquireWordList(pageIndex);
    for (std::int32_t index = 0; index < count; ++index) {
        const sdk::WordRecord& word = finder.NthWord(index);
        const std::optional<UserQuad> quad = WordQuadInside(*word.list, word, area);
        if (!quad) {
            continue;
        }
        selection.words.push_back({pageIndex, *quad});
        AddRuns(*word.list, word, pageIndex, selection.runs);
        if (!selection.text.empty()) {
            selection.text += ' ';
        }
        selection.text += Utf16ToUtf8(word.list->Text(word));
    }
    // The word records are read in the loop above, so the list is released only once it is done.
    finder.ReleaseWordList(pageIndex);
    if (!selection.words.empty()) {
        selection.type = SelectionType::Text;
    }
    return selection;
}

}  // namespace host
