// What lintel batch makes of the settings and inputs a person gives it:
// values of the wrong type are refused by name, nothing the user wrote is
// lost, paths mean what they say, and only regular files are searched.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/batch/BatchSequence.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/platform/LintelRun.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;
using testing::Outcome;

// Runs the program from another working folder, and comes back.
class WorkingFolder {
public:
    // The old folder is read in the initialiser, before the body changes it; the other way round
    // the new folder would be remembered. If the change throws, the destructor does not run, since
    // the object was never finished.
    explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    // The working folder belongs to the whole process, so without this later tests would resolve
    // relative paths from the wrong place.
    ~WorkingFolder() { fs::current_path(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path previous_;
};

// Splits each code unit by shifting, so the result does not depend on the byte order of the
// machine. The letter I, 0x0049, becomes 00 49 big-endian and 49 00 little-endian. No byte order
// mark is written; the caller puts it in front.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

class SettingsAndInputsTest : public testing::ProgramTest {
protected:
    void SetUp() override {
        // The machine that runs the tests may have this set, and a report could then get a default
        // place the tests do not expect.
        environment_.Set("XDG_DOCUMENTS_DIR", std::nullopt);
        // Later counts rest on these lines: a.pdf has two matches for Invoice and sub/b.pdf has
        // one, so a search of in/ gives 2 documents and 3 matches.
        folder_.WriteLines("in/a.pdf", {"Invoice 1", "Invoice 2"});
        folder_.WriteLines("in/sub/b.pdf", {"Invoice 3"});
    }

    // A settings file of one rule with the given keys, and the block's own
    // keys; the report goes to r.htm.
    std::string Settings(const std::string& ruleKeys, const std::string& blockKeys = "") const {
        // Both arguments are spliced in behind an existing key, so each must begin with a comma.
        // The raw string keeps both backslashes, which JSON reads as one, leaving the expression
        // Invoice \d.
        return R"({"NumItems": 1, "0": {"RegExp": "Invoice \\d")" + ruleKeys + "}, \"ReportFile\": \"" +
               Path("r.htm") + "\"" + blockKeys + "}";
    }
};

TEST_F(SettingsAndInputsTest, SettingsThatMeanNothingAreRefusedByKeyBeforeAnySearch) {
    // Twenty nines do not fit in 64 bits; as a double they round to 1 followed by twenty zeros,
    // which the message shows. Columns count from 1: two spaces, "0" and a space fill columns 1 to
    // 6, so the missing colon is noticed at 7. 1e999 is beyond the largest double, about 1.8e308.
    const struct {
        std::string json;
        std::string message;
    } cases[] = {
        {R"({"NumItems": -5, "0": {"RegExp": "Invoice"}})", R"("NumItems" is not a count of rules: -5)"},
        {R"({"NumItems": 99999999999999999999, "0": {"RegExp": "Invoice"}})",
         R"("NumItems" is not a count of rules: 100000000000000000000)"},
        {R"({"NumItems": "1", "0": {"RegExp": "Invoice"}})",
         R"("NumItems" is not a count of rules: the text "1")"},
        {Settings(R"(, "MatchCase": "yes")"),
         R"(rule 0: "MatchCase" should be true or false, not the text "yes")"},
        {Settings("", R"(, "CreateCSV": "no")"), R"("CreateCSV" should be true or false, not the text "no")"},
        {"{\"NumItems\": 1,\n  \"0\" {}}",
         "not a settings file (not a JSON object): line 2, column 7: expected ':' after the key"},
        {"{\"NumItems\": 1,\n  \"Right\": 1e999}",
         "not a settings file (not a JSON object): line 2, column 12: a number too large for a double"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        // A report left by an earlier case would make the last check fail for the wrong reason.
        fs::remove(Path("r.htm"));
        WriteBytes(Path("s.pdfsearch"), test.json);
        const Outcome outcome = Run(
            {"batch", "--command", "Search and Copy Files", "--settings", Path("s.pdfsearch"), Path("in")});
        EXPECT_EQ(outcome.status, 2);
        // The whole error output is compared, so a second line of complaint would fail as well.
        EXPECT_EQ(outcome.err, "lintel: " + Path("s.pdfsearch") + ": " + test.message + "\n");
        EXPECT_EQ(outcome.out, "");
        EXPECT_FALSE(fs::exists(Path("r.htm"))) << "nothing is searched or written";
    }
}

TEST_F(SettingsAndInputsTest, AnIntegerWhereADoubleBelongsIsThatNumber) {
    // The whole page, in whole numbers; read as zeros it would be an empty
    // area, in which nothing is found.
    WriteBytes(Path("s.pdfsearch"),
               Settings(R"(, "UseArea": true, "Area": {"Left": 0, "Top": 0, "Right": 612, "Bottom": 792})"));
    const Outcome outcome = Run(
        {"batch", "--command", "Search and Copy Files", "--settings", Path("s.pdfsearch"), Path("in/a.pdf")});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Both lines of a.pdf must lie inside the area for the count to reach two.
    EXPECT_EQ(outcome.out, "1 document, 2 matches; report: " + Path("r.htm") + "\n");
}

TEST_F(SettingsAndInputsTest, APerUserSettingsFileThatCannotBeReadWholeIsKept) {
    const std::string file = Path("config/Orrery/Lintel/Lintel.cfs");
    fs::create_directories(fs::path(file).parent_path());
    // The first is well-formed JSON with one value of the wrong type, the second stops before its
    // closing brace. Saving over either would lose what the user wrote.
    const std::string cases[] = {
        R"({"RuleTemplate": {"MatchCase": "yes", "Description": "mine"}})",
        "{\"RuleTemplate\": {\"Description\": \"mine\"},",
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content);
        WriteBytes(file, content);
        const Outcome outcome = Run({"commands"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(ReadBytes(file), content);
    }

    // Read whole, it is saved again, whole numbers where doubles belong kept.
    WriteBytes(file, R"({"RuleTemplate": {"Area": {"Right": 612}}})");
    ASSERT_EQ(Run({"commands"}).status, 0);
    const std::string saved = ReadBytes(file);
    // The input said 612, so finding 612.0 shows both that the file was written anew and that the
    // number survived.
    EXPECT_NE(saved.find("\"Right\": 612.0"), std::string::npos) << saved;
}

TEST_F(SettingsAndInputsTest, TermsFilesWithByteOrderMarksAreRead) {
    const std::u16string terms = u"Invoice 1\nInvoice 3\n";
    // The bytes are kept in a std::string because plain letters in UTF-16 bring zero bytes, at
    // which a C string would end. The last case also has a carriage return and no final newline.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBFInvoice 1\nInvoice 3\n"},
        {"UTF-16 little-endian", "\xFF\xFE" + Utf16Bytes(terms, false)},
        {"UTF-16 big-endian", "\xFE\xFF" + Utf16Bytes(terms, true)},
        {"no mark", "Invoice 1\r\nInvoice 3"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        WriteBytes(Path("terms.txt"), test.bytes);
        const Outcome outcome = Run({"batch", "--command", "Search Report", "--terms-file", Path("terms.txt"),
                                     "--report", Path("r.htm"), Path("in")});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // Invoice 1 is in a.pdf and Invoice 3 in sub/b.pdf, one match each. A mark or carriage
        // return left on the first term would keep it from matching and lower the counts.
        EXPECT_EQ(outcome.out, "2 documents, 2 matches; report: " + Path("r.htm") + "\n");
    }
}

TEST_F(SettingsAndInputsTest, WithoutADocumentsFolderTheReportMustBeNamed) {
    // SetUp has already unset XDG_DOCUMENTS_DIR; with these two gone as well, the environment
    // gives no folder to put a default report in.
    environment_.Set("HOME", std::nullopt);
    environment_.Set("XDG_CONFIG_HOME", std::nullopt);
    // With an empty folder in front, the default name would land in the root folder. A file of
    // that name may already be on the machine, so its absence is checked only if it was absent
    // before.
    const bool existedBefore = fs::exists("/LintelReport.htm");
    const Outcome outcome = Run({"batch", "--command", "Search Report", "--terms", "Invoice", Path("in")});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("--report"), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    if (!existedBefore) {
        EXPECT_FALSE(fs::exists("/LintelReport.htm"));
    }
}

TEST_F(SettingsAndInputsTest, SearchReportWithASettingsFileAppendsAndReports) {
    // Both keys are false in the file, so the true values found below can come only from the
    // command.
    WriteBytes(Path("s.pdfsearch"), Settings("", R"(, "AppendReport": false, "CreateReport": false)"));
    const Outcome saved = Run({"batch", "--command", "Search Report", "--settings", Path("s.pdfsearch"),
                               "--save-sequence", Path("seq.json")});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const BatchSequence sequence = ReadSequenceFile(Path("seq.json"));
    // This refers into sequence, which must outlive it; at() throws if no command was saved.
    const Cabinet& params = sequence.commands.at(0).params;
    ASSERT_NE(params.Get<bool>("AppendReport"), nullptr);
    EXPECT_TRUE(*params.Get<bool>("AppendReport"));
    ASSERT_NE(params.Get<bool>("CreateReport"), nullptr);
    EXPECT_TRUE(*params.Get<bool>("CreateReport"));

    // The rules command's dialog stores what it is given.
    ASSERT_EQ(Run({"batch", "--command", "Search and Copy Files", "--settings", Path("s.pdfsearch"),
                   "--save-sequence", Path("rules.json")})
                  .status,
              0);
    const BatchSequence rules = ReadSequenceFile(Path("rules.json"));
    // The same file keeps its false here, so the change above belongs to Search Report and not to
    // the reading of settings.
    EXPECT_FALSE(*rules.commands.at(0).params.Get<bool>("AppendReport"));
}

TEST_F(SettingsAndInputsTest, RelativeInputsAreHandedOverAbsolute) {
    // The object needs its name: a temporary would change the folder back before the run.
    const WorkingFolder here(folder_.path());
    const Outcome outcome = Run({"batch", "--command", "Search Report", "--terms", "Invoice 3", "--report",
                                 "r.htm", "in/./sub/b.pdf"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // The dot segment of in/./sub is gone too, so the path is tidied and not merely joined to the
    // working folder.
    EXPECT_NE(ReadBytes(Path("r.htm")).find("href=\"file://" + Path("in/sub/b.pdf")), std::string::npos);
    const std::string csv = ReadBytes(Path("r.csv"));
    EXPECT_NE(csv.find(Path("in/sub/b.pdf") + ","), std::string::npos) << csv;
}

TEST_F(SettingsAndInputsTest, RelativePathsInASettingsFileAreReadFromItsFolder) {
    fs::create_directories(Path("conf/out"));
    WriteBytes(Path("conf/s.pdfsearch"),
               R"({"NumItems": 1, "0": {"RegExp": "Invoice 3", "CopyFile": true, "CopyFolder": "copies"},
                   "ReportFile": "out/r.htm"})");
    fs::create_directories(Path("conf/copies"));
    // Nothing here makes conf the working folder, so what turns up in it was placed relative to
    // the settings file.
    const Outcome outcome = Run(
        {"batch", "--command", "Search and Copy Files", "--settings", Path("conf/s.pdfsearch"), Path("in")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // The document count covers what was searched, not what matched: a.pdf has no Invoice 3 and is
    // still counted.
    EXPECT_EQ(outcome.out, "2 documents, 1 match; report: " + Path("conf/out/r.htm") + "\n");
    EXPECT_TRUE(fs::exists(Path("conf/copies/b.pdf")));
}

TEST_F(SettingsAndInputsTest, PathsThatAreNoUtf8AreKeptAsTheyAre) {
    // The byte 0xFF occurs nowhere in UTF-8, so this name cannot be decoded as text.
    const std::string name = "x\xFF.pdf";
    folder_.WriteLines("bytes/" + name, {"Invoice 9"});
    const std::string report = Path("r\xFF.htm");
    const Outcome outcome =
        Run({"batch", "--command", "Search Report", "--terms", "Invoice", "--report", report, Path("bytes")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.starts_with("1 document, 1 match; report: ")) << outcome.out;
    ASSERT_TRUE(fs::exists(report));
    // The link writes the byte as %ff, while the CSV file below must hold it raw.
    EXPECT_NE(ReadBytes(report).find("x%ff.pdf#page=1"), std::string::npos);
    const std::string csv = ReadBytes(Path("r\xFF.csv"));
    EXPECT_NE(csv.find(Path("bytes/" + name) + ","), std::string::npos) << csv;

    // A saved sequence keeps the report's bytes too.
    ASSERT_EQ(Run({"batch", "--command", "Search Report", "--terms", "Invoice", "--report", report,
                   "--save-sequence", Path("seq.json")})
                  .status,
              0);
    ASSERT_NO_THROW(static_cast<void>(ReadSequenceFile(Path("seq.json"))));
    // Left in place, the first report would satisfy the last check even if the sequence wrote
    // nothing.
    fs::remove(report);
    const Outcome again = Run({"batch", "--sequence", Path("seq.json"), Path("bytes")});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(fs::exists(report));
}

TEST_F(SettingsAndInputsTest, OnlyRegularFilesAreSearched) {
    // Opening a pipe for reading waits for a writer, and /dev/zero never ends, so searching either
    // would hang the test. One pipe is met inside its folder, the other is named outright.
    ASSERT_EQ(::mkfifo(Path("in/pipe.pdf").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(Path("pipe.pdf").c_str(), 0600), 0);
    const Outcome outcome = Run({"batch", "--command", "Search Report", "--terms", "Invoice", "--report",
                                 Path("r.htm"), Path("pipe.pdf"), "/dev/zero", Path("in")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "lintel: " + Path("pipe.pdf") +
                               ": not a regular file\nlintel: /dev/zero: not a regular file\n" +
                               "lintel: " + Path("in/pipe.pdf") + ": not a regular file\n");
    EXPECT_EQ(outcome.out, "2 documents, 3 matches; report: " + Path("r.htm") + "\n");
}

TEST_F(SettingsAndInputsTest, AFolderThatCannotBeReadIsAnErrorLine) {
    // Permission bits do not hold root back, so the expected error would never come.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    folder_.WriteLines("in/locked/c.pdf", {"Invoice 4"});
    fs::permissions(Path("in/locked"), fs::perms::none);
    const Outcome outcome = Run(
        {"batch", "--command", "Search Report", "--terms", "Invoice", "--report", Path("r.htm"), Path("in")});
    // The rights are given back before any check, so that the folder can be cleaned away whatever
    // the outcome.
    fs::permissions(Path("in/locked"), fs::perms::owner_all);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.err.starts_with("lintel: " + Path("in/locked") + ": cannot be read ("))
        << outcome.err;
    // Invoice 4 in the locked folder is not counted, and the readable files beside it still are.
    EXPECT_EQ(outcome.out, "2 documents, 3 matches; report: " + Path("r.htm") + "\n");
}

}  // namespace
}  // namespace host
