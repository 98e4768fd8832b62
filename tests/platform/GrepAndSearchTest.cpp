// lintel grep and lintel search as people run them: grep's output for each
// of its options against what is expected on small documents, its exit
// statuses, search's one report per run, and grep, search and batch
// counting the same matches.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/platform/LintelRun.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;
using testing::Outcome;

class GrepAndSearchTest : public testing::ProgramTest {
protected:
    // The expected numbers in all tests rest on these documents. Ignoring case, "invoice" occurs
    // four times in a.pdf, two on each page, never in b.pdf and once in sub/c.pdf: five in all.
    // With case counted there are four, because page 2 has one in small letters. Lines are placed
    // at falling y values, so they read from top to bottom.
    void SetUp() override {
        folder_.WriteLines("in/b.pdf", {"no match"});
        folder_.WriteLines("in/sub/c.pdf", {"Invoice 5"});
        fixtures::PdfBuilder twoPages;
        fixtures::PageBuilder& first = twoPages.AddPage();
        first.AddText({.x = 72, .y = 700, .text = "Invoice 1 total 10"});
        first.AddText({.x = 72, .y = 680, .text = "nothing here"});
        first.AddText({.x = 72, .y = 660, .text = "Invoice 2"});
        fixtures::PageBuilder& second = twoPages.AddPage();
        second.AddText({.x = 72, .y = 700, .text = "invoice 3 and Invoice 4"});
        second.AddText({.x = 72, .y = 680, .text = "tail line"});
        folder_.Write("in/a.pdf", twoPages);
    }

    std::string A() const { return Path("in/a.pdf"); }
    std::string B() const { return Path("in/b.pdf"); }
    std::string C() const { return Path("in/sub/c.pdf"); }
};

// Exit status 0 means that something was found and 1 that nothing was, even where a count of 0 is
// printed. Error output has to stay empty in both cases.
TEST_F(GrepAndSearchTest, GrepOptionsPrintWhatPdfgrepWould) {
    // Matches are taken in page order over all patterns together. "Invoice 1" and "1 total" share
    // the digit, so they count once. With "Invoice", "Invoice 2" and -m 2, the first line gives
    // "Invoice"; on the third both patterns start together, the longer wins, and the limit is
    // reached. Context stops at the page's end: "Invoice 2" is the last line of page 1, so nothing
    // follows it, and the line before "tail line" opens a new group after "--".
    const struct {
        std::string what;
        std::vector<std::string> arguments;
        int status;
        std::string out;
    } cases[] = {
        {"matching lines, letter case counts",
         {"Invoice", A()},
         0,
         "Invoice 1 total 10\nInvoice 2\ninvoice 3 and Invoice 4\n"},
        {"page numbers",
         {"-n", "Invoice", A()},
         0,
         "1:Invoice 1 total 10\n1:Invoice 2\n2:invoice 3 and Invoice 4\n"},
        {"names with more than one file",
         {"-i", "invoice [25]", A(), C()},
         0,
         A() + ":Invoice 2\n" + C() + ":Invoice 5\n"},
        {"-h leaves the names out", {"-h", "-n", "Invoice 5", A(), C()}, 0, "1:Invoice 5\n"},
        {"-H names the one file", {"-H", "Invoice 2", A()}, 0, A() + ":Invoice 2\n"},
        {"counts of matches, not lines", {"-c", "-i", "invoice", A(), B()}, 0, A() + ":4\n" + B() + ":0\n"},
        {"counts per page", {"-p", "-i", "invoice", A()}, 0, "1:2\n2:2\n"},
        {"files with matches", {"-l", "Invoice", A(), B(), C()}, 0, A() + "\n" + C() + "\n"},
        {"files without", {"-L", "Invoice", A(), B(), C()}, 0, B() + "\n"},
        {"at most m matches", {"-c", "-m", "3", "-i", "invoice", A()}, 0, "3\n"},
        {"-m stops the lines too", {"-m", "1", "-i", "invoice", A()}, 0, "Invoice 1 total 10\n"},
        {"only the matches",
         {"-o", "-n", "-i", "invoice \\d", A()},
         0,
         "1:Invoice 1\n1:Invoice 2\n2:invoice 3\n2:Invoice 4\n"},
        {"patterns that overlap count once", {"-c", "-e", "Invoice 1", "-e", "1 total", A()}, 0, "1\n"},
        {"the longest of matches that start together, -m over the page's order",
         {"-o", "-m", "2", "-e", "Invoice", "-e", "Invoice 2", A()},
         0,
         "Invoice\nInvoice 2\n"},
        {"fixed strings", {"-c", "-F", "1 total 1", A()}, 0, "1\n"},
        {"whole words", {"-c", "-w", "-i", "invoic", A()}, 1, "0\n"},
        {"patterns from -e and a file", {"-c", "-e", "tail", "-f", Path("patterns.txt"), A()}, 0, "3\n"},
        {"lines after", {"-n", "-A", "1", "nothing", A()}, 0, "1:nothing here\n1-Invoice 2\n"},
        {"context around, groups apart, never across pages",
         {"-n", "-C", "1", "Invoice 2|tail", A()},
         0,
         "1-nothing here\n1:Invoice 2\n--\n2-invoice 3 and Invoice 4\n2:tail line\n"},
        {"page range", {"-c", "-i", "--page-range=2", "invoice", A()}, 0, "2\n"},
        {"folders with -r, in order, --include",
         {"-r", "-c", "--include=*.pdf", "Invoice", Path("in")},
         0,
         A() + ":3\n" + B() + ":0\n" + C() + ":1\n"},
        {"--exclude", {"-r", "-l", "--exclude", "a*", "Invoice", Path("in")}, 0, C() + "\n"},
        {"NUL after the name", {"-c", "-Z", "-H", "Invoice 2", A()}, 0, A() + std::string(1, '\0') + "1\n"},
        {"colour when asked",
         {"--color=always", "-n", "Invoice 2", A()},
         0,
         "\x1b[32m\x1b[K1\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K\x1b[01;31m\x1b[KInvoice 2\x1b[m\x1b[K\n"},
        {"no colour on a file by default", {"-n", "Invoice 2", A()}, 0, "1:Invoice 2\n"},
        {"nothing matches", {"zebra", A()}, 1, ""},
        {"quiet", {"-q", "Invoice", B(), A()}, 0, ""},
    };
    // One pattern per line. Together with -e tail they match "Invoice 1", "nothing" and "tail"
    // once each, which gives the 3 expected above.
    WriteBytes(Path("patterns.txt"), "Invoice 1\nnothing\n");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<std::string> arguments{"grep"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, test.status) << outcome.err;
        EXPECT_EQ(outcome.out, test.out);
        EXPECT_EQ(outcome.err, "");
    }
}

// One unreadable file does not stop the run: the others are searched and printed, with names since
// two files were given, and the status still becomes 2. With -q a match outweighs the error and
// gives 0. In "Invoice(" without a file, the missing file is reported, not the broken pattern.
TEST_F(GrepAndSearchTest, GrepErrorsAreStatusTwo) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string firstErrorLine;
    } cases[] = {
        {{"grep", "Invoice", Path("gone.pdf"), A()},
         2,
         A() + ":Invoice 1 total 10\n" + A() + ":Invoice 2\n" + A() + ":invoice 3 and Invoice 4\n",
         "lintel: " + Path("gone.pdf") + ": no such file or folder"},
        {{"grep", "-q", "Invoice", Path("gone.pdf"), A()},
         0,
         "",
         "lintel: " + Path("gone.pdf") + ": no such file or folder"},
        {{"grep", "Invoice", Path("in")},
         2,
         "",
         "lintel: " + Path("in") + ": is a folder (search it with -r)"},
        {{"grep", "Invoice("}, 2, "", "lintel: grep needs at least one PDF file"},
        {{"grep", "-m", "x", "a", A()}, 2, "", "lintel: --max-count needs a number, not \"x\""},
        {{"grep", "--colour=sometimes", "a", A()},
         2,
         "",
         "lintel: --colour needs auto, always or never, not \"sometimes\""},
        {{"grep", "--frobnicate", "a", A()}, 2, "", "lintel: unknown option --frobnicate"},
        {{"grep", "-Y", "a", A()}, 2, "", "lintel: unknown option -Y"},
        {{"grep", "a", A(), "-A"}, 2, "", "lintel: -A needs a value"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.firstErrorLine);
        const Outcome outcome = Run(test.arguments);
        EXPECT_EQ(outcome.status, test.status);
        EXPECT_EQ(outcome.out, test.out);
        // Only the first line is compared, because a hint on usage may follow it. When there is no
        // newline, find gives npos and substr takes the whole text.
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), test.firstErrorLine);
    }
    const Outcome badPattern = Run({"grep", "Invoice(", A()});
    EXPECT_EQ(badPattern.status, 2);
    // The wording of the complaint about the pattern is left open; only the program's prefix, the
    // status and the empty output are fixed.
    EXPECT_TRUE(badPattern.err.starts_with("lintel: ")) << badPattern.err;
    EXPECT_EQ(badPattern.out, "");
}

TEST_F(GrepAndSearchTest, GrepJsonIsOneObjectPerMatch) {
    // The pattern takes "Invoice 2" on page 1 and "Invoice 4" on page 2 but passes over 1 and 3,
    // so two objects are expected, in page order.
    const Outcome outcome = Run({"grep", "--json", "-i", "invoice [24]", A()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string file = "{\"file\":\"" + A() + "\",";
    const std::vector<std::string> starts = {
        file + "\"page\":1,\"label\":\"1\",\"text\":\"Invoice 2\",\"rect\":[",
        file + "\"page\":2,\"label\":\"2\",\"text\":\"Invoice 4\",\"rect\":[",
    };
    std::size_t at = 0;
    // Walks the output line by line. The numbers in rect depend on the font's measures, so each
    // line is checked only up to the opening bracket and at its closing "]}".
    for (const std::string& start : starts) {
        const std::size_t end = outcome.out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << outcome.out;
        const std::string line = outcome.out.substr(at, end - at);
        EXPECT_TRUE(line.starts_with(start)) << line;
        EXPECT_TRUE(line.ends_with("]}")) << line;
        at = end + 1;
    }
    // Having used up the whole output shows that there is no third object.
    EXPECT_EQ(at, outcome.out.size()) << outcome.out;
}

TEST_F(GrepAndSearchTest, GrepTakesTheRulesOfASettingsFile) {
    // In the raw string both backslashes reach the file, where JSON reads them as one, so the
    // rule's expression is total \d+. No pattern is given on the command line: with --settings the
    // first plain argument is already a file.
    WriteBytes(
        Path("rules.pdfsearch"),
        R"({"NumItems": 1, "0": {"Description": "Totals", "RegExp": "total \\d+", "UseRegExp": true}})");
    const Outcome outcome = Run({"grep", "-o", "--settings", Path("rules.pdfsearch"), A()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "total 10\n");
}

TEST_F(GrepAndSearchTest, GrepOpensEncryptedDocumentsWithTheirPasswords) {
    fixtures::PdfBuilder locked;
    locked.AddPage().AddText({.x = 72, .y = 700, .text = "Invoice 9 is locked"});
    locked.Encrypt({.userPassword = "secret", .ownerPassword = "owner"});
    const std::string file = folder_.Write("locked.pdf", locked).string();
    // Several passwords may be given and a wrong one does not end the search for a right one. Both
    // the user's and the owner's password open the document. When none fits, the file counts as an
    // error, status 2, not as a file without matches.
    const struct {
        std::vector<std::string> passwords;
        int status;
        std::string out;
    } cases[] = {
        {{}, 2, ""},
        {{"--password", "wrong"}, 2, ""},
        {{"--password", "wrong", "--password=secret"}, 0, "Invoice 9 is locked\n"},
        {{"--password", "owner"}, 0, "Invoice 9 is locked\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.passwords));
        std::vector<std::string> arguments{"grep"};
        arguments.insert(arguments.end(), test.passwords.begin(), test.passwords.end());
        arguments.insert(arguments.end(), {"Invoice", file});
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, test.status) << outcome.err;
        EXPECT_EQ(outcome.out, test.out);
        if (test.status != 0) {
            EXPECT_NE(outcome.err.find("needs a password"), std::string::npos) << outcome.err;
        }
    }
}

TEST_F(GrepAndSearchTest, SearchWritesOneReportForTheRun) {
    fs::create_directories(Path("out"));
    // No option for case is given, and "invoice 3" is counted along with the capitalised ones:
    // search ignores case unless told otherwise, while grep does not.
    const std::vector<std::string> run = {"search", "-e", "invoice \\d", "-o", Path("out/r.htm"), Path("in")};
    const Outcome first = Run(run);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "3 documents, 5 matches; report: " + Path("out/r.htm") + "\n");
    const std::string report = ReadBytes(Path("out/r.htm"));
    EXPECT_NE(report.find("Total number of text matches found: 5"), std::string::npos);
    EXPECT_NE(report.find("Total number of input files searched: 3"), std::string::npos);
    // The table of matches is written next to the report under the same name with the ending csv.
    // Five matches and the header make six newlines.
    const std::string csv = ReadBytes(Path("out/r.csv"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6) << "a header line and one row per match:\n" << csv;

    // Without a mode a second run takes a new name; --append adds a section
    // to the report; --overwrite replaces it.
    const Outcome second = Run(run);
    ASSERT_EQ(second.status, 0) << second.err;
    // The summary names the report actually written, so the first name must be absent from it, and
    // the first report must be unchanged byte for byte.
    EXPECT_EQ(second.out.find(Path("out/r.htm")), std::string::npos) << second.out;
    EXPECT_EQ(ReadBytes(Path("out/r.htm")), report);

    std::vector<std::string> appending = run;
    // Options go in at position 1, straight after the word "search", which has to stay first.
    appending.insert(appending.begin() + 1, "--append");
    ASSERT_EQ(Run(appending).status, 0);
    const std::string appended = ReadBytes(Path("out/r.htm"));
    EXPECT_GT(appended.size(), report.size());

    std::vector<std::string> overwriting = run;
    overwriting.insert(overwriting.begin() + 1, "--overwrite");
    ASSERT_EQ(Run(overwriting).status, 0);
    // Compared by size with the appended report, since a replaced one holds a single section
    // again.
    EXPECT_LT(ReadBytes(Path("out/r.htm")).size(), appended.size());

    // The contradiction is found while reading the arguments, so the run ends with status 2 and a
    // usage hint.
    const Outcome both = Run({"search", "--append", "--overwrite", "-e", "x", Path("in")});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err, "lintel: --append and --overwrite do not go together\nTry 'lintel --help'.\n");
}

TEST_F(GrepAndSearchTest, SearchNamesWhatItCouldNotOpen) {
    // The file has a PDF header and nothing behind it, so it is picked up from the folder but
    // cannot be opened.
    WriteBytes(Path("in/broken.pdf"), "%PDF-1.4 nothing else");
    const Outcome outcome = Run({"search", "-e", "invoice", "-o", Path("r.htm"), Path("in")});
    // A document that fails gives status 1 here, where grep gives 2. It is counted apart: the
    // summary still speaks of 3 documents with 5 matches, and the report is written all the same.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.err.starts_with("lintel: " + Path("in/broken.pdf") + ": ")) << outcome.err;
    EXPECT_EQ(outcome.out, "3 documents, 5 matches, 1 document with errors; report: " + Path("r.htm") + "\n");
}

// The count of each tool's summary or output for the same terms over the same files.
TEST_F(GrepAndSearchTest, GrepSearchAndBatchCountTheSame) {
    // The tools differ in their defaults, so each row spells one search in two ways: grep needs -i
    // to ignore case, search and batch need --match-case to respect it. "Invoice" with case
    // counted gives 3 in a.pdf and 1 in c.pdf, hence 4; "1 total" as a fixed string occurs once.
    const struct {
        std::string term;
        std::vector<std::string> grepFlags;
        std::vector<std::string> termFlags;
        int matches;
    } cases[] = {
        {"invoice \\d", {"-i"}, {}, 5},
        {"Invoice", {}, {"--match-case"}, 4},
        {"invoice", {"-i", "-w"}, {"-w"}, 5},
        {"1 total", {"-i", "-F"}, {"-F"}, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.term);
        std::vector<std::string> grep{"grep", "-c", "-r"};
        grep.insert(grep.end(), test.grepFlags.begin(), test.grepFlags.end());
        grep.insert(grep.end(), {"-e", test.term, Path("in")});
        const Outcome counted = Run(grep);
        int sum = 0;
        // Adds up lines of the form name:count. For "a.pdf:4" and "b.pdf:0" the sum is 4 + 0.
        // Searching backwards from the line's end finds the colon before the count even if the
        // path holds one too, and stoi stops at the newline, so the rest of the output does no
        // harm.
        for (std::size_t at = 0; at < counted.out.size();) {
            const std::size_t end = counted.out.find('\n', at);
            sum += std::stoi(counted.out.substr(counted.out.rfind(':', end) + 1));
            at = end + 1;
        }
        EXPECT_EQ(sum, test.matches) << counted.out;

        // The "1 total" row has a single match and so needs the singular. The text ends before the
        // report's path, which differs between the two commands.
        const std::string summary = "3 documents, " + std::to_string(test.matches) +
                                    (test.matches == 1 ? " match" : " matches") + "; report: ";
        for (const std::string command : {"search", "batch"}) {
            std::vector<std::string> run{command, "-e", test.term, "-o", Path(command + ".htm")};
            // Batch has to be told which command to run. The pair goes in right after the word
            // "batch", ahead of the options both tools share.
            if (command == "batch") {
                run.insert(run.begin() + 1, {"--command", "Search Report"});
            }
            run.insert(run.end(), test.termFlags.begin(), test.termFlags.end());
            run.push_back(Path("in"));
            const Outcome outcome = Run(run);
            EXPECT_EQ(outcome.status, 0) << command << ": " << outcome.err;
            // The whole beginning is compared, so the number of documents has to agree as well as
            // the number of matches.
            EXPECT_TRUE(outcome.out.starts_with(summary)) << command << ": " << outcome.out << outcome.err;
        }
    }
}

}  // namespace
}  // namespace host
