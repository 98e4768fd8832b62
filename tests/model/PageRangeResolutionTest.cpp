// Page references resolved and validated against documents the fixture
// builder writes, through the host the plug-in runs on.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/base/Host.h"
#include "plugin/base/TextUtilities.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/engine/AcrobatDoc.h"
#include "plugin/host/HostDocumentStructure.h"
#include "plugin/host/HostServices.h"
#include "plugin/model/PageRange.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/TempFolder.h"

namespace lintel {
namespace {

using fixtures::DestinationForm;
using fixtures::LabelStyle;
using fixtures::PdfBuilder;

constexpr std::int32_t kPageCount = 10;

// Puts the one-based page number on each page as text, while the references are checked against
// zero-based indices: the page reading Page 4 is index 3.
PdfBuilder Pages(int count) {
    PdfBuilder builder;
    for (int page = 1; page <= count; ++page) {
        builder.AddPage().AddText({.text = "Page " + std::to_string(page)});
    }
    return builder;
}

// Ten pages labelled i, ii, 1 … 8, with bookmarks and named destinations of
// every kind a reference can name.
PdfBuilder MainDocument() {
    PdfBuilder builder = Pages(kPageCount);
    // chapter2 is written in the builder's default form and chapter3 as a dictionary, so a lookup
    // has to understand both shapes.
    builder.AddNamedDestination({.name = "chapter2", .pageIndex = 3})
        .AddNamedDestination({.name = "chapter3", .pageIndex = 5, .form = DestinationForm::Dictionary});
    // Roman labels cover indices 0 and 1, then decimal numbering starts at index 2. Label 3 is
    // therefore index 4, and label ii is index 1.
    builder.AddPageLabels({.startIndex = 0, .style = LabelStyle::LowerRoman})
        .AddPageLabels({.startIndex = 2, .style = LabelStyle::Decimal});
    // Two titles differ just in case: Appendix, which opens a web address, comes before appendix,
    // which goes to index 9. A search without regard to case stops at the first, so b:Appendix
    // finds no page and does not fall through to the second.
    builder
        .AddBookmark(
            {.title = "Introduction",
             .action = fixtures::GoToPage{1},
             .children = {{.title = "Details",
                           .action = fixtures::GoToPage{6},
                           .children = {{.title = "Deep Dive", .action = fixtures::DestinationOnly{7}}}}}})
        .AddBookmark({.title = "Appendix", .action = fixtures::UriAction{"https://example.org/appendix"}})
        .AddBookmark({.title = "appendix", .action = fixtures::GoToPage{9}})
        .AddBookmark({.title = "Named", .action = fixtures::GoToNamed{"chapter3"}})
        .AddBookmark({.title = "Script", .action = fixtures::JavaScriptAction{"this.pageNum = 4;"}})
        .AddBookmark({.title = "Counting", .action = fixtures::JavaScriptAction{"this.pageNum++;"}})
        .AddBookmark(
            {.title = "Stored script", .action = fixtures::JavaScriptAction{"this.pageNum = 4;", true}})
        .AddBookmark({.title = "Remote", .action = fixtures::GoToRemote{"other.pdf", 7}})
        .AddBookmark({.title = "Heading"});
    return builder;
}

// Destinations only in the catalogue's older /Dests dictionary.
PdfBuilder LegacyDocument() {
    PdfBuilder builder = Pages(kPageCount);
    builder.AddDestinationsEntry("legacy", 8);
    return builder;
}

// An outline whose last bookmark leads back to the first through /Next and /First.
PdfBuilder LoopingDocument() {
    PdfBuilder builder = Pages(kPageCount);
    builder.AddBookmark({.title = "First", .action = fixtures::GoToPage{0}})
        .AddBookmark({.title = "Second",
                      .action = fixtures::GoToPage{2},
                      .children = {{.title = "Inner", .action = fixtures::GoToPage{4}}}});
    builder.AddLoops({.outlineNext = true, .outlineChild = true});
    return builder;
}

// The three documents are opened once for the suite and shared by its tests, so a test must leave
// them unchanged; what it alters is a range of its own.
class PageRangeResolutionTest : public ::testing::Test {
protected:
    // The values index the array in Document and number the file names, so a new one needs a
    // larger array and an entry in both loops over the documents.
    enum class Which { Main, Legacy, Looping };

    static void SetUpTestSuite() {
        // Has to come first: opening a document goes through the imported host tables.
        ASSERT_TRUE(ImportHostTables(host::CoreTable()));
        folder_ = std::make_unique<fixtures::TempFolder>();
        const std::pair<Which, PdfBuilder> documents[] = {
            {Which::Main, MainDocument()},
            {Which::Legacy, LegacyDocument()},
            {Which::Looping, LoopingDocument()},
        };
        for (const auto& [which, builder] : documents) {
            const std::string name = "range" + std::to_string(static_cast<int>(which)) + ".pdf";
            ASSERT_TRUE(Document(which).Open(folder_->Write(name, builder).string()));
        }
    }

    static void TearDownTestSuite() {
        // The documents are function-local statics that outlive the suite, so they are closed by
        // hand here, before the folder with their files is removed.
        for (const Which which : {Which::Main, Which::Legacy, Which::Looping}) {
            Document(which).Close();
        }
        folder_.reset();
    }

    // The array is constructed at the first call, which SetUpTestSuite makes after importing the
    // host tables, and then kept until the program ends.
    static CAcrobatDoc& Document(Which which) {
        static CAcrobatDoc documents[3];
        return documents[static_cast<int>(which)];
    }

    static sdk::Document Main() { return Document(Which::Main).Handle(); }

    // The action of the first bookmark with that title.
    static sdk::Action BookmarkAction(const std::string& title) {
        const sdk::Bookmark bookmark = HostFindBookmark(Main(), DecodeUtf8(title));
        return bookmark != nullptr ? HostBookmarkAction(bookmark) : nullptr;
    }

    // Asks the range about each index of the document, so the result is in ascending order and
    // shows the effect of bounds, subset and validity together.
    static std::vector<std::int32_t> ContainedPages(const CPageRange& range) {
        std::vector<std::int32_t> pages;
        for (std::int32_t page = 0; page < kPageCount; ++page) {
            if (range.ContainsPage(page)) {
                pages.push_back(page);
            }
        }
        return pages;
    }

private:
    static std::unique_ptr<fixtures::TempFolder> folder_;
};

std::unique_ptr<fixtures::TempFolder> PageRangeResolutionTest::folder_;

// The page is a zero-based index. An empty value means the reference leads nowhere, whereas -1 is
// a real answer, given for the keywords that mean a place before the first page.
struct Resolution {
    const char* reference;
    std::optional<std::int32_t> page;
};

TEST_F(PageRangeResolutionTest, ResolvesReferencesInTheDocument) {
    // Resolving is more literal than the validation further down: it takes 3a as 3 and so gives
    // index 2, stops -15 at index 0, and refuses a leading space. Script and Remote have no page
    // here even though ActionPage finds one for their actions.
    const Resolution cases[] = {
        // Numbers count from 1; negative ones from the end, stopping at the first page.
        {"1", 0},
        {"10", 9},
        {"3a", 2},
        {"11", std::nullopt},
        {"0", std::nullopt},
        {"-", std::nullopt},
        {"-1", 9},
        {"-10", 0},
        {"-15", 0},
        {" 5", std::nullopt},
        {"", std::nullopt},
        // Keywords in any letter case.
        {"last", 9},
        {"LAST", 9},
        {"Last", 9},
        {"last5", std::nullopt},
        {"beforefirst", -1},
        {"Before First", -1},
        {"asfirst", -1},
        {"before", -1},
        {"x:1", std::nullopt},
        // Bookmarks: depth first, titles without regard to case, GoTo only.
        {"b:Introduction", 1},
        {"B:INTRODUCTION", 1},
        {"b:details", 6},
        {"b:Deep Dive", 7},
        {"b:Named", 5},
        {"b:Appendix", std::nullopt},
        {"b:Script", std::nullopt},
        {"b:Remote", std::nullopt},
        {"b:Heading", std::nullopt},
        {"b:Missing", std::nullopt},
        // Named destinations: array and dictionary values; names keep their case.
        {"d:chapter2", 3},
        {"D:chapter3", 5},
        {"d:Chapter2", std::nullopt},
        {"d:legacy", std::nullopt},
        {"d:", std::nullopt},
        // Page labels, matched exactly.
        {"l:ii", 1},
        {"l:3", 4},
        {"L:8", 9},
        {"l:II", std::nullopt},
        {"l:9", std::nullopt},
    };
    for (const Resolution& resolution : cases) {
        SCOPED_TRACE(resolution.reference);
        EXPECT_EQ(CPageRange::ResolveReference(Main(), resolution.reference), resolution.page);
    }
}

TEST_F(PageRangeResolutionTest, ResolvesNamedDestinationsOfTheOlderDictionary) {
    const sdk::Document legacy = Document(Which::Legacy).Handle();
    EXPECT_EQ(CPageRange::ResolveReference(legacy, "d:legacy"), 8);
    EXPECT_EQ(CPageRange::ResolveReference(legacy, "d:chapter2"), std::nullopt);
}

TEST_F(PageRangeResolutionTest, LoopingOutlineEndsTheBookmarkSearch) {
    const sdk::Document looping = Document(Which::Looping).Handle();
    EXPECT_EQ(CPageRange::ResolveReference(looping, "b:Inner"), 4);
    // A title that does not exist forces a walk through the whole outline; without a guard against
    // going round the loop this line would not return.
    EXPECT_EQ(CPageRange::ResolveReference(looping, "b:Missing"), std::nullopt);
}

// The page index is compared for invalid references too: the last page when the number is too
// high, otherwise 0.
struct Validation {
    const char* reference;
    bool valid;
    std::int32_t pageIndex;
    const char* message;
};

TEST_F(PageRangeResolutionTest, ValidatesReferencesWithTheirMessages) {
    // Surrounding white space is dropped before the checks. For -12 the sum is 10 - 12 = -2, which
    // is refused here although ResolveReference stops such numbers at the first page. Empty text
    // is invalid without a message, and keywords like beforefirst that resolve to -1 are rejected
    // as unrecognized.
    const Validation cases[] = {
        {"5", true, 4, ""},
        {" 5\t", true, 4, ""},
        {"-3", true, 7, ""},
        {"10", true, 9, ""},
        {"12", false, 9, "Page number 12 is greater than a total number of pages (10)."},
        {"-12", false, 0, "Page number resolves to a negative page index: -2."},
        {"0", false, 0, "Invalid page number. Page numbering start with 1."},
        {"3a", false, 0, "Invalid page number specified."},
        {"-", false, 0, "Invalid page number specified."},
        {"", false, 0, ""},
        {"  ", false, 0, ""},
        {"last", true, 9, ""},
        {"LAST", true, 9, ""},
        {"b:Introduction", true, 1, ""},
        {"b:deep dive", true, 7, ""},
        {"d:chapter3", true, 5, ""},
        {"l:ii", true, 1, ""},
        {"x:1", false, 0, "Unrecognized page reference keyword: x:1"},
        {"beforefirst", false, 0, "Unrecognized page reference keyword: beforefirst"},
        {"before first", false, 0, "Unrecognized page reference keyword: before first"},
        {"asfirst", false, 0, "Unrecognized page reference keyword: asfirst"},
        {"b:", false, 0, "Unrecognized page reference keyword: b:"},
        {"last5", false, 0, "Keyword does not resolve to a valid page: last5"},
        {"b:Appendix", false, 0, "Keyword does not resolve to a valid page: b:Appendix"},
        {"d:missing", false, 0, "Keyword does not resolve to a valid page: d:missing"},
        {"l:iii", false, 0, "Keyword does not resolve to a valid page: l:iii"},
    };
    for (const Validation& expected : cases) {
        SCOPED_TRACE(expected.reference);
        const CPageRange::Validation validation = CPageRange::ValidateReference(Main(), expected.reference);
        EXPECT_EQ(validation.valid, expected.valid);
        EXPECT_EQ(validation.pageIndex, expected.pageIndex);
        EXPECT_EQ(validation.message, expected.message);
    }
}

// Both ends are checked even when the first one fails, and their messages come in that order; two
// good ends give an empty list.
TEST_F(PageRangeResolutionTest, ValidatesTheRangeFirstThenLast) {
    CPageRange range;
    range.FirstPageExpression = "0";
    range.LastPageExpression = "x:1";
    EXPECT_EQ(range.ValidateRange(Main()), (std::vector<std::string>{
                                               "Invalid page number. Page numbering start with 1.",
                                               "Unrecognized page reference keyword: x:1",
                                           }));
    range.FirstPageExpression = "b:Details";
    range.LastPageExpression = "last";
    EXPECT_EQ(range.ValidateRange(Main()), std::vector<std::string>{});
}

// As in Resolution, an empty page and -1 differ: the web link of Appendix gives -1, while Counting
// and Stored script give an empty value.
struct ExpectedActionPage {
    const char* title;
    std::optional<std::int32_t> page;
};

TEST_F(PageRangeResolutionTest, PageOfEachKindOfAction) {
    // The number in a script is taken as it stands, so this.pageNum = 4 is index 4, while an
    // increment names no fixed page. A remote target gives the index in the other file, 7, not one
    // in this document.
    const ExpectedActionPage cases[] = {
        {"Introduction", 1}, {"Deep Dive", 7},           {"Named", 5},
        {"Script", 4},       {"Counting", std::nullopt}, {"Stored script", std::nullopt},
        {"Remote", 7},       {"Appendix", -1},
    };
    for (const ExpectedActionPage& expected : cases) {
        SCOPED_TRACE(expected.title);
        const sdk::Action action = BookmarkAction(expected.title);
        // Without this stop a missing bookmark would pass for Counting and Stored script, since a
        // null action also has no page.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(ActionPage(Main(), action), expected.page);
    }
    EXPECT_EQ(ActionPage(Main(), nullptr), std::nullopt);
}

// Bounds and pages are zero-based, with -1 as last page meaning the end of the document. The
// expressions are text as a user might type it.
struct Preparation {
    const char* name;
    std::int32_t selection;
    std::int32_t first;
    std::int32_t last;
    const char* firstExpression;
    const char* lastExpression;
    std::int32_t subset;
    bool outcome;
    std::vector<std::int32_t> pages;
};

TEST_F(PageRangeResolutionTest, PreparesTheRangeForTheDocument) {
    // b:Details is index 6 and d:chapter2 is index 3, so the resolved ends are swapped to 3 to 6.
    // Label 1 is index 2 and -2 is index 8; odd and even go by page number, so index 2, the third
    // page, counts as odd.
    const Preparation cases[] = {
        {"indices in reverse swap", kPagesFromFirstToLast, 4, 1, "", "", kAllPagesSubset, true, {1, 2, 3, 4}},
        {"expressions resolve",
         kPagesFromFirstToLast,
         0,
         -1,
         " b:Details ",
         "d:chapter2",
         kAllPagesSubset,
         true,
         {3, 4, 5, 6}},
        {"last expression to the end",
         kPagesFromFirstToLast,
         0,
         -1,
         "l:7",
         "last",
         kAllPagesSubset,
         true,
         {8, 9}},
        {"negative last index means the last page",
         kPagesFromFirstToLast,
         7,
         -1,
         "",
         "",
         kAllPagesSubset,
         true,
         {7, 8, 9}},
        {"odd pages", kPagesFromFirstToLast, 0, -1, "l:1", "-2", kOddPagesOnly, true, {2, 4, 6, 8}},
        {"even pages", kPagesFromFirstToLast, 0, -1, "l:1", "-2", kEvenPagesOnly, true, {3, 5, 7}},
        {"current page keeps its bounds", kCurrentPage, 5, 5, "", "", kAllPagesSubset, true, {5}},
        {"first does not resolve",
         kPagesFromFirstToLast,
         0,
         -1,
         "b:Appendix",
         "last",
         kAllPagesSubset,
         false,
         {}},
        {"last does not resolve", kPagesFromFirstToLast, 0, -1, "2", "d:missing", kAllPagesSubset, false, {}},
        {"all pages ignore expressions",
         kAllPages,
         3,
         4,
         "b:Appendix",
         "x:1",
         kOddPagesOnly,
         true,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Preparation& preparation : cases) {
        SCOPED_TRACE(preparation.name);
        // A new range for each case, because preparing writes the resolved bounds back into it.
        CPageRange range;
        range.PageSelection = preparation.selection;
        range.FirstPage = preparation.first;
        range.LastPage = preparation.last;
        range.FirstPageExpression = preparation.firstExpression;
        range.LastPageExpression = preparation.lastExpression;
        range.PageSubset = preparation.subset;
        EXPECT_EQ(range.PrepareForDocument(Main()), preparation.outcome);
        EXPECT_EQ(range.valid, preparation.outcome);
        // A failed preparation must leave a range that contains no page, so a caller that goes on
        // regardless processes nothing.
        EXPECT_EQ(ContainedPages(range), preparation.pages);
    }
}

TEST_F(PageRangeResolutionTest, PreparedBoundsAndClearedFields) {
    CPageRange swapped;
    swapped.PageSelection = kPagesFromFirstToLast;
    swapped.FirstPage = 4;
    swapped.LastPage = 1;
    ASSERT_TRUE(swapped.PrepareForDocument(Main()));
    EXPECT_EQ(swapped.FirstPage, 1);
    EXPECT_EQ(swapped.LastPage, 4);

    CPageRange failed;
    failed.PageSelection = kPagesFromFirstToLast;
    failed.FirstPageExpression = "b:Missing";
    failed.LastPageExpression = "5";
    EXPECT_FALSE(failed.PrepareForDocument(Main()));
    // The unresolved first end gives way to the last one.
    EXPECT_EQ(failed.FirstPage, 4);
    // Read alone, these bounds would mean the fifth page to the end; the valid field is what keeps
    // the range empty.
    EXPECT_EQ(failed.LastPage, -1);

    // Choosing all pages clears what the choice makes meaningless: bounds, expressions and subset
    // return to their defaults and valid becomes true. That is why an odd subset still yields ten
    // pages in the table above.
    CPageRange all;
    all.PageSelection = kAllPages;
    all.FirstPage = 3;
    all.LastPage = 6;
    all.FirstPageExpression = "b:Introduction";
    all.LastPageExpression = "last";
    all.PageSubset = kEvenPagesOnly;
    all.valid = false;
    EXPECT_TRUE(all.PrepareForDocument(Main()));
    CPageRange cleared;
    cleared.PageSelection = kAllPages;
    EXPECT_EQ(all, cleared);
}

}  // namespace
}  // namespace lintel
