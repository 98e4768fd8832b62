/*
 * Stores a page's words in flat arrays and answers questions about them by slot, the position of a
 * character within its word. Each word record points to a run of characters and a run of UTF-16
 * units; characters refer to shared styles by index. WordListBuilder fills the arrays line by
 * line, and LineWordsBuilder tells it where lines end. A character outside the 16-bit range takes
 * a surrogate pair and kSlotsPerPair slots, which is why slots and characters can differ in
 * number.
 */
#include "platform/host/pdf/WordList.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

namespace host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Surrogate values and values past the Unicode range become U+FFFD, so the pair arithmetic in
// AddWideChar gets only code points it can encode.
char32_t ValidCodePoint(char32_t c) {
    return c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c;
}

UserPoint Apply(const Transform& m, float x, float y) {
    return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

}  // namespace

// No-break spaces count as white space here; the zero-width space U+200B, just past the range in
// the default case, does not.
bool IsWideWhiteSpace(char32_t c) {
    switch (c) {
        case 0x0009:
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0020:
        case 0x0085:
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::size_t WordList::StyleKeyHash::operator()(const StyleKey& key) const noexcept {
    return std::hash<const void*>()(key.font) ^ (std::bit_cast<std::uint32_t>(key.size) * 0x9E3779B9u);
}

// The pointer leads into words_, so it holds only until the list is filled again.
const sdk::WordRecord* WordList::at(std::int32_t index) const {
    return index >= 0 && index < size() ? &words_[static_cast<std::size_t>(index)] : nullptr;
}

std::u16string_view WordList::Text(const sdk::WordRecord& word) const {
    return {units_.data() + word.firstUnit, word.unitCount};
}

const WordList::Char* WordList::CharCovering(const sdk::WordRecord& word, std::int32_t slot) const {
    if (slot < 0 || slot >= word.slotCount) {
        return nullptr;
    }
    const Char* first = chars_.data() + word.firstChar;
    // As many slots as characters means no pairs, so the slot is the index.
    if (word.slotCount == word.charCount) {
        return first + slot;
    }
    const Char* last = first + word.charCount;
    // Finds the first character starting after slot and steps back one. If a pair takes two slots
    // and characters start at 0, 1 and 3, slot 2 finds the one at 3 and gives the one at 1. The
    // word's first character has to start at slot 0, or the step back could leave the word.
    const Char* after =
        std::upper_bound(first, last, slot, [](std::int32_t value, const Char& c) { return value < c.slot; });
    return after - 1;
}

// Null for a slot inside a pair, so a pair's span, flag and quad are reported once, at its first
// slot.
const WordList::Char* WordList::CharStartingAt(const sdk::WordRecord& word, std::int32_t slot) const {
    const Char* c = CharCovering(word, slot);
    return c != nullptr && c->slot == slot ? c : nullptr;
}

std::uint16_t WordList::SlotFlags(const sdk::WordRecord& word, std::int32_t slot) const {
    const Char* c = CharStartingAt(word, slot);
    return c != nullptr && c->span > 1 ? sdk::kSlotSeveralUnits : 0;
}

std::int32_t WordList::CharSpan(const sdk::WordRecord& word, std::int32_t slot) const {
    const Char* c = CharStartingAt(word, slot);
    return c != nullptr ? c->span : 0;
}

// Writes at most maximum entries but returns the word's full slot count, so a caller can tell that
// its arrays were too short. A negative maximum writes nothing.
std::int32_t WordList::Slots(const sdk::WordRecord& word, std::int32_t* spans, std::uint16_t* flags,
                             std::int32_t maximum) const {
    const std::int32_t count = std::min<std::int32_t>(word.slotCount, std::max(maximum, 0));
    if (word.slotCount == word.charCount) {
        // One slot for each character: every span is 1, and the characters
        // need not be looked at. Filled a block at a time where the caller's
        // arrays have room, as most words are shorter than a block: a call
        // to memset for a few bytes costs more than the bytes.
        constexpr std::int32_t kBlock = 16;
        static constexpr std::array<std::int32_t, kBlock> kOnes = [] {
            std::array<std::int32_t, kBlock> ones{};
            ones.fill(1);
            return ones;
        }();
        static constexpr std::array<std::uint16_t, kBlock> kZeros{};
        std::int32_t filled = 0;
        // A block may run past count but not past maximum: 20 slots with room for 32 take two
        // blocks and overwrite all 32 entries, while room for 20 takes one block and four single
        // steps.
        for (; filled < count && filled + kBlock <= maximum; filled += kBlock) {
            std::memcpy(spans + filled, kOnes.data(), sizeof kOnes);
            std::memcpy(flags + filled, kZeros.data(), sizeof kZeros);
        }
        for (; filled < count; ++filled) {
            spans[filled] = 1;
            flags[filled] = 0;
        }
        return word.slotCount;
    }
    // Slots inside a pair keep these zeros, as only starting slots are set below.
    std::fill_n(spans, count, 0);
    std::fill_n(flags, count, std::uint16_t{0});
    for (std::uint32_t index = word.firstChar; index < word.firstChar + word.charCount; ++index) {
        const Char& c = chars_[index];
        if (c.slot < count) {
            spans[c.slot] = c.span;
            flags[c.slot] = c.span > 1 ? sdk::kSlotSeveralUnits : 0;
        }
    }
    return word.slotCount;
}

std::optional<UserQuad> WordList::CharQuad(const sdk::WordRecord& word, std::int32_t slot) const {
    const Char* c = CharStartingAt(word, slot);
    if (c == nullptr) {
        return std::nullopt;
    }
    // Each corner is mapped by itself, so a rotated or skewed character keeps its shape.
    const DeviceQuad& q = c->quad;
    return UserQuad{Apply(toUser_, q.ulx, q.uly), Apply(toUser_, q.urx, q.ury), Apply(toUser_, q.llx, q.lly),
                    Apply(toUser_, q.lrx, q.lry)};
}

// Unlike CharQuad, this answers for slots inside a pair too, as does ColourAt.
const sdk::StyleRecord* WordList::StyleAt(const sdk::WordRecord& word, std::int32_t slot) const {
    const Char* c = CharCovering(word, slot);
    return c != nullptr ? &styles_[c->style] : nullptr;
}

std::uint32_t WordList::ColourAt(const sdk::WordRecord& word, std::int32_t slot) const {
    const Char* c = CharCovering(word, slot);
    return c != nullptr ? c->colour : 0;
}

std::int32_t WordList::StyleTransitions(const sdk::WordRecord& word, std::int32_t* offsets,
                                        std::int32_t maximum) const {
    std::int32_t written = 0;
    const Char* first = chars_.data() + word.firstChar;
    for (const Char* c = first; c != first + word.charCount && written < maximum; ++c) {
        // The first character always counts as a transition: styles 5, 5, 7 at slots 0, 1, 2 give
        // offsets 0 and 2.
        if (c == first || c->style != (c - 1)->style) {
            offsets[written++] = c->slot;
        }
    }
    return written;
}

// Empties a list that may have held another page. styleIndex_ has to go together with styles_,
// since its values are indexes into it.
WordListBuilder::WordListBuilder(WordList& list, const Transform& deviceToUser) : list_(list) {
    list_.words_.clear();
    list_.chars_.clear();
    list_.units_.clear();
    list_.styles_.clear();
    list_.styleIndex_.clear();
    list_.toUser_ = deviceToUser;
}

void WordListBuilder::BeginLine() {
    if (wordOpen_) {
        CloseWord(0);
    }
    lineFirstWord_ = list_.words_.size();
}

void WordListBuilder::EndLine() {
    if (wordOpen_) {
        CloseWord(0);
    }
    // The bit is added after CloseWord, which overwrites the attributes. Without the check, an
    // empty line would mark the last word of an earlier line.
    if (list_.words_.size() > lineFirstWord_) {
        list_.words_.back().attributes |= sdk::kWordLastOfLine;
    }
    lineFirstWord_ = list_.words_.size();
}

void WordListBuilder::Reserve(std::size_t chars, std::size_t lines) {
    list_.chars_.reserve(chars);
    // A unit per character, a pair at most for a few, and a terminator per word.
    list_.units_.reserve(chars + chars / 2 + lines);
    list_.words_.reserve(chars / 2 + lines);
}

void WordListBuilder::AddWideChar(char32_t c, const DeviceQuad& quad, std::uint32_t style,
                                  std::uint32_t colour) {
    c = ValidCodePoint(c);
    const bool pair = c > 0xFFFF;
    const std::uint8_t span = pair ? kSlotsPerPair : 1;
    // Tested before anything is stored, so a pair is never split between two words; the character
    // starts the next word instead.
    if (wordOpen_ && list_.words_.back().slotCount + span > kMaxSlotsPerWord) {
        CloseWord(0);
    }
    OpenWord();
    sdk::WordRecord& word = list_.words_.back();
    // The starting slot is kept in 8 bits, so kMaxSlotsPerWord has to keep it within 255.
    list_.chars_.push_back({quad, style, colour, static_cast<std::uint8_t>(word.slotCount), span});
    if (pair) {
        // U+1F600 leaves 0xF600: the upper bits, 0x3D, give 0xD83D and the lower ten, 0x200, give
        // 0xDE00.
        const char32_t offset = c - 0x10000;
        list_.units_.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
        list_.units_.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        word.unitCount += 2;
    } else {
        list_.units_.push_back(static_cast<char16_t>(c));
        word.unitCount += 1;
    }
    word.charCount += 1;
    word.slotCount += span;
}

void WordListBuilder::CloseWord(std::uint16_t attributes) {
    list_.words_.back().attributes = attributes;
    // The terminator is not in unitCount: "AB" stores three units and counts two.
    list_.units_.push_back(u'\0');
    wordOpen_ = false;
}

std::uint32_t WordListBuilder::LookUpStyle(const sdk::FontRecord* font, float size) {
    // NaN compares unequal to itself, so a size that is not finite is looked up as 0.
    const WordList::StyleKey key{font, std::isfinite(size) ? size : 0.0f};
    const auto [position, inserted] =
        list_.styleIndex_.try_emplace(key, static_cast<std::uint32_t>(list_.styles_.size()));
    if (inserted) {
        list_.styles_.push_back({font, size});
    }
    hasLastStyle_ = true;
    lastFont_ = font;
    lastSize_ = size;
    lastStyle_ = position->second;
    return lastStyle_;
}

LineWordsBuilder::LineWordsBuilder(WordList& list, const Transform& deviceToUser,
                                   const std::vector<std::uint32_t>& lineEnds)
    : builder_(list, deviceToUser), lineEnds_(lineEnds) {}

void LineWordsBuilder::Begin(std::size_t charCount) {
    builder_.Reserve(charCount, lineEnds_.size());
    builder_.BeginLine();
    // Lines that end before the first character are closed here.
    EndLinesEndingHere();
}

void LineWordsBuilder::EndLinesEndingHere() {
    // Empty lines share an end, hence the loop: ends 5 and 5 close two lines at index 5. The ends
    // must not decrease, as one already passed would never match and would hold up those after it.
    while (line_ < lineEnds_.size() && lineEnds_[line_] == index_) {
        builder_.EndLine();
        builder_.BeginLine();
        ++line_;
    }
}

}  // namespace host
