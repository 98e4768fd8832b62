// Named destinations, bookmarks, actions and page labels through the model
// and Cos tables, on files the fixture builder writes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ModelTableSupport.h"
#include "platform/host/base/Host.h"
#include "platform/sdk/CosTable.h"

namespace platform_test {
namespace {

using fixtures::Bookmark;
using fixtures::DestinationForm;
using fixtures::LabelStyle;
using fixtures::PdfBuilder;

// Tests build small PDFs with PdfBuilder, open them through the fixture, and compare what the
// model and Cos tables report with what was put in. The readers at the top turn the tables' buffer
// calls into strings, while ValuePage and ActionTarget reduce a destination to a zero-based page
// index, with -1 for none, so that expectations are plain numbers. Walk flattens an outline into
// depth and handle pairs, which later tests index by title. The fixture holds the opened documents
// until the test ends, so tests pass raw handles around without releasing them.
const sdk::CosTable& Cos() {
    return *static_cast<const sdk::CosTable*>(host::CoreTable().GetTable(sdk::CosTable::kName, 0));
}

// A null text becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string AtomText(sdk::Atom atom) {
    const char* text = host::CoreTable().AtomGetString(atom);
    return text != nullptr ? text : "";
}

std::string Text(sdk::CosObject object) {
    // The first call has no buffer and only asks for the length, which leaves out the terminator.
    // For "Fit" it gives 3, and the second call then passes 4. The extra place is the string's own
    // terminator, so writing a zero there is allowed.
    std::string text(Cos().ObjGetText(object, nullptr, 0), '\0');
    Cos().ObjGetText(object, text.data(), text.size() + 1);
    return text;
}

std::u16string Title(sdk::Bookmark bookmark) {
    // Sizes here count char16_t units, not bytes or characters: "Notes 📝" takes 8, as the emoji is
    // a surrogate pair, and the second call passes 9.
    std::u16string title(Model().BookmarkGetTitle(bookmark, nullptr, 0), u'\0');
    Model().BookmarkGetTitle(bookmark, title.data(), title.size() + 1);
    return title;
}

std::string Label(sdk::Document document, std::int32_t pageIndex) {
    // Takes a zero-based page index and reads in two passes like Text: length first, then the
    // bytes with room for the terminator.
    std::string label(Model().DocGetPageLabel(document, pageIndex, nullptr, 0), '\0');
    Model().DocGetPageLabel(document, pageIndex, label.data(), label.size() + 1);
    return label;
}

PdfBuilder Pages(int count) {
    PdfBuilder builder;
    for (int page = 1; page <= count; ++page) {
        // The printed number is one more than the page's index: "Page 1" is on page 0.
        // Destinations and label ranges in the tests use the index.
        builder.AddPage().AddText({.text = "Page " + std::to_string(page)});
    }
    return builder;
}

// The page a destination array, or a dictionary's "D" array, leads to; -1
// when the value is neither.
std::int32_t ValuePage(sdk::Document document, sdk::CosObject value) {
    // DestFromArray gives null for a dictionary, so the array has to be taken out of "D" first. A
    // value of another type is passed on unchanged.
    const sdk::CosObject array =
        Cos().ObjGetType(value) == sdk::CosType::Dictionary ? Cos().DictGet(value, "D") : value;
    const sdk::ViewDest destination = Model().DestFromArray(document, array);
    // Both checks come before the index is asked for. Page indexes start at 0, so -1 can't be
    // mistaken for a page.
    if (destination == nullptr || !Model().DestIsValid(destination)) {
        return -1;
    }
    return Model().DestGetPageIndex(destination, document);
}

// The page a bookmark's GoTo action leads to, named destinations resolved; -1 for none.
std::int32_t ActionTarget(sdk::Document document, sdk::Action action) {
    // A named destination holds just a name, so it has to be resolved against the document before
    // it has a page. In OutlineDocument "Summary" resolves to page 4, while "Absent" has no entry
    // and ends as -1.
    const sdk::ViewDest destination = Model().DestResolve(Model().ActionGetDestination(action), document);
    if (destination == nullptr || !Model().DestIsValid(destination)) {
        return -1;
    }
    return Model().DestGetPageIndex(destination, document);
}

// Every bookmark under the root, depth first, with its depth (1 for the
// top level). Stops at a handle seen before, which only a looping outline gives.
std::vector<std::pair<int, sdk::Bookmark>> Walk(sdk::Document document) {
    std::vector<std::pair<int, sdk::Bookmark>> found;
    std::unordered_set<sdk::Bookmark> seen;
    // A std::function, since the lambda has to call itself by name. It shares found and seen by
    // reference across all depths, so a handle met in one branch is also known in the others.
    std::function<void(sdk::Bookmark, int)> visit = [&](sdk::Bookmark parent, int depth) {
        // The insert is part of the loop condition: a handle already in seen ends this chain of
        // siblings, while the callers up the recursion carry on with theirs. With Third's next
        // leading back to First, the top-level loop stops there instead of starting over.
        for (sdk::Bookmark child = Model().BookmarkGetFirstChild(parent);
             child != nullptr && seen.insert(child).second; child = Model().BookmarkGetNext(child)) {
            found.emplace_back(depth, child);
            // Children are visited before the next sibling is fetched, which gives the order a
            // reader sees in an expanded outline.
            visit(child, depth + 1);
        }
    };
    // A document without an outline has a null root, and the result is then empty.
    if (const sdk::Bookmark root = Model().DocGetBookmarkRoot(document)) {
        // The root is remembered but not reported, so a link back to it would end the walk as
        // well.
        seen.insert(root);
        visit(root, 1);
    }
    return found;
}

// Owns the files and documents of one test. Tests get raw document handles from Open and must not
// use them beyond the test body.
class DocumentStructureTest : public ::testing::Test {
protected:
    sdk::Document Open(const PdfBuilder& builder) {
        // The number of documents opened so far makes the file name, so a second Open in the same
        // test writes structure1.pdf and leaves structure0.pdf, which may still be open, alone.
        documents_.push_back(
            OpenDocument(folder_.Write("structure" + std::to_string(documents_.size()) + ".pdf", builder)));
        return documents_.back().get();
    }

private:
    // Declared before documents_ because members are destroyed in reverse order: the documents are
    // let go before the folder that holds their files.
    TempFolder folder_;
    std::vector<DocumentHandle> documents_;
};

// Names that need each encoding a text string can have: plain ASCII,
// PDFDocEncoding (é) and UTF-16 (Cyrillic).
struct NamedPage {
    const char* name;
    // Zero-based page index. It has to be below the page count of the document the entry is added
    // to.
    std::int32_t page;
    // Whether the name leads straight to the destination array or to a dictionary with the array
    // under "D".
    DestinationForm form;
};
// Each name has a page of its own, and none uses page 0, so a look-up that lands on a neighbour or
// on a filler shows as a wrong number.
const NamedPage kNamedPages[] = {
    {"Intro", 1, DestinationForm::Array},
    {"Summary", 4, DestinationForm::Dictionary},
    {"Résumé", 2, DestinationForm::Array},
    {"Глава", 3, DestinationForm::Dictionary},
};

// One way to store the names of kNamedPages. Since each layout adds the same names and pages, one
// set of expectations serves them all.
struct DestinationsLayout {
    const char* name;
    std::function<void(PdfBuilder&)> add;
};

const DestinationsLayout kDestinationsLayouts[] = {
    {"name tree with one node",
     [](PdfBuilder& builder) {
         for (const NamedPage& entry : kNamedPages) {
             builder.AddNamedDestination({entry.name, entry.page, entry.form});
         }
     }},
    {"name tree with kids and limits",
     [](PdfBuilder& builder) {
         // Fillers sort before the names looked up, which then sit in the
         // second and the last leaf.
         for (int filler = 0; filler < 6; ++filler) {
             // Fillers lead to page 0, which no entry of kNamedPages uses. With the six of them
             // the tree has ten names.
             builder.AddNamedDestination({.name = "Filler" + std::to_string(filler), .pageIndex = 0});
         }
         for (const NamedPage& entry : kNamedPages) {
             builder.AddNamedDestination({entry.name, entry.page, entry.form});
         }
     }},
    {"older Dests dictionary",
     [](PdfBuilder& builder) {
         // The form isn't passed on here, so in this layout it has no bearing on what the test
         // expects.
         for (const NamedPage& entry : kNamedPages) {
             builder.AddDestinationsEntry(entry.name, entry.page);
         }
     }},
};

TEST_F(DocumentStructureTest, NamedDestinationsInEveryLayout) {
    for (const DestinationsLayout& layout : kDestinationsLayouts) {
        SCOPED_TRACE(layout.name);
        // Six pages cover indexes 0 to 5; the highest one used by kNamedPages is 4.
        PdfBuilder builder = Pages(6);
        layout.add(builder);
        const sdk::Document document = Open(builder);
        // The same "Dests" request serves the older dictionary too, so callers don't need to know
        // which layout a file uses.
        const sdk::NameTree tree = Model().DocGetNameTree(document, "Dests");
        ASSERT_NE(tree, nullptr);
        for (const NamedPage& entry : kNamedPages) {
            SCOPED_TRACE(entry.name);
            EXPECT_EQ(ValuePage(document, Model().NameTreeLookup(tree, entry.name)), entry.page);
        }
        // Near misses must not match: "intro" differs from "Intro" only in case, and "Resume" from
        // "Résumé" only in its accents.
        for (const char* missing : {"Nowhere", "intro", "Resume", ""}) {
            SCOPED_TRACE(missing);
            // A miss is told by the type Null, so callers can ask for the type without checking
            // the handle first.
            EXPECT_EQ(Cos().ObjGetType(Model().NameTreeLookup(tree, missing)), sdk::CosType::Null);
        }
    }
}

TEST_F(DocumentStructureTest, DestinationValuesThroughTheCosTable) {
    PdfBuilder builder = Pages(3);
    builder.AddNamedDestination({.name = "AsArray", .pageIndex = 2});
    builder.AddNamedDestination(
        {.name = "AsDictionary", .pageIndex = 1, .form = DestinationForm::Dictionary});
    const sdk::Document document = Open(builder);
    const sdk::NameTree tree = Model().DocGetNameTree(document, "Dests");

    const sdk::CosObject array = Model().NameTreeLookup(tree, "AsArray");
    ASSERT_EQ(Cos().ObjGetType(array), sdk::CosType::Array);
    // The builder writes two elements, the page and the name of the fit. The page comes back as
    // its dictionary.
    ASSERT_EQ(Cos().ArrayGetLength(array), 2);
    EXPECT_EQ(Cos().ObjGetType(Cos().ArrayGet(array, 0)), sdk::CosType::Dictionary);
    EXPECT_EQ(Cos().ObjGetType(Cos().ArrayGet(array, 1)), sdk::CosType::Name);
    EXPECT_EQ(Text(Cos().ArrayGet(array, 1)), "Fit");
    // Index 2 is one past the end and gives Null, just as a missing dictionary key does below.
    EXPECT_EQ(Cos().ObjGetType(Cos().ArrayGet(array, 2)), sdk::CosType::Null);

    const sdk::CosObject dictionary = Model().NameTreeLookup(tree, "AsDictionary");
    ASSERT_EQ(Cos().ObjGetType(dictionary), sdk::CosType::Dictionary);
    EXPECT_EQ(Cos().ObjGetType(Cos().DictGet(dictionary, "D")), sdk::CosType::Array);
    EXPECT_EQ(Cos().ObjGetType(Cos().DictGet(dictionary, "Missing")), sdk::CosType::Null);
    // A dictionary is no destination array.
    EXPECT_EQ(Model().DestFromArray(document, dictionary), nullptr);
}

TEST_F(DocumentStructureTest, DestinationsTreeFallsBackToTheOlderDictionaryOnlyForDests) {
    PdfBuilder builder = Pages(4);
    builder.AddNamedDestination({.name = "InTree", .pageIndex = 1});
    // This name is only in the older dictionary and "InTree" only in the name tree, so both
    // look-ups succeed only if one handle covers both places.
    builder.AddDestinationsEntry("InDictionary", 3);
    const sdk::Document document = Open(builder);
    const sdk::NameTree tree = Model().DocGetNameTree(document, "Dests");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(ValuePage(document, Model().NameTreeLookup(tree, "InTree")), 1);
    EXPECT_EQ(ValuePage(document, Model().NameTreeLookup(tree, "InDictionary")), 3);
    // The older dictionary holds destinations and nothing else. Its presence must not make a tree
    // of another kind appear.
    EXPECT_EQ(Model().DocGetNameTree(document, "JavaScript"), nullptr);
}

TEST_F(DocumentStructureTest, DocumentWithoutDestinationsHasNoTree) {
    const sdk::Document document = Open(Pages(1));
    EXPECT_EQ(Model().DocGetNameTree(document, "Dests"), nullptr);
    // A null tree is accepted, so the result of DocGetNameTree can be passed on unchecked.
    EXPECT_EQ(Model().NameTreeLookup(nullptr, "Intro"), nullptr);
    EXPECT_EQ(Model().DocGetBookmarkRoot(document), nullptr);
}

TEST_F(DocumentStructureTest, LoopingNameTreeEndsTheLookUp) {
    PdfBuilder builder = Pages(3);
    for (int name = 0; name < 9; ++name) {
        // Pages repeat 0, 1, 2, so "Name8" leads to page 8 % 3 = 2.
        builder.AddNamedDestination({.name = "Name" + std::to_string(name), .pageIndex = name % 3});
    }
    builder.AddLoops({.nameTree = true});
    builder.AddBookmark({.title = "Lost", .action = fixtures::GoToNamed{"Absent"}});
    const sdk::Document document = Open(builder);
    const sdk::NameTree tree = Model().DocGetNameTree(document, "Dests");
    EXPECT_EQ(ValuePage(document, Model().NameTreeLookup(tree, "Name8")), 2);
    // A name that isn't there has to end the search as well, instead of sending it round the loop
    // for good.
    EXPECT_EQ(Cos().ObjGetType(Model().NameTreeLookup(tree, "Absent")), sdk::CosType::Null);
    const sdk::Bookmark lost = Model().BookmarkGetFirstChild(Model().DocGetBookmarkRoot(document));
    // The same miss reached through an action: resolving "Absent" goes through the looping tree
    // and must come back with no page.
    EXPECT_EQ(ActionTarget(document, Model().BookmarkGetAction(lost)), -1);
}

// An outline with every kind of action, two levels deep in places.
PdfBuilder OutlineDocument() {
    PdfBuilder builder = Pages(6);
    // One target of each form: "Summary" is stored as a dictionary, "Listed" as an array.
    // "Absent", which a bookmark below names, is deliberately not added.
    builder.AddNamedDestination({.name = "Summary", .pageIndex = 4, .form = DestinationForm::Dictionary});
    builder.AddNamedDestination({.name = "Listed", .pageIndex = 5});
    builder
        .AddBookmark(
            {.title = "Chapter 1",
             .action = fixtures::GoToPage{1},
             .children = {{.title = "Résumé", .action = fixtures::DestinationOnly{2}},
                          {.title = "Глава",
                           .action = fixtures::GoToNamed{"Summary"},
                           .children = {{.title = "Notes 📝", .action = fixtures::GoToNamed{"Listed"}}}}}})
        .AddBookmark({.title = "Web", .action = fixtures::UriAction{"https://example.org/"}})
        .AddBookmark({.title = "Script", .action = fixtures::JavaScriptAction{"this.pageNum = 4;"}})
        .AddBookmark(
            {.title = "Script stream", .action = fixtures::JavaScriptAction{"this.pageNum = 4;", true}})
        .AddBookmark({.title = "Remote", .action = fixtures::GoToRemote{"other.pdf", 7}})
        .AddBookmark({.title = "Nowhere", .action = fixtures::GoToNamed{"Absent"}})
        .AddBookmark({.title = "Heading"});
    return builder;
}

TEST_F(DocumentStructureTest, BookmarksWalkDepthFirstWithTheirTitles) {
    const sdk::Document document = Open(OutlineDocument());
    const sdk::Bookmark root = Model().DocGetBookmarkRoot(document);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(Model().BookmarkIsValid(root));
    // The root is a valid bookmark with an empty title. It only holds the top level, which is why
    // Walk leaves it out.
    EXPECT_EQ(Title(root), u"");

    std::vector<std::pair<int, std::u16string>> outline;
    for (const auto& [depth, bookmark] : Walk(document)) {
        EXPECT_TRUE(Model().BookmarkIsValid(bookmark));
        outline.emplace_back(depth, Title(bookmark));
    }
    // The only entry at depth 3 stands between its parent and the return to depth 1, so a walk by
    // levels or one that loses its way back up would give another order.
    const std::vector<std::pair<int, std::u16string>> expected = {
        {1, u"Chapter 1"}, {2, u"Résumé"},        {2, u"Глава"},  {3, u"Notes 📝"}, {1, u"Web"},
        {1, u"Script"},    {1, u"Script stream"}, {1, u"Remote"}, {1, u"Nowhere"}, {1, u"Heading"},
    };
    EXPECT_EQ(outline, expected);
}

TEST_F(DocumentStructureTest, TitleBufferTakesWhatFits) {
    const sdk::Document document = Open(OutlineDocument());
    const sdk::Bookmark chapter = Model().BookmarkGetFirstChild(Model().DocGetBookmarkRoot(document));
    // The first child of "Chapter 1" is "Résumé", and the one after it is "Глава", whose title has
    // five letters.
    const sdk::Bookmark cyrillic = Model().BookmarkGetNext(Model().BookmarkGetFirstChild(chapter));
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    // Of the 3 units offered, one goes to the terminator, so two letters fit. The result is still
    // the full length, 5, which is how a caller learns that the title was cut.
    EXPECT_EQ(Model().BookmarkGetTitle(cyrillic, buffer, 3), 5u);
    EXPECT_EQ(std::u16string(buffer), u"Гл");
}

// In page, nullopt means that the action has no destination at all, whereas -1 means that it has
// one which leads to no page.
struct ExpectedAction {
    const char* what;
    const char* subtype;
    // GoTo: the page in this document; GoToR: the page number as stored.
    std::optional<std::int32_t> page;
};

TEST_F(DocumentStructureTest, ActionsOfBookmarks) {
    const sdk::Document document = Open(OutlineDocument());
    std::map<std::u16string, sdk::Bookmark> byTitle;
    for (const auto& [depth, bookmark] : Walk(document)) {
        // emplace keeps the first of two equal titles, so the titles in OutlineDocument have to
        // stay distinct. A title that isn't found makes at() throw, which fails the test.
        byTitle.emplace(Title(bookmark), bookmark);
    }
    // "Résumé" has no action in the file, only a destination, yet it is expected to report a GoTo
    // action like the others.
    const std::pair<std::u16string, ExpectedAction> cases[] = {
        {u"Chapter 1", {"explicit destination", "GoTo", 1}},
        {u"Résumé", {"bookmark with only /Dest", "GoTo", 2}},
        {u"Глава", {"named destination stored as a dictionary", "GoTo", 4}},
        {u"Notes 📝", {"named destination stored as an array", "GoTo", 5}},
        {u"Nowhere", {"missing named destination", "GoTo", -1}},
        {u"Remote", {"page number of another file", "GoToR", 7}},
        {u"Web", {"URI", "URI", std::nullopt}},
        {u"Script", {"script", "JavaScript", std::nullopt}},
    };
    for (const auto& [title, expected] : cases) {
        SCOPED_TRACE(expected.what);
        const sdk::Action action = Model().BookmarkGetAction(byTitle.at(title));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(Model().ActionIsValid(action));
        EXPECT_EQ(AtomText(Model().ActionGetSubtype(action)), expected.subtype);
        // Making a std::string compares the text. Two const char pointers would be compared by
        // address.
        if (expected.subtype == std::string("GoTo")) {
            EXPECT_EQ(ActionTarget(document, action), expected.page);
        } else if (expected.subtype == std::string("GoToR")) {
            // No document is passed, because the page belongs to another file: the stored number 7
            // comes back although this document has only six pages.
            EXPECT_EQ(Model().DestGetPageIndex(Model().ActionGetDestination(action), nullptr), expected.page);
        } else {
            EXPECT_EQ(Model().ActionGetDestination(action), nullptr);
        }
    }
    // "Heading" has neither an action nor a destination, and that gives a null action, not an
    // invalid one.
    EXPECT_EQ(Model().BookmarkGetAction(byTitle.at(u"Heading")), nullptr);
}

TEST_F(DocumentStructureTest, ScriptOfJavaScriptActions) {
    const sdk::Document document = Open(OutlineDocument());
    std::map<std::u16string, sdk::Bookmark> byTitle;
    for (const auto& [depth, bookmark] : Walk(document)) {
        byTitle.emplace(Title(bookmark), bookmark);
    }
    const sdk::CosObject inString =
        Cos().DictGet(Model().ActionGetCosObject(Model().BookmarkGetAction(byTitle.at(u"Script"))), "JS");
    EXPECT_EQ(Cos().ObjGetType(inString), sdk::CosType::String);
    EXPECT_EQ(Text(inString), "this.pageNum = 4;");

    const sdk::CosObject inStream = Cos().DictGet(
        Model().ActionGetCosObject(Model().BookmarkGetAction(byTitle.at(u"Script stream"))), "JS");
    EXPECT_EQ(Cos().ObjGetType(inStream), sdk::CosType::Stream);
    // ObjGetText yields nothing for a stream, so a caller has to look at the type to tell a script
    // kept in a stream from an empty one.
    EXPECT_EQ(Text(inStream), "");
}

TEST_F(DocumentStructureTest, LoopingOutlinesLeadBackToTheSameHandle) {
    // Each loop leads from the last top-level bookmark, "Third", back to "First". The third case
    // sets both links at once.
    const std::pair<const char*, fixtures::StructureLoops> loops[] = {
        {"/Next of the last bookmark", {.outlineNext = true}},
        {"/First of the last bookmark", {.outlineChild = true}},
        {"both", {.outlineNext = true, .outlineChild = true}},
    };
    for (const auto& [name, loop] : loops) {
        SCOPED_TRACE(name);
        PdfBuilder builder = Pages(2);
        builder.AddBookmark({.title = "First", .action = fixtures::GoToPage{0}})
            .AddBookmark({.title = "Second",
                          .action = fixtures::GoToPage{1},
                          .children = {{.title = "Inner", .action = fixtures::GoToPage{1}}}})
            .AddBookmark({.title = "Third", .action = fixtures::GoToPage{1}});
        builder.AddLoops(loop);
        const sdk::Document document = Open(builder);
        const sdk::Bookmark first = Model().BookmarkGetFirstChild(Model().DocGetBookmarkRoot(document));
        const sdk::Bookmark second = Model().BookmarkGetNext(first);
        const sdk::Bookmark third = Model().BookmarkGetNext(second);
        // Asserted, since the checks below mean something only if the two steps from "First"
        // really end at "Third".
        ASSERT_EQ(Title(third), u"Third");
        // The handle the loop leads to is the one the walk met first, so a
        // walker that remembers handles stops.
        EXPECT_EQ(Model().BookmarkGetNext(third), loop.outlineNext ? first : nullptr);
        // Without the loop "Third" has no children, so null is expected. With it, the handle must
        // equal first, as Walk compares handles and not titles.
        EXPECT_EQ(Model().BookmarkGetFirstChild(third), loop.outlineChild ? first : nullptr);
        // "First", "Second", "Inner" and "Third", each found once whichever links loop.
        EXPECT_EQ(Walk(document).size(), 4u);
    }
}

TEST_F(DocumentStructureTest, PageLabelsOfEveryStyle) {
    PdfBuilder builder = Pages(16);
    // startIndex is a zero-based page index, and a range runs until the next one starts. Where
    // start is left out, counting begins at 1, so this range labels pages 2 to 4 as i, ii and iii.
    builder.AddPageLabels({.startIndex = 2, .style = LabelStyle::LowerRoman})
        .AddPageLabels({.startIndex = 5, .style = LabelStyle::UpperRoman, .start = 4})
        .AddPageLabels({.startIndex = 7, .style = LabelStyle::Decimal, .prefix = "A-", .start = 8})
        .AddPageLabels({.startIndex = 9, .style = LabelStyle::None, .prefix = "Cover"})
        .AddPageLabels({.startIndex = 10, .style = LabelStyle::UpperLetters, .start = 26})
        .AddPageLabels({.startIndex = 13, .style = LabelStyle::LowerLetters, .prefix = "Anh. "})
        .AddPageLabels({.startIndex = 15, .style = LabelStyle::Decimal});
    const sdk::Document document = Open(builder);

    std::vector<std::string> labels;
    for (std::int32_t page = 0; page < 16; ++page) {
        labels.push_back(Label(document, page));
    }
    // Letters past Z are repeated, not counted like spreadsheet columns: 26 is Z, 27 is AA and 28
    // is BB.
    const std::vector<std::string> expected = {
        "1",      "2",              // before the first range
        "i",      "ii",     "iii",  // r
        "IV",     "V",              // R from 4
        "A-8",    "A-9",            // D with a prefix from 8
        "Cover",                    // the prefix alone
        "Z",      "AA",     "BB",   // A from 26, past the alphabet
        "Anh. a", "Anh. b",         // a
        "1",                        // D again
    };
    EXPECT_EQ(labels, expected);

    // "1" labels both page 0 and page 15, and the look-up gives the first. Case matters, so "aa"
    // and "v" find nothing. "A-10" would follow "A-9", but that range has only two pages.
    const std::pair<const char*, std::int32_t> lookups[] = {
        {"1", 0},       {"iii", 4}, {"V", 6},  {"A-9", 8},   {"Cover", 9}, {"AA", 11}, {"BB", 12},
        {"Anh. b", 14}, {"aa", -1}, {"v", -1}, {"A-10", -1}, {"17", -1},   {"", -1},
    };
    for (const auto& [label, page] : lookups) {
        SCOPED_TRACE(label);
        EXPECT_EQ(Model().DocFindPageForLabel(document, label), page);
    }
}

TEST_F(DocumentStructureTest, PageLabelsWithoutRangesAndAtTheLimits) {
    const sdk::Document plain = Open(Pages(3));
    // Without ranges, a label is the index plus one in decimal.
    EXPECT_EQ(Label(plain, 2), "3");
    EXPECT_EQ(Model().DocFindPageForLabel(plain, "2"), 1);

    // The largest start a file can give still counts on past 32 bits.
    PdfBuilder builder = Pages(2);
    // 2147483647 is the largest signed 32-bit value, so the second page's label overflows unless
    // it is worked out in a wider type.
    builder.AddPageLabels({.startIndex = 0, .style = LabelStyle::Decimal, .start = 2147483647});
    const sdk::Document large = Open(builder);
    EXPECT_EQ(Label(large, 0), "2147483647");
    EXPECT_EQ(Label(large, 1), "2147483648");
    // Searching by label has to count as widely as making the label does, or the second page would
    // not be found.
    EXPECT_EQ(Model().DocFindPageForLabel(large, "2147483648"), 1);

    // Letters and Roman numerals for such numbers would be megabytes long; they come in digits.
    for (const LabelStyle style : {LabelStyle::UpperLetters, LabelStyle::LowerRoman}) {
        PdfBuilder spelled = Pages(1);
        spelled.AddPageLabels({.startIndex = 0, .style = style, .start = 2147483647});
        EXPECT_EQ(Label(Open(spelled), 0), "2147483647");
    }

    char buffer[3] = {'x', 'x', 'x'};
    // Three bytes hold two digits and the terminator, giving "21", while the result is the full
    // length of ten digits.
    EXPECT_EQ(Model().DocGetPageLabel(large, 0, buffer, sizeof buffer), 10u);
    EXPECT_EQ(std::string(buffer), "21");
}

}  // namespace
}  // namespace platform_test
