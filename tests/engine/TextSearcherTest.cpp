/*
 * Checks how a page's words become one searchable text and how a range of that text is mapped back
 * to places on the page. A fake host supplies the words; the searcher must open its document and
 * build a page's text before a range can be located. The text and its character index run in
 * parallel, one index entry per UTF-16 unit, and the range tests use that link to reach the quads
 * and test them against areas. TestAreas is also checked on its own with a single quad.
 */
#include "plugin/engine/TextSearcher.h"

#include <gtest/gtest.h>

#include "tests/engine/FakeWordHost.h"

namespace lintel {
namespace {

using testing::FakeSlot;
using testing::FakeWord;
using testing::FakeWordHost;
using testing::MakeQuad;
using testing::MakeWord;

constexpr std::uint16_t kSpace = sdk::kWordWhiteSpaceFollows;
constexpr std::uint16_t kLineEnd = sdk::kWordLastOfLine;

// Builds the text of page 0 for the given words, with line ends written as newlines or as spaces.
// The text is returned by value, so it outlives the local host and searcher. The size check holds
// for every table case: one index entry for each unit, separators included.
std::u16string BuildText(const std::vector<FakeWord>& words, bool lineEnds) {
    FakeWordHost host(words);
    CTextSearcher searcher(lineEnds);
    EXPECT_TRUE(searcher.Open(host.Document()));
    EXPECT_TRUE(searcher.BuildPageText(0));
    EXPECT_EQ(searcher.PageText().size(), searcher.CharIndex().size());
    return searcher.PageText();
}

struct SeparatorCase {
    const char* name;
    std::vector<FakeWord> words;
    std::u16string withoutLineEnds;
    std::u16string withLineEnds;
};

TEST(PageTextTest, SeparatorsBetweenWordsAndAtLineEnds) {
    // Without line ends, a line-end attribute gives a space, and a word with both attributes still
    // gets just one. With line ends, both are written, the space first: "a", space, newline, "b".
    // An empty word adds no characters but keeps its separator, hence the two spaces after "a".
    const SeparatorCase cases[] = {
        {"space then line end",
         {MakeWord(u"x", kSpace, 0), MakeWord(u"y", kLineEnd, 20), MakeWord(u"z", 0, 0)},
         u"x y z",
         u"x y\nz"},
        {"both attributes", {MakeWord(u"a", kSpace | kLineEnd, 0), MakeWord(u"b", 0, 0)}, u"a b", u"a \nb"},
        {"no attributes joins words", {MakeWord(u"ab", 0, 0), MakeWord(u"cd", 0, 30)}, u"abcd", u"abcd"},
        {"word without text keeps its separators",
         {MakeWord(u"a", kSpace, 0), FakeWord{u"", kLineEnd, {}}},
         u"a  ",
         u"a \n"},
        {"empty page", {}, u"", u""},
    };
    for (const SeparatorCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(BuildText(test.words, false), test.withoutLineEnds);
        EXPECT_EQ(BuildText(test.words, true), test.withLineEnds);
    }
}

TEST(PageTextTest, SeparatorsHaveNoWordAndAZeroUnit) {
    FakeWordHost host({MakeWord(u"x", kSpace, 0), MakeWord(u"y", kLineEnd, 20)});
    CTextSearcher searcher(true);
    ASSERT_TRUE(searcher.Open(host.Document()));
    ASSERT_TRUE(searcher.BuildPageText(0));
    // A separator's entry has a null word and a zero unit, although the text itself holds a space
    // or newline at that offset.
    const std::vector<CWordCharIndex> expected = {
        {host.WordAt(0), 0, u'x'}, {nullptr, 0, 0}, {host.WordAt(1), 0, u'y'}, {nullptr, 0, 0}};
    EXPECT_EQ(searcher.CharIndex(), expected);
}

TEST(PageTextTest, SlotsMapOntoTextUnits) {
    const sdk::FixedQuad quad = MakeQuad(0, 0, 10, 10);
    // Slots: a plain character, a character standing for two units over four
    // slots, a character left out of the text, a slot where no character
    // starts, and a character whose unit lies beyond the word's text.
    FakeWord word{u"a\U0001F600bc",
                  0,
                  {FakeSlot{1, 0, quad}, FakeSlot{4, sdk::kSlotSeveralUnits, quad}, FakeSlot{0, 0, quad},
                   FakeSlot{0, 0, quad}, FakeSlot{0, 0, quad}, FakeSlot{1, sdk::kSlotNotInText, quad},
                   FakeSlot{0, 0, quad}, FakeSlot{1, 0, quad}, FakeSlot{1, 0, quad}}};
    FakeWordHost host({word});
    CTextSearcher searcher(false);
    ASSERT_TRUE(searcher.Open(host.Document()));
    ASSERT_TRUE(searcher.BuildPageText(0));

    const sdk::Word w = host.WordAt(0);
    const std::u16string emoji = u"\U0001F600";
    // The word's five units are a, two for the emoji, b and c. Both emoji units point at slot 1,
    // where the character starts. The b at slot 5 is dropped but still uses up its unit, so slot 7
    // yields c; the index stores that slot number and not the unit's offset 4. Slot 8 finds no
    // unit left and adds nothing.
    const std::vector<CWordCharIndex> expected = {
        {w, 0, u'a'}, {w, 1, emoji[0]}, {w, 1, emoji[1]}, {w, 7, u'c'}};
    EXPECT_EQ(searcher.PageText(), u"a" + emoji + u"c");
    EXPECT_EQ(searcher.CharIndex(), expected);
}

TEST(PageTextTest, BuildWithoutOpenFails) {
    CTextSearcher searcher(false);
    EXPECT_FALSE(searcher.BuildPageText(0));
    EXPECT_FALSE(searcher.Open(nullptr));
    // Closing must be harmless when nothing is open, and when repeated.
    searcher.Close();
    searcher.Close();
}

// Three words on one line, each character 10 points wide from x = 0:
// "abc" at 0..30, "def" at 40..70, "ghi" at 80..110, baseline 700, height 10.
class LocateRangeTest : public ::testing::Test {
protected:
    LocateRangeTest()
        : host_({MakeWord(u"abc", kSpace, 0), MakeWord(u"def", kSpace, 40), MakeWord(u"ghi", kLineEnd, 80)}),
          searcher_(false) {
        EXPECT_TRUE(searcher_.Open(host_.Document()));
        EXPECT_TRUE(searcher_.BuildPageText(0));
        // Offsets the cases below rely on: "abc" is 0-2, "def" 4-6 and "ghi" 8-10, with separators
        // at 3, 7 and 11.
        EXPECT_EQ(searcher_.PageText(), u"abc def ghi ");
    }

    // The area reaches from 690 to 720, above and below the line of words, so left and right alone
    // decide what is inside.
    static CLocationFilter Include(double left, double right) {
        return {true, {.left = Fixed(left), .top = Fixed(720), .right = Fixed(right), .bottom = Fixed(690)}};
    }
    static CLocationFilter Exclude(double left, double right) {
        CLocationFilter filter = Include(left, right);
        filter.include = false;
        return filter;
    }
    static sdk::Fixed Fixed(double points) { return static_cast<sdk::Fixed>(points * sdk::kFixedOne); }

    // Declared before the searcher so that it is built first and destroyed last; the searcher
    // works on this host's document.
    FakeWordHost host_;
    CTextSearcher searcher_;
};

struct RangeCase {
    const char* name;
    std::int32_t start;
    std::int32_t length;
    std::vector<CLocationFilter> areas;
    std::vector<CTextRun> runs;
};

TEST_F(LocateRangeTest, RunsFollowTheAreas) {
    // A separator has no place of its own: it continues the run before it but cannot open one. For
    // the range 0-10 with "def" outside, offset 3 stays with "abc", giving {0, 4}, while offset 7
    // follows an outside character and is dropped, giving {8, 3}. A character must lie wholly
    // inside, so with a left edge at 45 the "d" at 40..50 fails and the run starts at 5. A
    // negative start is clipped without moving the end: -5 plus 8 ends at 3. A change of area also
    // ends a run, even between neighbours.
    const RangeCase cases[] = {
        {"whole page", 0, 7, {}, {{0, 7}}},
        {"inside", 4, 3, {Include(35, 75)}, {{4, 3}}},
        {"touching edges count as inside", 4, 3, {Include(40, 70)}, {{4, 3}}},
        {"half inside keeps the inside part", 2, 4, {Include(0, 50)}, {{2, 3}}},
        {"leaves and re-enters", 0, 11, {Include(0, 30), Include(80, 110)}, {{0, 4}, {8, 3}}},
        {"leaves the only area and comes back", 0, 11, {Exclude(35, 75)}, {{0, 4}, {8, 3}}},
        {"entirely outside", 4, 3, {Include(0, 30)}, {}},
        {"straddling an edge is outside", 4, 3, {Include(45, 110)}, {{5, 2}}},
        {"separator never starts a run", 3, 4, {}, {{4, 3}}},
        {"start before the text", -5, 8, {}, {{0, 3}}},
        {"length beyond the text", 8, 100, {}, {{8, 4}}},
        {"two adjacent areas split the run", 0, 7, {Include(0, 30), Include(35, 75)}, {{0, 4}, {4, 3}}},
    };
    for (const RangeCase& test : cases) {
        SCOPED_TRACE(test.name);
        const CLocatedRange located = searcher_.LocateRange(test.start, test.length, test.areas);
        EXPECT_EQ(located.runs, test.runs);
    }
}

TEST_F(LocateRangeTest, BoundingRectCoversEveryInsideCharacterOfTheWholeRange) {
    const CLocatedRange located = searcher_.LocateRange(0, 11, {Include(0, 30), Include(80, 110)});
    ASSERT_EQ(located.runs.size(), 2u);
    // "abc", its trailing space (with the quad of "c"), and "ghi".
    EXPECT_EQ(located.span.entries.size(), 6u);
    // The separator adds a quad but no entry, so there is one quad more than the six letters.
    EXPECT_EQ(located.span.quads.size(), 7u);
    // The rectangle spans both runs, so it also covers the gap where "def" was left out.
    const sdk::FixedRect bounds = CTextSearcher::BoundingRect(located.span);
    EXPECT_EQ(bounds, (sdk::FixedRect{
                          .left = Fixed(0), .top = Fixed(710), .right = Fixed(110), .bottom = Fixed(700)}));
}

TEST_F(LocateRangeTest, EmptySpanHasAZeroRectangle) {
    const CLocatedRange located = searcher_.LocateRange(4, 3, {Include(0, 30)});
    EXPECT_TRUE(located.span.quads.empty());
    EXPECT_EQ(CTextSearcher::BoundingRect(located.span), sdk::FixedRect{});
}

TEST(LocateRangeWithoutQuadsTest, CharacterWithoutQuadStaysInItsRunWithTheLastQuad) {
    FakeWord word = MakeWord(u"abc", kLineEnd, 0);
    // The middle character now has no quad to test against the area. It must not break the run; it
    // borrows the quad of "a" and, like a separator, adds no entry.
    word.slots[1].quad.reset();
    FakeWordHost host({word});
    CTextSearcher searcher(false);
    ASSERT_TRUE(searcher.Open(host.Document()));
    ASSERT_TRUE(searcher.BuildPageText(0));

    const std::vector<CLocationFilter> area = {
        {true, {.left = 0, .top = 720 * sdk::kFixedOne, .right = 40 * sdk::kFixedOne, .bottom = 0}}};
    const CLocatedRange located = searcher.LocateRange(0, 3, area);
    EXPECT_EQ(located.runs, (std::vector<CTextRun>{{0, 3}}));
    ASSERT_EQ(located.span.quads.size(), 3u);
    EXPECT_EQ(located.span.entries.size(), 2u);
    EXPECT_EQ(located.span.quads[1], located.span.quads[0]);
}

struct AreaCase {
    const char* name;
    std::vector<CLocationFilter> areas;
    AreaTestResult expected;
};

TEST(AreaTest, IncludeAndExcludeAreasInListOrder) {
    const sdk::FixedQuad quad = MakeQuad(10, 10, 20, 20);
    auto area = [](bool include, double left, double right) {
        return CLocationFilter{include,
                               {.left = static_cast<sdk::Fixed>(left * sdk::kFixedOne),
                                .top = 30 * sdk::kFixedOne,
                                .right = static_cast<sdk::Fixed>(right * sdk::kFixedOne),
                                .bottom = 0}};
    };
    // An area passes the quad when it is an include area around it or an exclude area it lies
    // outside of, and one passing area is enough. In the last case the include area at index 0
    // fails, yet the exclude area at index 1 passes, giving {true, 1}. Index 0 is reported both
    // for no areas and for failure, so it means something only together with passed.
    const AreaCase cases[] = {
        {"no areas", {}, {true, 0}},
        {"inside the second include area", {area(true, 50, 60), area(true, 0, 30)}, {true, 1}},
        {"outside every include area", {area(true, 50, 60)}, {false, 0}},
        {"inside an exclude area", {area(false, 0, 30)}, {false, 0}},
        {"outside an exclude area", {area(true, 50, 60), area(false, 40, 45)}, {true, 1}},
    };
    for (const AreaCase& test : cases) {
        SCOPED_TRACE(test.name);
        const AreaTestResult result = TestAreas(quad, test.areas);
        EXPECT_EQ(result.passed, test.expected.passed);
        EXPECT_EQ(result.area, test.expected.area);
    }
}

}  // namespace
}  // namespace lintel
