/*
 * Runs WriteCsv and WriteList over a small set of search rules and compares the files they leave,
 * byte for byte. SetUp builds the same settings_ before each test: two rules holding three
 * results, chosen so that commas, quotes, markup characters and fractional coordinates all occur.
 * A test then changes the settings or the file name, writes into a temporary folder and reads the
 * result back. The expected bytes therefore fix the file format itself: byte-order mark, line
 * ends, quoting, number format and the choice of file name.
 */
#include "plugin/report/ResultExports.h"

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "plugin/host/HostServices.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/TempFolder.h"

namespace lintel {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kHeader = "File,Page,Text,Left,Right,Top,Bottom,Rule Number,Rule Description\r\n";

class ResultExportsTest : public ::testing::Test {
protected:
    // A failed import is a fatal failure in SetUp, so the test body does not run. The import comes
    // before the first Rect call, which converts its coordinates through a host function.
    void SetUp() override {
        ASSERT_TRUE(ImportHostTables(host::CoreTable()));
        settings_.AppendReport = false;
        settings_.OverwriteReport = true;
        CTextSearchRule totals;
        totals.Description = u"Totals";
        // Pages count from 0 here and from 1 in the CSV file, so this result is exported as page
        // 1. The comma in the text forces quotes around that field.
        totals.Results.push_back(
            {.page = 0, .text = u"5,000", .file = u"/data/a.pdf", .rect = Rect(72, 712, 100, 700)});
        // Two fields of this row need quotes: the file name for its comma, and the text for its
        // quotation marks, which are also doubled to say ""hi"".
        totals.Results.push_back(
            {.page = 4, .text = u"say \"hi\"", .file = u"/data/b, c.pdf", .rect = Rect(10.25, 20, 30, 5)});
        CTextSearchRule second;
        second.Description = u"Names, places";
        second.Results.push_back(
            {.page = 1, .text = u"<b>&", .file = u"/data/a.pdf", .rect = Rect(1, 2, 3, 1)});
        settings_.Rules = {totals, second};
    }

    // Takes left, top, right, bottom, while the CSV columns run Left, Right, Top, Bottom. Rect(72,
    // 712, 100, 700) thus appears as 72.0,100.0,712.0,700.0.
    static sdk::FixedRect Rect(double left, double top, double right, double bottom) {
        return {HostDoubleToFixed(left), HostDoubleToFixed(top), HostDoubleToFixed(right),
                HostDoubleToFixed(bottom)};
    }

    std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }

    fixtures::TempFolder folder_;
    CSearchSettings settings_;
};

TEST_F(ResultExportsTest, CsvRowsQuoteWhatNeedsIt) {
    // Back to the first file; halves round to the even digit, as printf rounds them.
    settings_.Rules[0].Results.push_back(
        {.page = 6, .text = u"x", .file = u"/data/a.pdf", .rect = Rect(-0.25, 0.75, 612, -3)});
    // The name passed in ends in .htm, but the rows are expected in report.csv: the extension is
    // replaced.
    ASSERT_TRUE(WriteCsv(settings_, Path("report.htm")));
    // Rows follow the order of the rules, then of the results inside a rule, and are not grouped
    // by file or page. -0.25, 0.75 and 10.25 are exact in binary and so true halves at one
    // decimal: they become -0.2, 0.8 and 10.2.
    EXPECT_EQ(ReadBytes(Path("report.csv")),
              std::string(kBom) + std::string(kHeader) +
                  "/data/a.pdf,1,\"5,000\",72.0,100.0,712.0,700.0,1,Totals\r\n"
                  "\"/data/b, c.pdf\",5,\"say \"\"hi\"\"\",10.2,30.0,20.0,5.0,1,Totals\r\n"
                  "/data/a.pdf,7,x,-0.2,612.0,0.8,-3.0,1,Totals\r\n"
                  "/data/a.pdf,2,<b>&,1.0,3.0,2.0,1.0,2,\"Names, places\"\r\n");
}

TEST_F(ResultExportsTest, CsvNameAndMode) {
    struct Case {
        const char* name;
        bool append;
        bool overwrite;
        std::string existing;  // content of the CSV file before the write; empty for none
        std::string written;   // the file that receives the rows
        bool header;
    };
    const Case cases[] = {
        {"no extension gets one", false, true, "", "report.csv", true},
        {"overwrite replaces", false, true, "old", "report.csv", true},
        {"numbered when neither", false, false, "old", "report (1).csv", true},
        {"append adds rows only", true, false, "old\r\n", "report.csv", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new folder for each case, so that a report.csv left by one case cannot change the name
        // or content that the next one gets.
        fixtures::TempFolder folder;
        const auto path = [&](const std::string& name) { return (folder.path() / name).string(); };
        if (!test.existing.empty()) {
            WriteBytes(path("report.csv"), std::string(kBom) + test.existing);
        }
        settings_.AppendReport = test.append;
        settings_.OverwriteReport = test.overwrite;
        ASSERT_TRUE(WriteCsv(settings_, path("report")));
        const std::string bytes = ReadBytes(path(test.written));
        // When appending, the file must still begin with its old mark and content. Otherwise it
        // must begin with a new mark followed by the header.
        const std::string expectedStart = test.append
                                              ? std::string(kBom) + test.existing
                                              : std::string(kBom) + (test.header ? std::string(kHeader) : "");
        EXPECT_EQ(bytes.substr(0, expectedStart.size()), expectedStart);
        // Searches the whole file, so a header added after the old rows would be noticed too.
        EXPECT_EQ(bytes.find(kHeader) != std::string::npos, test.header);
        EXPECT_NE(bytes.find("/data/a.pdf,1,"), std::string::npos);
        // In the numbered case the rows went to "report (1).csv", and the file that was already
        // there must keep its bytes.
        if (test.written != "report.csv" && !test.existing.empty()) {
            EXPECT_EQ(ReadBytes(path("report.csv")), std::string(kBom) + test.existing);
        }
    }
}

// An empty path is refused with false. A path in a missing folder still gives true although no
// file or folder appears, so a true result does not prove that something was written.
TEST_F(ResultExportsTest, EmptyPathAndUnwritableFile) {
    EXPECT_FALSE(WriteCsv(settings_, ""));
    EXPECT_FALSE(WriteList(settings_, "", u"\r\n"));
    EXPECT_TRUE(WriteCsv(settings_, Path("missing/report.htm")));
    EXPECT_FALSE(std::filesystem::exists(Path("missing")));
}

// The extension alone selects the form, and its letter case does not matter, as results.XML shows.
// Only the result texts are listed, across both rules. Text files keep the characters as they are,
// while XML and HTML escape quotes, angle brackets and ampersands. The HTML form has one more line
// end before its closing tags than the XML form.
TEST_F(ResultExportsTest, ListFormsByExtension) {
    const std::pair<const char*, std::string> cases[] = {
        {"results.txt", std::string(kBom) + "5,000\r\nsay \"hi\"\r\n<b>&\r\n"},
        {"results.XML", std::string(kBom) +
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>\r\n5,000\r\nsay "
                            "&quot;hi&quot;\r\n&lt;b&gt;&amp;\r\n</data>"},
        {"results.htm",
         std::string(kBom) +
             "<html><body>\r\n5,000\r\nsay &quot;hi&quot;\r\n&lt;b&gt;&amp;\r\n\r\n</body></html>"},
        {"results.html",
         std::string(kBom) +
             "<html><body>\r\n5,000\r\nsay &quot;hi&quot;\r\n&lt;b&gt;&amp;\r\n\r\n</body></html>"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteList(settings_, Path(name), u"\r\n"));
        EXPECT_EQ(ReadBytes(Path(name)), expected);
    }
}

// The rules stay in place and lose only their results, so the loops over them still run. What
// remains is the header line in the CSV file and the opening and closing tags in the XML file.
TEST_F(ResultExportsTest, NoResultsGivesOnlyTheFrame) {
    for (CTextSearchRule& rule : settings_.Rules) {
        rule.Results.clear();
    }
    ASSERT_TRUE(WriteCsv(settings_, Path("empty.htm")));
    EXPECT_EQ(ReadBytes(Path("empty.csv")), std::string(kBom) + std::string(kHeader));
    ASSERT_TRUE(WriteList(settings_, Path("empty.xml"), u"\r\n"));
    EXPECT_EQ(ReadBytes(Path("empty.xml")),
              std::string(kBom) + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>\r\n</data>");
}

}  // namespace
}  // namespace lintel
