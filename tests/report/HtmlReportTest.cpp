/*
 * Checks the HTML report and its CSV file by the bytes that end up on disk. RunBlock builds one
 * fixed run, WriteReport writes it, and the tests compare the file with kNewReport or count pieces
 * of it. Values that differ between runs, the date and the anchors, are taken from the written
 * report and put into the expected text. Further tests cover appending, locking between runs,
 * writes that fail or are killed half-way, and finally the writer, the escaping and the header
 * values on their own.
 */
#include "plugin/report/HtmlReport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/base/Host.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostServices.h"
#include "plugin/report/FileLock.h"
#include "plugin/report/HtmlEscape.h"
#include "plugin/report/HtmlReportWriter.h"
#include "plugin/report/ReportHeader.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/FileSizeLimit.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/ScopedEnvironment.h"

namespace lintel {
namespace {

namespace fs = std::filesystem;
using lintel::testing::CountOf;
using lintel::testing::FileNames;
using testing::ReadBytes;
using testing::WriteBytes;

// A report carries this mark once, at its very start. Appended sections must not bring another.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// An appended section goes in place of this text, which is then written again behind it. What an
// append must keep of a report is therefore everything except these last bytes.
constexpr std::string_view kClosing = "\n</body>\n</html>\n";
constexpr std::string_view kTitle = "Lintel Text Search Report";

// The search goes on behind the inserted text. Otherwise replacing "\n" by "\r\n" would find the
// new "\n" again and never end. The text to look for must not be empty.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Gives the first group of each match, so the pattern must have one. The iterator refers to both
// the text and the pattern, which have to outlive the loop.
std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        found.push_back((*it)[1].str());
    }
    return found;
}

// Pages count from 0 here and from 1 in the report: page 2 is shown as "Page: 3" and linked as
// "#page=3".
CFindTextEntryW Match(std::int32_t page, std::u16string text, std::u16string file) {
    return CFindTextEntryW{page, std::move(text), std::move(file), {}};
}

CTextSearchRule Rule(std::u16string description, std::u16string expression) {
    CTextSearchRule rule;
    rule.Description = std::move(description);
    rule.RegExp = std::move(expression);
    return rule;
}

// Three rules: one that matched two documents and copied both, one that
// matched nothing and stops the search, one that matched without actions;
// and a run with a document without matches, copies and an error.
CSearchSettings RunBlock(const fs::path& report) {
    CSearchSettings settings;
    settings.ReportFile = report.string();
    settings.AppendReport = false;
    settings.OverwriteReport = true;
    settings.CreateCSV = false;

    // The three matches hold two different texts, so the report lists the frequencies 2 for "Total
    // <12>" and 1 for "Total <7>". The ampersands, angle brackets and the space in the path are
    // there for the escaping.
    CTextSearchRule totals = Rule(u"Totals & sums", u"Total <\\d+>");
    totals.Results = {Match(2, u"Total <12>", u"/docs/My Files/a&b.pdf"),
                      Match(0, u"Total <7>", u"/docs/x.pdf"), Match(4, u"Total <12>", u"/docs/x.pdf")};
    // A set, so the report lists these in sorted order with "/docs/My Files" first, whatever the
    // order here. The copied files below are a list and keep their order.
    totals.FilesApplied = {"/docs/x.pdf", "/docs/My Files/a&b.pdf"};
    // Source and target take turns, so four entries are two copies.
    totals.FilesCopied = {"/docs/x.pdf", "/out/x.pdf", "/docs/My Files/a&b.pdf", "/out/a&b.pdf"};

    CTextSearchRule absent = Rule(u"Never", u"absent");
    absent.StopSearchOnMatch = true;

    // An empty description is allowed and leaves empty parentheses in the report, "Rule 3: ()".
    CTextSearchRule cafe = Rule(u"", u"caf\u00E9");
    cafe.Results = {Match(9, u"Caf\u00E9", u"/docs/x.pdf")};

    settings.Rules = {totals, absent, cafe};
    // Copies of rules leave the applied and copied files behind.
    settings.Rules[0].FilesApplied = totals.FilesApplied;
    settings.Rules[0].FilesCopied = totals.FilesCopied;
    // The summary follows from these figures: 3 + 0 + 1 = 4 matches, one rule with applied files,
    // two applications and two copies. The copy made for the file without matches is listed
    // further down but not counted in "copied by the rules".
    settings.DocumentsProcessed = 3;
    settings.FilesWithoutMatches = {"/docs/empty.pdf"};
    settings.NoMatchRule.FilesCopied = {"/docs/empty.pdf", "/out/empty.pdf"};
    settings.ActionMessages = {"Copied /docs/x.pdf", "Copied /docs/My Files/a&b.pdf"};
    settings.Errors = {"Cannot open /docs/bad.pdf: <damaged>"};
    return settings;
}

// The report RunBlock gives, after the byte-order mark; @HEADER@ stands for
// the five header items, @Bn@ for the anchor of rule n.
constexpr std::string_view kNewReport =
    R"(<html>
<head>
<style type="text/css">
.row { vertical-align: top; height:auto !important; }
.list {display:none; }
.show {display: none; }
 .hide:target + .show {display: inline; }
.hide:target {display: none; }
.hide:target ~ .list {display:inline; }
@media print { .hide, .show { display: none; } }
 </style><title>Lintel Text Search Report</title>
<style TYPE="text/css">div.section { font: 14pt arial; font-weight: bold; background-color:Gainsboro; padding: 10px; } div.error { font: 10pt arial; color: red;} div.message { font: 10pt arial; color: blue; } table.gridtable { border: 1px solid gray; border-collapse: collapse; margin-top: 15px; margin-bottom: 15px; } table, th, td { border: 1px solid black; } td.center { text-align: center; } body {font: 10pt arial } th {font: 10pt arial; background-color:#FCF3CF;  padding: 5px; } td.a {font: 10pt arial; background-color:LightYellow } td {font: 10pt arial; padding: 5px; } h2 {font: 11pt arial; font-weight: bold}</style>
</head><body>
<h1>Lintel Text Search Report</h1>
<hr />
<ul>@HEADER@</ul><hr />
<div class="section">Processing Summary</div>
<ul>
<li>Total number of rules used for searching: 3</li>
<li>Total number of text matches found: 4</li>
<li>Total number of input files searched: 3</li>
<li>Total number of files without any text matches: 1</li>
<li>Total number of rules applied to files: 1</li>
<li>Total number of times rules have been applied to files: 2</li>
<li>Total number of files copied by the rules: 2</li>
</ul>
<h2>Rules Summary</h2><ul><li><a href="#@B0@">Rule 1: (Totals &#38; sums)</a>, Search text: Total &#60;&#92;d+&#62;, Number of matches: 3, Files applied to: 2, Files copied: 2</li><li><a href="#@B1@">Rule 2: (Never)</a>, Search text: absent, Number of matches: 0, Files applied to: 0, Files copied: 0</li><li><a href="#@B2@">Rule 3: ()</a>, Search text: café, Number of matches: 1, Files applied to: 0, Files copied: 0</li></ul><h2>Processing Details</h2><a name=@B0@></a>
<div class="section">Rule 1 (Totals &#38; sums), Search text: Total &#60;&#92;d+&#62;, Number of matches: 3</div>
<br/><span>Files processed by the rule:</span><ol><li>&#47;docs&#47;My Files&#47;a&#38;b.pdf</li><li>&#47;docs&#47;x.pdf</li></ol><span>Text matches:</span>
<ol>
<li>File: <a href="file:///docs/My%20Files/a%26b.pdf#page=3">&#47;docs&#47;My Files&#47;a&#38;b.pdf</a>, Page: 3, Text found: Total &#60;12&#62;</li>
<li>File: <a href="file:///docs/x.pdf#page=1">&#47;docs&#47;x.pdf</a>, Page: 1, Text found: Total &#60;7&#62;</li>
<li>File: <a href="file:///docs/x.pdf#page=5">&#47;docs&#47;x.pdf</a>, Page: 5, Text found: Total &#60;12&#62;</li>
</ol>
<span>Text Frequences:</span>
<ol>
<li>Text: Total &#60;12&#62;, Count: 2</li>
<li>Text: Total &#60;7&#62;, Count: 1</li>
</ol>
<br/><span>Files copied:</span>
<ol>
<li><strong>File:</strong> &#47;docs&#47;x.pdf <strong>Copied To:</strong> &#47;out&#47;x.pdf</li>
<li><strong>File:</strong> &#47;docs&#47;My Files&#47;a&#38;b.pdf <strong>Copied To:</strong> &#47;out&#47;a&#38;b.pdf</li>
</ol>
<a name=@B1@></a>
<div class="section">Rule 2 (Never), Search text: absent, Number of matches: 0</div>
<br/><span>This rule has the option set to stop processing/searching the file by other rules if a file matches its search conditions.</span><br/><a name=@B2@></a>
<div class="section">Rule 3 (), Search text: café, Number of matches: 1</div>
<span>Text matches:</span>
<ol>
<li>File: <a href="file:///docs/x.pdf#page=10">&#47;docs&#47;x.pdf</a>, Page: 10, Text found: Café</li>
</ol>
<span>Text Frequences:</span>
<ol>
<li>Text: Café, Count: 1</li>
</ol>
<span>No files have been copied by this rule.</span><br/>
<div class="section">Files Copied</div>
<ol>
<li>Copied &#47;docs&#47;x.pdf</li>
<li>Copied &#47;docs&#47;My Files&#47;a&#38;b.pdf</li>
</ol>
<div class="section">List of files without any text matches:</div>
<ol>
<li>&#47;docs&#47;empty.pdf</li>
</ol>
<span>Files copied:</span><ol><li><strong>File:</strong> &#47;docs&#47;empty.pdf <strong>Copied To:</strong> &#47;out&#47;empty.pdf</li></ol><div class="section">Errors and Warnings:</div>
<ol>
<li>Cannot open &#47;docs&#47;bad.pdf: &#60;damaged&#62;</li>
</ol>

</body>
</html>
)";

// User and computer names may hold characters the report escapes, such as "_", which becomes
// "&#95;". The expected text has to go through the same escaping.
std::string EscapedValue(const std::string& value) {
    return EncodeUtf8(HtmlEscape(DecodeUtf8(value)));
}

// The header items of a section, with the date the section carries.
std::string HeaderItems(const std::string& date) {
    // The date is put in as found in the report, with its slashes already escaped, and must not be
    // escaped again. The other values are asked for on the machine that runs the test.
    return "<li>Processing Date : " + date + "</li>\n<li>User Name : " + EscapedValue(ReportUserName()) +
           "</li>\n<li>Computer Name : " + EscapedValue(ReportComputerName()) +
           "</li>\n<li>Lintel Host Version : 9.0</li>\n<li>Software Build Date : " + ReportBuildDate() +
           "</li>\n";
}

const std::regex kDateItem(R"(<li>Processing Date : ([^<]*)</li>)");
const std::regex kAnchor(R"(<a name=(\d+)></a>)");

class HtmlReportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ImportHostTables(host::CoreTable())); }

    // Writes the report and gives its bytes; the path chosen in chosen_.
    std::string Written(const CSearchSettings& settings) {
        // The result is only expected and not asserted, since the function returns a value. After
        // a failed write the bytes are those of whatever file chosen_ names.
        EXPECT_TRUE(WriteReport(settings, chosen_));
        return ReadBytes(chosen_);
    }

    fixtures::TempFolder folder_;
    std::string chosen_;
};

TEST_F(HtmlReportTest, NewReportHasEveryFixedTextAndEscapedValue) {
    const fs::path path = folder_.path() / "report.htm";
    const std::string bytes = Written(RunBlock(path));
    EXPECT_EQ(chosen_, path.string());
    ASSERT_TRUE(bytes.starts_with(kBom));

    const std::vector<std::string> dates = Matches(bytes, kDateItem);
    ASSERT_EQ(dates.size(), 1u);
    // The slashes of the date are escaped like any others, hence "&#47;" between day, month and
    // year.
    EXPECT_TRUE(std::regex_match(dates[0], std::regex(R"(\d\d&#47;\d\d&#47;\d\d \d\d:\d\d:\d\d)")))
        << dates[0];

    // Anchors count from the report's size just after the processing summary.
    const std::size_t summaryEnd = bytes.find("<h2>Rules Summary</h2>");
    ASSERT_NE(summaryEnd, std::string::npos);
    std::string expected(kBom);
    expected += kNewReport;
    ReplaceAll(expected, "@HEADER@", HeaderItems(dates[0]));
    // Each placeholder occurs twice, in the summary's link and at the rule's section. With the
    // rules summary starting at byte 5000, counted from the byte-order mark on, the three rules
    // would get 5000, 5001 and 5002.
    for (std::size_t rule = 0; rule < 3; ++rule) {
        ReplaceAll(expected, "@B" + std::to_string(rule) + "@", std::to_string(summaryEnd + rule));
    }
    EXPECT_EQ(bytes, expected);
    // The folder must hold the report alone: nothing used for locking or for writing may be left
    // behind.
    EXPECT_EQ(FileNames(folder_.path()), std::set<std::string>{"report.htm"});
}

TEST_F(HtmlReportTest, ChoosesTheReportFile) {
    WriteBytes(folder_.path() / "taken.htm", "earlier");
    WriteBytes(folder_.path() / "full.htm", "earlier");
    WriteBytes(folder_.path() / "full (1).htm", "earlier");
    const std::string base = folder_.path().string() + "/";
    // Only ".htm" counts as the extension, in any letter case. "out.html" therefore gets a second
    // one, and the dot in the folder name "dotted.d" is not taken for one. A number is added only
    // when the file exists and is to be neither appended to nor overwritten.
    const struct {
        std::string reportFile;
        bool append;
        bool overwrite;
        std::string chosen;
    } cases[] = {
        {"out.html", false, true, "out.html.htm"},
        {"out", false, true, "out.htm"},
        {"OUT.HTM", false, true, "OUT.HTM"},
        {"out.Htm", false, false, "out.Htm"},
        {"dotted.d/out", false, true, "dotted.d/out.htm"},
        {"taken.htm", false, true, "taken.htm"},
        {"taken.htm", true, false, "taken.htm"},
        {"taken.htm", false, false, "taken (1).htm"},
        {"full.htm", false, false, "full (2).htm"},
    };
    for (const auto& c : cases) {
        CSearchSettings settings;
        settings.ReportFile = base + c.reportFile;
        settings.AppendReport = c.append;
        settings.OverwriteReport = c.overwrite;
        EXPECT_EQ(ReportPathFor(settings), base + c.chosen) << c.reportFile;
    }
}

TEST_F(HtmlReportTest, NothingIsWrittenWhenNoReportIsAsked) {
    const struct {
        bool create;
        std::string file;
    } cases[] = {{false, (folder_.path() / "r.htm").string()}, {true, ""}};
    for (const auto& c : cases) {
        CSearchSettings settings = RunBlock(c.file);
        settings.CreateReport = c.create;
        // A path left from an earlier call must not be mistaken for a report: the argument is
        // emptied even though nothing is written. Having nothing to write counts as success.
        std::string chosen = "unchanged";
        EXPECT_TRUE(WriteReport(settings, chosen));
        EXPECT_EQ(chosen, "");
    }
    EXPECT_TRUE(FileNames(folder_.path()).empty());
}

TEST_F(HtmlReportTest, OverwritingReplacesTheReportAndKeepsItsPermissions) {
    const fs::path path = folder_.path() / "report.htm";
    // The file gets mode 0640 before the report replaces it.
    WriteBytes(path, "earlier report");
    ::chmod(path.c_str(), 0640);
    const std::string bytes = Written(RunBlock(path));
    EXPECT_EQ(chosen_, path.string());
    EXPECT_TRUE(bytes.starts_with(std::string(kBom) + "<html>\n<head>\n"));
    EXPECT_EQ(bytes.find("earlier"), std::string::npos);
    // Under the common umask of 022 a newly created file has mode 0644, so this fails if the mode
    // is not carried over to the replacement.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(HtmlReportTest, NumberedReportLeavesTheExistingOneAlone) {
    const fs::path path = folder_.path() / "report.htm";
    WriteBytes(path, "earlier report");
    CSearchSettings settings = RunBlock(path);
    settings.OverwriteReport = false;
    // RunBlock does not append, so with overwriting off as well every run has to find a free
    // number. The second run finds (1) taken by the first.
    for (const char* expected : {"report (1).htm", "report (2).htm"}) {
        const std::string bytes = Written(settings);
        EXPECT_EQ(chosen_, (folder_.path() / expected).string());
        EXPECT_TRUE(bytes.starts_with(std::string(kBom) + "<html>")) << expected;
        EXPECT_TRUE(bytes.ends_with(kClosing)) << expected;
    }
    EXPECT_EQ(ReadBytes(path), "earlier report");
}

TEST_F(HtmlReportTest, AppendedSectionsShareOneHeadAndClosingText) {
    const fs::path path = folder_.path() / "report.htm";
    CSearchSettings settings = RunBlock(path);
    settings.AppendReport = true;
    settings.OverwriteReport = false;
    const std::string first = Written(settings);
    EXPECT_EQ(CountOf(first, "<h1>"), 1u) << "a missing report starts as a new one";

    std::string bytes;
    // With the first report this makes three sections, which is what the counts below expect.
    for (int run = 0; run < 2; ++run) {
        bytes = Written(settings);
    }
    EXPECT_EQ(chosen_, path.string());
    // The first section is kept to its last byte before the closing text.
    EXPECT_TRUE(bytes.starts_with(first.substr(0, first.size() - kClosing.size())));
    EXPECT_EQ(CountOf(bytes, kBom), 1u);
    EXPECT_EQ(CountOf(bytes, "<html>"), 1u);
    EXPECT_EQ(CountOf(bytes, "<head>"), 1u);
    EXPECT_EQ(CountOf(bytes, "<title>"), 1u);
    EXPECT_EQ(CountOf(bytes, kClosing), 1u);
    EXPECT_TRUE(bytes.ends_with(kClosing));

    // Each section opens its header block with a rule line; appended ones
    // repeat the heading.
    EXPECT_EQ(CountOf(bytes, "<hr />\n<ul><li>Processing Date : "), 1u);
    EXPECT_EQ(CountOf(bytes, "<hr />\n<h1>" + std::string(kTitle) + "</h1>\n<ul><li>Processing Date : "), 2u);
    EXPECT_EQ(Matches(bytes, kDateItem).size(), 3u);
    EXPECT_EQ(CountOf(bytes, "<div class=\"section\">Processing Summary</div>"), 3u);

    // Every section numbers its anchors from where its rules summary starts.
    const std::vector<std::string> anchors = Matches(bytes, kAnchor);
    ASSERT_EQ(anchors.size(), 9u);
    // Nine different anchors are needed because a link names only the number. Offsets in the file
    // grow with each section, so a later section cannot repeat an earlier one's numbers.
    EXPECT_EQ(std::set<std::string>(anchors.begin(), anchors.end()).size(), 9u);
    std::size_t section = 0;
    for (std::size_t at = bytes.find("<h2>Rules Summary</h2>"); at != std::string::npos;
         at = bytes.find("<h2>Rules Summary</h2>", at + 1), ++section) {
        for (std::size_t rule = 0; rule < 3; ++rule) {
            // Anchors are collected in the order of the file, three to a section, so rule 2 of
            // section 1 is found at 1 * 3 + 2 = 5.
            EXPECT_EQ(anchors[section * 3 + rule], std::to_string(at + rule));
            EXPECT_EQ(CountOf(bytes, "<a href=\"#" + anchors[section * 3 + rule] + "\">"), 1u);
        }
    }
    EXPECT_EQ(section, 3u);
}

TEST_F(HtmlReportTest, AppendsOnlyToItsOwnReports) {
    const fs::path path = folder_.path() / "report.htm";
    CSearchSettings settings = RunBlock(path);
    settings.OverwriteReport = true;
    std::string ours = Written(settings);
    std::string crlf = ours;
    // Line ends changed by an editor alter the closing text, so the place to append at is no
    // longer found and the file is refused. One line added behind the closing text has the same
    // effect.
    ReplaceAll(crlf, "\n", "\r\n");
    const struct {
        std::string name;
        std::optional<std::string> bytes;  // nothing: no file
        bool appendable;
    } cases[] = {
        {"missing", std::nullopt, true},
        {"empty", "", true},
        {"ours", ours, true},
        {"too short", "short", false},
        {"foreign page", "<html><body><p>My notes</p></body></html>\n", false},
        {"ours saved with CR LF ends", crlf, false},
        {"ours with a line added", ours + "\n", false},
    };
    settings.AppendReport = true;
    settings.OverwriteReport = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so a case without bytes really tests a missing report.
        fs::remove(path);
        if (c.bytes) {
            WriteBytes(path, *c.bytes);
        }
        // The check made beforehand and the writing itself have to agree. A reason is given
        // exactly when the report cannot be appended to, and it names the file.
        const std::optional<std::string> why = WhyReportCannotBeAppended(path.string());
        EXPECT_EQ(!why.has_value(), c.appendable) << why.value_or("");
        EXPECT_EQ(WriteReport(settings, chosen_), c.appendable);
        const std::string after = ReadBytes(path);
        if (c.appendable) {
            EXPECT_TRUE(after.ends_with(kClosing));
            EXPECT_EQ(CountOf(after, "<html>"), 1u);
            // A missing or empty file starts a new report with one section, while a report of our
            // own gets a second one.
            EXPECT_EQ(CountOf(after, "Processing Summary"), c.bytes && !c.bytes->empty() ? 2u : 1u);
        } else {
            // A refused file must be left byte for byte as it was. The missing file has no bytes
            // to compare, but it never comes here because it can be appended to.
            EXPECT_EQ(after, *c.bytes);
            EXPECT_NE(why.value_or("").find(path.string()), std::string::npos);
        }
        EXPECT_EQ(FileNames(folder_.path()), std::set<std::string>{"report.htm"});
    }
    const fs::path folder = folder_.path() / "folder.htm";
    fs::create_directory(folder);
    EXPECT_TRUE(WhyReportCannotBeAppended(folder.string()).has_value());
}

TEST_F(HtmlReportTest, AReportAnotherRunIsAppendingToIsCheckedOnceThatRunIsDone) {
    const fs::path path = folder_.path() / "report.htm";
    const std::string report = Written(RunBlock(path));
    // Another run holds the lock and has the report unfinished for a moment.
    int error = 0;
    std::optional<CFileLock> lock = CFileLock::Acquire(path, false, error);
    ASSERT_TRUE(lock.has_value()) << error;
    // The report now ends in the middle of a heading, without its closing text. A check that did
    // not wait for the lock would refuse it.
    WriteBytes(path, report.substr(0, report.size() - kClosing.size()) + "<hr />\n<h1>");
    // Starts with a reason, so the test fails if the thread never stores an answer.
    std::optional<std::string> why = "not checked";
    std::thread check([&] { why = WhyLockedReportCannotBeAppended(path.string()); });
    // Gives the thread time to reach the lock. Should it start later than that, it finds the
    // finished report and the test still passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The report has to be whole again before the lock is released, because the waiting check may
    // read it at once.
    WriteBytes(path, report);
    lock.reset();
    // The result may be read only after the thread has ended, since nothing else guards it.
    check.join();
    EXPECT_FALSE(why.has_value()) << *why;
}

// Another name for the same file sees what an append wrote: the report was
// not copied and replaced. An empty report is the file a run's lock creates
// for a new one; replaced, it would let another run lock the replacement
// while this run's journal is still live, and cut back what it guards.
TEST_F(HtmlReportTest, AppendingGrowsTheReportInPlace) {
    const fs::path path = folder_.path() / "report.htm";
    const fs::path link = folder_.path() / "link.htm";
    CSearchSettings settings = RunBlock(path);
    const std::string earlier = Written(settings);
    settings.AppendReport = true;
    settings.OverwriteReport = false;
    const struct {
        std::string name;
        std::string before;
        std::string begins;
    } cases[] = {
        {"an earlier report", earlier, earlier.substr(0, earlier.size() - kClosing.size()) + "<hr />\n<h1>"},
        {"an empty file", "", std::string(kBom) + "<html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link must go before the next one can be made. It also has to go before the report is
        // written, or both names would still share the earlier case's file.
        fs::remove(link);
        WriteBytes(path, c.before);
        fs::create_hard_link(path, link);
        const std::string appended = Written(settings);
        // A hard link names the file and not the path. Had the report been replaced by a new file
        // under the same name, the link would still show the old bytes.
        EXPECT_EQ(ReadBytes(link), appended);
        EXPECT_TRUE(appended.starts_with(c.begins));
        EXPECT_EQ(CountOf(appended, "Processing Summary"), c.before.empty() ? 1u : 2u);
        EXPECT_EQ(FileNames(folder_.path()), (std::set<std::string>{"link.htm", "report.htm"}));
    }
}

// A run killed part-way (here by the file size limit, whose signal ends the
// process) leaves the report and its CSV file for the next run to put right:
// an appended section and its rows are cut back, replacement files removed.
TEST_F(HtmlReportTest, WhatAKilledRunLeftIsPutRightByTheNextRun) {
    const fs::path path = folder_.path() / "report.htm";
    CSearchSettings settings = RunBlock(path);
    settings.CreateCSV = true;
    const std::string earlier = Written(settings);
    const std::string earlierCsv = ReadBytes(folder_.path() / "report.csv");
    // The rows without the heading line, which ends at the first CR LF. A run that appends adds
    // only these, so the CSV file is expected as the earlier bytes followed by the rows once more.
    const std::string rows = earlierCsv.substr(earlierCsv.find("\r\n") + 2);
    // The limit applies to each file on its own. 100 bytes beyond the earlier report stops an
    // append inside its new section, and half the report's size stops a new report part-way.
    const struct {
        std::string name;
        bool append;
        bool earlierFiles;
        rlim_t limit;
        std::size_t sections;
        std::string csv;
    } cases[] = {
        {"appending", true, true, earlier.size() + 100, 2, earlierCsv + rows},
        {"overwriting", false, true, earlier.size() / 2, 1, earlierCsv},
        {"appending to no report yet", true, false, earlier.size() / 2, 1, earlierCsv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        fs::remove(folder_.path() / "report.csv");
        if (c.earlierFiles) {
            WriteBytes(path, earlier);
            WriteBytes(folder_.path() / "report.csv", earlierCsv);
        }
        settings.AppendReport = c.append;
        settings.OverwriteReport = !c.append;

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child lowers the limit for itself alone, so the test's own process can still write.
        // If the write should succeed after all, the child leaves through _exit, which runs no
        // destructors and so does not remove the folder the parent still uses.
        if (child == 0) {
            const rlimit limit{c.limit, c.limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::string ignored;
            WriteReport(settings, ignored);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must have died by the signal. A normal exit would mean that the limit was
        // never reached and that there is nothing to put right.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        ASSERT_NE(FileNames(folder_.path()), (std::set<std::string>{"report.csv", "report.htm"}))
            << "the killed run left its traces";

        // Asked before the next run writes, so this check already has to accept what the killed
        // run left.
        EXPECT_FALSE(WhyReportCannotBeAppended(path.string()).has_value());
        const std::string written = Written(settings);
        // Two sections mean that the killed run's part is gone and just the new one was added
        // behind the earlier report. In the other cases the report starts anew.
        EXPECT_TRUE(written.starts_with(
            c.sections == 2 ? earlier.substr(0, earlier.size() - kClosing.size()) + "<hr />\n<h1>"
                            : std::string(kBom) + "<html>"));
        EXPECT_EQ(CountOf(written, "Processing Summary"), c.sections);
        EXPECT_EQ(ReadBytes(folder_.path() / "report.csv"), c.csv);
        EXPECT_EQ(FileNames(folder_.path()), (std::set<std::string>{"report.csv", "report.htm"}));
    }
}

// The CSV rows and the report section of a document are written together or
// not at all: whichever fails, both files stay as they were.
TEST_F(HtmlReportTest, ReportAndCsvAreWrittenTogetherOrNotAtAll) {
    const fs::path path = folder_.path() / "report.htm";
    const fs::path csvPath = folder_.path() / "report.csv";
    CSearchSettings settings = RunBlock(path);
    settings.CreateCSV = true;
    const std::string earlier = Written(settings);
    const std::string earlierCsv = ReadBytes(csvPath);
    // The limits below work only if the CSV file is clearly the smaller one. Then the first limit
    // strikes at the CSV rows and the second at the report.
    ASSERT_LT(earlierCsv.size() + 100, earlier.size());
    settings.AppendReport = true;
    settings.OverwriteReport = false;
    const struct {
        std::string failing;
        std::size_t limit;
    } cases[] = {
        {"the CSV rows", earlierCsv.size() + 10},
        {"the report, after the CSV rows", earlier.size() + 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        std::string chosen;
        {
            // The limit holds only within this block, so that reading back and reporting results
            // happen without it. Here the run survives the failed write and has to undo its own
            // work before it returns false.
            const fixtures::FileSizeLimit lowered(c.limit);
            EXPECT_FALSE(WriteReport(settings, chosen));
        }
        EXPECT_EQ(ReadBytes(path), earlier);
        EXPECT_EQ(ReadBytes(csvPath), earlierCsv);
        EXPECT_EQ(FileNames(folder_.path()), (std::set<std::string>{"report.csv", "report.htm"}));
    }
}

TEST_F(HtmlReportTest, CsvThatCannotBeWrittenIsAFailureWithTheReason) {
    const fs::path path = folder_.path() / "report.htm";
    // A folder in the place of the CSV file makes opening it for writing fail, even for the
    // superuser.
    fs::create_directory(folder_.path() / "report.csv");
    CSearchSettings settings = RunBlock(path);
    settings.CreateCSV = true;
    const CReportResult result = WriteReportFiles(settings);
    // The reason holds the path and the system's own error text, so the user can tell which of the
    // two files was the trouble.
    EXPECT_EQ(result.failure,
              (folder_.path() / "report.csv").string() + ": cannot be written (Is a directory)");
    EXPECT_FALSE(fs::exists(path)) << "the report is not written without its CSV file";
}

// A run that finds the report locked by another waits for it, says so once,
// and then writes its section.
TEST_F(HtmlReportTest, ASecondWriterWaitsForTheLockAndSaysSo) {
    const fs::path path = folder_.path() / "report.htm";
    CSearchSettings settings = RunBlock(path);
    const std::string earlier = Written(settings);
    settings.AppendReport = true;
    settings.OverwriteReport = false;

    std::mutex guard;
    std::vector<std::string> notes;
    // The note comes from the second thread while this one reads the list, hence the mutex. The
    // function refers to local variables and is taken out again below, after the thread has ended
    // and before they are gone.
    host::ViewerState().alertNote = [&](const std::string& text) {
        const std::lock_guard<std::mutex> lock(guard);
        notes.push_back(text);
    };
    int error = 0;
    std::optional<CFileLock> held = CFileLock::Acquire(path, false, error);
    ASSERT_TRUE(held.has_value()) << error;
    std::atomic<bool> written{false};
    std::thread second([&] {
        std::string chosen;
        written = WriteReport(settings, chosen);
    });
    // Long enough for the waiting run to say that it waits, and for a repeated note to show up as
    // a second entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(ReadBytes(path), earlier);
    {
        const std::lock_guard<std::mutex> lock(guard);
        EXPECT_EQ(notes,
                  std::vector<std::string>{"waiting for another run to finish writing " + path.string()});
    }
    // Only now can the second run go on. Joining it before the lock is released would wait
    // forever.
    held.reset();
    second.join();
    host::ViewerState().alertNote = nullptr;
    EXPECT_TRUE(written);
    EXPECT_EQ(CountOf(ReadBytes(path), "Processing Summary"), 2u);
    // Counted again after the write, because a second note could also have come between the first
    // check and the release.
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(HtmlReportTest, QuotesInAFileNameStayInsideTheLink) {
    CSearchSettings settings = RunBlock(folder_.path() / "report.htm");
    settings.Rules = {Rule(u"r", u"x")};
    settings.Rules[0].Results = {Match(0, u"x", u"/docs/a\"onmouseover=\"alert(1).pdf")};
    const std::string bytes = Written(settings);
    // UrlEscape alone keeps a double quote, as UrlEscapeTest shows. Within the attribute it has to
    // become %22, or the link would end after "a" and the rest would be read as further
    // attributes.
    EXPECT_NE(bytes.find("<a href=\"file:///docs/a%22onmouseover%3d%22alert(1).pdf#page=1\">"),
              std::string::npos);
    // The backslash stands between the parenthesis and the quote because the two together would
    // end the raw string. To the expression it is just a quote.
    const std::regex href(R"(href="([^"]*)\")");
    for (const std::string& link : Matches(bytes, href)) {
        // Links lead either to an anchor in the report or to a page of a document. One cut short
        // by a quote would have neither form.
        EXPECT_TRUE(link.starts_with("#") || link.ends_with("#page=1")) << link;
    }
}

TEST_F(HtmlReportTest, FrequenciesAreOrderedByUtf16CodeUnits) {
    const struct {
        std::vector<std::u16string> texts;
        std::string frequencies;
    } cases[] = {
        {{u"b", u"a", u"b"}, "<li>Text: a, Count: 1</li>\n<li>Text: b, Count: 2</li>\n"},
        {{u"b", u"B"}, "<li>Text: B, Count: 1</li>\n<li>Text: b, Count: 1</li>\n"},
        // A surrogate pair sorts before U+FF01, although its character is
        // the larger one.
        {{u"\uFF01", u"\U0001F600", u"\uFF01"},
         "<li>Text: &#128512;, Count: 1</li>\n<li>Text: &#65281;, Count: 2</li>\n"},
    };
    // U+1F600 is stored as D83D DE00, and D83D is less than FF01, so it comes first. Capital B
    // (0x42) comes before small b (0x62) for the same reason. The count plays no part in the
    // order.
    for (const auto& c : cases) {
        CSearchSettings settings;
        settings.ReportFile = (folder_.path() / "freq.htm").string();
        settings.AppendReport = false;
        settings.OverwriteReport = true;
        settings.CreateCSV = false;
        settings.Rules = {Rule(u"r", u"x")};
        for (const std::u16string& text : c.texts) {
            settings.Rules[0].Results.push_back(Match(0, text, u"/d.pdf"));
        }
        const std::string bytes = Written(settings);
        const std::string head = "<span>Text Frequences:</span>\n<ol>\n";
        const std::size_t start = bytes.find(head);
        ASSERT_NE(start, std::string::npos);
        // The search begins at the frequencies' heading, because the list of matches before it
        // ends with the same tag.
        const std::size_t end = bytes.find("</ol>\n", start);
        EXPECT_EQ(bytes.substr(start + head.size(), end - start - head.size()), c.frequencies);
    }
}

TEST_F(HtmlReportTest, CsvFileIsWrittenBesideTheReportWhenAsked) {
    for (const bool csv : {false, true}) {
        // Each pass has a folder of its own, so a CSV file from one cannot be seen by the other.
        const fixtures::TempFolder folder;
        CSearchSettings settings = RunBlock(folder.path() / "report.htm");
        settings.CreateCSV = csv;
        Written(settings);
        EXPECT_EQ(fs::exists(folder.path() / "report.csv"), csv);
    }
}

TEST_F(HtmlReportTest, ReportInAMissingFolderFails) {
    const fs::path path = folder_.path() / "missing" / "report.htm";
    std::string chosen;
    EXPECT_FALSE(WriteReport(RunBlock(path), chosen));
    // The chosen path is given even when the write fails, so the caller can say which report was
    // meant. The missing folder is not created.
    EXPECT_EQ(chosen, path.string());
    EXPECT_TRUE(FileNames(folder_.path()).empty());
}

TEST_F(HtmlReportTest, FailedWriteLeavesTheEarlierReportIntact) {
    const fs::path path = folder_.path() / "report.htm";
    CSearchSettings settings = RunBlock(path);
    settings.AppendReport = true;
    const std::string earlier = Written(settings);
    // Appending fails after the copy of the earlier report, replacing it
    // fails half-way through the new one.
    const struct {
        // An append limited to 100 bytes more than the earlier report cannot hold a whole section,
        // and a replacement limited to half its size cannot be finished.
        bool append;
        std::size_t limit;
    } cases[] = {{true, earlier.size() + 100}, {false, earlier.size() / 2}};
    for (const auto& [append, limit] : cases) {
        settings.AppendReport = append;
        std::string chosen;
        {
            const fixtures::FileSizeLimit lowered(limit);
            EXPECT_FALSE(WriteReport(settings, chosen)) << append;
        }
        EXPECT_EQ(ReadBytes(path), earlier) << append;
        // Besides the unchanged report, nothing of the failed attempt may stay in the folder.
        EXPECT_EQ(FileNames(folder_.path()), std::set<std::string>{"report.htm"}) << append;
    }
}

TEST_F(HtmlReportTest, FailedNewReportLeavesNoFile) {
    std::string chosen;
    {
        // The style sheet alone is longer than 100 bytes, so the write fails before the first
        // section is complete.
        fixtures::FileSizeLimit limit(100);
        EXPECT_FALSE(WriteReport(RunBlock(folder_.path() / "report.htm"), chosen));
    }
    EXPECT_TRUE(FileNames(folder_.path()).empty());
}

// Before a report is opened, each call returns false instead of writing anywhere. That includes
// Close, so closing twice or too early can be told from a real close.
TEST(HtmlReportWriterTest, EveryOperationNeedsAnOpenReport) {
    CHtmlReportWriter writer;
    const std::vector<std::u16string> texts = {u"a"};
    const std::function<bool()> operations[] = {
        [&] { return writer.RuleLine(); },
        [&] { return writer.HeaderItem(u"n", u"v"); },
        [&] { return writer.SectionHeading(u"s"); },
        [&] { return writer.BulletList(texts); },
        [&] { return writer.NumberedList(texts); },
        [&] { return writer.Write(u"w"); },
        [&] { return writer.Flush(); },
        [&] { return writer.Close(); },
    };
    for (const auto& operation : operations) {
        EXPECT_FALSE(operation());
    }
}

TEST(HtmlReportWriterTest, PiecesAreWrittenAsTheReportFormatsThem) {
    const fixtures::TempFolder folder;
    const fs::path path = folder.path() / "pieces.htm";
    std::size_t headSize = 0;
    {
        CHtmlReportWriter writer;
        ASSERT_TRUE(writer.OpenNew(path, u"T<", u"H&"));
        EXPECT_FALSE(writer.IsAppended());
        // Flushed before the size is taken, so that the size marks where the head ends in the
        // file. The pieces are compared from that offset on.
        ASSERT_TRUE(writer.Flush());
        headSize = writer.Size();
        writer.RuleLine();
        writer.HeaderItem(u"a/b", u"c d");
        writer.SectionHeading(u"x<y");
        writer.BulletList({u"1", u"<2>"});
        // A list without items still writes its opening and closing tags.
        writer.NumberedList({});
        // Write is the one call here that escapes nothing. Text from documents or file names has
        // to be escaped before it is passed to it.
        writer.Write(u"<raw>");
    }
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(CountOf(bytes, "<title>T&#60;</title>\n"), 1u);
    EXPECT_EQ(CountOf(bytes, "<h1>H&#38;</h1>\n"), 1u);
    // The closing text is there although Close was not called: the writer adds it when it is
    // destroyed at the end of the block.
    EXPECT_EQ(bytes.substr(headSize),
              "<hr />\n<li>a&#47;b : c d</li>\n<div class=\"section\">x&#60;y</div>\n"
              "<ul>\n<li>1</li>\n<li>&#60;2&#62;</li>\n</ul>\n<ol>\n</ol>\n<raw>\n</body>\n</html>\n");

    CHtmlReportWriter appending;
    // The title is not used when appending, as the page already has one. Only the heading is
    // written again, behind a rule line.
    ASSERT_TRUE(appending.OpenAppend(path, u"unused", u"Again"));
    EXPECT_TRUE(appending.IsAppended());
    ASSERT_TRUE(appending.Close());
    const std::string appended = ReadBytes(path);
    EXPECT_TRUE(appended.starts_with(bytes.substr(0, bytes.size() - kClosing.size()) +
                                     "<hr />\n<h1>Again</h1>\n<ul>"));
    EXPECT_EQ(CountOf(appended, "unused"), 0u);
}

// Letters and digits of all scripts are kept, such as the Arabic digit U+0661. Signs that are
// neither, like the euro sign U+20AC, become decimal references: 0x20AC is 8364.
TEST(HtmlEscapeTest, KeepsLettersDigitsAndItsPunctuation) {
    const struct {
        std::u16string text;
        std::u16string escaped;
    } cases[] = {
        {u"Az09?,!+-[]. \"'():", u"Az09?,!+-[]. \"'():"},
        {u"caf\u00E9 \u0416\u4E2D\u0661", u"caf\u00E9 \u0416\u4E2D\u0661"},
        {u"<", u"&#60;"},
        {u"&", u"&#38;"},
        {u"\\", u"&#92;"},
        {u"/", u"&#47;"},
        {u"\n", u"&#10;"},
        {u"_@#;=%", u"&#95;&#64;&#35;&#59;&#61;&#37;"},
        {u"\u20AC\u00D7", u"&#8364;&#215;"},
        {u"C:\\My Files\\a&b.pdf", u"C:&#92;My Files&#92;a&#38;b.pdf"},
        // A pair is one character; a surrogate alone keeps its own value.
        {u"\U0001F600", u"&#128512;"},
        {std::u16string(1, char16_t{0xD800}) + u"a", u"&#55296;a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlEscape(c.text), c.escaped) << EncodeUtf8(c.escaped);
    }
}

// Unlike HtmlEscape, this keeps only ASCII letters. Everything else is written as its UTF-8 bytes
// with lower-case hexadecimal digits, so one character can give up to four groups: U+00E9 is the
// bytes C3 A9 and becomes "%c3%a9".
TEST(UrlEscapeTest, KeepsAsciiLettersDigitsAndPathPunctuation) {
    const struct {
        std::u16string text;
        std::u16string escaped;
    } cases[] = {
        {u"Az09\\/?,!+-[].\"'():", u"Az09\\/?,!+-[].\"'():"},
        {u" ", u"%20"},
        {u"#", u"%23"},
        {u"&", u"%26"},
        {u"_", u"%5f"},
        {u"%", u"%25"},
        {u"\t", u"%09"},
        {u"\u00E9", u"%c3%a9"},
        {u"\u20AC", u"%e2%82%ac"},
        {u"\U0001F600", u"%f0%9f%98%80"},
        {u"C:\\My Files\\a&b.pdf", u"C:\\My%20Files\\a%26b.pdf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlEscape(c.text), c.escaped) << EncodeUtf8(c.escaped);
    }
}

TEST(ReportHeaderTest, ValuesHaveTheirForms) {
    host::testing::ScopedEnvironment environment;
    // The C library takes up a changed TZ for certain only when tzset is called, so each change is
    // followed by one.
    environment.Set("TZ", "UTC");
    ::tzset();
    EXPECT_EQ(ReportDate(0), "01/01/70 00:00:00");
    EXPECT_EQ(ReportDate(1700000000), "11/14/23 22:13:20");
    // In this notation the sign counts westward, so "UTC-2" is two hours ahead of UTC. 22:13:20 on
    // the 14th becomes 00:13:20 on the 15th, which checks that the date moves with the time.
    environment.Set("TZ", "UTC-2");
    ::tzset();
    EXPECT_EQ(ReportDate(1700000000), "11/15/23 00:13:20");
    // The zone is put back before the test ends, because it applies to the whole process and later
    // tests would see it.
    environment.Set("TZ", std::nullopt);
    ::tzset();

    ASSERT_TRUE(ImportHostTables(host::CoreTable()));
    EXPECT_EQ(ReportHostVersion(), "9.0");
    // A day below 10 is padded with a space and not a zero, so its first character may be a space.
    EXPECT_TRUE(std::regex_match(ReportBuildDate(), std::regex(R"([A-Z][a-z]{2} [ 123]\d \d{4})")));

    // The array starts zeroed and gethostname is given one byte less, so the name ends with a NUL
    // even if it was cut.
    std::array<char, 256> host{};
    ASSERT_EQ(::gethostname(host.data(), host.size() - 1), 0);
    const std::string computer = ReportComputerName();
    // The report shows at most 15 characters of the host name, so a longer name is compared by its
    // beginning only.
    EXPECT_LE(computer.size(), 15u);
    EXPECT_TRUE(std::string(host.data()).starts_with(computer));
    EXPECT_FALSE(computer.empty());
    EXPECT_FALSE(ReportUserName().empty());
}

}  // namespace
}  // namespace lintel
