// Documents the search cannot take whole, as a user of lintel batch meets
// them: damaged pages, a page tree that lies about its size, a pattern the
// matcher gives up on, a page range the document cannot resolve, a document
// that runs out of time. Each is one line naming the file, exit status 1,
// and never a document "without matches".

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/LintelRun.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;
using testing::Outcome;

// A document of pages that each read "Chapter N of the book".
fixtures::PdfBuilder Chapters(int pages) {
    // Every page has the word Chapter exactly once, so a search for it gives as many matches as
    // pages were searched. The tests below count on that.
    fixtures::PdfBuilder builder;
    for (int page = 1; page <= pages; ++page) {
        builder.AddPage().AddText(
            {.x = 72, .y = 700, .text = "Chapter " + std::to_string(page) + " of the book"});
    }
    return builder;
}

// A one-page PDF written byte by byte, whose page tree root claims count pages.
std::string OnePagePdf(const std::string& count, const std::string& text) {
    // The text goes between the parentheses of a PDF string unescaped, so callers must pass none
    // with a backslash or an unbalanced parenthesis.
    const std::string content = "BT /F1 12 Tf 72 700 Td (" + text + ") Tj ET";
    // The position in this list fixes the object number, index plus one, and the references such
    // as "3 0 R" rely on it. Kids names a single page whatever count says, which is the
    // contradiction the caller wants.
    const std::vector<std::string> objects = {
        "<</Type/Catalog/Pages 2 0 R>>",
        "<</Type/Pages/Count " + count + "/Kids[3 0 R]>>",
        "<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Resources<</Font<</F1 5 0 R>>>>/Contents 4 0 R>>",
        "<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream",
        "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t index = 0; index < objects.size(); ++index) {
        // The cross-reference table needs the byte position of each object, so it is taken before
        // the object is appended. The header is 9 bytes long, which puts object 1 at offset 9.
        offsets.push_back(pdf.size());
        pdf += std::to_string(index + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The table has one entry more than there are objects, 6 for 5, because entry 0 is the head of
    // the free list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[24];
        // An entry must be exactly 20 bytes, since readers find entries by multiplication: offset
        // 9 becomes "0000000009 00000 n " and a newline. With the closing zero that is 21
        // characters, which the buffer holds.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

class DocumentFailuresTest : public testing::ProgramTest {
protected:
    // The destination of the no-match rule in SearchWithRule; Copied looks for its results here.
    void SetUp() override { fs::create_directories(Path("copies")); }

    Outcome SearchTerms(std::vector<std::string> arguments) const {
        std::vector<std::string> all{"batch", "--command", "Search Report", "--report", Path("r.htm")};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return Run(all);
    }

    // One rule, literal and caseless, with the no-match rule copying documents into copies/.
    Outcome SearchWithRule(const std::string& expression, const std::string& pageRange,
                           const std::string& document) const {
        // Both strings are pasted into the JSON as they are. The expression must not contain
        // quotes or backslashes, and pageRange must be a complete JSON object, or empty to leave
        // the key out.
        const std::string settings = R"({
  "NumItems": 1,
  "0": { "Description": "", "RegExp": ")" +
                                     expression + R"(", "UseRegExp": false, "MatchCase": false,
         "WholeWords": false)" + (pageRange.empty() ? "" : ", \"PageRange\": " + pageRange) +
                                     R"( },
  "CreateReport": true, "AppendReport": true, "CreateCSV": false, "EnableLogging": false,
  "UseNoMatchRule": true,
  "NoMatchRule": { "CopyFile": true, "CopyFolder": ")" +
                                     Path("copies") + R"(", "Prefix": "none-", "Suffix": "" }
})";
        // Each call overwrites the settings file, and the report keeps the same name, so a test
        // has to look at r.htm before its next search.
        WriteBytes(Path("rules.pdfsearch"), settings);
        return Run({"batch", "--command", "Search and Copy Files", "--settings", Path("rules.pdfsearch"),
                    "--report", Path("r.htm"), document});
    }

    // The prefix of the rule turns whole.pdf into copies/none-whole.pdf. Nothing empties the
    // folder within a test, so a copy made by an earlier search would still be seen.
    bool Copied(const std::string& name) const { return fs::exists(Path("copies/none-" + name)); }
};

TEST_F(DocumentFailuresTest, DamagedPagesAreOneErrorLineAndNeverANoMatch) {
    const fs::path whole = folder_.Write("whole.pdf", Chapters(6));
    const std::string bytes = ReadBytes(whole);
    // Half the bytes keep the header and the first objects but lose the end of the file, where
    // readers look for the cross-reference table.
    WriteBytes(Path("half.pdf"), bytes.substr(0, bytes.size() / 2));

    fixtures::PdfBuilder broken;
    for (int page = 1; page <= 3; ++page) {
        fixtures::PageBuilder& added = broken.AddPage();
        // Page 2 gets readable text as well as the damage. Because its word Chapter is expected
        // not to count, the test shows that a damaged page is left out as a whole: 2 matches from
        // pages 1 and 3.
        added.AddText({.x = 72, .y = 700, .text = "Chapter " + std::to_string(page) + " of the book"});
        if (page == 2) {
            // Bytes that are no content operators at all.
            added.AddRawContent("\x01\x02 }}}{{{ ) ) ]]] >>");
        }
    }
    folder_.Write("broken.pdf", broken);

    const struct {
        const char* name;
        std::string line;   // the start of the one error line, after the file
        // -1 leaves the number open for the halved file, and the check of the match count is then
        // skipped.
        int matchingPages;  // pages whose text is still searched
    } cases[] = {
        {"half.pdf", "could not read the text of pages ", -1},
        {"broken.pdf", "could not read the text of page 2: its content stream is damaged", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document = Path(c.name);
        // The expression occurs on no page, so the only thing that keeps the no-match rule from
        // copying the document is that part of it could not be read.
        const Outcome nothing = SearchWithRule("no such words", "", document);
        EXPECT_EQ(nothing.status, 1);
        EXPECT_TRUE(nothing.err.starts_with("lintel: " + document + ": " + c.line)) << nothing.err;
        // The first newline has to be the last character, which allows one line and no more.
        EXPECT_EQ(nothing.err.find('\n'), nothing.err.size() - 1) << "one line: " << nothing.err;
        EXPECT_FALSE(Copied(c.name)) << "a damaged document is not one without matches";
        // The report lists a run's errors together: there each names its document.
        std::string inReport = document;
        // The report writes each slash as a character reference, so "/tmp/a.pdf" is looked for as
        // "&#47;tmp&#47;a.pdf". The replacement contains no slash, so the loop moves on to the
        // next one and ends.
        for (std::size_t slash = 0; (slash = inReport.find('/', slash)) != std::string::npos;) {
            inReport.replace(slash, 1, "&#47;");
        }
        EXPECT_NE(ReadBytes(Path("r.htm")).find(", document: " + inReport), std::string::npos);

        // The error is the same when the rule does find something: matches on the good pages do
        // not hide the page that was lost.
        const Outcome chapters = SearchWithRule("Chapter", "", document);
        EXPECT_EQ(chapters.status, 1);
        EXPECT_TRUE(chapters.err.starts_with("lintel: " + document + ": " + c.line)) << chapters.err;
        if (c.matchingPages > 0) {
            EXPECT_TRUE(
                chapters.out.starts_with("1 document, " + std::to_string(c.matchingPages) + " matches"))
                << chapters.out;
        }
    }

    // The same rule on an intact document: no match, and the no-match rule copies it.
    const Outcome intact = SearchWithRule("no such words", "", whole.string());
    EXPECT_EQ(intact.status, 0) << intact.err;
    // This also gives the earlier check its worth: the rule does copy when a document was read
    // whole.
    EXPECT_TRUE(Copied("whole.pdf"));
}

TEST_F(DocumentFailuresTest, ThePageCountIsWhatThePageTreeHolds) {
    // The claimed two thousand million pages still fit a signed 32-bit number, so the figure
    // cannot be dismissed as overflow.
    WriteBytes(Path("claims.pdf"), OnePagePdf("2000000000", "hello"));
    // A regression would search for hours; the time limit turns that into an error line.
    const Outcome search = SearchTerms({"--terms", "hello", "--document-timeout", "60", Path("claims.pdf")});
    // A false count alone is no error: the one page is read and the run ends with status 0.
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_EQ(search.out, "1 document, 1 match; report: " + Path("r.htm") + "\n");

    // A page label look-up walks the pages the tree holds, and finds none called "zz".
    const Outcome label = SearchWithRule(
        "hello", R"({"PageSelection": 2, "FirstPageExpression": "l:zz", "LastPageExpression": "last"})",
        Path("claims.pdf"));
    EXPECT_EQ(label.status, 1);
    EXPECT_EQ(label.err, "lintel: " + Path("claims.pdf") +
                             ": warning: rule \"hello\": the page reference \"l:zz\" names no page of this "
                             "document, so the rule searched none of its pages\n");
}

TEST_F(DocumentFailuresTest, AMatchLimitIsAWarningNamingRuleAndPage) {
    // The first page has nothing for either pattern, so the warning has to name the page where the
    // limit was reached and not simply the first.
    fixtures::PdfBuilder builder;
    builder.AddPage().AddText({.text = "nothing here"});
    // Forty x without a y can be split between the two x+ and the outer repetition in
    // exponentially many ways, and a backtracking matcher tries them before it gives up. The lower
    // line would match through xxy, but comes later on the page.
    builder.AddPage()
        .AddText({.x = 72, .y = 700, .text = std::string(40, 'x')})
        .AddText({.x = 72, .y = 600, .text = "xxy hello"});
    const std::string document = folder_.Write("xs.pdf", builder).string();

    // Two --terms make two rules, so the limit reached by one must not cost the other its match on
    // hello.
    const Outcome outcome = SearchTerms({"--terms", "(x+x+)+y", "--terms", "hello", document});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              "lintel: " + document +
                  ": warning: rule \"(x+x+)+y\" reached the pattern matcher's limit on page 2; "
                  "matches after that point of the page may be missing (simplify the pattern)\n");
    EXPECT_EQ(outcome.out, "1 document, 1 match, 1 document with errors; report: " + Path("r.htm") + "\n")
        << "the other rule still searched; the first gave up before it reached xxy";
}

TEST_F(DocumentFailuresTest, APageReferenceTheDocumentLacksIsAWarning) {
    fixtures::PdfBuilder builder = Chapters(3);
    builder.AddBookmark({.title = "Intro", .action = fixtures::GoToPage{1}});
    builder.AddNamedDestination({.name = "summary", .pageIndex = 2});
    // The three pages are labelled i, ii and iii. That makes l:ii a page of the document, while
    // l:xiv is a well-formed numeral that no page carries.
    builder.AddPageLabels({.startIndex = 0, .style = fixtures::LabelStyle::LowerRoman});
    const std::string document = folder_.Write("book.pdf", builder).string();

    // Each kind of reference, bookmark, named destination and page label, comes once with a name
    // the document has and once with one it lacks.
    const struct {
        std::string first;
        std::string warned;  // the reference named in the warning; empty for none
    } cases[] = {
        {"b:Intro", ""},
        {"d:summary", ""},
        {"l:ii", ""},
        {"b:Missing", "b:Missing"},
        {"d:nowhere", "d:nowhere"},
        {"l:xiv", "l:xiv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const Outcome outcome = SearchWithRule("Chapter",
                                               R"({"PageSelection": 2, "FirstPageExpression": ")" + c.first +
                                                   R"(", "LastPageExpression": "last"})",
                                               document);
        if (c.warned.empty()) {
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            // Standard error has to be empty as well, since a reference that resolves must not
            // bring a warning.
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.err,
                      "lintel: " + document + ": warning: rule \"Chapter\": the page reference \"" +
                          c.warned +
                          "\" names no page of this document, so the rule searched none of its pages\n");
        }
    }
}

TEST_F(DocumentFailuresTest, ADocumentPastItsTimeLimitIsStoppedAndTheRunGoesOn) {
    const std::string book = folder_.Write("book.pdf", Chapters(300)).string();
    const std::string note = folder_.Write("note.pdf", Chapters(1)).string();

    // A microsecond has passed before the first page is reached on any machine, so the test does
    // not depend on speed. Both documents are given their own message, which shows that the limit
    // counts per document and that stopping one does not end the run.
    const Outcome stopped = SearchTerms({"--terms", "Chapter", "--document-timeout", "0.000001", book, note});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(
        stopped.err,
        "lintel: " + book +
            ": the search stopped before page 1 of 300: the document took longer than the 1e-06 seconds "
            "allowed for one document\n"
            "lintel: " +
            note +
            ": the search stopped before page 1 of 1: the document took longer than the 1e-06 seconds "
            "allowed for one document\n");
    // Stopped documents are still counted as documents, and again under the errors.
    EXPECT_EQ(stopped.out,
              "2 documents, 0 matches, 2 documents with errors; report: " + Path("r.htm") + "\n");

    const Outcome inTime = SearchTerms({"--terms", "Chapter", "--document-timeout", "600", book, note});
    EXPECT_EQ(inTime.status, 0) << inTime.err;
    // 300 pages of the book and 1 of the note, with one match each.
    EXPECT_EQ(inTime.out, "2 documents, 301 matches; report: " + Path("r.htm") + "\n");

    // No number, a negative one, one that parses as floating point but measures no time, and an
    // empty value: all are refused with status 2 before any search.
    for (const std::string bad : {"soon", "-1", "nan", ""}) {
        const Outcome refused = SearchTerms({"--terms", "Chapter", "--document-timeout", bad, note});
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_TRUE(refused.err.starts_with("lintel: --document-timeout needs a number of seconds"))
            << refused.err;
    }
}

TEST_F(DocumentFailuresTest, WholeWordsKnowLettersBeyondAscii) {
    const std::string document =
        folder_.WriteLines("words.pdf", {"un caf\u00e9 noir", "mon r\u00e9sum\u00e9", "L'\u00c9COLE du coin"})
            .string();
    // In café and résumé the terms caf and sum touch an é, so they are whole words only to a
    // matcher that takes é for a non-letter. The term école must match ÉCOLE, which needs caseless
    // comparison beyond ASCII, and the apostrophe before it has to count as a word boundary. That
    // leaves 1 match.
    const Outcome outcome = SearchTerms({"--whole-words", "--no-regexp", "--terms", "caf", "--terms", "sum",
                                         "--terms", "\u00e9cole", document});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "1 document, 1 match; report: " + Path("r.htm") + "\n") << "only \u00c9COLE";
}

}  // namespace
}  // namespace host
