/*
 * Checks that matches added in the order a search finds them, with rules interleaved, can be read
 * back both as one list and per rule. Grouping by rule must keep the order of adding within each
 * rule, and the overall list must stay as it was added.
 */
#include "plugin/engine/SearchResults.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lintel {
namespace {

CSearchResultRow Row(std::size_t rule, std::int32_t page, std::u16string text) {
    return {.rule = rule,
            .entry = {.page = page, .text = std::move(text), .file = u"a.pdf", .rect = {}},
            .quads = {}};
}

std::vector<std::u16string> Texts(const std::vector<CFindTextEntryW>& entries) {
    std::vector<std::u16string> texts;
    for (const CFindTextEntryW& entry : entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

TEST(SearchResultsTest, RowsOfOneRuleKeepTheOrderFound) {
    CSearchResults results;
    // Found page by page, rule by rule on each page.
    for (CSearchResultRow row : {Row(0, 0, u"a1"), Row(2, 0, u"c1"), Row(0, 1, u"a2"), Row(1, 1, u"b1"),
                                 Row(0, 1, u"a3"), Row(2, 3, u"c2")}) {
        results.Add(std::move(row));
    }
    // Rule 7 was never added: asking for it gives an empty list and a count of zero instead of
    // failing.
    const struct {
        std::size_t rule;
        std::vector<std::u16string> texts;
    } cases[] = {
        {0, {u"a1", u"a2", u"a3"}},
        {1, {u"b1"}},
        {2, {u"c1", u"c2"}},
        {7, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.rule);
        EXPECT_EQ(Texts(results.EntriesOfRule(test.rule)), test.texts);
        EXPECT_EQ(results.CountOfRule(test.rule), test.texts.size());
    }
    ASSERT_EQ(results.Count(), 6u);
    EXPECT_EQ(results.Rows()[1], Row(2, 0, u"c1"));
    EXPECT_EQ(results.Rows()[3], Row(1, 1, u"b1"));

    // Clearing must also empty what is looked up per rule, not just the list of rows.
    results.Clear();
    EXPECT_TRUE(results.Empty());
    EXPECT_TRUE(results.EntriesOfRule(0).empty());
}

}  // namespace
}  // namespace lintel
