/*
 * Opens PDFs built for each test through CAcrobatDoc and checks what the document, page and text
 * searcher report about them. A test writes its file into the fixture's temporary folder, opens
 * it, and hands the raw document handle on to CAcrobatPage or CTextSearcher, so the document has
 * to stay open while those are in use. The host's function tables must be imported before such
 * calls, which the fixture does ahead of each test body. Coordinates are compared in the host's
 * fixed-point form, exactly for page boxes and with a tolerance for text.
 */
#include "plugin/engine/AcrobatDoc.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "plugin/engine/AcrobatPage.h"
#include "plugin/engine/TextSearcher.h"
#include "plugin/host/HostServices.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/TempFolder.h"

namespace lintel {
namespace {

using fixtures::PdfBuilder;

class AcrobatDocTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test calls into tables that
    // were not imported.
    void SetUp() override { ASSERT_TRUE(ImportHostTables(host::CoreTable())); }

    std::string Write(const std::string& name, const PdfBuilder& builder) {
        return folder_.Write(name, builder).string();
    }

    // Binary mode keeps the line feeds as given on platforms that would translate them. The stream
    // is a temporary, closed at the end of its statement, so the file is complete before its path
    // is returned.
    std::string WriteBytes(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = folder_.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fixtures::TempFolder folder_;
};

TEST_F(AcrobatDocTest, FailedOpensAreFalseAndSilent) {
    PdfBuilder locked;
    locked.AddPage().AddText({.text = "secret"});
    locked.Encrypt({.userPassword = "user", .ownerPassword = "owner"});
    // The first two paths are no readable file at all, the next two are files with unusable
    // content, and the last is a well-formed PDF that needs a password, which Open is not given.
    const std::pair<const char*, std::string> cases[] = {
        {"missing", (folder_.path() / "absent.pdf").string()},
        {"folder", folder_.path().string()},
        {"not a PDF", WriteBytes("notes.pdf", "plain words\n")},
        {"truncated", WriteBytes("cut.pdf", "%PDF-1.7\n1 0 obj\n<< /Type /Catalog")},
        {"encrypted", Write("locked.pdf", locked)},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        // Constructed after both captures have started, so output from the constructor would be
        // caught along with that of Open.
        CAcrobatDoc document;
        EXPECT_FALSE(document.Open(path));
        EXPECT_FALSE(document.IsOpen());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(AcrobatDocTest, OpenedHereIsClosedHereAttachedIsOnlyBorrowed) {
    PdfBuilder builder;
    builder.AddPage();
    builder.AddPage();
    const std::string path = Write("two.pdf", builder);

    CAcrobatDoc owner;
    ASSERT_TRUE(owner.Open(path));
    EXPECT_EQ(owner.Path(), path);
    EXPECT_EQ(owner.PageCount(), 2);
    {
        // The inner scope makes the borrowing wrapper's destructor run while the owner is still
        // open. If that destructor closed the handle, the page count after the scope would fail.
        CAcrobatDoc borrowed = CAcrobatDoc::Attach(owner.Handle());
        EXPECT_TRUE(borrowed.IsAttached());
        EXPECT_EQ(borrowed.PageCount(), 2);
    }
    // The borrowed wrapper is gone; the document still answers.
    EXPECT_EQ(owner.PageCount(), 2);
    // A failed Open does not fall back to the document held before it: two.pdf was open,
    // two.pdf.missing does not exist, and the wrapper ends up closed.
    EXPECT_FALSE(owner.Open(path + ".missing"));
    EXPECT_FALSE(owner.IsOpen());
}

TEST_F(AcrobatDocTest, PageGeometryOfRotatedAndCroppedPages) {
    PdfBuilder builder;
    builder
        .AddPage({.width = 600, .height = 800, .rotation = 90, .cropBox = fixtures::Box{50, 100, 550, 700}})
        .AddText({.x = 100, .y = 600, .text = "Inside"});
    builder.AddPage({.rotation = 270});
    CAcrobatDoc document;
    ASSERT_TRUE(document.Open(Write("rotated.pdf", builder)));

    CAcrobatPage page(Host().model->DocAcquirePage(document.Handle(), 0));
    EXPECT_EQ(page.PageNumber(), 0);
    EXPECT_EQ(page.Rotation(), 90);
    const sdk::FixedRect crop = *page.CropBox();
    // The builder's box lists left, bottom, right, top, while FixedRect lists left, top, right,
    // bottom, so 50, 100, 550, 700 comes back as 50, 700, 550, 100.
    EXPECT_EQ(crop, (sdk::FixedRect{HostDoubleToFixed(50), HostDoubleToFixed(700), HostDoubleToFixed(550),
                                    HostDoubleToFixed(100)}));
    const sdk::FixedRect view{HostDoubleToFixed(10), HostDoubleToFixed(20), HostDoubleToFixed(30),
                              HostDoubleToFixed(40)};
    // Converting to user space and back must give the identical rectangle, with no rounding drift
    // in the fixed-point values.
    EXPECT_EQ(page.UserToView(*page.ViewToUser(view)), view);
    // With a rotation of 90, distance down the display runs along the user x axis, starting at the
    // crop box's left edge. The view's top of 20 therefore becomes a user left of 50 + 20 = 70.
    EXPECT_EQ(page.ViewToUser(view)->left, HostDoubleToFixed(70));

    const std::optional<ContentCounts> counts = page.ContentStatistics();
    ASSERT_TRUE(counts.has_value());
    EXPECT_GT((*counts)[kTextElementCounter], 0);

    // The same wrapper is pointed at the second page, which has no text, so a text count left over
    // from the first page would show up below.
    page.Attach(Host().model->DocAcquirePage(document.Handle(), 1));
    EXPECT_EQ(page.PageNumber(), 1);
    EXPECT_EQ(page.Rotation(), 270);
    EXPECT_EQ((*page.ContentStatistics())[kTextElementCounter], 0);

    page.Release();
    // An empty wrapper answers with -1 or an empty optional, so callers can query it without
    // checking first.
    EXPECT_EQ(page.PageNumber(), -1);
    EXPECT_FALSE(page.CropBox().has_value());
    EXPECT_FALSE(page.ViewToUser(view).has_value());
    EXPECT_FALSE(page.ContentStatistics().has_value());
}

TEST_F(AcrobatDocTest, PageTextFromRealWords) {
    // Two lines: "x y" and "zé".
    PdfBuilder builder;
    builder.AddPage()
        .AddText({.x = 72, .y = 700, .text = "x y"})
        .AddText({.x = 72, .y = 680, .text = "z\xC3\xA9"});
    CAcrobatDoc document;
    ASSERT_TRUE(document.Open(Write("lines.pdf", builder)));

    for (const bool lineEnds : {false, true}) {
        SCOPED_TRACE(lineEnds);
        CTextSearcher searcher(lineEnds);
        ASSERT_TRUE(searcher.Open(document.Handle()));
        ASSERT_TRUE(searcher.BuildPageText(0));
        // Both modes yield seven units and differ only in the separator at offsets 3 and 6, a
        // space or a line feed. That is why the offsets checked below hold for both.
        EXPECT_EQ(searcher.PageText(), lineEnds ? u"x y\nz\u00E9\n" : u"x y z\u00E9 ");
        const std::vector<CWordCharIndex>& index = searcher.CharIndex();
        // There is one index entry per text unit, so an offset in the text can be used directly as
        // an offset in the index. Separators have an entry too, with a null word, as at offset 1.
        ASSERT_EQ(index.size(), searcher.PageText().size());
        EXPECT_EQ(index[1].word, nullptr);
        EXPECT_EQ(index[4].charIndex, 0);
        EXPECT_EQ(index[5].charIndex, 1);
        EXPECT_EQ(index[5].word, index[4].word);

        // The located "zé" lies on the second baseline, right of the margin.
        const CLocatedRange located = searcher.LocateRange(4, 2, {});
        // Offset 4 with length 2 covers the two letters of the second line, after "x y" and its
        // separator.
        const sdk::FixedRect bounds = CTextSearcher::BoundingRect(located.span);
        EXPECT_NEAR(HostFixedToDouble(bounds.left), 72.0, 0.5);
        EXPECT_NEAR(HostFixedToDouble(bounds.bottom), 680.0, 4.0);
        EXPECT_EQ(searcher.Page().PageNumber(), 0);
        searcher.EndPage(0);
        EXPECT_TRUE(searcher.PageText().empty());
        EXPECT_TRUE(searcher.Page().IsEmpty());
        searcher.Close();
    }
}

TEST_F(AcrobatDocTest, PageBeyondTheEndBuildsNothing) {
    PdfBuilder builder;
    builder.AddPage().AddText({.text = "only"});
    CAcrobatDoc document;
    ASSERT_TRUE(document.Open(Write("one.pdf", builder)));
    CTextSearcher searcher(false);
    ASSERT_TRUE(searcher.Open(document.Handle()));
    // The document's only valid index is 0. Asking for index 3 returns false and leaves the text
    // empty, even though the searcher itself is open.
    EXPECT_FALSE(searcher.BuildPageText(3));
    EXPECT_TRUE(searcher.PageText().empty());
}

}  // namespace
}  // namespace lintel
