/*
 * Checks which words a font filter lets through, against a one-page PDF built for the purpose. The
 * fixture imports the host tables, writes and opens the file, then has the searcher build the page
 * text; each step needs the one before it. A test goes from a character position to the host's
 * word object through the character index and hands that object to a filter. The verdict on a
 * whole word comes from its first character, while the style-run test looks at where in the word
 * the passing and failing runs lie.
 */
#include "plugin/model/FontStyleFilter.h"

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "plugin/engine/AcrobatDoc.h"
#include "plugin/engine/TextSearcher.h"
#include "plugin/host/HostServices.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/TempFolder.h"

namespace lintel {
namespace {

using fixtures::StandardFont;

// One word per line, each set in a font named as a producer might name it,
// and one word set in two fonts.
class FontStyleFilterWordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ImportHostTables(host::CoreTable()));
        fixtures::PdfBuilder builder;
        // The sizes differ just enough to matter: 10.01 misses an exact 10 but lies within a
        // tolerance of 0.05, and 12 misses both.
        builder.AddPage()
            .AddText({.x = 72, .y = 700, .baseFont = "ABCDEF+Arial-BoldMT", .size = 10, .text = "subset"})
            .AddText({.x = 72, .y = 680, .baseFont = "Arial", .size = 10.01, .text = "plain"})
            .AddText({.x = 72, .y = 660, .baseFont = "A+Arial", .size = 12, .text = "short"})
            .AddText({.x = 72, .y = 640, .font = StandardFont::TimesRoman, .size = 10, .text = "two"})
            .AddText(
                {.font = StandardFont::Helvetica, .size = 10, .text = "fonts", .continuePrevious = true});
        ASSERT_TRUE(document_.Open(folder_.Write("fonts.pdf", builder).string()));
        ASSERT_TRUE(searcher_.Open(document_.Handle()));
        ASSERT_TRUE(searcher_.BuildPageText(0));
        // The tests address words by offset in this text: subset is 0 to 5 plus a space, so plain
        // starts at 7, short at 13 and twofonts at 19. A changed word moves these offsets.
        ASSERT_EQ(searcher_.PageText(), u"subset plain short twofonts ");
    }

    // Uses at(), which throws on an offset beyond the index instead of reading past its end.
    sdk::Word WordAt(std::size_t position) const { return searcher_.CharIndex().at(position).word; }

    static CFontStyleFilter ByName(const char* name) {
        CFontStyleFilter filter;
        filter.MatchFontName = true;
        filter.FontName = name;
        return filter;
    }
    static CFontStyleFilter BySize(double size, double tolerance) {
        CFontStyleFilter filter;
        filter.MatchFontSize = true;
        filter.FontSize = size;
        filter.FontSizeTolerance = tolerance;
        return filter;
    }

    // Members are destroyed in reverse order, so the searcher and the document go before the
    // folder that holds their file.
    fixtures::TempFolder folder_;
    CAcrobatDoc document_;
    CTextSearcher searcher_{false};
};

struct WordCase {
    const char* name;
    CFontStyleFilter filter;
    std::vector<bool> passes;  // subset, plain, short, two-fonts
};

TEST_F(FontStyleFilterWordTest, WordTestLooksAtTheFirstCharacter) {
    const WordCase cases[] = {
        {"inactive", CFontStyleFilter(), {true, true, true, true}},
        {"name without subset tags", ByName("arial"), {true, true, true, false}},
        {"tag kept when its plus comes too early", ByName("a+arial"), {false, false, true, false}},
        {"name is a substring, any case", ByName("BOLD"), {true, false, false, false}},
        {"times only", ByName("Times"), {false, false, false, true}},
        {"exact size with no tolerance", BySize(10, 0), {true, false, false, true}},
        {"tolerance", BySize(10, 0.05), {true, true, false, true}},
    };
    const std::size_t positions[] = {0, 7, 13, 19};
    for (const WordCase& test : cases) {
        SCOPED_TRACE(test.name);
        for (std::size_t index = 0; index < 4; ++index) {
            EXPECT_EQ(test.filter.TestWord(searcher_.WordFinder(), WordAt(positions[index])),
                      test.passes[index])
                << "word " << index;
        }
    }
}

TEST_F(FontStyleFilterWordTest, StyleRunsOfAWordInTwoFonts) {
    const sdk::Word twoFonts = WordAt(19);
    const CFontStyleFilter::StyleRunResult helvetica =
        ByName("Helvetica").TestStyleRuns(searcher_.WordFinder(), twoFonts);
    EXPECT_TRUE(helvetica.passed);
    // The word is two plus fonts, so the Helvetica run starts at character 3.
    EXPECT_EQ(helvetica.firstPassing, 3);
    // The failing run before the first passing one is forgotten.
    EXPECT_EQ(helvetica.lastFailing, -1);

    const CFontStyleFilter::StyleRunResult times =
        ByName("Times").TestStyleRuns(searcher_.WordFinder(), twoFonts);
    EXPECT_TRUE(times.passed);
    EXPECT_EQ(times.firstPassing, 0);
    // Here the failing run follows the passing one, so it is kept.
    EXPECT_EQ(times.lastFailing, 3);

    const CFontStyleFilter::StyleRunResult courier =
        ByName("Courier").TestStyleRuns(searcher_.WordFinder(), twoFonts);
    EXPECT_FALSE(courier.passed);
    EXPECT_EQ(courier.firstPassing, -1);

    const CFontStyleFilter::StyleRunResult inactive =
        CFontStyleFilter().TestStyleRuns(searcher_.WordFinder(), twoFonts);
    EXPECT_TRUE(inactive.passed);
    EXPECT_EQ(inactive.firstPassing, 0);
    EXPECT_EQ(inactive.lastFailing, -1);
}

TEST_F(FontStyleFilterWordTest, HostErrorsFailTheTests) {
    const CFontStyleFilter filter = ByName("arial");
    // A filter with a criterion set cannot match a word that is missing, so both tests answer no.
    EXPECT_FALSE(filter.TestWord(searcher_.WordFinder(), nullptr));
    EXPECT_FALSE(filter.TestStyleRuns(searcher_.WordFinder(), nullptr).passed);
}

}  // namespace
}  // namespace lintel
