/*
 * Checks how problems met during a search become messages: page indices counted from 0 turn into
 * page numbers counted from 1, and CSearchProblems sorts what it is told into errors and warnings.
 * The tests report events first and then compare the complete list, so wording, grouping and order
 * are pinned together. Unreadable pages and an early stop make the search incomplete, while a
 * pattern limit or an unresolved page range leaves it complete.
 */
#include "plugin/engine/SearchProblems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/model/TextSearchRule.h"

namespace lintel {
namespace {

TEST(SearchProblemsTest, PagesAreNumberedFromOneWithRunsJoined) {
    const struct {
        std::vector<std::int32_t> indices;
        std::string text;
    } cases[] = {
        {{3}, "page 4"},
        {{2, 3, 4, 8}, "pages 3-5, 9"},
        {{0, 2, 4}, "pages 1, 3, 5"},
        {{0, 1}, "pages 1-2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DescribePages(c.indices), c.text);
    }
    // The loop gives 25 indices without neighbours, so no run can shorten the list: twenty
    // entries, pages 1 to 39, are written out and the other five are just counted.
    std::vector<std::int32_t> scattered;
    for (std::int32_t index = 0; index < 50; index += 2) {
        scattered.push_back(index);
    }
    EXPECT_EQ(DescribePages(scattered),
              "pages 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39 and 5 more");
}

TEST(SearchProblemsTest, UnreadablePagesAreOneErrorWithEachReason) {
    CSearchProblems one;
    EXPECT_FALSE(one.Incomplete());
    one.PageUnreadable(2, "the page is missing from the file");
    one.PageUnreadable(3, "the page is missing from the file");
    EXPECT_TRUE(one.Incomplete());
    EXPECT_EQ(one.Errors(), std::vector<std::string>{
                                "could not read the text of pages 3-4: the page is missing from the file"});

    // With two different reasons the message lists the pages together first, then repeats each
    // reason with its own pages.
    CSearchProblems two;
    two.PageUnreadable(0, "its content stream is damaged");
    two.PageUnreadable(4, "the page is missing from the file");
    two.PageUnreadable(5, "the page is missing from the file");
    EXPECT_EQ(two.Errors(),
              std::vector<std::string>{"could not read the text of pages 1, 5-6: its content stream "
                                       "is damaged (page 1); the page is missing from the file "
                                       "(pages 5-6)"});
    EXPECT_TRUE(two.Warnings().empty());
}

TEST(SearchProblemsTest, WarningsNameTheRuleByDescriptionOrExpression) {
    CTextSearchRule described;
    described.Description = u"Totals";
    described.RegExp = u"total\\s+\\d+";
    CTextSearchRule bare;
    bare.RegExp = u"(x+x+)+y";

    CSearchProblems problems;
    // Two reports for one rule fold into a single warning, indices 6 and 7 giving pages 7-8. The
    // range warning is expected ahead of it although it is reported last.
    problems.MatchLimitReached(bare, 6);
    problems.MatchLimitReached(bare, 7);
    problems.RangeUnresolved(described, {"b:Intro", "l:iv"});
    EXPECT_FALSE(problems.Incomplete()) << "every page was still searched";
    EXPECT_EQ(
        problems.Warnings(),
        (std::vector<std::string>{
            "warning: rule \"Totals\": the page references \"b:Intro\" and \"l:iv\" name no page of this "
            "document, so the rule searched none of its pages",
            "warning: rule \"(x+x+)+y\" reached the pattern matcher's limit on pages 7-8; matches after that "
            "point of the page may be missing (simplify the pattern)"}));

    problems.Stopped(36, 2000, "out of time");
    EXPECT_TRUE(problems.Incomplete());
    EXPECT_EQ(problems.Errors(),
              std::vector<std::string>{"the search stopped before page 37 of 2000: out of time"});
}

}  // namespace
}  // namespace lintel
