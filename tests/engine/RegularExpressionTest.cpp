/*
 * Checks pattern compiling, searching, group extraction and rewriting on UTF-16 text, together
 * with the mapping between UTF-16 units and UTF-8 bytes that CSubjectText provides. A pattern goes
 * in through one of the compile methods, and the search methods then take either a plain text or a
 * prepared CSubjectText. Positions in matches count UTF-16 units, so a surrogate pair is two long.
 * Negation is stored with the pattern but shows in IsMatch alone. Many tests are tables whose rows
 * run through one loop, each with a fresh expression object.
 */
#include "plugin/base/RegularExpression.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace lintel {

// GoogleTest finds this by argument-dependent lookup, so it stands in the named namespace and not
// in the unnamed one below. Without it a failed comparison would print the match as raw bytes.
void PrintTo(const CPatternMatch& match, std::ostream* os) {
    *os << "{start " << match.start << ", length " << match.length << "}";
}

namespace {

using Match = std::optional<CPatternMatch>;

const std::u16string kLoneHigh(1, char16_t{0xD800});
const std::u16string kLoneLow(1, char16_t{0xDC00});

// A count of zero or less gives an empty text.
std::u16string Repeat(std::u16string_view piece, int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

TEST(SubjectTextTest, MapsCharacterStartsBothWays) {
    // a, é (2 bytes), U+1F600 (surrogate pair, 4 bytes), lone high surrogate (U+FFFD, 3 bytes), b
    const std::u16string text = u"a\u00E9\U0001F600" + kLoneHigh + u"b";
    // The lone surrogate has no UTF-8 form, so utf8() holds U+FFFD in its place while text() still
    // returns the unit as it was given.
    const CSubjectText subject(text);

    // The literal is split before b because b is a hex digit: written together, it would be read
    // as part of the escape \\xBD.
    EXPECT_EQ(subject.utf8(),
              "a\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(subject.text(), text);
    // Size counts UTF-16 units, 1 + 1 + 2 + 1 + 1, whereas the UTF-8 form has 1 + 2 + 4 + 3 + 1 =
    // 11 bytes.
    EXPECT_EQ(subject.size(), 6);

    struct CharacterStart {
        int unit;
        std::size_t byte;
    };
    // Unit 3 is left out because it is the second half of the pair and starts no character. The
    // last entry is the end of the text, which maps both ways like a start.
    const CharacterStart starts[] = {{0, 0}, {1, 1}, {2, 3}, {4, 7}, {5, 10}, {6, 11}};
    for (const auto& start : starts) {
        SCOPED_TRACE(testing::Message() << "unit " << start.unit);
        EXPECT_EQ(subject.ByteOffset(start.unit), start.byte);
        EXPECT_EQ(subject.UnitIndex(start.byte), start.unit);
    }
}

TEST(SubjectTextTest, PositionsInsideCharactersAndOutsideTheText) {
    // The text has 4 units and 7 bytes: é at byte 0, the pair in units 1 and 2 at byte 2, x in
    // unit 3 at byte 6. The two directions round differently: a unit inside a pair moves on to the
    // next character, a byte inside a character goes back to its start. Positions outside the text
    // are held to its ends.
    const CSubjectText subject(u"\u00E9\U0001F600x");
    EXPECT_EQ(subject.ByteOffset(2), 6u) << "second half of a pair maps to the next character";
    EXPECT_EQ(subject.UnitIndex(1), 0) << "continuation byte belongs to its character";
    EXPECT_EQ(subject.UnitIndex(4), 1);
    EXPECT_EQ(subject.ByteOffset(-3), 0u);
    EXPECT_EQ(subject.ByteOffset(99), 7u);
    EXPECT_EQ(subject.UnitIndex(99), 4);
}

TEST(SubjectTextTest, MapsPositionsAroundALongAsciiRun) {
    struct Case {
        const char* name;
        std::u16string text;
        int unit;
        std::size_t byte;
        // The expected unit for the byte whose number equals unit, not for the field byte, since
        // the loop passes the same number to both methods. In mixed, unit 17 is x at byte 18, but
        // byte 17 is the second byte of é, which is unit 16.
        int unitOfByte;
    };
    // Sixteen ASCII units, then é (2 bytes) and x.
    const std::u16string mixed = u"0123456789abcdef\u00E9x";
    const Case cases[] = {
        {"last ASCII unit", mixed, 15, 15, 15},
        {"wide character after the run", mixed, 16, 16, 16},
        {"unit after the wide character", mixed, 17, 18, 16},
        {"past the end", mixed, 99, 19, 18},
        {"ASCII throughout, inside", u"plain text here", 9, 9, 9},
        {"ASCII throughout, past the end", u"plain text here", 99, 15, 15},
        // é (2 bytes), seventeen ASCII units, ü (2 bytes) and z: the ASCII
        // after the first wide character is mapped a run at a time.
        {"inside a run after a wide character", u"\u00E9abcdefghijklmnopq\u00FCz", 10, 11, 9},
        {"last unit of that run", u"\u00E9abcdefghijklmnopq\u00FCz", 17, 18, 16},
        {"wide character after that run", u"\u00E9abcdefghijklmnopq\u00FCz", 18, 19, 17},
        {"unit after the second wide character", u"\u00E9abcdefghijklmnopq\u00FCz", 19, 21, 18},
        {"past the end of a mixed text", u"\u00E9abcdefghijklmnopq\u00FCz", 99, 22, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CSubjectText subject(c.text);
        EXPECT_EQ(subject.ByteOffset(c.unit), c.byte);
        EXPECT_EQ(subject.UnitIndex(static_cast<std::size_t>(c.unit)), c.unitOfByte);
    }
}

TEST(SubjectTextTest, AssigningATextForgetsTheOneBefore) {
    // A longer text of wide characters first, as pages come: nothing of it
    // may show through the shorter one after.
    CSubjectText subject(u"\u00E9\U0001F600\u00E9\U0001F600 and more");
    subject.Assign(u"ab\u00E9");
    const CSubjectText fresh(u"ab\u00E9");
    EXPECT_EQ(subject.text(), fresh.text());
    EXPECT_EQ(subject.utf8(), fresh.utf8());
    // The new text has 3 units and 4 bytes, so both loops run one position past its end and cover
    // the clamping too. A length left over from the longer text would show up there.
    for (int unit = 0; unit <= 4; ++unit) {
        EXPECT_EQ(subject.ByteOffset(unit), fresh.ByteOffset(unit)) << unit;
    }
    for (std::size_t byte = 0; byte <= 5; ++byte) {
        EXPECT_EQ(subject.UnitIndex(byte), fresh.UnitIndex(byte)) << byte;
    }
    // And an ASCII text after a wide one keeps none of its maps.
    subject.Assign(u"abc");
    EXPECT_EQ(subject.utf8(), "abc");
    EXPECT_EQ(subject.ByteOffset(99), 3u);
    EXPECT_EQ(subject.UnitIndex(99), 3);
}

TEST(SubjectTextTest, KeepsNulUnits) {
    // The length is given because a string built from the bare literal would stop at the NUL.
    const CSubjectText subject(std::u16string(u"a\0b", 3));
    EXPECT_EQ(subject.utf8(), std::string_view("a\0b", 3));
    EXPECT_EQ(subject.UnitIndex(2), 2);
}

// ---------------------------------------------------------------------------------------------

TEST(RegularExpressionTest, FindNextReportsUtf16Positions) {
    struct Case {
        const char* name;
        std::u16string pattern;
        std::u16string text;
        // Where the search starts, in UTF-16 units. Text before it is still seen by \\b and ^, so
        // a start in the middle of the text does not count as the start of a line.
        int from;
        Match expected;
    };
    // An empty match ends the search without a result, even if a longer one follows: x* on axx
    // from 0 matches nothing in front of the a and gives nullopt, while from 1 it gives {1, 2}. In
    // the word boundary row, the b at 1 is rejected because the a before it is still in view,
    // which leaves the b at 3.
    const Case cases[] = {
        {"after a character outside the BMP", u"x", u"\U0001F600x", 0, CPatternMatch{2, 1}},
        {"character outside the BMP is two units", u".", u"\U0001F600x", 0, CPatternMatch{0, 2}},
        {"from inside a pair starts after it", u".", u"\U0001F600x", 1, CPatternMatch{2, 1}},
        {"lone high surrogate before the match", u"x", kLoneHigh + u"x", 0, CPatternMatch{1, 1}},
        {"lone surrogate is one character", u"a.b", u"a" + kLoneHigh + u"b", 0, CPatternMatch{0, 3}},
        {"lone low surrogate at the end", u"b.", u"ab" + kLoneLow, 0, CPatternMatch{1, 2}},
        {"NUL unit before the match", u"b", std::u16string(u"a\0b", 3), 0, CPatternMatch{2, 1}},
        {"match at or after from", u"ab", u"ab ab", 1, CPatternMatch{3, 2}},
        {"word boundary sees the text before from", u"\\bb", u"ab b", 1, CPatternMatch{3, 1}},
        {"caret does not match at from", u"^b", u"ab", 1, std::nullopt},
        {"caret after a line feed", u"^y", u"x\ny", 0, CPatternMatch{2, 1}},
        {"dollar before a line feed", u"x$", u"x\ny", 0, CPatternMatch{0, 1}},
        {"empty match hides a later longer one", u"x*", u"axx", 0, std::nullopt},
        {"longer match where it starts", u"x*", u"axx", 1, CPatternMatch{1, 2}},
        {"from at the end", u"a", u"a", 1, std::nullopt},
        {"from past the end", u"a", u"a", 5, std::nullopt},
        {"empty text", u"a?", u"", 0, std::nullopt},
        {"negation ignored", u"!total", u"sub total", 0, CPatternMatch{4, 5}},
        {"word characters are ASCII", u"\\w+", u"\u00E9a1_", 0, CPatternMatch{1, 3}},
        {"digits are ASCII", u"\\d", u"\u06637", 0, CPatternMatch{1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRegularExpression regex;
        // A failed ASSERT leaves the whole test function, so the rows after it do not run; a
        // failed EXPECT lets the loop go on.
        ASSERT_TRUE(regex.Compile(c.pattern)) << regex.error();
        // The plain text and the prepared subject must give the same answer, as callers may use
        // either form.
        EXPECT_EQ(regex.FindNext(c.text, c.from), c.expected);
        EXPECT_EQ(regex.FindNext(CSubjectText(c.text), c.from), c.expected);
    }
}

TEST(RegularExpressionTest, OneSubjectServesSuccessiveSearches) {
    CRegularExpression regex;
    ASSERT_TRUE(regex.Compile(u"\\d+"));
    const CSubjectText subject(u"\U0001F600 12 \u00E9 345 6");
    std::vector<std::u16string> found;
    int from = 0;
    // The search restarts where the last match ended: from becomes 5, 11 and 13, and 13 is the end
    // of the text. The loop ends because FindNext reports no empty matches; one of those would
    // leave from unchanged for ever.
    while (const auto match = regex.FindNext(subject, from)) {
        // The reported start and length index the UTF-16 text directly, although the emoji and é
        // before the numbers take more bytes in UTF-8.
        found.push_back(subject.text().substr(match->start, match->length));
        from = match->end();
    }
    EXPECT_EQ(found, (std::vector<std::u16string>{u"12", u"345", u"6"}));
}

// An object without a pattern can be asked anything: the searches give nullopt and IsMatch gives
// false, so callers need not test isCompiled first.
TEST(RegularExpressionTest, NothingCompiledFindsNothing) {
    const CRegularExpression regex;
    EXPECT_FALSE(regex.isCompiled());
    EXPECT_EQ(regex.FindNext(u"abc", 0), std::nullopt);
    EXPECT_EQ(regex.Group(u"abc", 0, 0), std::nullopt);
    EXPECT_EQ(regex.Format(u"x", u"abc"), std::nullopt);
    EXPECT_FALSE(regex.IsMatch("abc"));
}

// ---------------------------------------------------------------------------------------------

// The whole-words option's boundary: \\b's rule with the letters, marks and digits of every script.
const std::u16string kBoundary =
    u"(?:(?<=[\\p{L}\\p{M}\\p{N}_])(?![\\p{L}\\p{M}\\p{N}_])|(?<![\\p{L}\\p{M}\\p{N}_])(?=[\\p{L}\\p{M}\\p{N}"
    u"_]))";

TEST(RegularExpressionTest, CompileRuleBuildsThePattern) {
    struct Case {
        std::u16string expression;
        bool isRegexp;
        bool wholeWords;
        std::u16string pattern;
        bool negated;
    };
    // With whole words on, one boundary goes before the expression and one after it, with no group
    // around it. In a|b the first boundary therefore belongs to a and the second to b. Plain text
    // is escaped before the boundaries are added, and a leading ! stays in pattern() as well as
    // setting isNegated().
    const Case cases[] = {
        {u"a.b", false, true, kBoundary + u"a\\.b" + kBoundary, false},
        {u"!total", false, false, u"!total", true},
        {u"a|b", true, true, kBoundary + u"a|b" + kBoundary, false},
        {u"- #/", false, false, u"- #/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expression));
        CRegularExpression regex;
        ASSERT_TRUE(regex.CompileRule(c.expression, c.isRegexp, false, c.wholeWords)) << regex.error();
        EXPECT_EQ(regex.pattern(), c.pattern);
        EXPECT_EQ(regex.isNegated(), c.negated);
    }
}

TEST(RegularExpressionTest, CompileRuleMatchesAsTheOptionsSay) {
    struct Case {
        const char* name;
        std::u16string expression;
        bool isRegexp;
        bool matchCase;
        bool wholeWords;
        std::u16string text;
        Match expected;
    };
    // The boundary after a+ follows a plus sign, which is no word character, so it needs a word
    // character next: a+b matches, but a+ before a space or at the end does not. In xa, the
    // pattern a|b fails because its a must start a word, whereas b|a succeeds because its a need
    // only end one.
    const Case cases[] = {
        {"whole word, caseless", u"a.b", false, false, true, u"x A.B y", CPatternMatch{2, 3}},
        {"whole word inside a word", u"a.b", false, false, true, u"xA.B", std::nullopt},
        {"escaped dot is literal", u"a.b", false, false, true, u"x aXb y", std::nullopt},
        {"a+ before a space", u"a+", false, false, true, u"a+ b", std::nullopt},
        {"a+ at the end", u"a+", false, false, true, u"xx a+", std::nullopt},
        {"a+ before a word character", u"a+", false, false, true, u"a+b", CPatternMatch{0, 2}},
        {"café before a space", u"caf\u00E9", false, false, true, u"caf\u00E9 au lait", CPatternMatch{0, 4}},
        {"café at the end", u"caf\u00E9", false, false, true, u"le caf\u00E9", CPatternMatch{3, 4}},
        {"café before a word character", u"caf\u00E9", false, false, true, u"caf\u00E9bar", std::nullopt},
        {"caseless beyond ASCII", u"caf\u00E9", false, false, false, u"CAF\u00C9", CPatternMatch{0, 4}},
        {"match case", u"Total", false, true, false, u"TOTAL", std::nullopt},
        {"ignore case", u"Total", false, false, false, u"TOTAL", CPatternMatch{0, 5}},
        {"negated plain text", u"!total", false, true, false, u"sub total", CPatternMatch{4, 5}},
        {"negated regular expression", u"!tot\\w+", true, true, false, u"sub total", CPatternMatch{4, 5}},
        {"alternation: first needs a word start", u"a|b", true, true, true, u"xa", std::nullopt},
        {"alternation: second needs a word end", u"b|a", true, true, true, u"xa", CPatternMatch{1, 1}},
        {"plain text with operators", u"1+1=2 (ok)", false, true, false, u"so 1+1=2 (ok)",
         CPatternMatch{3, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRegularExpression regex;
        ASSERT_TRUE(regex.CompileRule(c.expression, c.isRegexp, c.matchCase, c.wholeWords)) << regex.error();
        EXPECT_EQ(regex.FindNext(c.text, 0), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(RegularExpressionTest, EscapeMarksEachSpecialCharacter) {
    struct Case {
        std::u16string text;
        std::u16string escaped;
    };
    // The colon gets a backslash too, whereas the hyphen, #, !, /, white space and letters beyond
    // ASCII pass through as they are.
    const Case cases[] = {
        {u"a.b", u"a\\.b"},
        {u"C:\\dir", u"C\\:\\\\dir"},
        {u"[]\\^$.|?*+(){}:", u"\\[\\]\\\\\\^\\$\\.\\|\\?\\*\\+\\(\\)\\{\\}\\:"},
        {u"- #!/ \u00E9\t", u"- #!/ \u00E9\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(CRegularExpression::Escape(c.text), c.escaped);
    }
}

TEST(RegularExpressionTest, EscapedTextMatchesItselfLiterally) {
    // Left unescaped, these would mean something else: x{2} would match xx, the (?#...) text would
    // be a comment that matches nothing, and \\x41 would stand for the letter A.
    const std::u16string texts[] = {
        u"[]\\^$.|?*+(){}:", u"a\\b", u"\\", u"x{2}", u"(?#format=\\1)", u"C:\\x41", u"\\Q\\E",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        CRegularExpression regex;
        ASSERT_TRUE(regex.Compile(CRegularExpression::Escape(text))) << regex.error();
        // The angle brackets show that the match covers exactly the text: it must start at 1, not
        // 0, and stop before the closing bracket.
        const std::u16string subject = u"<" + text + u">";
        EXPECT_EQ(regex.FindNext(subject, 0), (CPatternMatch{1, static_cast<int>(text.size())}));
    }
}

// ---------------------------------------------------------------------------------------------

TEST(RegularExpressionTest, AnsiPatternsWithIsMatch) {
    struct Case {
        std::string pattern;
        std::string text;
        bool expected;
    };
    const std::string keyword = "^(b:\\w+|d:\\w+|l:\\w+|last)";
    const std::string number = "^-?\\d+$";
    // IsMatch searches anywhere in the text, and ^ and $ also work at line feeds, so the number
    // after x\\n counts. Each byte of the text is one character: E9 alone fits ^.$, but the UTF-8
    // pair C3 A9 is two characters and does not. With a leading ! the answer is turned round, so
    // ab passes the negated number test and 12 fails it.
    const Case cases[] = {
        {keyword, "b:Intro", true}, {keyword, "B:intro", true}, {keyword, "LAST", true},
        {keyword, "d:x_1", true},   {keyword, "lastly", true},  {keyword, "l:", false},
        {keyword, "x:abc", false},  {keyword, "", false},       {keyword, "page\nlast", true},
        {number, "12", true},       {number, "-3", true},       {number, "3-", false},
        {number, "1a", false},      {number, "-", false},       {number, "", false},
        {number, "x\n42", true},    {"!^\\d+$", "ab", true},    {"!^\\d+$", "12", false},
        {"^.$", "\xE9", true},      {"^.$", "\xC3\xA9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " on " << testing::PrintToString(c.text));
        CRegularExpression regex;
        ASSERT_TRUE(regex.CompileAnsi(c.pattern, CRegularExpression::Case::Insensitive)) << regex.error();
        EXPECT_EQ(regex.IsMatch(c.text), c.expected);
    }
}

TEST(RegularExpressionTest, AnsiPatternIsKeptAsGiven) {
    CRegularExpression regex;
    ASSERT_TRUE(regex.CompileAnsi("!^caf\xC3\xA9\\d"));
    // The pattern comes back as UTF-16 with the ! still in front, its bytes C3 A9 read as UTF-8
    // and joined into a single é.
    EXPECT_EQ(regex.pattern(), u"!^caf\u00E9\\d");
    EXPECT_TRUE(regex.isNegated());
}

TEST(RegularExpressionTest, NegationAppliesOnlyToIsMatch) {
    CRegularExpression regex;
    // The ! takes no part in the matching, so the searches below look for abc and report it as
    // they would without the mark. IsMatch alone reverses its answer: false for xabc, which holds
    // abc, and true for xyz.
    ASSERT_TRUE(regex.Compile(u"!abc"));
    EXPECT_FALSE(regex.IsMatch("xabc"));
    EXPECT_TRUE(regex.IsMatch("xyz"));
    EXPECT_EQ(regex.FindNext(u"xabc", 0), (CPatternMatch{1, 3}));
    EXPECT_EQ(regex.Group(u"xabc", 0, 0), u"abc");
    // \\0 stands for the whole match, and text outside the match is copied through, so the x stays
    // in front of the bracketed abc.
    EXPECT_EQ(regex.Format(u"[\\0]", u"xabc"), u"x[abc]");
}

// ---------------------------------------------------------------------------------------------

TEST(RegularExpressionTest, InvalidPatternLeavesTheObjectEmpty) {
    const std::u16string patterns[] = {u"(", u"a[", u"*a", u"\\", u"!(", u"a{2,1}"};
    for (const auto& pattern : patterns) {
        SCOPED_TRACE(testing::PrintToString(pattern));
        CRegularExpression regex;
        // A good pattern is compiled first so that the failed compile has something to clear. If
        // the old code survived, the searches for a below would still find it. The pattern !(
        // checks that the negation is dropped along with the rest.
        ASSERT_TRUE(regex.Compile(u"a"));
        EXPECT_FALSE(regex.Compile(pattern));
        EXPECT_FALSE(regex.isCompiled());
        EXPECT_FALSE(regex.isNegated());
        EXPECT_TRUE(regex.pattern().empty());
        EXPECT_FALSE(regex.error().empty());
        EXPECT_EQ(regex.FindNext(u"a", 0), std::nullopt);
        EXPECT_FALSE(regex.IsMatch("a"));
    }
}

TEST(RegularExpressionTest, ErrorTextIsTheLibrarysMessage) {
    CRegularExpression regex;
    EXPECT_FALSE(regex.CompileCaseless(u"ab("));
    // Comparing just a part of the message keeps the test independent of what else error() puts
    // around it, such as a position.
    EXPECT_NE(regex.error().find("missing closing parenthesis"), std::string::npos) << regex.error();
    EXPECT_FALSE(regex.CompileAnsi("[z-a]"));
    EXPECT_NE(regex.error().find("range out of order"), std::string::npos) << regex.error();
}

// ---------------------------------------------------------------------------------------------

TEST(RegularExpressionTest, GroupCopiesTheGroupsOfTheFirstMatch) {
    struct Case {
        const char* name;
        std::u16string pattern;
        std::u16string text;
        int from;
        int group;
        std::optional<std::u16string> expected;
    };
    // Nullopt means that the pattern did not match. A group that took no part, or a number beyond
    // the pattern's groups, gives an empty text instead, so a caller can tell the two apart. The
    // lone surrogate comes back as D800 itself, not as the U+FFFD that stands for it in UTF-8.
    const Case cases[] = {
        {"group 1", u"(\\w+)=(\\w+)?", u"k=v; k2=", 0, 1, u"k"},
        {"from a later position", u"(\\w+)=(\\w+)?", u"k=v; k2=", 4, 1, u"k2"},
        {"group that did not take part", u"(\\w+)=(\\w+)?", u"k=v; k2=", 4, 2, u""},
        {"group the pattern lacks", u"(\\w+)=(\\w+)?", u"k=v", 0, 7, u""},
        {"no match", u"(x)", u"abc", 0, 1, std::nullopt},
        {"whole match after a pair", u".(b)", u"a\U0001F600b", 0, 0, u"\U0001F600b"},
        {"lone surrogate comes back unchanged", u"a(.)", u"a" + kLoneHigh, 0, 1, kLoneHigh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRegularExpression regex;
        ASSERT_TRUE(regex.Compile(c.pattern)) << regex.error();
        EXPECT_EQ(regex.Group(c.text, c.from, c.group), c.expected);
    }
}

TEST(RegularExpressionTest, MoreThanNinetyNineGroups) {
    CRegularExpression all;
    // All 120 groups take part here, so the match must report its position and length correctly
    // with far more groups than a two-digit number can name.
    ASSERT_TRUE(all.Compile(Repeat(u"(x)", 120))) << all.error();
    const std::u16string xs = u"--" + Repeat(u"x", 120);
    EXPECT_EQ(all.FindNext(xs, 0), (CPatternMatch{2, 120}));
    EXPECT_EQ(all.Group(xs, 0, 0), Repeat(u"x", 120));

    CRegularExpression optional;
    // None of the 150 groups finds an a in zzb, so the match rests on the b alone, at 2. Without
    // the b, the next pattern matches emptily at 0, which counts as no match.
    ASSERT_TRUE(optional.Compile(Repeat(u"(a)?", 150) + u"b")) << optional.error();
    EXPECT_EQ(optional.FindNext(u"zzb", 0), (CPatternMatch{2, 1}));

    CRegularExpression empty;
    ASSERT_TRUE(empty.Compile(Repeat(u"(a)?", 150))) << empty.error();
    EXPECT_EQ(empty.FindNext(u"zzb", 0), std::nullopt);
}

TEST(RegularExpressionTest, LongSubjectBeyondTheJitStack) {
    CRegularExpression regex;
    // The repeated group can leave a way back at each of its 100000 rounds, so the matcher's need
    // for memory grows with the text. The whole run must still be found, not cut short or reported
    // as no match.
    ASSERT_TRUE(regex.Compile(u"(a|b)+"));
    const std::u16string text = Repeat(u"ab", 50000);
    EXPECT_EQ(regex.FindNext(text, 0), (CPatternMatch{0, 100000}));
}

// Whole words know the letters and digits of every script, while \\w, \\d and \\b written in the
// user's own pattern stay ASCII.
TEST(RegularExpressionTest, WholeWordsBeyondAscii) {
    struct Case {
        const char* name;
        std::u16string expression;
        bool isRegexp;
        std::u16string text;
        Match expected;
    };
    // The mark U+0301 and the digit U+0663 count as word characters for the boundary, so cafe and
    // 12 do not end in front of them. In été ete, ASCII \\w+ could take the t at 1, but the
    // boundary sees é beside it and refuses, which leaves ete at 4. In éx, the user's \\b does see
    // a break between é and x, because é is no ASCII word character.
    const Case cases[] = {
        {"caf inside café", u"caf", false, u"un caf\u00E9 noir", std::nullopt},
        {"sum inside résumé", u"sum", false, u"r\u00E9sum\u00E9", std::nullopt},
        {"école as ÉCOLE", u"\u00E9cole", false, u"L'\u00C9COLE", CPatternMatch{2, 5}},
        {"word after an accented letter", u"cole", false, u"\u00C9cole cole", CPatternMatch{6, 4}},
        {"Greek word", u"\u03BB\u03CC\u03B3\u03BF\u03C2", false, u"\u03BB\u03CC\u03B3\u03BF\u03C2 x",
         CPatternMatch{0, 5}},
        {"inside a Greek word", u"\u03CC\u03B3", false, u"\u03BB\u03CC\u03B3\u03BF\u03C2", std::nullopt},
        {"before a combining accent", u"cafe", false, u"cafe\u0301", std::nullopt},
        {"next to an Arabic-Indic digit", u"12", false, u"12\u0663", std::nullopt},
        {"own \\w stays ASCII", u"\\w+", true, u"\u00E9t\u00E9 ete", CPatternMatch{4, 3}},
        {"own \\b stays ASCII", u"\u00E9\\bx", true, u"\u00E9 x \u00E9x", CPatternMatch{4, 2}},
        {"a+ still needs a word after it", u"a+", false, u"a+ \u00E9", std::nullopt},
        {"a+ before an accented letter", u"a+", false, u"a+\u00E9", CPatternMatch{0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRegularExpression regex;
        ASSERT_TRUE(regex.CompileRule(c.expression, c.isRegexp, false, true)) << regex.error();
        EXPECT_EQ(regex.FindNext(c.text, 0), c.expected);
    }
}

TEST(RegularExpressionTest, FindAtSaysWhenTheMatcherGivesUp) {
    CRegularExpression runaway;
    // The x's can be shared out between the two inner x+ and the outer + in a vast number of ways,
    // and each is tried when no y follows.
    ASSERT_TRUE(runaway.Compile(u"(x+x+)+y"));
    // The xxy at the end would match, and its y keeps a matcher that first looks for the needed
    // letter from ruling the text out early. The search still gives up among the 40 x's and never
    // gets there, so a missing match with limitReached set does not mean that the text holds none.
    const CSubjectText xs(Repeat(u"x", 40) + u" xxy");
    const CMatchAttempt attempt = runaway.FindAt(xs, 0);
    EXPECT_TRUE(attempt.limitReached);
    EXPECT_EQ(attempt.match, std::nullopt);

    // The same object is used again after giving up: the limit belongs to one attempt and must not
    // carry over to the next.
    const CMatchAttempt tame = runaway.FindAt(CSubjectText(u"xxy and xxxx"), 0);
    EXPECT_FALSE(tame.limitReached);
    EXPECT_EQ(tame.match, (CPatternMatch{0, 3}));
    EXPECT_FALSE(runaway.FindAt(CSubjectText(u"no such thing"), 0).limitReached);
}

// ---------------------------------------------------------------------------------------------

TEST(RegularExpressionTest, FormatRewritesEveryMatch) {
    struct Case {
        const char* name;
        std::u16string pattern;
        // In a format, a backslash and one digit insert a group, and a > or < straight after it
        // changes the group to upper or lower case. \\n, \\t and \\r give control characters,
        // other escaped characters stand for themselves, and a lone backslash at the end is
        // dropped.
        std::u16string format;
        std::u16string text;
        // Nullopt covers both a text without a match and a result that comes out empty, so the
        // caller cannot tell these two apart.
        std::optional<std::u16string> expected;
    };
    // Group numbers have one digit, so \\12 on 5 is group 1 and then a 2, giving 52. After each
    // match the rest is formatted as a new text, so ^a matches three times in aaa. When the rest
    // would come out empty it is kept as it is: for xx with a format that yields nothing, the
    // first x goes and the second stays.
    const Case cases[] = {
        {"two groups", u"(\\d+)/(\\d+)", u"\\1-\\2", u"3/4", u"3-4"},
        {"upper case", u"([a-z]+)", u"\\1>", u"abc", u"ABC"},
        {"lower case", u"([A-Z]+)", u"\\1<", u"ABC", u"abc"},
        {"case changes ASCII only", u"(.+)", u"\\1>", u"\u00E9a", u"\u00E9A"},
        {"line feed after each match", u"[a-z]+", u"\\0\\n", u"ab cd", u"ab\n cd\n"},
        {"several matches", u"[a-z](\\d)", u"[\\1]", u"a1 b2", u"[1] [2]"},
        {"group that did not take part", u"(a)|(b)", u"[\\2]", u"a", u"[]"},
        {"one-digit group numbers", u"(\\d)", u"\\12", u"5", u"52"},
        {"doubled backslash", u"x", u"\\\\", u"x", u"\\"},
        {"trailing backslash", u"x", u"a\\", u"x", u"a"},
        {"other escapes", u"x", u"\\q\\t\\r\\>", u"x", u"q\t\r>"},
        {"after a pair", u"(b)", u"\\1>", u"\U0001F600b", u"\U0001F600B"},
        {"the rest is a text of its own", u"^a", u"b", u"aaa", u"bbb"},
        {"no match", u"x", u"y", u"abc", std::nullopt},
        {"empty match", u"x*", u"y", u"abc", std::nullopt},
        {"empty result", u"x", u"\\", u"x", std::nullopt},
        {"match removed", u"x", u"\\", u"ax", u"a"},
        {"rest that formats to nothing stays", u"x", u"\\", u"xx", u"x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRegularExpression regex;
        ASSERT_TRUE(regex.Compile(c.pattern)) << regex.error();
        EXPECT_EQ(regex.Format(c.format, c.text), c.expected);
    }
}

TEST(RegularExpressionTest, FindFormatDirective) {
    struct Case {
        std::u16string expression;
        std::optional<std::u16string> format;
    };
    // The first directive wins, and its format runs up to the closing parenthesis. An empty
    // format, a missing parenthesis or capital letters in the keyword all count as no directive.
    const Case cases[] = {
        {u"x(?#format=\\1)", u"\\1"},
        {u"a(?#format=\\1>)b(?#format=x)", u"\\1>"},
        {u"abc", std::nullopt},
        {u"(?#format=)", std::nullopt},
        {u"(?#format=[\\1]", std::nullopt},
        {u"(?#FORMAT=x)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expression));
        EXPECT_EQ(CRegularExpression::FindFormatDirective(c.expression), c.format);
    }
}

TEST(RegularExpressionTest, DirectiveIsACommentOfARegularExpressionButLiteralInPlainText) {
    const std::u16string expression = u"x(?#format=\\1)";
    CRegularExpression regex;
    ASSERT_TRUE(regex.CompileRule(expression, true, true, false));
    // The directive is a (?#...) comment to the matcher, so it takes up no text and the match is
    // the x alone.
    EXPECT_EQ(regex.FindNext(u"yxz", 0), (CPatternMatch{1, 1}));

    CRegularExpression plain;
    ASSERT_TRUE(plain.CompileRule(expression, false, true, false));
    EXPECT_EQ(plain.FindNext(u"yxz", 0), std::nullopt);
    // Escaped as plain text, the directive loses its meaning and the whole expression must appear
    // letter for letter, here from 2 to the end.
    EXPECT_EQ(plain.FindNext(u"a " + expression, 0), (CPatternMatch{2, static_cast<int>(expression.size())}));
}

TEST(RegularExpressionTest, AnExpressionKeepsItsCodeWhateverIsCompiledAfter) {
    // Expressions of the same pattern share its compiled code, and the
    // thread keeps only so many patterns' code for those compiled later.
    CRegularExpression first;
    ASSERT_TRUE(first.Compile(u"b+", CRegularExpression::Case::Insensitive));
    // x{0} to x{999} are a thousand different patterns, none equal to b+, and each object is gone
    // at the end of its round. The first expression must therefore keep its own hold on its code.
    for (int other = 0; other < 1000; ++other) {
        std::u16string pattern = u"x{";
        for (const char digit : std::to_string(other)) {
            pattern.push_back(static_cast<char16_t>(digit));
        }
        pattern += u"}";
        CRegularExpression later;
        ASSERT_TRUE(later.Compile(pattern)) << later.error();
    }
    // Compiling b+ again must work whether its earlier code is still at hand or has to be built
    // anew, and must leave the first object usable beside it.
    CRegularExpression same;
    ASSERT_TRUE(same.Compile(u"b+", CRegularExpression::Case::Insensitive));
    EXPECT_EQ(first.FindNext(u"aBb", 0), (CPatternMatch{1, 2}));
    EXPECT_EQ(same.FindNext(u"abB", 0), (CPatternMatch{1, 2}));
}

TEST(RegularExpressionTest, MovedObjectKeepsItsPattern) {
    CRegularExpression source;
    ASSERT_TRUE(source.Compile(u"!b+"));
    CRegularExpression target = std::move(source);
    EXPECT_EQ(target.pattern(), u"!b+");
    EXPECT_EQ(target.FindNext(u"abb", 0), (CPatternMatch{1, 2}));
    // The text holds b+, so the false answer shows that the negation moved along with the pattern
    // and its code.
    EXPECT_FALSE(target.IsMatch("abb"));
}

}  // namespace
}  // namespace lintel
