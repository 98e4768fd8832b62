// The words of one page as the word finder hands them out: flat per-page
// arrays of words, characters, UTF-16 text and styles, reused from page to
// page so that building a page allocates nothing once the buffers are warm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sdk/HostTypes.h"

namespace host {

class WordList;

// A character's corners as extracted, in the page's device space (y down).
struct DeviceQuad {
    float ulx, uly, urx, ury, llx, lly, lrx, lry;
    friend bool operator==(const DeviceQuad&, const DeviceQuad&) = default;
};

// An upright quad, as nearly every character's is: its edges. Small enough
// to travel in registers.
struct UprightBox {
    float left, top, right, bottom;
};

inline DeviceQuad QuadOf(const DeviceQuad& quad) {
    return quad;
}
inline DeviceQuad QuadOf(UprightBox box) {
    return {box.left, box.top, box.right, box.top, box.left, box.bottom, box.right, box.bottom};
}

// An affine map (x, y) -> (a x + c y + e, b x + d y + f).
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    friend bool operator==(const Transform&, const Transform&) = default;
};

struct UserPoint {
    double x = 0;
    double y = 0;
};

// Corners in text order, in PDF user space.
struct UserQuad {
    UserPoint tl, tr, bl, br;
};

// A word has at most this many character slots (the count is 8 bits wide).
inline constexpr std::int32_t kMaxSlotsPerWord = 255;
// Slots a character outside the Basic Multilingual Plane spans: its two
// UTF-16 units are span / 2.
inline constexpr std::int32_t kSlotsPerPair = 4;

// White space outside printable ASCII.
bool IsWideWhiteSpace(char32_t c);

inline bool IsWhiteSpace(char32_t c) {
    // Most characters of most pages are printable ASCII.
    return (c <= 0x20 || c >= 0x85) && IsWideWhiteSpace(c);
}

}  // namespace host

namespace sdk {

// A character style: equal font and size share one record per page.
struct StyleRecord {
    const FontRecord* font;
    float size;
};

struct WordRecord {
    const host::WordList* list;
    std::uint32_t firstChar;
    std::uint32_t firstUnit;
    std::uint16_t charCount;
    std::uint16_t unitCount;
    std::uint16_t slotCount;
    std::uint16_t attributes;
};

}  // namespace sdk

namespace host {

class WordList {
public:
    std::int32_t size() const { return static_cast<std::int32_t>(words_.size()); }
    // Null when index is outside the list.
    const sdk::WordRecord* at(std::int32_t index) const;

    // The word's text, followed in memory by a terminating 0.
    std::u16string_view Text(const sdk::WordRecord& word) const;
    // Slot queries answer for the character that starts at slot; a slot
    // inside a wider character, or outside the word, has none.
    std::uint16_t SlotFlags(const sdk::WordRecord& word, std::int32_t slot) const;
    std::int32_t CharSpan(const sdk::WordRecord& word, std::int32_t slot) const;
    std::optional<UserQuad> CharQuad(const sdk::WordRecord& word, std::int32_t slot) const;
    // Span and flags of every slot, as SlotFlags and CharSpan give them one by one.
    std::int32_t Slots(const sdk::WordRecord& word, std::int32_t* spans, std::uint16_t* flags,
                       std::int32_t maximum) const;
    // The style of the character that covers slot.
    const sdk::StyleRecord* StyleAt(const sdk::WordRecord& word, std::int32_t slot) const;
    // The fill colour (0xRRGGBB) of the character that covers slot; 0 when none does.
    std::uint32_t ColourAt(const sdk::WordRecord& word, std::int32_t slot) const;
    // Writes the slots where a new style starts, at most maximum of them.
    std::int32_t StyleTransitions(const sdk::WordRecord& word, std::int32_t* offsets,
                                  std::int32_t maximum) const;

private:
    friend class WordListBuilder;

    struct Char {
        DeviceQuad quad;
        std::uint32_t style;
        // Kept beside the style, not in it: a style is what the font filter
        // tests, and a change of colour alone must not split a style run.
        std::uint32_t colour;
        std::uint8_t slot;  // offset of the character's first slot in its word
        std::uint8_t span;
    };
    struct StyleKey {
        const sdk::FontRecord* font;
        float size;
        friend bool operator==(const StyleKey&, const StyleKey&) = default;
    };
    struct StyleKeyHash {
        std::size_t operator()(const StyleKey& key) const noexcept;
    };

    const Char* CharStartingAt(const sdk::WordRecord& word, std::int32_t slot) const;
    const Char* CharCovering(const sdk::WordRecord& word, std::int32_t slot) const;

    std::vector<sdk::WordRecord> words_;
    std::vector<Char> chars_;
    std::vector<char16_t> units_;
    std::vector<sdk::StyleRecord> styles_;
    std::unordered_map<StyleKey, std::uint32_t, StyleKeyHash> styleIndex_;
    Transform toUser_;
};

// Fills a word list from the characters of a page, line by line in reading
// order. White space separates words and belongs to none; a word that
// reaches kMaxSlotsPerWord continues in a new word.
class WordListBuilder {
public:
    // Empties list, keeping its buffers. deviceToUser maps the quads given
    // to AddChar into user space.
    WordListBuilder(WordList& list, const Transform& deviceToUser);

    // Room for a page of chars characters on lines lines, so that building
    // it grows no buffer.
    void Reserve(std::size_t chars, std::size_t lines);
    void BeginLine();
    // The quad is a DeviceQuad or an UprightBox.
    template <class Quad>
    void AddChar(char32_t c, const Quad& quad, const sdk::FontRecord* font, float size,
                 std::uint32_t colour = 0) {
        AddStyledChar(c, quad, Style(font, size), colour);
    }
    // The style of a font and size, for AddStyledChar: characters that
    // share them need look it up only once.
    std::uint32_t Style(const sdk::FontRecord* font, float size) {
        // Runs of characters share a style: the same font and size give the
        // same style without a look-up (a size that is not a number never
        // compares equal, and is looked up).
        if (hasLastStyle_ && font == lastFont_ && size == lastSize_) {
            return lastStyle_;
        }
        return LookUpStyle(font, size);
    }
    // AddChar with the style already looked up. Inline, with the rare cases
    // out of line: this runs for every character of every page. Always
    // inline: made a call, saving and restoring registers for it costs about
    // as much as the character's work.
    template <class Quad>
    [[gnu::always_inline]] void AddStyledChar(char32_t c, const Quad& quad, std::uint32_t style,
                                              std::uint32_t colour) {
        if (IsWhiteSpace(c)) {
            if (wordOpen_) {
                CloseWord(sdk::kWordWhiteSpaceFollows);
            }
            return;
        }
        if (c >= 0xD800 || (wordOpen_ && list_.words_.back().slotCount >= kMaxSlotsPerWord)) {
            AddWideChar(c, QuadOf(quad), style, colour);
            return;
        }
        OpenWord();
        sdk::WordRecord& word = list_.words_.back();
        list_.chars_.push_back({QuadOf(quad), style, colour, static_cast<std::uint8_t>(word.slotCount), 1});
        list_.units_.push_back(static_cast<char16_t>(c));
        word.unitCount += 1;
        word.charCount += 1;
        word.slotCount += 1;
    }
    void EndLine();

private:
    void OpenWord() {
        if (!wordOpen_) {
            list_.words_.push_back({&list_, static_cast<std::uint32_t>(list_.chars_.size()),
                                    static_cast<std::uint32_t>(list_.units_.size()), 0, 0, 0, 0});
            wordOpen_ = true;
        }
    }
    // A character outside the Basic Multilingual Plane or not valid, or one
    // that starts a new word as the word before is full.
    void AddWideChar(char32_t c, const DeviceQuad& quad, std::uint32_t style, std::uint32_t colour);
    void CloseWord(std::uint16_t attributes);
    std::uint32_t LookUpStyle(const sdk::FontRecord* font, float size);

    WordList& list_;
    bool wordOpen_ = false;
    std::size_t lineFirstWord_ = 0;
    // Neighbouring characters mostly share a style: remember the last one.
    bool hasLastStyle_ = false;
    const sdk::FontRecord* lastFont_ = nullptr;
    float lastSize_ = 0;
    std::uint32_t lastStyle_ = 0;
};

// Fills a word list from a page's characters in reading order, given the
// index one past each line's last character: characters after the last
// line end belong to no line and are left out.
class LineWordsBuilder {
public:
    // Empties list, keeping its buffers; lineEnds must outlive the builder.
    LineWordsBuilder(WordList& list, const Transform& deviceToUser,
                     const std::vector<std::uint32_t>& lineEnds);

    // Before the first character, with the page's number of characters.
    void Begin(std::size_t charCount);
    template <class Quad>
    void Add(char32_t c, const Quad& quad, const sdk::FontRecord* font, float size, std::uint32_t colour) {
        if (line_ == lineEnds_.size()) {
            return;
        }
        builder_.AddChar(c, quad, font, size, colour);
        ++index_;
        if (lineEnds_[line_] == index_) {
            EndLinesEndingHere();
        }
    }

    // Adding a line's characters a block at a time, with no check for each:
    // the characters AddOnLine may add before EndLinesEndingHere must be
    // called, 0 once the last line has ended and the characters left
    // belong to none.
    std::size_t RoomOnLine() const { return line_ < lineEnds_.size() ? lineEnds_[line_] - index_ : 0; }
    std::uint32_t Style(const sdk::FontRecord* font, float size) { return builder_.Style(font, size); }
    // Always inline, as AddStyledChar is.
    template <class Quad>
    [[gnu::always_inline]] void AddOnLine(char32_t c, const Quad& quad, std::uint32_t style,
                                          std::uint32_t colour) {
        builder_.AddStyledChar(c, quad, style, colour);
        ++index_;
    }
    void EndLinesEndingHere();

private:
    WordListBuilder builder_;
    const std::vector<std::uint32_t>& lineEnds_;
    std::size_t line_ = 0;
    std::uint32_t index_ = 0;
};

}  // namespace host
