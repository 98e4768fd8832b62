// The word list builder on its own: slots, spans and splitting for
// characters the standard fonts cannot show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/pdf/BuiltWordLists.h"
#include "platform/host/pdf/FontRegistry.h"
#include "platform/host/pdf/WordList.h"

namespace host {
namespace {

// Each character of the tests that use this quad sits at the same place. Words therefore come from
// white space, line ends and the slot limit, not from gaps between the characters.
constexpr DeviceQuad kQuad{0, 0, 1, 0, 0, 1, 1, 1};

// Font records stand in for fonts; only their addresses matter here.
sdk::FontRecord NewFont() {
    return {};
}

// Fills a word list directly through its builder, without a document or a real font. The list is a
// member that the builders write into, so the checks can read it after the builder is gone.
class WordListTest : public ::testing::Test {
protected:
    // Builds one line of characters, all in the first font at size 10.
    void BuildLine(const std::u32string& line) {
        // Tests call this several times on the same list and then expect only the words of the
        // newest line, so a new builder has to start the list afresh.
        WordListBuilder builder(list_, Transform{});
        builder.BeginLine();
        for (const char32_t c : line) {
            builder.AddChar(c, kQuad, &fontA_, 10);
        }
        builder.EndLine();
    }

    // The page text a plug-in assembles from one word: it walks the slots,
    // skipping slots where no character starts, and takes span / 2 text
    // units for a character flagged as standing for several.
    std::u16string TextBySlots(const sdk::WordRecord& word) const {
        const std::u16string_view text = list_.Text(word);
        std::u16string assembled;
        std::size_t unit = 0;
        for (std::int32_t slot = 0; slot < word.slotCount;) {
            const std::int32_t span = list_.CharSpan(word, slot);
            // A span of 0 marks a slot inside a character. Stepping by the span would not move on
            // from there, and the loop would never end.
            if (span == 0) {
                ++slot;
                continue;
            }
            // A flagged character takes two slots for each UTF-16 unit, so a span of 4 means 2
            // units. Without the flag it counts as one unit, whatever its span.
            const std::size_t units =
                (list_.SlotFlags(word, slot) & sdk::kSlotSeveralUnits) != 0 ? span / 2 : 1;
            // The check against the text's size keeps a wrong span from reading past the end. The
            // assembled text then differs from the stored one, and the comparison fails cleanly.
            for (std::size_t k = 0; k < units && unit + k < text.size(); ++k) {
                assembled += text[unit + k];
            }
            unit += units;
            slot += span;
        }
        return assembled;
    }

    std::vector<std::u16string> Texts() const {
        std::vector<std::u16string> texts;
        for (std::int32_t i = 0; i < list_.size(); ++i) {
            // Copies each text, because the list hands out views that should not be kept once it
            // is rebuilt.
            texts.emplace_back(list_.Text(*list_.at(i)));
        }
        return texts;
    }

    // Styles keep the address of their font record, so the records are members that last as long
    // as the list and not locals of a helper.
    sdk::FontRecord fontA_ = NewFont();
    sdk::FontRecord fontB_ = NewFont();
    WordList list_;
};

// "a" and "b" take one slot each and U+1D400 takes four, which gives 3 characters in 6 slots. The
// text has 4 UTF-16 units, so the three counts all differ and cannot be mixed up unnoticed.
TEST_F(WordListTest, ACharacterOutsideTheBmpSpansFourSlotsAndTwoUnits) {
    BuildLine(U"a\U0001D400b");
    ASSERT_EQ(list_.size(), 1);
    const sdk::WordRecord& word = *list_.at(0);
    EXPECT_EQ(list_.Text(word), u"a\U0001D400b");
    EXPECT_EQ(word.charCount, 3);
    EXPECT_EQ(word.slotCount, 6);

    const struct {
        std::int32_t slot;
        std::int32_t span;
        std::uint16_t flags;
        bool hasQuad;
    } slots[] = {{0, 1, 0, true},  {1, 4, sdk::kSlotSeveralUnits, true},
                 {2, 0, 0, false}, {3, 0, 0, false},
                 {4, 0, 0, false}, {5, 1, 0, true}};
    // Only slot 1, where the wide character starts, has its span, flag and quad. Slots 2 to 4 have
    // none of these, yet still report a style.
    for (const auto& s : slots) {
        SCOPED_TRACE(s.slot);
        EXPECT_EQ(list_.CharSpan(word, s.slot), s.span);
        EXPECT_EQ(list_.SlotFlags(word, s.slot), s.flags);
        EXPECT_EQ(list_.CharQuad(word, s.slot).has_value(), s.hasQuad);
        EXPECT_NE(list_.StyleAt(word, s.slot), nullptr);
    }
    EXPECT_EQ(TextBySlots(word), list_.Text(word));
}

// A word holds at most 255 slots. After 253 letters the four slots of U+1F600 would reach 257, so
// the whole character moves to the next word, which then has 4 + 1 = 5. After 251 letters it ends
// exactly at 255 and stays, leaving "y" alone.
TEST_F(WordListTest, WordsSplitBeforeTheSlotLimitWithoutCuttingACharacter) {
    const struct {
        const char* name;
        std::u32string line;
        std::vector<std::int32_t> slotCounts;
    } cases[] = {
        {"exactly 255", std::u32string(255, U'x'), {255}},
        {"one more", std::u32string(256, U'x'), {255, 1}},
        {"a pair that would cross the limit", std::u32string(253, U'x') + U"\U0001F600y", {253, 5}},
        {"a pair that ends on the limit", std::u32string(251, U'x') + U"\U0001F600y", {255, 1}},
        {"three parts", std::u32string(600, U'x'), {255, 255, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuildLine(c.line);
        std::vector<std::int32_t> slotCounts;
        std::u16string joined;
        for (std::int32_t i = 0; i < list_.size(); ++i) {
            const sdk::WordRecord& word = *list_.at(i);
            slotCounts.push_back(word.slotCount);
            // Parts cut only by the limit carry no attributes; the last part alone ends the line.
            EXPECT_EQ(word.attributes, i + 1 == list_.size() ? sdk::kWordLastOfLine : 0) << i;
            EXPECT_EQ(TextBySlots(word), list_.Text(word)) << i;
            joined += list_.Text(word);
        }
        EXPECT_EQ(slotCounts, c.slotCounts);
        std::u16string expected;
        for (const char32_t ch : c.line) {
            if (ch > 0xFFFF) {
                // The surrogate pair is worked out by hand, so that the expected text does not
                // depend on the host's own conversion. For U+1F600 the remainder is 0xF600: its
                // upper bits give 0xD83D and its lower ten bits 0xDE00.
                expected += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
                expected += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
            } else {
                expected += static_cast<char16_t>(ch);
            }
        }
        EXPECT_EQ(joined, expected);
    }
}

TEST_F(WordListTest, UnicodeWhiteSpaceSeparatesWords) {
    // No-break spaces such as U+00A0 and U+202F split words just like ordinary ones.
    for (const char32_t space : {U'\t', U' ', U'\u00A0', U'\u2002', U'\u2009', U'\u202F', U'\u3000'}) {
        SCOPED_TRACE(static_cast<int>(space));
        BuildLine(std::u32string(U"ab") + space + U"cd");
        EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"cd"}));
        EXPECT_EQ(list_.at(0)->attributes, sdk::kWordWhiteSpaceFollows);
    }
    // The zero width space, the hyphen and the soft hyphen are not treated as white space, so the
    // five characters stay one word.
    for (const char32_t joiner : {U'\u200B', U'-', U'\u00AD'}) {
        SCOPED_TRACE(static_cast<int>(joiner));
        BuildLine(std::u32string(U"ab") + joiner + U"cd");
        EXPECT_EQ(list_.size(), 1);
    }
}

TEST_F(WordListTest, InvalidCodePointsBecomeReplacementCharacters) {
    // 0xD800 is half of a surrogate pair and 0x110000 is one past the last code point. Each
    // becomes its own U+FFFD and is not dropped, so the character positions are kept. The casts
    // are needed because a \U escape cannot name such values.
    BuildLine(std::u32string{U'a', static_cast<char32_t>(0xD800), static_cast<char32_t>(0x110000)});
    ASSERT_EQ(list_.size(), 1);
    EXPECT_EQ(list_.Text(*list_.at(0)), u"a\uFFFD\uFFFD");
}

TEST_F(WordListTest, LinesOfOnlyWhiteSpaceHaveNoWords) {
    // One builder takes all three lines. The blank line adds no word and leaves "one" unmarked by
    // its white space, because that flag applies only within a line. The space after "two" does
    // set it.
    WordListBuilder builder(list_, Transform{});
    for (const std::u32string& line :
         {std::u32string(U"one"), std::u32string(U"   "), std::u32string(U"two ")}) {
        builder.BeginLine();
        for (const char32_t c : line) {
            builder.AddChar(c, kQuad, &fontA_, 10);
        }
        builder.EndLine();
    }
    ASSERT_EQ(list_.size(), 2);
    EXPECT_EQ(list_.at(0)->attributes, sdk::kWordLastOfLine);
    EXPECT_EQ(list_.at(1)->attributes, sdk::kWordLastOfLine | sdk::kWordWhiteSpaceFollows);
}

// The wide character fills slots 0 to 3, so "x" starts at 4 and "y" at 5, where only the size
// changes. "z" has the same style as "y" and starts no run. Counted in UTF-16 units, the offsets
// would have been 0, 2 and 3.
TEST_F(WordListTest, StyleTransitionsCountSlotsNotUnits) {
    WordListBuilder builder(list_, Transform{});
    builder.BeginLine();
    builder.AddChar(U'\U0001D400', kQuad, &fontA_, 10);
    builder.AddChar(U'x', kQuad, &fontB_, 10);
    builder.AddChar(U'y', kQuad, &fontB_, 12);
    builder.AddChar(U'z', kQuad, &fontB_, 12);
    builder.EndLine();
    const sdk::WordRecord& word = *list_.at(0);
    std::int32_t offsets[4] = {};
    ASSERT_EQ(list_.StyleTransitions(word, offsets, 4), 3);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 4);
    EXPECT_EQ(offsets[2], 5);
    // Slot 2 lies inside the wide character and still gives that character's style.
    EXPECT_EQ(list_.StyleAt(word, 2)->font, &fontA_);
    EXPECT_EQ(list_.StyleAt(word, 4)->font, &fontB_);
    EXPECT_EQ(list_.StyleAt(word, 6), list_.StyleAt(word, 5));
    EXPECT_EQ(list_.StyleAt(word, 6)->size, 12.0f);
}

TEST_F(WordListTest, QuadsAreMappedToUserSpace) {
    // Device space of a page 792 high: y runs down from the top.
    const Transform toUser{1, 0, 0, -1, 0, 792};
    WordListBuilder builder(list_, toUser);
    builder.BeginLine();
    builder.AddChar(U'x', DeviceQuad{72, 80, 80, 80, 72, 95, 80, 95}, &fontA_, 12);
    builder.EndLine();
    const std::optional<UserQuad> quad = list_.CharQuad(*list_.at(0), 0);
    ASSERT_TRUE(quad.has_value());
    // The transform maps y to 792 - y and leaves x as it is: the top edge at 80 becomes 712 and
    // the bottom edge at 95 becomes 697. The top stays above the bottom although the axis is
    // turned over.
    EXPECT_DOUBLE_EQ(quad->tl.y, 712);
    EXPECT_DOUBLE_EQ(quad->bl.y, 697);
    EXPECT_DOUBLE_EQ(quad->tr.x, 80);
    EXPECT_DOUBLE_EQ(quad->br.x, 80);
}

// The shelf of lists built ahead never hands a page another page's words.
TEST(BuiltWordListsTest, APageGetsItsOwnListOrNone) {
    BuiltWordLists shelf(3);
    std::vector<const WordList*> built;
    for (const std::int32_t page : {3, 4, 5, 6}) {
        std::unique_ptr<WordList> list = shelf.Spare();
        // The plain pointer is noted before ownership moves to the shelf. It serves only to
        // recognise the list later, not to read it.
        built.push_back(list.get());
        shelf.Put(page, std::move(list));
    }
    EXPECT_EQ(shelf.Take(3), nullptr) << "over capacity, the lowest page made way";
    // Taking page 5 also gives up page 4, which lies before it, while page 6 stays on the shelf
    // for later.
    const std::unique_ptr<WordList> five = shelf.Take(5);
    EXPECT_EQ(five.get(), built[2]);
    EXPECT_EQ(shelf.Take(4), nullptr) << "an earlier page, passed over, is a spare now";
    EXPECT_EQ(shelf.Take(5), nullptr) << "taken once";
    EXPECT_EQ(shelf.Take(6).get(), built[3]);
    // The spares are the lists passed over, reused rather than made anew.
    const std::unique_ptr<WordList> spare = shelf.Spare();
    // Either the list of page 3 or that of page 4 may come back; the order in which spares are
    // reused is left open.
    EXPECT_TRUE(spare.get() == built[0] || spare.get() == built[1]);
}

}  // namespace
}  // namespace host
