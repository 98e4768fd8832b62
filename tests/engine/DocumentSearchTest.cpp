/*
 * Runs SearchDocument over small generated PDFs and checks which matches each rule ends up with,
 * in what order and with what rectangle. A test builds pages, fills a vector of CTextSearchRule,
 * searches, and then reads the Results that the search wrote back into those same rules. The later
 * tests pass their own consumer instead, which receives each run of matched text and decides both
 * what is recorded and whether later rules are passed over on that page. Page numbers in results
 * count from 0, while the progress messages count from 1. The progress tests install a monitor in
 * the viewer state shared by the whole process, so it must be removed again when they end.
 */
#include "plugin/engine/DocumentSearch.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "plugin/base/TextUtilities.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostServices.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/TempFolder.h"

namespace lintel {
namespace {

using fixtures::PdfBuilder;
using fixtures::StandardFont;
using fixtures::TextRun;

// Records what the search reports to the host's progress monitor.
class RecordingMonitor {
public:
    // The viewer state keeps a plain pointer to a member of this object, so the recorder has to
    // stay in place for as long as it is installed.
    RecordingMonitor() { host::ViewerState().progressMonitor = &monitor_; }
    // Without this reset the host would keep a pointer to a destroyed monitor, and a later search
    // could call through it.
    ~RecordingMonitor() { host::ViewerState().progressMonitor = nullptr; }

    std::vector<std::string> events;

private:
    static RecordingMonitor& Self(void* data) { return *static_cast<RecordingMonitor*>(data); }
    // The callbacks capture nothing, as function pointers require, and find their recorder through
    // the data pointer instead. All kinds of call go into one list, which lets tests check their
    // order relative to each other.
    sdk::ProgressMonitor monitor_{
        .BeginOperation = [](void* data) { Self(data).events.push_back("begin"); },
        .EndOperation = [](void* data) { Self(data).events.push_back("end"); },
        .SetDuration =
            [](void* data, std::int32_t duration) {
                Self(data).events.push_back("duration " + std::to_string(duration));
            },
        .SetCurrentValue =
            [](void* data, std::int32_t value) {
                Self(data).events.push_back("value " + std::to_string(value));
            },
        .SetText = [](void* data, const char* text) { Self(data).events.push_back(text); },
        .data = this,
    };
};

class DocumentSearchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ImportHostTables(host::CoreTable())); }

    CAcrobatDoc Open(const PdfBuilder& builder) {
        CAcrobatDoc document;
        // A fatal assertion cannot be used in a function that returns a value. A failed open is
        // reported here, and the test goes on with the closed document.
        EXPECT_TRUE(
            document.Open(folder_.Write("search" + std::to_string(++files_) + ".pdf", builder).string()));
        return document;
    }

    // One page per text, each a single line at the top of a letter page.
    CAcrobatDoc OpenPages(const std::vector<std::string>& texts) {
        PdfBuilder builder;
        for (const std::string& text : texts) {
            builder.AddPage().AddText({.x = 72, .y = 700, .text = text});
        }
        return Open(builder);
    }

    // With regexp set to false the expression is taken as plain text rather than as a pattern.
    static CTextSearchRule Rule(const std::u16string& expression, bool regexp = true) {
        CTextSearchRule rule;
        rule.RegExp = expression;
        rule.UseRegExp = regexp;
        return rule;
    }

    static std::vector<std::u16string> Texts(const CTextSearchRule& rule) {
        std::vector<std::u16string> texts;
        for (const CFindTextEntryW& entry : rule.Results) {
            texts.push_back(entry.text);
        }
        return texts;
    }

    // Gives one page number per record, not per page, so a page with two matches appears twice.
    static std::vector<std::int32_t> Pages(const CTextSearchRule& rule) {
        std::vector<std::int32_t> pages;
        for (const CFindTextEntryW& entry : rule.Results) {
            pages.push_back(entry.page);
        }
        return pages;
    }

    fixtures::TempFolder folder_;
    int files_ = 0;
};

TEST_F(DocumentSearchTest, MatchesInTextOrderWithPageFileAndRectangle) {
    // The third page has "ab" inside a longer word, which counts as a match too. The middle page
    // has none, so the expected pages jump from 0 to 2.
    CAcrobatDoc document = OpenPages({"ab cd ab", "none here", "xab"});
    std::vector<CTextSearchRule> rules = {Rule(u"ab")};
    ASSERT_TRUE(SearchDocument(document, rules, false));

    EXPECT_EQ(Texts(rules[0]), (std::vector<std::u16string>{u"ab", u"ab", u"ab"}));
    EXPECT_EQ(Pages(rules[0]), (std::vector<std::int32_t>{0, 0, 2}));
    const CFindTextEntryW& first = rules[0].Results[0];
    const CFindTextEntryW& second = rules[0].Results[1];
    // The document keeps its path in UTF-8 and the record in UTF-16, so the path is decoded before
    // the comparison.
    EXPECT_EQ(first.file, DecodeUtf8(document.Path()));
    EXPECT_LT(first.rect.right, second.rect.left);
    EXPECT_GT(first.rect.top, first.rect.bottom);
    // The baseline is at y = 700; 12-point Helvetica stays within a few points of it.
    EXPECT_NEAR(HostFixedToDouble(first.rect.left), 72.0, 0.5);
    EXPECT_NEAR(HostFixedToDouble(first.rect.bottom), 700.0, 4.0);
    EXPECT_NEAR(HostFixedToDouble(first.rect.top), 709.0, 4.0);
}

TEST_F(DocumentSearchTest, SameTextFoundByTwoRulesIsRecordedForEach) {
    CAcrobatDoc document = OpenPages({"Total 42"});
    // The plain-text rule finds "Total" despite its small t, and the record holds the text as it
    // stands on the page, not as the rule spells it.
    std::vector<CTextSearchRule> rules = {Rule(u"total", false), Rule(u"T\\w+")};
    ASSERT_TRUE(SearchDocument(document, rules, false));
    EXPECT_EQ(Texts(rules[0]), std::vector<std::u16string>{u"Total"});
    EXPECT_EQ(Texts(rules[1]), std::vector<std::u16string>{u"Total"});
    // Both rules matched the same letters, so their rectangles are equal to the last fixed-point
    // digit.
    EXPECT_EQ(rules[0].Results[0].rect, rules[1].Results[0].rect);
}

TEST_F(DocumentSearchTest, StopOnMatchSkipsLaterRulesOnlyOnThePageWhereItMatched) {
    CAcrobatDoc document = OpenPages({"alpha beta gamma", "alpha gamma", "beta gamma"});
    std::vector<CTextSearchRule> rules = {Rule(u"alpha"), Rule(u"beta"), Rule(u"gamma")};
    // On page 0 beta matches, so gamma is not searched there. On page 1 beta is absent and gamma
    // gets its turn. On page 2 beta matches again and gamma is passed over once more. Alpha comes
    // before the stopping rule and is not affected.
    rules[1].StopSearchOnMatch = true;
    ASSERT_TRUE(SearchDocument(document, rules, false));
    EXPECT_EQ(Pages(rules[0]), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(Pages(rules[1]), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(Pages(rules[2]), (std::vector<std::int32_t>{1}));
}

TEST_F(DocumentSearchTest, PageRangesDecideWhichPagesARuleSearches) {
    CAcrobatDoc document = OpenPages({"word", "word", "word", "word", "word"});
    std::vector<CTextSearchRule> rules = {Rule(u"word"), Rule(u"word"), Rule(u"word")};
    rules[0].PageRange.PageSelection = kPagesFromFirstToLast;
    // A negative expression counts back from the end: with five pages, -2 is the fourth page,
    // index 3, and "last" is index 4.
    rules[0].PageRange.FirstPageExpression = "-2";
    rules[0].PageRange.LastPageExpression = "last";
    rules[1].PageRange.PageSelection = kPagesFromFirstToLast;
    // Even refers to page numbers counted from 1, so pages 2 and 4 are searched, which are indices
    // 1 and 3. The range expressions keep their defaults, which here take in the whole document.
    rules[1].PageRange.PageSubset = kEvenPagesOnly;
    rules[2].PageRange.PageSelection = kPagesFromFirstToLast;
    // A bookmark that cannot be found leaves this rule with no pages. It neither widens the range
    // to the whole document nor makes the search fail.
    rules[2].PageRange.FirstPageExpression = "b:No such bookmark";
    ASSERT_TRUE(SearchDocument(document, rules, false));
    EXPECT_EQ(Pages(rules[0]), (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(Pages(rules[1]), (std::vector<std::int32_t>{1, 3}));
    EXPECT_TRUE(rules[2].Results.empty());
}

TEST_F(DocumentSearchTest, FormatDirectiveRewritesTheFoundText) {
    CAcrobatDoc document = OpenPages({"from 1-2 to 30-40"});
    // The directive sits in a regular-expression comment, so it takes no part in matching. For
    // "1-2" group 1 is 1 and group 2 is 2, which gives "2/1".
    std::vector<CTextSearchRule> rules = {Rule(u"(\\d+)-(\\d+)(?#format=\\2/\\1)"), Rule(u"([a-z]+)")};
    // The > after the group number puts the group in capitals, so "from" is recorded as "FROM".
    rules[1].Format = u"\\1>";
    ASSERT_TRUE(SearchDocument(document, rules, false));
    EXPECT_EQ(Texts(rules[0]), (std::vector<std::u16string>{u"2/1", u"40/30"}));
    // The search copies the directive into the rule's Format, so the rule has changed once the
    // search returns.
    EXPECT_EQ(rules[0].Format, u"\\2/\\1");
    EXPECT_EQ(Texts(rules[1]), (std::vector<std::u16string>{u"FROM", u"TO"}));
}

TEST_F(DocumentSearchTest, AreaKeepsTheInsidePartOfAMatch) {
    // "aaa" at x 72, "bbb" at x 300 on one line.
    PdfBuilder builder;
    builder.AddPage()
        .AddText({.x = 72, .y = 700, .text = "aaa"})
        .AddText({.x = 300, .y = 700, .text = "bbb"});
    CAcrobatDoc document = Open(builder);

    // Areas in view space: points from the top-left corner of the 792-point page, y down.
    auto area = [](double left, double top, double right, double bottom) {
        // FixedRect takes left, top, right, bottom. In view space y grows downwards, so top is the
        // smaller number, the reverse of user space.
        return sdk::FixedRect{HostDoubleToFixed(left), HostDoubleToFixed(top), HostDoubleToFixed(right),
                              HostDoubleToFixed(bottom)};
    };
    std::vector<CTextSearchRule> rules = {Rule(u"aaa bbb"), Rule(u"aaa bbb"), Rule(u"bbb")};
    rules[1].UseArea = true;
    // The baseline at user y 700 lies 792 - 700 = 92 points below the top, inside 40 to 150. The
    // right edge at 250 falls between "aaa" and "bbb", which starts at 300.
    rules[1].Area = area(60, 40, 250, 150);
    rules[2].UseArea = true;
    // This area ends 50 points below the top, well above the text near 92, and also stops short of
    // "bbb" on the right.
    rules[2].Area = area(0, 0, 100, 50);
    ASSERT_TRUE(SearchDocument(document, rules, false));

    EXPECT_EQ(Texts(rules[0]), std::vector<std::u16string>{u"aaa bbb"});
    // The match runs out of the area: only the inside part, with its trailing space, is recorded.
    ASSERT_EQ(Texts(rules[1]), std::vector<std::u16string>{u"aaa "});
    // The rectangle is cut down with the text: it would reach past 300 if it still covered the
    // whole match.
    EXPECT_LT(HostFixedToDouble(rules[1].Results[0].rect.right), 250.0);
    // An area away from the text records nothing.
    EXPECT_TRUE(rules[2].Results.empty());
}

TEST_F(DocumentSearchTest, MatchLeavingAndReenteringTheAreaGivesTwoRecordsWithOneRectangle) {
    // Three lines; the area covers the first and third line's starts but the
    // second line lies to the right of it.
    PdfBuilder builder;
    builder.AddPage()
        .AddText({.x = 72, .y = 700, .text = "one"})
        .AddText({.x = 400, .y = 680, .text = "two"})
        .AddText({.x = 72, .y = 660, .text = "three"});
    CAcrobatDoc document = Open(builder);
    std::vector<CTextSearchRule> rules = {Rule(u"one two three")};
    rules[0].UseArea = true;
    // In view space the baselines lie at 92, 112 and 132, all between 40 and 150. Only the x range
    // of 60 to 200 leaves out "two", which starts at 400.
    rules[0].Area = {HostDoubleToFixed(60), HostDoubleToFixed(40), HostDoubleToFixed(200),
                     HostDoubleToFixed(150)};
    ASSERT_TRUE(SearchDocument(document, rules, false));
    ASSERT_EQ(Texts(rules[0]), (std::vector<std::u16string>{u"one ", u"three"}));
    // The shared rectangle encloses both inside parts, from "one" down to "three". Its right edge
    // below 200 shows that "two" was not included.
    EXPECT_EQ(rules[0].Results[0].rect, rules[0].Results[1].rect);
    EXPECT_LT(HostFixedToDouble(rules[0].Results[0].rect.right), 200.0);
    EXPECT_NEAR(HostFixedToDouble(rules[0].Results[0].rect.bottom), 660.0, 4.0);
}

TEST_F(DocumentSearchTest, AreaOnARotatedPageIsMeasuredOnThePageAsDisplayed) {
    // On a page turned by 90 degrees the top-left corner of the display is
    // the user-space bottom-left; text near the user origin shows up there.
    PdfBuilder builder;
    builder.AddPage({.rotation = 90}).AddText({.x = 100, .y = 40, .text = "corner"});
    builder.AddPage({.rotation = 90}).AddText({.x = 100, .y = 700, .text = "corner"});
    CAcrobatDoc document = Open(builder);
    std::vector<CTextSearchRule> rules = {Rule(u"corner")};
    rules[0].UseArea = true;
    // View: x 0..100 from the displayed left edge, y 0..200 down from the displayed top.
    rules[0].Area = {HostDoubleToFixed(0), HostDoubleToFixed(0), HostDoubleToFixed(100),
                     HostDoubleToFixed(200)};
    ASSERT_TRUE(SearchDocument(document, rules, false));
    EXPECT_EQ(Pages(rules[0]), std::vector<std::int32_t>{0});
}

TEST_F(DocumentSearchTest, FontFilterChecksEveryWordOfTheMatch) {
    // The first two lines read the same but differ in the font of "apple". Where baseFont is
    // given, that name is what the filter sees, although the glyphs come from Helvetica.
    PdfBuilder builder;
    builder.AddPage()
        .AddText({.x = 72,
                  .y = 700,
                  .font = StandardFont::Helvetica,
                  .baseFont = "ABCDEF+Arial-BoldMT",
                  .text = "red apple"})
        .AddText({.x = 72,
                  .y = 680,
                  .font = StandardFont::Helvetica,
                  .baseFont = "ABCDEF+Arial-BoldMT",
                  .text = "red"})
        .AddText({.x = 93, .y = 680, .font = StandardFont::TimesRoman, .text = "apple"})
        .AddText({.x = 72, .y = 660, .font = StandardFont::Helvetica, .size = 20, .text = "big"});
    CAcrobatDoc document = Open(builder);

    std::vector<CTextSearchRule> rules = {Rule(u"red apple"), Rule(u"big|red"), Rule(u"big|red")};
    rules[0].FontFilter.MatchFontName = true;
    // The filter needs only a part of the name and ignores case, so "arial" accepts
    // "ABCDEF+Arial-BoldMT".
    rules[0].FontFilter.FontName = "arial";
    rules[1].FontFilter.MatchFontSize = true;
    rules[1].FontFilter.FontSize = 20;
    // With a tolerance of 0 the size must be exactly 20, which rules out both occurrences of "red"
    // at the default size.
    rules[1].FontFilter.FontSizeTolerance = 0;
    rules[2].FontFilter.MatchFontName = true;
    // "red" is set in runs whose font is named Arial, so only "big" passes a filter for Helvetica.
    rules[2].FontFilter.FontName = "HELVETICA";
    ASSERT_TRUE(SearchDocument(document, rules, false));
    // The second line's match reaches into a word set in Times.
    EXPECT_EQ(Pages(rules[0]).size(), 1u);
    EXPECT_NEAR(HostFixedToDouble(rules[0].Results.at(0).rect.bottom), 700.0, 4.0);
    EXPECT_EQ(Texts(rules[1]), std::vector<std::u16string>{u"big"});
    EXPECT_EQ(Texts(rules[2]), std::vector<std::u16string>{u"big"});
}

TEST_F(DocumentSearchTest, LineEndModeDecidesWhetherAPhraseSpansLines) {
    PdfBuilder builder;
    builder.AddPage()
        .AddText({.x = 72, .y = 700, .text = "end of"})
        .AddText({.x = 72, .y = 680, .text = "line"});
    CAcrobatDoc document = Open(builder);
    std::vector<CTextSearchRule> rules = {Rule(u"of line"), Rule(u"^line$")};
    // Without line ends the page reads "end of line ", so the phrase matches across the break,
    // while "line" is not at the start of the text and the anchored rule finds nothing.
    ASSERT_TRUE(SearchDocument(document, rules, false));
    EXPECT_EQ(rules[0].Results.size(), 1u);
    EXPECT_TRUE(rules[1].Results.empty());
    // Clearing the list by hand makes the empty result below speak for the second search alone.
    rules[0].Results.clear();
    // With line ends the page reads "end of\nline\n". The space in the first rule no longer
    // matches the break, and the anchors now match at the start and end of each line.
    ASSERT_TRUE(SearchDocument(document, rules, true));
    EXPECT_TRUE(rules[0].Results.empty());
    EXPECT_EQ(rules[1].Results.size(), 1u);
}

TEST_F(DocumentSearchTest, RuleThatDoesNotCompileTakesPartInNothing) {
    CAcrobatDoc document = OpenPages({"abc"});
    // The open group makes the first pattern invalid. The search still returns true and runs the
    // second rule, so the return value does not tell whether each rule compiled.
    std::vector<CTextSearchRule> rules = {Rule(u"a("), Rule(u"b")};
    ASSERT_TRUE(SearchDocument(document, rules, false));
    EXPECT_TRUE(rules[0].Results.empty());
    EXPECT_EQ(Texts(rules[1]), std::vector<std::u16string>{u"b"});
}

TEST_F(DocumentSearchTest, ProgressAndTheWordFinderAcrossManyPages) {
    std::vector<std::string> texts(33, "page");
    // Index 31 is page 32, the last but one, so the match is found just before the final progress
    // message.
    texts[31] = "last one";
    CAcrobatDoc document = OpenPages(texts);
    std::vector<CTextSearchRule> rules = {Rule(u"one")};
    // Installed after the document is built and opened, so the first recorded event belongs to the
    // search.
    RecordingMonitor monitor;
    ASSERT_TRUE(SearchDocument(document, rules, false));
    EXPECT_EQ(Pages(rules[0]), std::vector<std::int32_t>{31});

    ASSERT_GE(monitor.events.size(), 4u);
    EXPECT_EQ(monitor.events[0], "begin");
    EXPECT_EQ(monitor.events[1], "duration 33");
    EXPECT_EQ(monitor.events[2], "Searching text...");
    EXPECT_EQ(monitor.events[3], "value 1");
    EXPECT_EQ(monitor.events[4], "Processing page 1 out of 33");
    EXPECT_EQ(monitor.events.back(), "end");
    // Looked up by content because the test does not fix which other updates come in between. No
    // match has been found by page 29, and the message then leaves the count out.
    EXPECT_NE(std::find(monitor.events.begin(), monitor.events.end(), "Processing page 29 out of 33"),
              monitor.events.end());
    // The match on page 32 is counted by the time the last page is shown.
    EXPECT_NE(
        std::find(monitor.events.begin(), monitor.events.end(), "Processing page 33 out of 33, 1 match"),
        monitor.events.end());
    // Not each page gets a message: page 1 is announced and page 2 is not. Code that watches
    // progress must not expect one update per page.
    EXPECT_EQ(std::find(monitor.events.begin(), monitor.events.end(), "Processing page 2 out of 33"),
              monitor.events.end());
}

TEST_F(DocumentSearchTest, DocumentWithoutPages) {
    CAcrobatDoc document = Open(PdfBuilder());
    std::vector<CTextSearchRule> rules = {Rule(u"x")};
    RecordingMonitor monitor;
    EXPECT_TRUE(SearchDocument(document, rules, false));
    // The duration is 1 rather than 0 when there are no pages, and no value or page message
    // follows. Begin and end still come as a pair, and the search counts as successful.
    EXPECT_EQ(monitor.events, (std::vector<std::string>{"begin", "duration 1", "Searching text...", "end"}));
}

TEST_F(DocumentSearchTest, NothingToSearch) {
    CAcrobatDoc closed;
    std::vector<CTextSearchRule> rules = {Rule(u"x")};
    // A closed document and an empty rule list both make the search return false, unlike an open
    // document without pages.
    EXPECT_FALSE(SearchDocument(closed, rules, false));
    CAcrobatDoc document = OpenPages({"x"});
    std::vector<CTextSearchRule> none;
    EXPECT_FALSE(SearchDocument(document, none, false));
}

// One call of a consumer: which rule, on which page, with which text.
struct ConsumerCall {
    std::size_t rule;
    std::int32_t page;
    std::u16string text;
    // Comparing member by member lets a whole list of calls be checked with one assertion,
    // including its order.
    friend bool operator==(const ConsumerCall&, const ConsumerCall&) = default;
};

TEST_F(DocumentSearchTest, TheGivenConsumerSeesEveryRunAndItsStopPassesOverLaterRulesOnThePage) {
    CAcrobatDoc document = OpenPages({"ab ab cd", "cd ab"});
    const struct {
        const char* name;
        // The consumer answers stop for runs of this rule; none when past the rules.
        std::size_t stoppingRule;
        // Calls come page by page, then rule by rule, then in text order. On the second page "cd"
        // stands before "ab", yet rule 0 is expected first.
        std::vector<ConsumerCall> expected;
    } cases[] = {
        {"never stops", 9, {{0, 0, u"ab"}, {0, 0, u"ab"}, {1, 0, u"cd"}, {0, 1, u"ab"}, {1, 1, u"cd"}}},
        // The stopping rule still hands over all of its runs on the page;
        // the next page starts again with the first rule.
        {"first rule stops", 0, {{0, 0, u"ab"}, {0, 0, u"ab"}, {0, 1, u"ab"}}},
        {"last rule stops", 1, {{0, 0, u"ab"}, {0, 0, u"ab"}, {1, 0, u"cd"}, {0, 1, u"ab"}, {1, 1, u"cd"}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // New rules for each case, so the checks for empty results cannot be upset by an earlier
        // run.
        std::vector<CTextSearchRule> rules = {Rule(u"ab"), Rule(u"cd")};
        std::vector<ConsumerCall> calls;
        const MatchConsumer consumer = [&](const CAcrobatPage& page, const CTextMatchSpan&,
                                           std::u16string_view text, const std::u16string&,
                                           CMatchContext& context) {
            // The text arrives as a view, so it is copied into a string of its own to remain valid
            // after the call returns.
            calls.push_back({context.ruleIndex, page.PageNumber(), std::u16string(text)});
            // Returning false asks for a stop. For rule 0 on the first page it is returned at the
            // first "ab", yet the second "ab" is still delivered, and only "cd" is dropped.
            return context.ruleIndex != test.stoppingRule;
        };
        CSearchProblems problems;
        ASSERT_TRUE(SearchDocument(document, rules, false, consumer, problems));
        EXPECT_EQ(calls, test.expected);
        // The consumer, not the search, decides what is recorded.
        EXPECT_TRUE(rules[0].Results.empty());
        EXPECT_TRUE(rules[1].Results.empty());
    }
}

TEST_F(DocumentSearchTest, RecordIntoKeepsTheRowsInTheOrderFoundBesideEachRulesResults) {
    CAcrobatDoc document = OpenPages({"alpha beta gamma", "gamma alpha", "beta gamma beta"});
    // In the last case alpha stops pages 0 and 1, leaving one row each. Page 2 has no alpha, so
    // both occurrences of beta and then gamma are recorded there.
    const struct {
        const char* name;
        std::size_t stoppingRule;  // the rule with StopSearchOnMatch; none when past the rules
        std::vector<std::pair<std::size_t, std::int32_t>> rows;  // rule and page, in order
    } cases[] = {
        {"no rule stops", 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {1, 2}, {1, 2}, {2, 2}}},
        // A stop leaves the stopping rule's rows of the page and nothing of the later rules.
        {"second rule stops", 1, {{0, 0}, {1, 0}, {0, 1}, {2, 1}, {1, 2}, {1, 2}}},
        {"first rule stops", 0, {{0, 0}, {0, 1}, {1, 2}, {1, 2}, {2, 2}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<CTextSearchRule> rules = {Rule(u"alpha"), Rule(u"beta"), Rule(u"gamma")};
        // The value 3 is past the last rule, so in that case no flag is set and the index stays
        // within the vector.
        if (test.stoppingRule < rules.size()) {
            rules[test.stoppingRule].StopSearchOnMatch = true;
        }
        CSearchResults results;
        CSearchProblems problems;
        // The consumer made by RecordInto fills two places at once: the rows in the order found,
        // and each rule's own Results. Both are compared below.
        ASSERT_TRUE(SearchDocument(document, rules, false, RecordInto(results), problems));

        std::vector<std::pair<std::size_t, std::int32_t>> rows;
        for (const CSearchResultRow& row : results.Rows()) {
            rows.emplace_back(row.rule, row.entry.page);
            ASSERT_FALSE(row.quads.empty());
            const sdk::FixedRect bounds = row.entry.rect;
            for (const sdk::FixedQuad& quad : row.quads) {
                // Only the horizontal extent is checked: no quad may reach outside the rectangle
                // of its record to the left or right.
                EXPECT_GE(quad.tl.h, bounds.left);
                EXPECT_LE(quad.br.h, bounds.right);
            }
        }
        EXPECT_EQ(rows, test.rows);
        // The same records as the rules' own lists, rule by rule.
        for (std::size_t rule = 0; rule < rules.size(); ++rule) {
            EXPECT_EQ(results.EntriesOfRule(rule), rules[rule].Results) << "rule " << rule;
        }
    }
}

}  // namespace
}  // namespace lintel
