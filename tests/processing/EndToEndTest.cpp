// A whole run as a user makes one: a folder of PDFs and a settings block with
// copy and script actions go in; statistics, copies, log, CSV and report come out.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostServices.h"
#include "plugin/processing/ProcessingDriver.h"
#include "plugin/processing/ProcessingLog.h"
#include "plugin/report/HtmlReport.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/processing/ScriptTestSupport.h"

namespace lintel {
namespace {

using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;

namespace fs = std::filesystem;

// Counts occurrences that don't overlap: each search resumes just past the part found, so "aa"
// occurs once in "aaa". The part must not be empty, or the search would resume at the same place
// for ever.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

class EndToEndTest : public ::testing::Test {
protected:
    // Lays out one input for each way through the run: a.pdf matches both rules, b.pdf only the
    // invoices, c.pdf in a subfolder only the totals, and none.pdf neither.
    void SetUp() override {
        ASSERT_TRUE(ImportHostTables(host::CoreTable()));
        folder_.WriteLines("in/a.pdf", {"Invoice 42", "Total 100"});
        folder_.WriteLines("in/b.pdf", {"Invoice 7"});
        folder_.WriteLines("in/sub/c.pdf", {"Total 5"});
        folder_.WriteLines("in/none.pdf", {"nothing here"});
        folder_.WriteLines("in/.hidden.pdf", {"Invoice 1"});
        // Starts like a PDF and has nothing behind the header, so it is met by the scan but stays
        // out of the four documents counted.
        std::ofstream(Path("in/broken.pdf"), std::ios::binary) << "%PDF-1.7\nbroken";
        fs::create_directories(Path("out"));
        // A copy of a.pdf made earlier: the new one gets a numbered name.
        std::ofstream(Path("out/I-a.pdf")) << "earlier copy";
    }
    // A failed ASSERT leaves the test body early, possibly with the log still open; it is closed
    // here in that case too.
    void TearDown() override { StopProcessingLog(); }

    std::string Path(const std::string& relative) const { return (folder_.path() / relative).string(); }

    // Builds a new object on each call. The run writes its results and counts into the settings,
    // so the second run must not start from those of the first.
    CSearchSettings Settings() const {
        CSearchSettings settings;
        settings.AppendReport = true;
        settings.ReportFile = Path("report.htm");

        CTextSearchRule invoices;
        invoices.RegExp = u"Invoice \\d+";
        // The angle brackets are there for the report, which has to write them as character
        // references.
        invoices.Description = u"Invoices <all>";
        invoices.CopyFile = true;
        invoices.CopyFolder = DecodeUtf8(Path("out"));
        invoices.Prefix = u"I-";

        CTextSearchRule totals;
        totals.RegExp = u"Total";
        // The expression is taken as plain text. This rule has no description either, which leaves
        // the last column of its CSV rows empty.
        totals.UseRegExp = false;
        totals.ExecuteCode = true;
        totals.ActionCode = u"console.println('total in ' + originalFileName);";

        settings.Rules = {invoices, totals};
        settings.UseNoMatchRule = true;
        settings.NoMatchRule.CopyFile = true;
        settings.NoMatchRule.CopyFolder = invoices.CopyFolder;
        settings.NoMatchRule.Prefix = u"none-";
        settings.ExecuteFileCode = true;
        settings.FileCode = u"console.println('seen ' + this.documentFileName);";
        return settings;
    }

    fixtures::TempFolder folder_;
};

TEST_F(EndToEndTest, RunThenReportTwice) {
    testing::ScriptConsole console;
    // The second run meets everything the first one left: copies with the same names, a log, a CSV
    // file and a report.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        CSearchSettings settings = Settings();
        settings.ResetRunStatistics();
        ASSERT_TRUE(StartProcessingLog(Path("Lintel.txt"), true));
        CSilentMonitor monitor;
        ProcessInputList(settings, {Path("in")}, monitor);
        StopProcessingLog();
        std::string reportPath;
        ASSERT_TRUE(WriteReport(settings, reportPath));
        EXPECT_EQ(reportPath, Path("report.htm"));

        // a, b, c and none; the hidden file is left out and the broken one is not counted.
        EXPECT_EQ(settings.DocumentsProcessed, 4);
        EXPECT_EQ(settings.FilesWithoutMatches, std::vector<std::string>{Path("in/none.pdf")});
        EXPECT_EQ(settings.Rules[0].Results.size(), 2u);
        EXPECT_EQ(settings.Rules[1].Results.size(), 2u);
        EXPECT_TRUE(settings.Errors.empty()) << settings.Errors.front();
        EXPECT_EQ(settings.ActionMessages.size(), 3u);
        // Source and copy alternate in one flat list. I-a.pdf is taken before the first run, so
        // the copies become I-a (1) and then I-a (2). I-b.pdf is still free in run 1 and gives way
        // to I-b (1) in run 2.
        EXPECT_EQ(
            settings.Rules[0].FilesCopied,
            (std::vector<std::string>{Path("in/a.pdf"), Path("out/I-a (" + std::to_string(run) + ").pdf"),
                                      Path("in/b.pdf"), Path(run == 1 ? "out/I-b.pdf" : "out/I-b (1).pdf")}));
        EXPECT_EQ(settings.Rules[1].FilesApplied.size(), 2u);
    }

    EXPECT_EQ(ReadBytes(Path("out/I-a (1).pdf")), ReadBytes(Path("in/a.pdf")));
    EXPECT_TRUE(fs::exists(Path("out/none-none.pdf")));
    EXPECT_TRUE(fs::exists(Path("out/none-none (1).pdf")));

    // Rule scripts ran for the two documents with a total, the file script for all four, twice.
    const std::vector<std::string>& lines = console.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "total in a"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "total in c"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "seen none.pdf"), 2);

    const std::string log = ReadBytes(Path("Lintel.txt"));
    EXPECT_EQ(Count(log, "LOG STARTED"), 2u);
    // Four documents in each of two runs.
    EXPECT_EQ(Count(log, ": Processing document : "), 8u);
    EXPECT_EQ(Count(log, ": No matches found in the document : \r\n"), 2u);
    EXPECT_NE(log.find(": Action : File copied (" + Path("in/a.pdf") + ") -> (" + Path("out/I-a (1).pdf") +
                       ")\r\n"),
              std::string::npos);

    const std::string csv = ReadBytes(Path("report.csv"));
    // The first run begins the file with its header; the second appends rows only.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                        "File,Page,Text,Left,Right,Top,Bottom,Rule Number,Rule Description\r\n",
                        0),
              0u);
    EXPECT_EQ(Count(csv, "File,Page,Text"), 1u);
    EXPECT_EQ(Count(csv, ",1,Invoice 42,"), 2u);
    // Rule numbers count from one here, so the totals rule is 2. Its two matches in each of two
    // runs make four rows.
    EXPECT_EQ(Count(csv, ",2,\r\n"), 4u);

    const std::string report = ReadBytes(Path("report.htm"));
    // The second report goes inside the page already there: one opening and one closing tag, but
    // two sets of totals below.
    EXPECT_EQ(Count(report, "<html"), 1u);
    EXPECT_EQ(Count(report, "</html>"), 1u);
    EXPECT_EQ(Count(report, "Total number of input files searched: 4"), 2u);
    // Two copies by the invoices rule and one by the rule for files without matches.
    EXPECT_EQ(Count(report, "Total number of files copied by the rules: 3"), 2u);
    EXPECT_NE(report.find("Invoices &#60;all&#62;"), std::string::npos);
}

}  // namespace
}  // namespace lintel
