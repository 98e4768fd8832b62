// Runs split into shards and merged, as people run them: the merged report
// and CSV file against those of one run over the same inputs (the date
// aside), results files that cannot be merged, and local jobs against one.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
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

// The report with its processing date, the one line a later run writes
// otherwise, made the same.
std::string WithoutDate(const std::string& report) {
    // The slashes may stand as themselves or as the numeric HTML reference, since the report may
    // escape them. Being static, the expression is compiled once.
    static const std::regex kDate(R"(\d\d(/|&#47;)\d\d(/|&#47;)\d\d \d\d:\d\d:\d\d)");
    return std::regex_replace(report, kDate, "DATE");
}

// Takes the text by value, so the caller's string stays as it was. The string to look for must not
// be empty: find would then succeed at each position and the loop would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // string is not replaced again: a to aa turns "aba" into "aabaa" and stops.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Counts matches that do not overlap, since each search starts behind the last match: "aa" occurs
// once in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

class ShardsTest : public testing::ProgramTest {
protected:
    // The tests' numbers follow from these files. The first rule matches once in a1, three times
    // in a4, twice in a10 and once in b2, seven in all. Four documents are copied with hit-, and
    // a2 and b1 with none-, which makes six copies; a3 cannot be opened and gives none.
    void SetUp() override {
        // Names sort naturally (a2 before a10), one file cannot be opened, one
        // sits in a subfolder; every base name is its own, so that copies
        // need no numbers whichever shard makes them.
        folder_.WriteLines("in/a1.pdf", {"Invoice 1"});
        folder_.WriteLines("in/a2.pdf", {"nothing to see"});
        WriteBytes(Path("in/a3.pdf"), "%PDF-1.4 nothing else");
        // One line with two matches and a second page with a third make the order within a
        // document count too. The lower-case invoice needs MatchCase to be false, and the quotes,
        // comma and angle brackets are characters that CSV and HTML treat specially.
        fixtures::PdfBuilder twoPages;
        twoPages.AddPage().AddText({.x = 72, .y = 700, .text = "Invoice 2 and Invoice 3"});
        twoPages.AddPage().AddText({.x = 72, .y = 700, .text = "invoice 4 \"quoted\", <b>"});
        folder_.Write("in/a4.pdf", twoPages);
        folder_.WriteLines("in/a10.pdf", {"Invoice 10", "Invoice 11"});
        folder_.WriteLines("in/sub/b1.pdf", {"plain text"});
        folder_.WriteLines("in/sub/b2.pdf", {"Invoice 20"});
        fs::create_directories(Path("copies"));
        // The second rule matches nothing; the no-match rule copies too.
        WriteBytes(Path("rules.pdfsearch"), R"({
  "NumItems": 2,
  "0": { "Description": "invoices", "RegExp": "invoice \\d+", "UseRegExp": true, "MatchCase": false,
         "CopyFile": true, "CopyFolder": ")" + Path("copies") +
                                                R"(", "Prefix": "hit-", "Suffix": "" },
  "1": { "Description": "never", "RegExp": "zebra crossing", "UseRegExp": false },
  "CreateReport": true, "AppendReport": false, "OverwriteReport": true, "CreateCSV": true,
  "EnableLogging": false, "UseNoMatchRule": true,
  "NoMatchRule": { "CopyFile": true, "CopyFolder": ")" +
                                                Path("copies") + R"(", "Prefix": "none-", "Suffix": "" }
})");
    }

    // The command line of a run over in/ with the rules, its report named:
    // "search", or the batch command of that title.
    std::vector<std::string> Command(const std::string& command, const std::string& report) const {
        // Both forms give the same settings, report and inputs; they differ in how the work is
        // named, so one test loop can drive them all.
        if (command == "search") {
            return {"search", "--settings", Path("rules.pdfsearch"), "-o", Path(report), Path("in")};
        }
        return {"batch", "--command",  command,   "--settings", Path("rules.pdfsearch"),
                "-o",    Path(report), Path("in")};
    }

    // search, and each batch command that writes a report.
    static constexpr const char* kRuns[] = {"search", "Search and Copy Files", "Search Report",
                                            "Search Files"};

    // Puts the options right behind the subcommand: search --settings ... with -j 1 becomes search
    // -j 1 --settings .... The line must have at least one element, as the position is counted
    // from its beginning.
    static std::vector<std::string> With(std::vector<std::string> line,
                                         const std::vector<std::string>& options) {
        line.insert(line.begin() + 1, options.begin(), options.end());
        return line;
    }

    // The names in copies/, which is emptied for the next run.
    std::set<std::string> TakeCopies() const {
        // The names are gathered first and the files removed afterwards, because whether a
        // directory iterator still shows entries changed during the walk is unspecified. The set
        // also sorts them, so two runs compare equal whatever order the folder lists them in.
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Path("copies"))) {
            names.insert(entry.path().filename().string());
        }
        for (const std::string& name : names) {
            fs::remove(Path("copies/" + name));
        }
        return names;
    }

    // What a run left, taken away: its output with the report's name made
    // neutral, the report without its date, its CSV file, its copies.
    struct Written {
        Outcome outcome;
        std::string report;
        std::string csv;
        std::set<std::string> copies;
    };

    // Reads everything before it deletes anything, so it can be called once for each run. A
    // missing report or CSV file is not checked for here; the comparison of what was read has to
    // show it.
    Written Collect(Outcome outcome, const std::string& report) const {
        Written written;
        // The output names the report, and the runs compared use different names, such as
        // single.htm and merged.htm. The error output is not adjusted, so it must be the same as
        // it stands.
        outcome.out = Replaced(outcome.out, Path(report), "REPORT");
        written.outcome = outcome;
        written.report = WithoutDate(ReadBytes(Path(report)));
        // The CSV file lies beside the report under the same name: single.htm goes with
        // single.csv.
        written.csv = ReadBytes(fs::path(Path(report)).replace_extension(".csv"));
        written.copies = TakeCopies();
        // "Search Report" appends to a report there; the next run starts afresh.
        fs::remove(Path(report));
        fs::remove(fs::path(Path(report)).replace_extension(".csv"));
        return written;
    }

    // These are expectations and not assertions, so one failing run shows every part that differs.
    static void ExpectSame(const Written& merged, const Written& single) {
        EXPECT_EQ(merged.outcome.status, single.outcome.status);
        EXPECT_EQ(merged.outcome.out, single.outcome.out);
        EXPECT_EQ(merged.outcome.err, single.outcome.err);
        EXPECT_EQ(merged.report, single.report);
        EXPECT_EQ(merged.csv, single.csv);
        EXPECT_EQ(merged.copies, single.copies);
    }
};

TEST_F(ShardsTest, ThreeShardsMergeIntoTheReportOfOneRun) {
    for (const std::string command : kRuns) {
        SCOPED_TRACE(command);
        // One job is asked for outright, so the run that the shards are measured against is not
        // itself divided.
        const Written single = Collect(Run(With(Command(command, "single.htm"), {"-j", "1"})), "single.htm");
        ASSERT_EQ(single.outcome.status, 1) << "a3.pdf cannot be opened: " << single.outcome.err;
        // These three checks guard the comparison below: two runs that both found nothing would be
        // equal as well. Each row for a match ends in the same text, so counting that text counts
        // the matches.
        ASSERT_EQ(Occurrences(single.csv, ",1,invoices\r\n"), 7U) << "a row per match:\n" << single.csv;
        ASSERT_EQ(single.copies.size(), 6U) << "six documents opened, one copy each";

        for (const std::string shard : {"1/3", "2/3", "3/3"}) {
            // Only the digit before the slash goes into the name, as a slash would point into a
            // folder: 2/3 writes shard-2.results.
            const std::string results = Path("shard-" + shard.substr(0, 1) + ".results");
            const Outcome ran =
                Run(With(Command(command, "shard.htm"), {"--shard", shard, "--results", results}));
            // The shard that gets a3.pdf ends with 1 and the others with 0; a 2 would mean the
            // command line was refused.
            EXPECT_LE(ran.status, 1) << ran.err;
            EXPECT_NE(ran.out.find("; results: " + results), std::string::npos) << ran.out;
        }
        EXPECT_FALSE(fs::exists(Path("shard.htm"))) << "a shard writes its results, not a report";

        // Given in any order, the shards are replayed in the inputs' order.
        const Outcome merged = Run({"merge", "--report", Path("merged.htm"), Path("shard-3.results"),
                                    Path("shard-1.results"), Path("shard-2.results")});
        // Collecting also empties copies/ of what the three shards left there, so the next command
        // starts with an empty folder.
        Written written = Collect(merged, "merged.htm");
        written.copies = single.copies;  // the shards made them; merging copies nothing
        // The status and the error output are compared too, so the merge must report a3.pdf as the
        // single run did.
        ExpectSame(written, single);
        EXPECT_TRUE(TakeCopies().empty());
    }
}

TEST_F(ShardsTest, ShardsCopyWhatOneRunCopies) {
    const Written single =
        Collect(Run(With(Command("Search and Copy Files", "single.htm"), {"-j", "1"})), "single.htm");
    std::set<std::string> copies;
    for (const std::string shard : {"1/2", "2/2"}) {
        // Both shards write the same results file, one after the other; only their copies matter
        // in this test.
        const Outcome ran = Run(With(Command("Search and Copy Files", "shard.htm"),
                                     {"--shard", shard, "--results", Path("s.results")}));
        EXPECT_LE(ran.status, 1) << ran.err;
        for (const std::string& name : TakeCopies()) {
            // The second member of what insert returns is false if the name was there already,
            // which here means that the other shard copied the same document.
            EXPECT_TRUE(copies.insert(name).second) << name << " copied by both shards";
        }
    }
    // Together with the check for repeats, this shows that the shards divide the documents without
    // gap or overlap.
    EXPECT_EQ(copies, single.copies);
}

// Two shards at once copying documents of one name into one folder: each
// copy gets a name of its own, neither replaces the other.
TEST_F(ShardsTest, CopiesOfOneNameFromTwoShardsKeepBoth) {
    // The two documents differ in their text, so the bytes of a copy tell which one it came from.
    const std::string first = ReadBytes(folder_.WriteLines("same/x/doc.pdf", {"Invoice 7"}));
    const std::string second = ReadBytes(folder_.WriteLines("same/y/doc.pdf", {"Invoice 8"}));
    const Outcome outcome = Run({"batch", "-j", "2", "--command", "Search and Copy Files", "--settings",
                                 Path("rules.pdfsearch"), "-o", Path("r.htm"), Path("same")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // A multiset keeps equal entries apart, so one document copied twice would show, where a set
    // would hide it. It also makes the order of the folder's listing irrelevant.
    std::multiset<std::string> copied;
    for (const fs::directory_entry& entry : fs::directory_iterator(Path("copies"))) {
        // Only the start of the name is fixed, because which shard gets the plain name depends on
        // which comes first.
        EXPECT_TRUE(entry.path().filename().string().starts_with("hit-doc")) << entry.path();
        copied.insert(ReadBytes(entry.path()));
    }
    EXPECT_EQ(copied, (std::multiset<std::string>{first, second}));
}

TEST_F(ShardsTest, LocalJobsWriteWhatOneJobWrites) {
    for (const std::string command : kRuns) {
        SCOPED_TRACE(command);
        const Written one = Collect(Run(With(Command(command, "one.htm"), {"-j", "1"})), "one.htm");
        // Fifty is far more than the seven input files, so having more jobs than documents must
        // change nothing either.
        for (const std::string jobs : {"2", "3", "50"}) {
            SCOPED_TRACE(jobs);
            ExpectSame(Collect(Run(With(Command(command, "jobs.htm"), {"--jobs=" + jobs})), "jobs.htm"), one);
        }
    }
}

// Every file of in/sub can be read, so the first run leaves the cache
// holding them all: two jobs then search in one process, four in two shards
// that read ahead.
TEST_F(ShardsTest, LocalJobsOverCachedInputsWriteWhatOneJobWrites) {
    // Takes in/sub instead of in/, so a3.pdf, which cannot be opened, stays out of it and the
    // first run can end with 0.
    const auto line = [&](const std::string& report, const std::string& jobs) {
        return std::vector<std::string>{"search", "--jobs=" + jobs, "--settings",  Path("rules.pdfsearch"),
                                        "-o",     Path(report),     Path("in/sub")};
    };
    const Written one = Collect(Run(line("one.htm", "1")), "one.htm");
    ASSERT_EQ(one.outcome.status, 0) << one.outcome.err;
    // Without a filled cache the runs below would search the files afresh and this test would
    // repeat the one before it.
    ASSERT_FALSE(fs::is_empty(Path("cache/lintel")));
    for (const std::string jobs : {"2", "4"}) {
        SCOPED_TRACE(jobs);
        ExpectSame(Collect(Run(line("jobs.htm", jobs)), "jobs.htm"), one);
    }
}

TEST_F(ShardsTest, ResultsThatCannotBeMergedAreRefused) {
    for (const std::string shard : {"1/2", "2/2"}) {
        const Outcome ran =
            Run(With(Command("search", "r.htm"),
                     {"--shard", shard, "--results", Path("s" + shard.substr(0, 1) + ".results")}));
        ASSERT_LE(ran.status, 1) << ran.err;
    }
    // The results file is taken apart by lines: the header first, then one line for the first
    // document, then the rest. The cases below damage one piece each and leave the others whole.
    const std::string whole = ReadBytes(Path("s1.results"));
    const std::size_t firstEnd = whole.find('\n');
    const std::string header = whole.substr(0, firstEnd + 1);
    const std::string body = whole.substr(firstEnd + 1);
    const std::string firstDocument = body.substr(0, body.find('\n'));
    // Some cases replace exactly this text. If it were written otherwise, Replaced would change
    // nothing and the case would merge an undamaged file.
    ASSERT_NE(firstDocument.find("\"Index\": 0,"), std::string::npos) << firstDocument;
    // Another run: other inputs, the same rules.
    const Outcome other = Run({"search", "--settings", Path("rules.pdfsearch"), "--shard", "2/2", "--results",
                               Path("other.results"), Path("in/sub")});
    ASSERT_LE(other.status, 1) << other.err;

    const struct {
        std::string name;
        std::optional<std::string> contents;  // of damaged.results
        std::vector<std::string> files;
        std::string message;
    } cases[] = {
        {"a file that is not there",
         std::nullopt,
         {Path("missing.results"), Path("s2.results")},
         "cannot be read"},
        {"an empty file", "", {Path("damaged.results"), Path("s2.results")}, "is empty"},
        {"text", "hello\n", {Path("damaged.results"), Path("s2.results")}, "line 1: not a results line"},
        {"another program's JSON",
         "{\"Format\": \"other\"}\n",
         {Path("damaged.results"), Path("s2.results")},
         "line 1: not a results file of lintel"},
        {"a later version",
         Replaced(whole, "\"Version\": 1", "\"Version\": 7"),
         {Path("damaged.results"), Path("s2.results")},
         "results of version 7"},
        {"a shard that did not finish",
         whole.substr(0, whole.rfind("{\"End\"")),
         {Path("damaged.results"), Path("s2.results")},
         "ends early"},
        {"a line cut short",
         header + firstDocument.substr(0, firstDocument.size() / 2) + body.substr(firstDocument.size()),
         {Path("damaged.results"), Path("s2.results")},
         "line 2: not a results line"},
        {"a document of another shard",
         Replaced(whole, "\"Index\": 0,", "\"Index\": 1,"),
         {Path("damaged.results"), Path("s2.results")},
         "is not the next of shard 1/2"},
        {"a value of the wrong type",
         Replaced(whole, "\"Opened\": true", "\"Opened\": \"yes\""),
         {Path("damaged.results"), Path("s2.results")},
         "\"Opened\" is missing or of the wrong type"},
        {"records of rules the run does not have",
         Replaced(whole, "\"Rules\": {\"0\"", "\"Rules\": {\"9\""),
         {Path("damaged.results"), Path("s2.results")},
         "cannot replay the results"},
        {"two bad files among good ones: the first named is the one said",
         "hello\n",
         {Path("s2.results"), Path("missing.results"), Path("damaged.results")},
         "missing.results: cannot be read"},
        {"a shard missing", std::nullopt, {Path("s1.results")}, "shard 2/2 of the run is missing"},
        {"a shard given twice", std::nullopt, {Path("s1.results"), Path("s1.results")}, "is given twice"},
        {"shards of two runs",
         std::nullopt,
         {Path("s1.results"), Path("other.results")},
         "results of another run"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Removed for each case, so that none can read the damage of the one before.
        fs::remove(Path("damaged.results"));
        if (test.contents.has_value()) {
            WriteBytes(Path("damaged.results"), *test.contents);
        }
        std::vector<std::string> merge{"merge", "--report", Path("merged.htm")};
        merge.insert(merge.end(), test.files.begin(), test.files.end());
        const Outcome outcome = Run(merge);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_TRUE(outcome.err.starts_with("lintel: ")) << outcome.err;
        // Only a part of the message is looked for, since the full text also names files in the
        // test's folder.
        EXPECT_NE(outcome.err.find(test.message), std::string::npos) << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        // A refused merge must leave no report behind, not even a partly written one.
        EXPECT_FALSE(fs::exists(Path("merged.htm")));
    }
}

TEST_F(ShardsTest, ShardOptionsThatDoNotGoTogetherAreRefused) {
    // K counts from 1 to N, so 0/3 and 4/3 lie just outside on either side, and 1/x has no number
    // of shards. Each row holds at least two options, which the trace below relies on.
    const struct {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--shard", "0/3", "--results", "r"}, "--shard takes K/N"},
        {{"--shard", "4/3", "--results", "r"}, "--shard takes K/N"},
        {{"--shard", "1/x", "--results", "r"}, "--shard takes K/N"},
        {{"--shard", "1/3"}, "--shard and --results go together"},
        {{"--results", "r"}, "--shard and --results go together"},
        {{"-j", "0"}, "takes a number of jobs from 1"},
        {{"-j", "two"}, "takes a number of jobs from 1"},
    };
    for (const auto& test : cases) {
        // Each row is tried with search and with the batch commands, so they must refuse the same
        // options with the same words.
        for (const std::string command : kRuns) {
            SCOPED_TRACE(command + " " + test.options.front() + " " + test.options.at(1));
            const Outcome outcome = Run(With(Command(command, "r.htm"), test.options));
            EXPECT_EQ(outcome.status, 2);
            EXPECT_NE(outcome.err.find(test.message), std::string::npos) << outcome.err;
        }
    }
    // With no arguments at all, merge must ask for its files and not write an empty report.
    const Outcome bare = Run({"merge"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("merge needs the results files"), std::string::npos) << bare.err;
}

}  // namespace
}  // namespace host
