// What lintel batch does with the report and its CSV file when runs share
// them, when a run's report mode meets many documents, and when a file in
// the report's place is not one to write.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/FileBytes.h"
#include "tests/platform/LintelRun.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using lintel::testing::CountOf;
using lintel::testing::FileNames;
using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;

using testing::Outcome;

// Each test starts with three documents of one line and one match each, and an empty output
// folder, so expected counts follow directly from kDocuments.
class ReportSafetyTest : public testing::ProgramTest {
protected:
    static constexpr int kDocuments = 3;

    void SetUp() override {
        for (int index = 1; index <= kDocuments; ++index) {
            folder_.WriteLines("in/" + std::to_string(index) + ".pdf", {"Invoice " + std::to_string(index)});
        }
        fs::create_directories(Path("out"));
    }

    // Names no report mode, so the command's default applies. The doubled backslash is C++
    // escaping; the program receives the pattern with a single one.
    Outcome SearchReport(const std::string& report, const std::string& input) const {
        return Run(
            {"batch", "--command", "Search Report", "--terms", "Invoice \\d", "--report", report, input});
    }

    // A settings file for "Search and Copy Files" with one rule and the
    // report mode given.
    std::string Settings(const std::string& name, bool append, bool overwrite) const {
        const std::string path = Path(name);
        // In the raw strings the doubled backslash stays as written and is JSON's escape for one.
        // The report path is inserted unescaped, so it must not hold a quote or a backslash.
        WriteBytes(path, R"({"NumItems": 1, "0": {"Description": "Invoices", "RegExp": "Invoice \\d",)"
                         R"( "UseRegExp": true}, "ReportFile": ")" +
                             Path("out/report.htm") + R"(", "AppendReport": )" + (append ? "true" : "false") +
                             R"(, "OverwriteReport": )" + (overwrite ? "true" : "false") +
                             R"(, "CreateReport": true, "CreateCSV": true, "EnableLogging": false})");
        return path;
    }
};

// The report mode applies to the run: the first document overwrites, or
// starts a new numbered report, and the others of the run append to it.
TEST_F(ReportSafetyTest, OneRunOneReportWhateverTheMode) {
    const struct {
        std::string mode;
        bool overwrite;
        std::string written;
        std::string csv;
    } cases[] = {
        {"overwrite", true, "report.htm", "report.csv"},
        {"new numbered report", false, "report (1).htm", "report (1).csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Every case starts from a folder holding only the earlier report, so files from the
        // previous case cannot satisfy or upset the name check at the end.
        fs::remove_all(Path("out"));
        fs::create_directories(Path("out"));
        WriteBytes(Path("out/report.htm"), "earlier report");
        const Outcome outcome = Run({"batch", "--command", "Search and Copy Files", "--settings",
                                     Settings("rules.pdfsearch", false, c.overwrite), Path("in")});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const std::string report = ReadBytes(Path("out/" + c.written));
        // Three summaries inside a single html element show that the later documents joined the
        // first one's report instead of replacing it or starting their own.
        EXPECT_EQ(CountOf(report, "Processing Summary"), std::size_t{kDocuments});
        EXPECT_EQ(CountOf(report, "<html>"), 1u);
        for (int index = 1; index <= kDocuments; ++index) {
            EXPECT_NE(report.find("Invoice " + std::to_string(index)), std::string::npos) << index;
        }
        const std::string csv = ReadBytes(Path("out/" + c.csv));
        // Three matches and the header make four line ends.
        EXPECT_EQ(CountOf(csv, "\r\n"), std::size_t{kDocuments} + 1) << "a header and one row per match";
        std::set<std::string> expected = {c.written, c.csv};
        if (!c.overwrite) {
            // In numbered mode the old report stays beside the new pair. The CSV file takes the
            // number of its report although report.csv itself was free.
            expected.insert("report.htm");
            EXPECT_EQ(ReadBytes(Path("out/report.htm")), "earlier report");
        }
        // Compares the whole folder, so a leftover working file would fail the test as well.
        EXPECT_EQ(FileNames(Path("out")), expected);
    }
}

// Three runs at once on one report: every section and every row is kept.
TEST_F(ReportSafetyTest, ConcurrentRunsKeepEverySection) {
    constexpr int kRuns = 3;
    constexpr int kPerRun = 12;
    for (int run = 0; run < kRuns; ++run) {
        for (int index = 0; index < kPerRun; ++index) {
            // The documents run from Invoice 0 to Invoice 11. The pattern takes one digit, so
            // Invoice 10 still gives exactly one match.
            folder_.WriteLines("runs/" + std::to_string(run) + "/" + std::to_string(index) + ".pdf",
                               {"Invoice " + std::to_string(index)});
        }
        // Each run has a folder of its own, which leaves the report and its CSV file as the things
        // the runs share.
        fs::create_directories(Path("output" + std::to_string(run)));
    }
    // Sized before the threads start. Each thread writes only its own element and the vector never
    // grows, so no lock is needed.
    std::vector<Outcome> outcomes(kRuns);
    std::vector<std::thread> runs;
    for (int run = 0; run < kRuns; ++run) {
        // The run number is captured by value because the loop changes it while threads may still
        // be starting.
        runs.emplace_back([&, run] {
            outcomes[run] =
                testing::RunLintel(Path("output" + std::to_string(run)),
                                   {"batch", "--command", "Search Report", "--terms", "Invoice \\d",
                                    "--report", Path("out/shared.htm"), Path("runs/" + std::to_string(run))});
        });
    }
    // The outcomes may be read only after every thread has been joined.
    for (std::thread& run : runs) {
        run.join();
    }
    for (const Outcome& outcome : outcomes) {
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
    const std::string report = ReadBytes(Path("out/shared.htm"));
    // Three runs of twelve documents make 36 sections. A run that overwrote another's work would
    // leave fewer.
    EXPECT_EQ(CountOf(report, "Processing Summary"), std::size_t{kRuns * kPerRun});
    EXPECT_EQ(CountOf(report, "<html>"), 1u);
    // The closing tags must come last, so a section added behind them by another run would show
    // here.
    EXPECT_TRUE(report.ends_with("\n</body>\n</html>\n"));
    // Counts the matched text instead of line ends, which leaves the header row out of the 36.
    EXPECT_EQ(CountOf(ReadBytes(Path("out/shared.csv")), "Invoice "), std::size_t{kRuns * kPerRun});
    EXPECT_EQ(FileNames(Path("out")), (std::set<std::string>{"shared.csv", "shared.htm"}));
}

// The file is HTML and ends with closing tags much as a report does, so being well formed is not
// enough for the program to append to it.
TEST_F(ReportSafetyTest, AFileThatIsNoReportOfOursIsLeftAsItIs) {
    const std::string notes = "<html><body><p>My notes</p>\r\n</body>\r\n</html>\r\n";
    WriteBytes(Path("out/notes.htm"), notes);
    const Outcome outcome = SearchReport(Path("out/notes.htm"), Path("in"));
    EXPECT_EQ(outcome.status, 2) << "refused before any document";
    EXPECT_TRUE(outcome.err.starts_with("lintel: " + Path("out/notes.htm"))) << outcome.err;
    // The first line break must be the last character. On an empty string size() - 1 wraps round
    // to npos and this would hold, so the check before it matters too.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(ReadBytes(Path("out/notes.htm")), notes);
    // No CSV file may appear beside the notes either.
    EXPECT_EQ(FileNames(Path("out")), std::set<std::string>{"notes.htm"});
}

TEST_F(ReportSafetyTest, ACsvFileThatCannotBeWrittenIsAnErrorWithTheReason) {
    const struct {
        std::string what;
        // Puts the obstacle at the place of the CSV file, whose path is the report's with the
        // extension changed.
        std::function<void(const fs::path&)> make;
        std::string reason;  // empty: whatever the check before the run says
    } cases[] = {
        {"a folder", [](const fs::path& csv) { fs::create_directories(csv); }, ""},
        {"a link to a missing folder",
         [this](const fs::path& csv) { fs::create_symlink(Path("missing/report.csv"), csv); },
         ": cannot be written (No such file or directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("out"));
        fs::create_directories(Path("out"));
        c.make(Path("out/report.csv"));
        const Outcome outcome = SearchReport(Path("out/report.htm"), Path("in"));
        EXPECT_NE(outcome.err.find(Path("out/report.csv") + c.reason), std::string::npos) << outcome.err;
        // The folder case asks only for failure and the file's path in the message. The link case
        // asks for status 1, not the 2 of a run refused beforehand.
        if (c.reason.empty()) {
            EXPECT_NE(outcome.status, 0);
        } else {
            EXPECT_EQ(outcome.status, 1);
            // The one name left is the link itself, so the report was not left behind alone.
            EXPECT_EQ(FileNames(Path("out")), std::set<std::string>{"report.csv"})
                << "no report without its CSV file";
        }
    }
}

}  // namespace
}  // namespace host
