/*
 * Checks a page range on its own, without a document: how it describes itself, which pages it
 * contains and how it is stored. Ranges are built from zero-based bounds, with -1 as last page for
 * the end, and then questioned through their summary, field texts or ContainsPage. Storing goes
 * through a host cabinet, so that test imports the host tables first.
 */
#include "plugin/model/PageRange.h"

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

// The bounds are zero-based; a subset of 0 leaves the range unfiltered.
CPageRange Range(std::int32_t selection, std::int32_t first, std::int32_t last, std::int32_t subset = 0) {
    CPageRange range;
    range.PageSelection = selection;
    range.FirstPage = first;
    range.LastPage = last;
    range.PageSubset = subset;
    return range;
}

std::vector<std::int32_t> ContainedPages(const CPageRange& range, std::int32_t pageCount) {
    std::vector<std::int32_t> pages;
    for (std::int32_t page = 0; page < pageCount; ++page) {
        if (range.ContainsPage(page)) {
            pages.push_back(page);
        }
    }
    return pages;
}

TEST(PageRangeTest, Summaries) {
    CPageRange expressions = Range(kPagesFromFirstToLast, 0, -1);
    // Expressions take the place of the numeric bounds in the summary, as they stand.
    expressions.FirstPageExpression = "b:Intro";
    expressions.LastPageExpression = "last";
    // Bounds 2 and 4 are shown one-based as 3 to 5. A selection value that is not known, 9 here,
    // reads as all pages.
    const std::pair<CPageRange, const char*> cases[] = {
        {CPageRange(), "Process All Pages"},
        {Range(kCurrentPage, 0, -1), "Process Only Current Page"},
        {Range(kPagesFromFirstToLast, 0, -1), "Process Pages: 1 to Last Page"},
        {Range(kPagesFromFirstToLast, 0, -1, kEvenPagesOnly),
         "Process Pages: 1 to Last Page (Even Pages Only)"},
        {Range(kPagesFromFirstToLast, 2, 4, kOddPagesOnly), "Process Pages: 3 to 5 (Odd Pages Only)"},
        {expressions, "Process Pages: b:Intro to last"},
        {Range(9, 0, -1, kOddPagesOnly), "Process All Pages (Odd Pages Only)"},
    };
    for (const auto& [range, summary] : cases) {
        EXPECT_EQ(range.Summary(), summary);
    }
}

TEST(PageRangeTest, FieldTexts) {
    EXPECT_EQ(CPageRange().FirstPageText(), "1");
    EXPECT_EQ(CPageRange().LastPageText(), "Last");
    // -1 reads as Last in the first field too, and an expression takes precedence over the number,
    // so 4 shows as 5 until l:iv is set.
    CPageRange range = Range(kPagesFromFirstToLast, -1, 4);
    EXPECT_EQ(range.FirstPageText(), "Last");
    EXPECT_EQ(range.LastPageText(), "5");
    range.LastPageExpression = "l:iv";
    EXPECT_EQ(range.LastPageText(), "l:iv");
}

TEST(PageRangeTest, ContainedPages) {
    CPageRange invalid = Range(kPagesFromFirstToLast, 0, -1);
    invalid.valid = false;
    // Parity follows the one-based number: of indices 2 to 4, pages 3 and 5 are odd, which leaves
    // index 3 for the even subset.
    const std::tuple<const char*, CPageRange, std::vector<std::int32_t>> cases[] = {
        {"new range", CPageRange(), {0, 1, 2, 3, 4, 5}},
        {"3 to 5, odd pages", Range(kPagesFromFirstToLast, 2, 4, kOddPagesOnly), {2, 4}},
        {"3 to 5, even pages", Range(kPagesFromFirstToLast, 2, 4, kEvenPagesOnly), {3}},
        {"2 to the end", Range(kPagesFromFirstToLast, 1, -1), {1, 2, 3, 4, 5}},
        {"current page filters like first to last", Range(kCurrentPage, 3, 3), {3}},
        {"subset applies to all pages too", Range(kAllPages, 0, -1, kEvenPagesOnly), {1, 3, 5}},
        {"failed resolution", invalid, {}},
    };
    for (const auto& [name, range, pages] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ContainedPages(range, 6), pages);
    }
}

TEST(PageRangeTest, CabinetRoundTripAndMissingSubCabinet) {
    ASSERT_TRUE(ImportHostTables(host::CoreTable()));
    CPageRange range = Range(kPagesFromFirstToLast, 3, 8, kOddPagesOnly);
    range.FirstPageExpression = "d:Start";
    range.LastPageExpression = "-2";
    CCabinet cabinet;
    ASSERT_TRUE(range.Write(cabinet.Ref(), "PageRange"));
    CPageRange read;
    ASSERT_TRUE(read.Read(cabinet.Ref(), "PageRange"));
    EXPECT_EQ(read, range);

    // Bounds other than the defaults make it visible if a failed read had reset a field.
    CPageRange untouched = Range(kCurrentPage, 5, 6);
    EXPECT_FALSE(untouched.Read(cabinet.Ref(), "Other"));
    EXPECT_EQ(untouched, Range(kCurrentPage, 5, 6));
}

}  // namespace
}  // namespace lintel
