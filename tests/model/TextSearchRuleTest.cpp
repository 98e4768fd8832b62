/*
 * Checks that a text search rule keeps its settings when it is written to a cabinet and read back,
 * and pins down what copying, resetting and describing a rule give. The fixture imports the host's
 * core table before each of its tests; the storage tests then pass a rule through Write and Read
 * and compare both ends. The page units belong to shared viewer state, which the fixture sets back
 * to points afterwards. The font filter tests at the end use no fixture.
 */
#include "plugin/model/TextSearchRule.h"

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

// Size and tolerance are filled in even when the size is not matched, so a case can show that
// unused values stay out of the description.
CFontStyleFilter Filter(bool matchName, std::string name, bool matchSize, double size, double tolerance) {
    CFontStyleFilter filter;
    filter.MatchFontName = matchName;
    filter.FontName = std::move(name);
    filter.MatchFontSize = matchSize;
    filter.FontSize = size;
    filter.FontSizeTolerance = tolerance;
    return filter;
}

class RuleTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on tables that were
    // not imported.
    void SetUp() override { ASSERT_TRUE(ImportHostTables(host::CoreTable())); }
    // The units outlast a single test, and this runs even after a failed assertion, so inches or
    // millimetres cannot leak into the next test's area text.
    void TearDown() override { host::ViewerState().pageUnits = sdk::PageUnits::Points; }

    // Reads into a fresh rule, so a field that Write leaves out comes back as its default and
    // shows up as a difference from the rule passed in.
    static CTextSearchRule RoundTrip(const CTextSearchRule& rule) {
        CCabinet cabinet;
        rule.Write(cabinet.Ref());
        CTextSearchRule read;
        read.Read(cabinet.Ref());
        return read;
    }

    static sdk::Fixed Points(double value) { return HostDoubleToFixed(value); }
};

TEST_F(RuleTest, CabinetWithoutKeysGivesANewRule) {
    CCabinet empty;
    CTextSearchRule rule;
    // The fields are moved off their defaults first; otherwise a Read that ignored missing keys
    // would pass too.
    rule.MatchCase = true;
    rule.UseRegExp = false;
    rule.RegExp = u"left over";
    rule.FontFilter.FontSize = 3;
    rule.Area = {1, 2, 3, 4};
    rule.Read(empty.Ref());
    EXPECT_TRUE(rule.SameSettings(CTextSearchRule()));
    // Comparing with a new rule would still succeed if the defaults themselves changed, so these
    // lines fix them by value.
    EXPECT_TRUE(rule.UseRegExp);
    EXPECT_DOUBLE_EQ(rule.FontFilter.FontSize, 10.0);
    EXPECT_DOUBLE_EQ(rule.FontFilter.FontSizeTolerance, 0.5);
    EXPECT_TRUE(rule.IsAreaEmpty());
}

TEST_F(RuleTest, EveryStoredFieldSurvivesACabinet) {
    CTextSearchRule rule;
    rule.MatchCase = true;
    rule.WholeWords = true;
    rule.CountLineEnds = true;
    rule.UseRegExp = false;
    rule.PageRange.PageSelection = kPagesFromFirstToLast;
    rule.PageRange.FirstPageExpression = "b:Chapter";
    rule.PageRange.LastPage = 7;
    rule.PageRange.PageSubset = kEvenPagesOnly;
    // The euro sign takes one UTF-16 unit and the emoji takes two, a surrogate pair, so both kinds
    // must come through storage whole.
    rule.RegExp = u"Total \u20AC \U0001F600";
    rule.Format = u"\\1>";
    rule.UserData = -42;
    rule.Description = u"Totals";
    rule.FontFilter = Filter(true, "Times", true, 12.5, 0.25);
    rule.Area = {Points(72), Points(72.5), Points(540), Points(720)};
    rule.UseArea = true;
    // The quotes, angle brackets and ampersand are characters that Write turns into entities, so
    // Read has to undo that for the rules to match.
    rule.ActionCode = u"app.alert(\"<a & b>\");";
    rule.ExecuteCode = true;
    rule.StopSearchOnMatch = true;
    rule.CopyFile = true;
    rule.CopyFolder = u"/tmp/out";
    rule.Suffix = u"-s";
    rule.Prefix = u"p-";

    const CTextSearchRule read = RoundTrip(rule);
    EXPECT_TRUE(read.SameSettings(rule));
    // Range and area are also compared directly, so the test does not depend on SameSettings
    // covering them.
    EXPECT_EQ(read.PageRange, rule.PageRange);
    EXPECT_EQ(read.Area, rule.Area);
}

// Read treats the two missing keys differently: a range set beforehand stays, while an area set
// beforehand becomes all zero. Reading into a used rule can therefore carry over its old page
// range.
TEST_F(RuleTest, MissingPageRangeKeepsTheRangeAndMissingAreaEmptiesIt) {
    CCabinet cabinet;
    cabinet.Ref().PutBool("UseArea", true);
    CTextSearchRule rule;
    rule.PageRange.PageSelection = kCurrentPage;
    rule.Area = {1, 2, 3, 4};
    rule.Read(cabinet.Ref());
    EXPECT_EQ(rule.PageRange.PageSelection, kCurrentPage);
    EXPECT_EQ(rule.Area, sdk::FixedRect{});
    EXPECT_TRUE(rule.UseArea);
}

// The text read back has its own field because encoding loses some characters, so it need not
// equal the code that went in.
struct ActionCodeCase {
    const char* name;
    std::u16string code;
    std::u16string stored;
    std::u16string readBack;
};

// Typographic quotes and the long dash are stored as their plain forms and a vertical tab as a
// space, and none of them return. Typed entity text does survive: the ampersand of &lt; is encoded
// to give &amp;lt;, and decoding that once gives &lt; again, not a bare angle bracket.
TEST_F(RuleTest, ActionCodeIsStoredEncodedAndReadBackDecoded) {
    const ActionCodeCase cases[] = {
        {"markup", u"if (a < b && c > d) x = \"y\" + 'z';",
         u"if (a &lt; b &amp;&amp; c &gt; d) x = &quot;y&quot; + &apos;z&apos;;",
         u"if (a < b && c > d) x = \"y\" + 'z';"},
        {"typographic quotes and dashes", u"\u201Cq\u201D \u2019 a\u2014b", u"&quot;q&quot; &apos; a-b",
         u"\"q\" ' a-b"},
        {"vertical tab", u"a\vb", u"a b", u"a b"},
        {"entity text typed by the user", u"&lt;", u"&amp;lt;", u"&lt;"},
    };
    for (const ActionCodeCase& test : cases) {
        SCOPED_TRACE(test.name);
        CTextSearchRule rule;
        rule.ActionCode = test.code;
        CCabinet cabinet;
        rule.Write(cabinet.Ref());
        EXPECT_EQ(cabinet.Ref().GetText("ActionCode"), test.stored);
        EXPECT_EQ(RoundTrip(rule).ActionCode, test.readBack);
    }
}

// Decimal references are resolved before named ones: &#38;lt; first becomes &lt; and then the
// angle bracket. A reference without digits, in hexadecimal or without its semicolon stays as
// written, and 128512 needs a surrogate pair.
TEST_F(RuleTest, StoredActionCodeDecoding) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"&#65;&#66;", u"AB"},        {u"&#65;x&#65;", u"AxA"},
        {u"&#128512;", u"\U0001F600"}, {u"&#;&#x41;&#65", u"&#;&#x41;&#65"},
        {u"&#38;lt;", u"<"},           {u"a&#11;b", u"a b"},
    };
    for (const auto& [stored, decoded] : cases) {
        SCOPED_TRACE(std::string(stored.begin(), stored.end()));
        EXPECT_EQ(DecodeActionCode(stored), decoded);
    }
}

TEST_F(RuleTest, CopyTakesResultsButNotTheAppliedFiles) {
    CTextSearchRule rule;
    rule.RegExp = u"ab+";
    ASSERT_TRUE(rule.Pattern.Compile(rule.RegExp, true, false, false));
    rule.Results.push_back({.page = 2, .text = u"abb", .file = u"f.pdf", .rect = {}});
    rule.FilesApplied.insert("f.pdf");
    rule.FilesCopied = {"f.pdf", "out/f.pdf"};

    CTextSearchRule copy(rule);
    EXPECT_EQ(copy.Results, rule.Results);
    EXPECT_TRUE(copy.FilesApplied.empty());
    EXPECT_TRUE(copy.FilesCopied.empty());
    ASSERT_TRUE(copy.Pattern.IsCompiled());
    // The copy must hold an expression object of its own, and that object must work without being
    // compiled again.
    EXPECT_NE(&copy.Pattern.Expression(), &rule.Pattern.Expression());
    // The pattern ab+ skips the x and takes abbb, which starts at offset 1 and is four characters
    // long.
    EXPECT_EQ(copy.Pattern.Expression().FindNext(u"xabbb", 0), (CPatternMatch{1, 4}));

    CTextSearchRule assigned;
    // Assignment differs from copy construction: the target keeps the applied files it already had
    // and takes none from the source.
    assigned.FilesApplied.insert("kept.pdf");
    assigned = rule;
    EXPECT_EQ(assigned.Results.size(), 1u);
    EXPECT_EQ(assigned.FilesApplied, std::set<std::string>{"kept.pdf"});
}

// Results outlive a Reset, so a caller who wants them gone has to clear them separately.
TEST_F(RuleTest, ResetKeepsResultsAndEmptiesTheAppliedFiles) {
    CTextSearchRule rule;
    rule.RegExp = u"x";
    rule.Results.push_back({});
    rule.FilesApplied.insert("a.pdf");
    rule.FilesCopied = {"a.pdf", "b.pdf"};
    rule.Reset();
    EXPECT_TRUE(rule.RegExp.empty());
    EXPECT_EQ(rule.Results.size(), 1u);
    EXPECT_TRUE(rule.FilesApplied.empty());
    EXPECT_TRUE(rule.FilesCopied.empty());
}

struct AreaDescriptionCase {
    sdk::PageUnits units;
    const char* expected;
};

// With 72 points to the inch, 540 points give 7.5 in or 190.5 mm. Numbers are padded to four
// characters, hence the two spaces before 1.0, and a unit value outside the known ones falls back
// to inches.
TEST_F(RuleTest, AreaDescriptionInTheUsersUnits) {
    CTextSearchRule rule;
    rule.UseArea = true;
    rule.Area = {Points(72), Points(72), Points(540), Points(720)};
    const AreaDescriptionCase cases[] = {
        {sdk::PageUnits::Points, "Left: 72.0, Right: 540.0, Top: 72.0, Bottom: 720.0 pt"},
        {sdk::PageUnits::Millimetres, "Left: 25.4, Right: 190.5, Top: 25.4, Bottom: 254.0 mm"},
        {sdk::PageUnits::Inches, "Left:  1.0, Right:  7.5, Top:  1.0, Bottom: 10.0 in"},
        {static_cast<sdk::PageUnits>(7), "Left:  1.0, Right:  7.5, Top:  1.0, Bottom: 10.0 in"},
    };
    for (const AreaDescriptionCase& test : cases) {
        SCOPED_TRACE(test.expected);
        host::ViewerState().pageUnits = test.units;
        EXPECT_EQ(rule.AreaDescription(), test.expected);
    }
}

TEST_F(RuleTest, EmptyOrUnusedAreaSearchesTheWholePage) {
    CTextSearchRule rule;
    // Left and right are both 72, so the area has no width and counts as empty despite its height.
    // Moving the right edge to 100 below leaves UseArea as the only reason for the same text.
    rule.Area = {Points(72), Points(72), Points(72), Points(720)};
    rule.UseArea = true;
    EXPECT_EQ(rule.AreaDescription(), "Search Whole Page For Text");
    rule.Area.right = Points(100);
    rule.UseArea = false;
    EXPECT_EQ(rule.AreaDescription(), "Search Whole Page For Text");
}

// A part appears only when its match flag is set, and the comma only when both do. A matched font
// with an empty name gives the label without a trailing space.
TEST(FontStyleFilterTest, Description) {
    const std::pair<CFontStyleFilter, const char*> cases[] = {
        {{}, ""},
        {Filter(true, "Arial", false, 10, 0.5), "Font: Arial"},
        {Filter(false, "", true, 12, 0.5), "Size: 12.0 \u00B1 0.5"},
        {Filter(true, "Times", true, 12, 0.5), "Font: Times, Size: 12.0 \u00B1 0.5"},
        {Filter(true, "", false, 10, 0.5), "Font:"},
    };
    for (const auto& [filter, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(filter.Description(), expected);
    }
}

// Two letters before the plus sign are enough to count as a tag; a single letter or nothing before
// it leaves the name untouched.
TEST(FontStyleFilterTest, SubsetTags) {
    const std::pair<const char*, const char*> cases[] = {
        {"ABCDEF+Arial-BoldMT", "Arial-BoldMT"},
        {"Arial", "Arial"},
        {"A+Arial", "A+Arial"},
        {"AB+Arial", "Arial"},
        {"+Arial", "+Arial"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(WithoutSubsetTag(name), expected) << name;
    }
}

}  // namespace
}  // namespace lintel
