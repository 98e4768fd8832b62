// Rule actions on searched documents: scripts through the host's JavaScript
// command and copies into folders, with what they record for the report and
// the processing log.
#include "plugin/processing/RuleActions.h"

#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostServices.h"
#include "plugin/processing/ProcessingLog.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/processing/ScriptTestSupport.h"

namespace lintel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ReadDocumentInfo;
using testing::ScriptConsole;

// The stream is read to its end with no check that it opened, so a missing file gives an empty
// string. Comparing two such reads passes when both files are missing, which is why the tests also
// check names or existence.
std::string ReadBytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

// Each test gets its own temporary folder with "in" for the source documents, "out" for the copies
// and log.txt beside them. The tests build a rule by hand, pass it with an opened document to the
// rule actions, and then look at the rule, the settings, the log and the folder. No search runs
// here.
class RuleActionsTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without the
    // host's tables or without a log.
    void SetUp() override {
        ASSERT_TRUE(ImportHostTables(host::CoreTable()));
        fs::create_directory(in());
        fs::create_directory(out());
        ASSERT_TRUE(StartProcessingLog((folder_.path() / "log.txt").string(), false));
    }
    // TearDown runs before the fixture's members are destroyed, so the log is stopped while the
    // folder that holds log.txt still exists.
    void TearDown() override { StopProcessingLog(); }

    fs::path in() const { return folder_.path() / "in"; }
    fs::path out() const { return folder_.path() / "out"; }

    // A one-page document in the input folder, opened.
    CAcrobatDoc& Document(const std::string& name) {
        fixtures::PdfBuilder builder;
        builder.AddPage().AddText({.text = "Quarterly report"});
        const fs::path path = folder_.Write("in/" + name, builder);
        CAcrobatDoc& document = documents_.emplace_back();
        // This is an EXPECT because the ASSERT macros return without a value and cannot stand in a
        // function that returns a reference. A document that fails to open is therefore still
        // handed to the test.
        EXPECT_TRUE(document.Open(path.string()));
        return document;
    }

    static CTextSearchRule Rule(std::u16string expression) {
        CTextSearchRule rule;
        rule.RegExp = std::move(expression);
        return rule;
    }

    // Gives the rule matches in the document.
    static void Match(CTextSearchRule& rule, const CAcrobatDoc& document, int count = 1) {
        // Results are made up instead of searched for. What ties them to the document is the file
        // field, its path in UTF-16, so a rule can be given matches in one document and be applied
        // to another.
        for (int i = 0; i < count; ++i) {
            rule.Results.push_back(
                {.page = 0, .text = u"report", .file = DecodeUtf8(document.Path()), .rect = {}});
        }
    }

    std::string Log() {
        // Flushing comes first because log lines may still be buffered while the log is open, and
        // the file is read here before TearDown stops the log.
        FlushLog();
        return ReadBytes(folder_.path() / "log.txt");
    }

    // Members are destroyed in reverse order, so the documents go before the folder that holds
    // their files.
    fixtures::TempFolder folder_;
    std::deque<CAcrobatDoc> documents_;  // references to its documents stay valid
    CSearchSettings settings_;
};

// For Q3.pdf the script sees originalFileName as "Q3", without the extension. It therefore sets
// the keywords to "quarterly, Q3" and saves to out/Q3-tagged.pdf, which is then read back from the
// disk.
TEST_F(RuleActionsTest, ARuleScriptChangesTheDocumentAndSavesIt) {
    const ScriptConsole console;
    const CAcrobatDoc& document = Document("Q3.pdf");
    CTextSearchRule rule = Rule(u"report");
    rule.ExecuteCode = true;
    rule.ActionCode =
        u"this.info.Keywords = 'quarterly, ' + originalFileName;"
        u" this.saveAs('" +
        DecodeUtf8(out().string()) + u"/' + originalFileName + '-tagged.pdf');";
    ApplyRuleActions(settings_, rule, document, document.Path());
    EXPECT_TRUE(settings_.Errors.empty());
    EXPECT_EQ(ReadDocumentInfo(out() / "Q3-tagged.pdf", "Keywords"), "quarterly, Q3");
    EXPECT_EQ(rule.FilesApplied, std::set<std::string>{document.Path()});
    // A file saved by the script is not a copy made by the rule, so it leaves no action message.
    EXPECT_TRUE(settings_.ActionMessages.empty());
}

// Base names that would end the literal, the line or a surrounding script
// element if they were put into the script as they are.
TEST_F(RuleActionsTest, TheBaseNameReachesTheScriptUnchanged) {
    // One document serves every name: the name goes straight to BuildRuleScript, so it need not be
    // possible as a file name. That allows "</script>", whose slash a file name cannot hold.
    const CAcrobatDoc& document = Document("plain.pdf");
    const std::string names[] = {
        "it's",
        "back\\slash\\",
        "line\nbreak\rreturn",
        "</script><script>alert(1)//",
        "separators\u2028and\u2029",
        "quote\" and ';app.alert('injected');'",
        "tab\tand \x01 control",
        "Grüße ✓",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Each name gets a console of its own, so the lines hold just what this one script
        // printed. A name with a line break must still arrive as one line, not two.
        const ScriptConsole console;
        EXPECT_EQ(RunRuleScript(document, BuildRuleScript(name, u"console.println(originalFileName);")),
                  kScriptDone);
        EXPECT_EQ(console.lines(), std::vector<std::string>{name});
    }
}

// The same through a rule, from a file with such a name (a file name holds no "/").
TEST_F(RuleActionsTest, TheRuleScriptKnowsTheDocumentsBaseName) {
    const std::string name = "it's a \\ and a\nline <script>";
    const CAcrobatDoc& document = Document(name + ".pdf");
    CTextSearchRule rule = Rule(u"x");
    rule.ExecuteCode = true;
    rule.ActionCode = u"console.println(originalFileName);";
    const ScriptConsole console;
    ApplyRuleActions(settings_, rule, document, document.Path());
    EXPECT_TRUE(settings_.Errors.empty());
    EXPECT_EQ(console.lines(), std::vector<std::string>{name});
}

// A script failure is reported but does not end the rule: the copy asked for by the same rule is
// still made. All three kinds of failure give the same error text, which names the rule by its
// expression and the document by its path.
TEST_F(RuleActionsTest, AFailedScriptIsAnErrorAndTheCopyStillHappens) {
    const struct {
        const char* what;
        std::u16string code;
    } cases[] = {
        {"syntax error", u"var = ;"},
        {"exception", u"throw 'no';"},
        {"endless loop", u"while (true) {}"},
    };
    for (const auto& [what, code] : cases) {
        SCOPED_TRACE(what);
        // The short limit is for the endless loop, which ends only when the host stops it. With
        // the default of 30 seconds this case would take that long.
        const ScriptConsole console(1s);
        // The settings are shared by all three cases, and the comparison below expects exactly one
        // error, so the errors of the case before have to go.
        settings_.Errors.clear();
        const CAcrobatDoc& document = Document(std::string(what) + ".pdf");
        // The parentheses in the expression show that it is put into the message as it stands:
        // "rule (quarter(ly)?)".
        CTextSearchRule rule = Rule(u"quarter(ly)?");
        rule.ExecuteCode = true;
        rule.ActionCode = code;
        rule.CopyFile = true;
        rule.CopyFolder = DecodeUtf8(out().string());
        ApplyRuleActions(settings_, rule, document, document.Path());
        const std::string error =
            "Error occured while executed JavaScript code for rule (quarter(ly)?), document: " +
            document.Path();
        EXPECT_EQ(settings_.Errors, std::vector<std::string>{error});
        EXPECT_NE(Log().find("Error : " + error + "\r\n"), std::string::npos);
        EXPECT_TRUE(fs::exists(out() / (std::string(what) + ".pdf")));
    }
}

// ActionCode stays empty while ExecuteCode is set. An empty script counts as run, so the document
// is recorded as applied and no error is added.
TEST_F(RuleActionsTest, AnEmptyScriptRunsAndSucceeds) {
    const ScriptConsole console;
    const CAcrobatDoc& document = Document("plain.pdf");
    CTextSearchRule rule = Rule(u"x");
    rule.ExecuteCode = true;
    ApplyRuleActions(settings_, rule, document, document.Path());
    EXPECT_TRUE(settings_.Errors.empty());
    EXPECT_EQ(rule.FilesApplied.size(), 1u);
}

TEST_F(RuleActionsTest, CopiesGetTheRuleNameAndNumbersWhenTaken) {
    // A folder as chosen here has no "/" at its end; one from a settings
    // file may have one.
    for (const std::string separator : {"", "/"}) {
        SCOPED_TRACE("folder ending in '" + separator + "'");
        // Each pass copies into its own folder, "to0" or "to1". In a shared folder the second pass
        // would find the names taken and start numbering at (2).
        const fs::path target = out() / ("to" + std::to_string(separator.size()));
        fs::create_directory(target);
        settings_.ActionMessages.clear();
        // Only the last extension is taken off, and the copy's is written in lower case:
        // Q3.report.PDF with prefix "A-" and suffix "-x" becomes A-Q3.report-x.pdf. The second
        // call finds that name taken and puts " (1)" after the suffix.
        const CAcrobatDoc& document = Document("Q3.report.PDF");
        CTextSearchRule rule = Rule(u"x");
        rule.CopyFile = true;
        rule.CopyFolder = DecodeUtf8(target.string() + separator);
        rule.Prefix = u"A-";
        rule.Suffix = u"-x";
        ApplyRuleActions(settings_, rule, document, document.Path());
        ApplyRuleActions(settings_, rule, document, document.Path());

        const std::string first = (target / "A-Q3.report-x.pdf").string();
        const std::string second = (target / "A-Q3.report-x (1).pdf").string();
        // FilesCopied is a flat list of pairs, source and then target, so two copies give four
        // entries. Code that counts copies has to halve its size.
        EXPECT_EQ(rule.FilesCopied,
                  (std::vector<std::string>{document.Path(), first, document.Path(), second}));
        const std::string messages[] = {"File copied (" + document.Path() + ") -> (" + first + ")",
                                        "File copied (" + document.Path() + ") -> (" + second + ")"};
        EXPECT_EQ(settings_.ActionMessages,
                  std::vector<std::string>(std::begin(messages), std::end(messages)));
        for (const std::string& message : messages) {
            EXPECT_NE(Log().find("Action : " + message + "\r\n"), std::string::npos);
        }
        EXPECT_EQ(ReadBytes(second), ReadBytes(document.Path()));
        EXPECT_TRUE(settings_.Errors.empty());
    }
}

// A failed copy must leave no trace except the error: no entry in FilesCopied, no action message,
// an unchanged source and no folder created on the way.
TEST_F(RuleActionsTest, ACopyThatCannotBeMadeIsAnErrorAndLosesNothing) {
    const fs::path readOnly = out() / "read-only";
    fs::create_directory(readOnly);
    // Without the write bit no file can be created in the folder, while it can still be entered
    // and listed.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const struct {
        const char* what;
        fs::path folder;
        bool needsPermissions;
    } cases[] = {
        {"missing folder", out() / "missing", false},
        {"read-only folder", readOnly, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // The case is skipped inside the loop, so the missing folder is still tested when the
        // tests run as root.
        if (entry.needsPermissions && ::geteuid() == 0) {
            continue;  // permissions do not hold back the superuser
        }
        settings_.Errors.clear();
        const CAcrobatDoc& document = Document("source.pdf");
        const std::string before = ReadBytes(document.Path());
        CTextSearchRule rule = Rule(u"re(port)");
        rule.CopyFile = true;
        rule.CopyFolder = DecodeUtf8(entry.folder.string());
        ApplyRuleActions(settings_, rule, document, document.Path());
        const std::string error =
            "Error occured while copying file for rule (re(port)), document: " + document.Path();
        EXPECT_EQ(settings_.Errors, std::vector<std::string>{error});
        EXPECT_NE(Log().find("Error : " + error + "\r\n"), std::string::npos);
        EXPECT_TRUE(rule.FilesCopied.empty());
        EXPECT_TRUE(settings_.ActionMessages.empty());
        EXPECT_EQ(ReadBytes(document.Path()), before);
    }
    EXPECT_FALSE(fs::exists(out() / "missing"));
    // The write bit comes back before the last check, so that the folder's entries can be removed
    // again.
    fs::permissions(readOnly, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(readOnly));
}

// Finding a free name has to look at the link itself and not at its target. A plain fs::exists
// follows links and reports a dangling one as absent, so out/source.pdf would look free and the
// copy would be written through it into the other folder.
TEST_F(RuleActionsTest, ACopyNeverFollowsALinkNorReplacesWhatIsThere) {
    const fs::path elsewhere = folder_.path() / "elsewhere";
    fs::create_directory(elsewhere);
    // What the copy's own name would be is taken by links: one dangling into
    // another folder, one pointing at a file there.
    fs::create_symlink(elsewhere / "planted.pdf", out() / "source.pdf");
    fs::create_symlink(elsewhere / "kept.txt", out() / "source (1).pdf");
    { std::ofstream(elsewhere / "kept.txt") << "not to be touched"; }
    const CAcrobatDoc& document = Document("source.pdf");
    CTextSearchRule rule = Rule(u"report");
    rule.CopyFile = true;
    rule.CopyFolder = DecodeUtf8(out().string());
    ApplyRuleActions(settings_, rule, document, document.Path());

    EXPECT_TRUE(settings_.Errors.empty());
    // source.pdf and source (1).pdf are both taken by links, so the first free number is 2.
    const fs::path copy = out() / "source (2).pdf";
    EXPECT_EQ(rule.FilesCopied, (std::vector<std::string>{document.Path(), copy.string()}));
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_EQ(ReadBytes(copy), ReadBytes(document.Path()));
    // This file would exist if the copy had been written through the dangling link.
    EXPECT_FALSE(fs::exists(elsewhere / "planted.pdf"));
    EXPECT_EQ(ReadBytes(elsewhere / "kept.txt"), "not to be touched");
}

// The folder and the script are filled in, but CopyFile and ExecuteCode are off, and only those
// flags decide. Two calls still leave one entry, because FilesApplied is a set.
TEST_F(RuleActionsTest, ARuleWithoutActionsOnlyRecordsTheDocument) {
    const CAcrobatDoc& document = Document("none.pdf");
    CTextSearchRule rule = Rule(u"x");
    rule.CopyFolder = DecodeUtf8(out().string());
    rule.ActionCode = u"this.saveAs('copy.pdf')";
    ApplyRuleActions(settings_, rule, document, document.Path());
    ApplyRuleActions(settings_, rule, document, document.Path());
    EXPECT_EQ(rule.FilesApplied, std::set<std::string>{document.Path()});
    EXPECT_TRUE(settings_.Errors.empty());
    EXPECT_TRUE(settings_.ActionMessages.empty());
    EXPECT_TRUE(fs::is_empty(out()));
    EXPECT_EQ(std::distance(fs::directory_iterator(in()), {}), 1);
}

// Rules are tried in their order in the settings. A rule acts when it has an action and a match in
// this very document, and one with the stop option ends the round after it has acted.
TEST_F(RuleActionsTest, MatchingRulesActInOrderUntilOneStops) {
    const ScriptConsole console;
    const CAcrobatDoc& document = Document("doc.pdf");
    // The two names differ only in the case of one letter, so this needs a file system that tells
    // them apart.
    const CAcrobatDoc& other = Document("Doc.pdf");
    const auto copying = [&](std::u16string expression, bool stop) {
        CTextSearchRule rule = Rule(std::move(expression));
        rule.CopyFile = true;
        rule.CopyFolder = DecodeUtf8(out().string());
        // The prefix is the expression itself, so the name of a copy tells which rule made it, as
        // in first-doc.pdf.
        rule.Prefix = rule.RegExp + u"-";
        rule.StopSearchOnMatch = stop;
        return rule;
    };
    // Without actions, a rule does not stop the others even with its stop option.
    CTextSearchRule silent = Rule(u"silent");
    silent.StopSearchOnMatch = true;
    Match(silent, document);
    settings_.Rules.push_back(silent);
    // Five matches: one script run and one copy.
    settings_.Rules.push_back(copying(u"first", true));
    settings_.Rules.back().ExecuteCode = true;
    settings_.Rules.back().ActionCode = u"console.println('script of first');";
    Match(settings_.Rules.back(), document, 5);
    // Matches only in a document whose name differs in letter case.
    settings_.Rules.push_back(copying(u"unmatched", false));
    Match(settings_.Rules.back(), other);
    settings_.Rules.push_back(copying(u"third", false));
    Match(settings_.Rules.back(), document);

    EXPECT_TRUE(ApplyMatchingRuleActions(settings_, document, document.Path()));

    // The rule has five matches in the document but prints one line: actions run once for a
    // document, not once for a match.
    EXPECT_EQ(console.lines(), std::vector<std::string>{"script of first"});
    // Called directly, ApplyRuleActions records a document even for a rule without actions. Here
    // such a rule is passed over, so its record stays empty.
    EXPECT_TRUE(settings_.Rules[0].FilesApplied.empty());
    EXPECT_EQ(settings_.Rules[1].FilesApplied, std::set<std::string>{document.Path()});
    EXPECT_TRUE(settings_.Rules[2].FilesApplied.empty());
    EXPECT_TRUE(settings_.Rules[3].FilesApplied.empty());
    std::vector<std::string> copies;
    for (const fs::directory_entry& entry : fs::directory_iterator(out())) {
        copies.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(copies, std::vector<std::string>{"first-doc.pdf"});

    // Without the stop option the later matching rules act too.
    settings_.Rules[1].StopSearchOnMatch = false;
    // The first rule acts a second time on the same document, which is why its copy is now
    // numbered (1), and the third rule makes its first copy.
    EXPECT_TRUE(ApplyMatchingRuleActions(settings_, document, document.Path()));
    EXPECT_EQ(settings_.Rules[3].FilesApplied, std::set<std::string>{document.Path()});
    EXPECT_TRUE(fs::exists(out() / "first-doc (1).pdf"));
    EXPECT_TRUE(fs::exists(out() / "third-doc.pdf"));
    EXPECT_TRUE(settings_.Rules[2].FilesApplied.empty());
    EXPECT_TRUE(settings_.Errors.empty());
}

// A document that was never opened is no error for the rule actions: they return true, record
// nothing and do not try the copy. Running a script on it directly does report failure.
TEST_F(RuleActionsTest, WithoutADocumentNothingHappens) {
    CTextSearchRule rule = Rule(u"x");
    rule.CopyFile = true;
    rule.CopyFolder = DecodeUtf8(out().string());
    const CAcrobatDoc closed;
    EXPECT_TRUE(ApplyRuleActions(settings_, rule, closed, (in() / "gone.pdf").string()));
    EXPECT_TRUE(rule.FilesApplied.empty());
    EXPECT_TRUE(settings_.Errors.empty());
    EXPECT_EQ(RunRuleScript(closed, "var a = 1;"), kScriptFailed);
}

}  // namespace
}  // namespace lintel
