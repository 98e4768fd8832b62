// Annotations and bookmarks made through the viewer, saved, and read back
// with MuPDF; saves that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "platform/host/pdf/Documents.h"
#include "platform/host/viewer/DocumentView.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/FileSizeLimit.h"

namespace viewer_test {
namespace {

using host::AnnotationSpec;
using host::DocumentView;
using lintel::testing::ReadBytes;

// A saved file opened again with MuPDF, and the first annotation of a page.
class Reopened {
public:
    // Reads the file from disk on its own, apart from any DocumentView, so the tests see what was
    // written and not what the viewer holds in memory.
    explicit Reopened(const std::filesystem::path& path) : document_(host::OpenPdf(path.string())) {}

    // Borrowed: the document stays owned here and the pointer is good while this object lives.
    pdf_document* get() const { return document_.get(); }
    // MuPDF tries a repair when it cannot read a file's cross-reference data as it stands. False
    // therefore means that the save left a file that needed no rebuilding.
    bool repaired() const { return document_->repair_attempted != 0; }

    // The dictionaries of the page's annotations, in order.
    std::vector<pdf_obj*> Annotations(std::int32_t pageIndex) {
        // The page is kept in a member because its annotations are walked through it. A later call
        // replaces it, and the pointers returned are borrowed, so they must not be used after this
        // object is gone.
        page_ = host::LoadPage(document_.get(), pageIndex);
        std::vector<pdf_obj*> found;
        for (pdf_annot* annot = pdf_first_annot(Ctx(), page_.get()); annot != nullptr;
             annot = pdf_next_annot(Ctx(), annot)) {
            found.push_back(pdf_annot_obj(Ctx(), annot));
        }
        return found;
    }

    static fz_context* Ctx() { return host::Mupdf(); }

private:
    host::MupdfPtr<pdf_document> document_;
    // Declared after the document, so it is dropped before it.
    host::MupdfPtr<pdf_page> page_;
};

// The same context the host opens its documents with, for helpers outside Reopened.
fz_context* Ctx() {
    return host::Mupdf();
}

// A missing key or a value that is no array has length 0 and gives an empty list. Elements that
// are not numbers read as 0, which matters where an array mixes kinds, as a bookmark's destination
// does.
std::vector<double> Numbers(pdf_obj* array) {
    std::vector<double> numbers;
    for (int at = 0; at < pdf_array_len(Ctx(), array); ++at) {
        numbers.push_back(pdf_to_real(Ctx(), pdf_array_get(Ctx(), array, at)));
    }
    return numbers;
}

// Takes the length along with the bytes, since UTF-16 texts hold zero bytes: "R" is stored as 00
// 52, and a plain C string would end there.
std::string Bytes(pdf_obj* string) {
    size_t length = 0;
    const char* bytes = pdf_to_string(Ctx(), string, &length);
    return std::string(bytes, length);
}

// A missing key or a value that is no name reads as an empty string, so a comparison fails with a
// message and does not crash.
std::string Name(pdf_obj* dict, const char* key) {
    return pdf_to_name(Ctx(), pdf_dict_gets(Ctx(), dict, key));
}

// Sizes are compared first, so the loop cannot run past the shorter list. The tolerance allows for
// numbers written to the file as decimals and read back in lower precision.
void ExpectNumbers(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t at = 0; at < actual.size(); ++at) {
        EXPECT_NEAR(actual[at], expected[at], 1e-3) << "number " << at;
    }
}

// The quad points of the selection's words, as a plug-in passes them.
std::vector<double> QuadPointsOf(const host::TextSelection& selection) {
    // Eight numbers a word, in the order top left, top right, bottom left, bottom right. Code that
    // picks single corners by index depends on this order.
    std::vector<double> points;
    for (const host::SelectedWord& word : selection.words) {
        const host::UserQuad& q = word.quad;
        points.insert(points.end(), {q.tl.x, q.tl.y, q.tr.x, q.tr.y, q.bl.x, q.bl.y, q.br.x, q.br.y});
    }
    return points;
}

TEST(DocumentEditsTest, AHighlightStaysUnsavedUntilSaveAndIsThereWhenReopened) {
    const fixtures::TempFolder folder;
    const std::filesystem::path path = folder.Write("lines.pdf", TwoLinePages());
    const std::string original = ReadBytes(path);
    std::vector<double> quadPoints;
    {
        // The view is closed at the end of this block, so the file is reopened with no viewer
        // still holding it.
        DocumentView view(path.string());
        view.SelectWordsInBox(0, BoxAround(kFirstLine, kFirstBaseline, 1, 2));
        quadPoints = QuadPointsOf(view.selection());
        // Two words at eight numbers each. The rectangle below takes numbers 0 and 1, the top left
        // of the first word, and 14 and 15, the bottom right of the second, so the count has to be
        // certain first.
        ASSERT_EQ(quadPoints.size(), 16u);
        view.AddAnnotation(0, {.subtype = "Highlight",
                               .colour = {1, 0, 0},
                               .rect = {quadPoints[0], quadPoints[1], quadPoints[14], quadPoints[15]},
                               .quadPoints = quadPoints});
        EXPECT_TRUE(view.dirty());
        // Adding an annotation changes the document in memory only; the file keeps its bytes until
        // Save.
        EXPECT_EQ(ReadBytes(path), original);
        view.Save();
        EXPECT_FALSE(view.dirty());
    }
    const std::string saved = ReadBytes(path);
    // Appended to: what was there stays as it was.
    EXPECT_EQ(saved.substr(0, original.size()), original);
    EXPECT_GT(saved.size(), original.size());

    Reopened reopened(path);
    EXPECT_FALSE(reopened.repaired());
    const std::vector<pdf_obj*> annotations = reopened.Annotations(0);
    ASSERT_EQ(annotations.size(), 1u);
    pdf_obj* highlight = annotations[0];
    EXPECT_EQ(Name(highlight, "Subtype"), "Highlight");
    ExpectNumbers(Numbers(pdf_dict_gets(Ctx(), highlight, "C")), {1, 0, 0});
    ExpectNumbers(Numbers(pdf_dict_gets(Ctx(), highlight, "QuadPoints")), quadPoints);
    // In the PDF annotation flags, 4 is the Print bit alone.
    EXPECT_EQ(pdf_to_int(Ctx(), pdf_dict_gets(Ctx(), highlight, "F")), 4);
    // The modification date depends on when the test runs, so only its being a string is checked.
    EXPECT_TRUE(pdf_is_string(Ctx(), pdf_dict_gets(Ctx(), highlight, "M")));
    // The spec gave no title, subject or contents, and the other keys belong to other subtypes.
    // They must be left out, not written empty.
    for (const char* absent : {"T", "Subj", "Contents", "BS", "L", "Name"}) {
        EXPECT_EQ(pdf_dict_gets(Ctx(), highlight, absent), nullptr) << absent;
    }
    EXPECT_TRUE(reopened.Annotations(1).empty());
}

// An entry an annotation must carry after saving, or must not.
struct Entry {
    std::string key;
    // A name, or the bytes of a string; empty when the value is numbers.
    std::string text;
    // With the defaults, a case can name just the key and a text. Entries such as {"F", "", {4}}
    // fill in the numbers and leave the text empty.
    std::vector<double> numbers{};
    // When false, the key must not be in the dictionary at all, and the text and numbers are not
    // looked at.
    bool present = true;
};

// One annotation to add, the page index to add it to counted from 0, and the entries to look for
// after saving. The subtype, rectangle and border are checked from the spec itself and need no
// entry.
struct AnnotationCase {
    const char* name;
    std::int32_t page;
    AnnotationSpec spec;
    std::vector<Entry> entries;
};

// The byte order mark FE FF and three two-byte characters make 8 bytes. The length is given
// because the zero bytes would otherwise end the string. The UTF-8 pair C3 A9 in the spec becomes
// 00 E9 here.
const std::string kUtf16Title("\xFE\xFF\x00R\x00\xE9\x00v", 8);

// The order matters to the test below, which matches cases to the saved annotations by position:
// first the one on page index 1, then the two on page index 0.
std::vector<AnnotationCase> AnnotationCases() {
    return {
        {"a note on a turned page: icon, rotation and texts in UTF-16BE",
         1,
         {.subtype = "Text",
          .colour = {0, 1, 0},
          .title = "R\xC3\xA9v",
          .subject = "Subject",
          .contents = "Line \xE2\x82\xAC",
          .rect = {100, 700, 120, 680}},
         {{"Name", "Comment"},
          {"Rotate", "", {90}},
          {"T", kUtf16Title},
          {"Subj", std::string("\xFE\xFF\0S\0u\0b\0j\0e\0c\0t", 16)},
          {"Contents", std::string("\xFE\xFF\0L\0i\0n\0e\0 \x20\xAC", 14)},
          {"C", "", {0, 1, 0}},
          {"F", "", {4}},
          {"BS", "", {}, false}}},
        {"a line: its ends from the rectangle and a border rounded half up",
         0,
         {.subtype = "Line", .colour = {0, 0, 1}, .borderWidth = 1.5, .rect = {50, 600, 250, 500}},
         {{"L", "", {50, 500, 250, 600}}, {"Name", "", {}, false}}},
        {"a square: border width and style",
         0,
         {.subtype = "Square", .borderWidth = 2.4, .rect = {50, 600, 250, 500}},
         {{"L", "", {}, false}}},
    };
}

TEST(DocumentEditsTest, AnnotationsCarryTheEntriesOfTheirSubtype) {
    const fixtures::TempFolder folder;
    const std::filesystem::path path = folder.Write("lines.pdf", TwoLinePages());
    const std::vector<AnnotationCase> cases = AnnotationCases();
    {
        DocumentView view(path.string());
        // All cases go into one document with a single save, so they also show that annotations on
        // the same page do not disturb each other.
        for (const AnnotationCase& entry : cases) {
            view.AddAnnotation(entry.page, entry.spec);
        }
        view.Save();
    }
    Reopened reopened(path);
    const std::vector<pdf_obj*> onFirst = reopened.Annotations(0);
    ASSERT_EQ(onFirst.size(), 2u);
    const std::vector<pdf_obj*> onSecond = reopened.Annotations(1);
    ASSERT_EQ(onSecond.size(), 1u);
    // The file lists annotations by page, in the order they were added, while the cases start with
    // the second page. This array puts them back into the order of the cases, so a new case needs
    // its place here and in the counts above.
    const pdf_obj* found[] = {onSecond[0], onFirst[0], onFirst[1]};
    for (std::size_t at = 0; at < cases.size(); ++at) {
        const AnnotationCase& entry = cases[at];
        SCOPED_TRACE(entry.name);
        pdf_obj* annot = const_cast<pdf_obj*>(found[at]);
        EXPECT_EQ(Name(annot, "Subtype"), entry.spec.subtype);
        // The rectangle as the caller gave it, not normalised.
        const host::UserRect& rect = entry.spec.rect;
        // The file's order is left, bottom, right, top: the note given as 100, 700, 120, 680 is
        // expected as 100, 680, 120, 700.
        ExpectNumbers(Numbers(pdf_dict_gets(Ctx(), annot, "Rect")),
                      {rect.left, rect.bottom, rect.right, rect.top});
        for (const Entry& expected : entry.entries) {
            SCOPED_TRACE(expected.key);
            pdf_obj* value = pdf_dict_gets(Ctx(), annot, expected.key.c_str());
            // The kind of value found in the file decides which field of the entry it is compared
            // with.
            if (!expected.present) {
                EXPECT_EQ(value, nullptr);
            } else if (pdf_is_name(Ctx(), value)) {
                EXPECT_EQ(pdf_to_name(Ctx(), value), expected.text);
            } else if (pdf_is_string(Ctx(), value)) {
                EXPECT_EQ(Bytes(value), expected.text);
            } else if (pdf_is_number(Ctx(), value)) {
                // A single number is wrapped in a list, so values such as Rotate 90 go through the
                // same comparison as arrays.
                ExpectNumbers({pdf_to_real(Ctx(), value)}, expected.numbers);
            } else {
                ExpectNumbers(Numbers(value), expected.numbers);
            }
        }
        if (entry.spec.subtype == "Line" || entry.spec.subtype == "Square") {
            pdf_obj* border = pdf_dict_gets(Ctx(), annot, "BS");
            // The border is a dictionary inside the annotation, which an Entry cannot describe, so
            // it is checked here. Widths are rounded half up to whole numbers: 1.5 + 0.5 gives 2,
            // and 2.4 + 0.5 = 2.9 is cut to 2.
            EXPECT_EQ(pdf_to_int(Ctx(), pdf_dict_gets(Ctx(), border, "W")),
                      static_cast<int>(entry.spec.borderWidth + 0.5));
            EXPECT_EQ(Name(border, "S"), "S");
        }
    }
}

TEST(DocumentEditsTest, BadAnnotationsAreRefusedAndLeaveTheDocumentClean) {
    const fixtures::TempFolder folder;
    DocumentView view(folder.Write("lines.pdf", TwoLinePages()).string());
    // One subtype that is not accepted, and one highlight whose three numbers cannot make up a
    // corner list of eight per quad.
    const AnnotationSpec refused[] = {
        {.subtype = "Sticker"},
        {.subtype = "Highlight", .quadPoints = {1, 2, 3}},
    };
    for (const AnnotationSpec& spec : refused) {
        SCOPED_TRACE(spec.subtype);
        EXPECT_THROW(view.AddAnnotation(0, spec), sdk::HostError);
    }
    EXPECT_THROW(view.AddAnnotation(5, {.subtype = "Highlight"}), sdk::HostError);
    // Asked once, after all the refusals on the same view: had any of them marked the document as
    // changed, it would show here.
    EXPECT_FALSE(view.dirty());
}

// Lets a unique_ptr give the outline back to MuPDF, which needs the context for it. Dropping the
// first item releases the whole outline.
struct OutlineDeleter {
    void operator()(fz_outline* outline) const noexcept { fz_drop_outline(Ctx(), outline); }
};
using OutlinePtr = std::unique_ptr<fz_outline, OutlineDeleter>;

// Whether words are selected before the bookmark is made, and the title it should get as a result.
struct BookmarkCase {
    const char* name;
    bool select;
    std::string title;
};

TEST(DocumentEditsTest, ANewBookmarkLeadsToTheCurrentPageAsShown) {
    const BookmarkCase cases[] = {
        {"titled from the selection", true, "beta gamma"},
        {"untitled without a selection", false, "Untitled"},
    };
    for (const BookmarkCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        const fixtures::TempFolder folder;
        fixtures::PdfBuilder builder = TwoLinePages();
        // One bookmark is there already, so the test can tell whether the new one is linked in
        // behind it or takes its place.
        builder.AddBookmark({.title = "Existing", .action = fixtures::GoToPage{0}});
        const std::filesystem::path path = folder.Write("lines.pdf", builder);
        {
            DocumentView view(path.string());
            // Page indexes count from 0, so this is the second page, the turned one. The page and
            // the zoom set here must both come back in the bookmark's destination.
            view.GoToPage(1);
            view.Zoom(host::ZoomType::Keep, 2.0);
            if (entry.select) {
                view.SelectWordsInBox(1, BoxAround(kFirstLine, kFirstBaseline, 1, 2));
            }
            view.NewBookmark();
            EXPECT_TRUE(view.dirty());
            view.Save();
        }
        Reopened reopened(path);
        // The outline functions want the general document type, which is the "super" member inside
        // MuPDF's PDF document.
        const OutlinePtr outline(fz_load_outline(Ctx(), &reopened.get()->super));
        std::vector<std::string> titles;
        for (const fz_outline* item = outline.get(); item != nullptr; item = item->next) {
            titles.push_back(item->title != nullptr ? item->title : "");
        }
        // Stops the test if an item is missing, since the next line follows the first item to its
        // neighbour.
        ASSERT_EQ(titles, (std::vector<std::string>{"Existing", entry.title}));
        EXPECT_EQ(outline->next->page.page, 1);

        pdf_obj* outlines = pdf_dict_getp(Ctx(), pdf_trailer(Ctx(), reopened.get()), "Root/Outlines");
        // The outline is read again as raw objects, because Count and the exact destination do not
        // show in the loaded items. One old and one new bookmark make 2.
        EXPECT_EQ(pdf_dict_get_int(Ctx(), outlines, PDF_NAME(Count)), 2);
        pdf_obj* destination = pdf_dict_getp(Ctx(), outlines, "Last/Dest");
        // Five elements: the page, the name XYZ, then left, top and zoom.
        ASSERT_EQ(pdf_array_len(Ctx(), destination), 5);
        EXPECT_EQ(pdf_lookup_page_number(Ctx(), reopened.get(), pdf_array_get(Ctx(), destination, 0)), 1);
        EXPECT_STREQ(pdf_to_name(Ctx(), pdf_array_get(Ctx(), destination, 1)), "XYZ");
        // The turned page shows its bottom-left corner at the top-left; 200 %.
        const std::vector<double> numbers = Numbers(destination);
        // The first two elements are the page and the name, not numbers, so the comparison starts
        // at the third. A zoom of 2 stands for 200 %.
        ExpectNumbers({numbers.begin() + 2, numbers.end()}, {0, 0, 2});
    }
}

TEST(DocumentEditsTest, AFailedSaveLeavesTheFileAsItWasAndTheChangesUnsaved) {
    const fixtures::TempFolder folder;
    const std::filesystem::path path = folder.Write("lines.pdf", TwoLinePages());
    const std::filesystem::path regular = folder.Write("plain.pdf", TwoLinePages());
    std::filesystem::create_directory(folder.path() / "taken.pdf");
    const std::string original = ReadBytes(path);
    DocumentView view(path.string());
    view.AddAnnotation(0, {.subtype = "Square", .rect = {10, 10, 50, 50}});
    // Three ways for a target to be impossible: its folder does not exist, its name is taken by a
    // folder, or its parent is a regular file.
    const std::filesystem::path targets[] = {
        folder.path() / "missing" / "copy.pdf",
        folder.path() / "taken.pdf",
        regular / "copy.pdf",
    };
    for (const std::filesystem::path& target : targets) {
        SCOPED_TRACE(target.filename().string());
        EXPECT_THROW(view.SaveAs(target.string()), sdk::HostError);
        // The same view goes on to the next target, so each failure must leave the added square in
        // memory and still marked as unsaved.
        EXPECT_TRUE(view.dirty());
    }
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "taken.pdf"));
    // A failed save must not leave a partly written or temporary file behind; these three names
    // were there before.
    EXPECT_EQ(lintel::testing::FileNames(folder.path()),
              (std::set<std::string>{"lines.pdf", "plain.pdf", "taken.pdf"}));
}

struct FullDiskCase {
    const char* name;
    // Whether the document was saved before, so that this save writes it whole.
    bool savedBefore;
    // The room left on the disk, over the original file's size.
    std::int64_t room;
};

TEST(DocumentEditsTest, ASaveThatRunsOutOfRoomLeavesTheFileAsItWas) {
    // With an original of 1000 bytes, the limit would be 800, 1020 and 800. At 800 not even the
    // old bytes fit; at 1020 they do, but the added annotation does not.
    const FullDiskCase cases[] = {
        {"no room for the original's bytes", false, -200},
        {"no room for the appended changes", false, 20},
        {"no room for the whole document", true, -200},
    };
    for (const FullDiskCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        const fixtures::TempFolder folder;
        const std::filesystem::path path = folder.Write("lines.pdf", TwoLinePages());
        DocumentView view(path.string());
        // Saving a copy puts the view into the state where the next save writes the document
        // whole. The copy is deleted at once, so that the folder listing at the end has to show
        // lines.pdf alone.
        if (entry.savedBefore) {
            view.SaveAs((folder.path() / "copy.pdf").string());
            std::filesystem::remove(folder.path() / "copy.pdf");
        }
        view.AddAnnotation(0, {.subtype = "Square", .rect = {10, 10, 50, 50}});
        const std::string original = ReadBytes(path);
        {
            // A limit on file size plays the full disk. It ends with this block, before the checks
            // that follow.
            const fixtures::FileSizeLimit limit(
                static_cast<rlim_t>(static_cast<std::int64_t>(original.size()) + entry.room));
            EXPECT_THROW(view.Save(), sdk::HostError);
        }
        EXPECT_EQ(ReadBytes(path), original);
        EXPECT_TRUE(view.dirty());
        EXPECT_EQ(lintel::testing::FileNames(folder.path()), (std::set<std::string>{"lines.pdf"}));
    }
}

TEST(DocumentEditsTest, LaterSavesKeepEveryChange) {
    const fixtures::TempFolder folder;
    const std::filesystem::path path = folder.Write("lines.pdf", TwoLinePages());
    const std::filesystem::path copy = folder.path() / "copy.pdf";
    {
        DocumentView view(path.string());
        view.AddAnnotation(0, {.subtype = "Square", .rect = {10, 10, 50, 50}});
        view.Save();
        // Added after a save, so the second Save must write this circle without losing the square
        // that the first one wrote.
        view.AddAnnotation(0, {.subtype = "Circle", .rect = {60, 60, 90, 90}});
        view.Save();
        view.AddAnnotation(1, {.subtype = "Square", .rect = {10, 10, 50, 50}});
        view.SaveAs(copy.string());
    }
    Reopened saved(path);
    EXPECT_FALSE(saved.repaired());
    EXPECT_EQ(saved.Annotations(0).size(), 2u);
    // The square on the second page was added after the last Save and went out through SaveAs
    // alone, so it is in the copy and not in the original file.
    EXPECT_EQ(saved.Annotations(1).size(), 0u);
    Reopened copied(copy);
    EXPECT_FALSE(copied.repaired());
    EXPECT_EQ(copied.Annotations(0).size(), 2u);
    EXPECT_EQ(copied.Annotations(1).size(), 1u);
}

}  // namespace
}  // namespace viewer_test
