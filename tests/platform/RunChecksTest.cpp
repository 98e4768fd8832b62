// Runs that cannot do what was asked are refused before the first document:
// one line saying why, exit status 2, nothing searched and nothing written.
// And what a run prints of names from outside stays inert on a terminal.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/batch/TerminalText.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/platform/LintelRun.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;
using testing::Outcome;

class RunChecksTest : public testing::ProgramTest {
protected:
    // The document matches the term Invoice, so a run that was not refused would have something to
    // report.
    void SetUp() override {
        folder_.WriteLines("in/a.pdf", {"Invoice 1", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"});
    }

    // The rules a settings file holds, as the rules command keeps them.
    void WriteRules(const std::string& name, const std::string& rules, int count) const {
        // The rules are passed as bare JSON members, without outer braces, and count must agree
        // with them. One rule gives a NumItems of 1 followed by the member "0". The report path is
        // the one the test later checks for.
        WriteBytes(Path(name), R"({"ReportFile":")" + Path("out/r.htm") + R"(","NumItems":)" +
                                   std::to_string(count) + "," + rules + "}");
    }
};

TEST_F(RunChecksTest, WhatCannotWorkIsRefusedBeforeAnyDocument) {
    fs::create_directories(Path("out"));
    // A folder stands where the CSV file of out/taken.htm would go, so the report's own path is
    // free and only its companion is blocked.
    fs::create_directories(Path("out/taken.csv"));
    WriteRules("bad-rule.pdfsearch", R"("0":{"RegExp":"Invoice ("})", 1);
    WriteRules(
        "slash.pdfsearch",
        R"("0":{"RegExp":"Invoice","CopyFile":true,"CopyFolder":")" + Path("out") + R"(","Prefix":"../"})",
        1);
    // The copies folder is never created, which is what this rule is refused for.
    WriteRules("no-folder.pdfsearch",
               R"("0":{"RegExp":"Invoice","CopyFile":true,"CopyFolder":")" + Path("copies") + R"("})", 1);
    // In a raw string the escape stays as six characters, so the settings file is plain text and
    // the NUL appears only when the JSON is parsed.
    WriteRules("nul.pdfsearch",
               R"("0":{"RegExp":"Invoice","CopyFile":true,"CopyFolder":")" + Path("out") +
                   R"(","Suffix":"a\u0000b"})",
               1);
    // The offsets count from 0 within the pattern. A missing closing sign is reported at the end:
    // "Invoice (" has nine characters, so the offset is 9. The stray quantifier in "*.pdf" is
    // reported where it stands, at 0.
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"--terms", "x[i"},
         "lintel: Invalid search pattern: x[i (missing terminating ] for character class at offset 3)"},
        {{"--terms", "Invoice", "--terms", "("},
         "lintel: Invalid search pattern: ( (missing closing parenthesis at offset 1)"},
        // Terms are checked as patterns even when they are taken literally.
        {{"--terms", "*.pdf", "--no-regexp"},
         "lintel: Invalid search pattern: *.pdf (quantifier does not follow a repeatable item at offset 0)"},
        {{"--settings", Path("bad-rule.pdfsearch")},
         "lintel: " + Path("bad-rule.pdfsearch") +
             ": Invalid search pattern: Invoice ( (missing closing parenthesis at offset 9)"},
        {{"--settings", Path("slash.pdfsearch")},
         "lintel: " + Path("slash.pdfsearch") +
             ": rule 0: \"Prefix\" holds a \"/\"; a copy's name cannot name a folder"},
        {{"--settings", Path("nul.pdfsearch")},
         "lintel: " + Path("nul.pdfsearch") + ": rule 0: \"Suffix\" holds a NUL character"},
        {{"--settings", Path("no-folder.pdfsearch")},
         "lintel: " + Path("no-folder.pdfsearch") + ": rule 0: the copy folder " + Path("copies") +
             " cannot be written to (No such file or directory)"},
        {{"--terms", "Invoice", "--report", Path("missing/r.htm")},
         "lintel: " + Path("missing/r.htm") + ": the report cannot be written (its folder " +
             Path("missing") + ": No such file or directory)"},
        {{"--terms", "Invoice", "--report", Path("out/taken.htm")},
         "lintel: " + Path("out/taken.csv") + ": the CSV file cannot be written (it is a folder)"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        std::vector<std::string> arguments{"batch", "--command"};
        // The first argument decides the command: cases with a settings file run the copying
        // command, the others the plain search.
        arguments.push_back(test.arguments.front() == "--settings" ? "Search and Copy Files"
                                                                   : "Search Report");
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        // A case that names neither a report nor a settings file gets out/r.htm, the same path
        // WriteRules uses, so the check for an unwritten report serves both kinds.
        if (std::find(arguments.begin(), arguments.end(), "--report") == arguments.end() &&
            test.arguments.front() != "--settings") {
            arguments.insert(arguments.end(), {"--report", Path("out/r.htm")});
        }
        arguments.push_back(Path("in"));
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, 2);
        // Compares the whole output, so a second message or a missing line end fails as well.
        EXPECT_EQ(outcome.err, test.line + "\n");
        EXPECT_EQ(outcome.out, "");
        EXPECT_FALSE(fs::exists(Path("out/r.htm")));
        EXPECT_FALSE(fs::exists(Path("config/Orrery/Lintel/Lintel.txt"))) << "nothing logged either";
    }
}

TEST_F(RunChecksTest, NamesFromOutsideCannotSteerTheTerminal) {
    const struct {
        std::string text;
        std::string safe;
        std::string oneLine;
    } cases[] = {
        {"plain/name.pdf", "plain/name.pdf", "plain/name.pdf"},
        {"red\x1b[31m.pdf", "red\\x1b[31m.pdf", "red\\x1b[31m.pdf"},
        {"two\nlines\ttab", "two\nlines\ttab", "two\\nlines\\x09tab"},
        {"back\rover", "back\\rover", "back\\rover"},
        {"c1 \xc2\x9b csi", "c1 \\u009b csi", "c1 \\u009b csi"},
        {"raw \x9b byte \xff", "raw \\x9b byte \\xff", "raw \\x9b byte \\xff"},
        {"Grüße ✓", "Grüße ✓", "Grüße ✓"},
        {"cut \xe2\x9c", "cut \\xe2\\x9c", "cut \\xe2\\x9c"},
    };
    for (const auto& test : cases) {
        // Traces with the escaped form, so a failing case does not send the raw control characters
        // to the terminal.
        SCOPED_TRACE(test.safe);
        EXPECT_EQ(TerminalSafe(test.text), test.safe);
        EXPECT_EQ(OneLine(test.text), test.oneLine);
    }

    // A damaged document whose name would clear the screen is named inertly.
    WriteBytes(Path("in/\x1b[2Jclear.pdf"), "%PDF-1.4 nothing else");
    const Outcome outcome = Run(
        {"batch", "--command", "Search Report", "--terms", "Invoice", "--report", Path("r.htm"), Path("in")});
    // Status 1 and not 2: the run was accepted and one document in it failed.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos) << outcome.err;
    // The escaped name must be present, since the check for a raw escape character alone would
    // also pass on empty output.
    EXPECT_NE(outcome.err.find("in/\\x1b[2Jclear.pdf: "), std::string::npos) << outcome.err;
}

TEST_F(RunChecksTest, ScriptsCanBeLeftOutAndAFailingFileScriptIsAnError) {
    // The raw strings holding script code use a delimiter of their own, because the scripts
    // contain a closing parenthesis followed by a quote, which would end a plain raw string. The
    // file script throws and the rule's script saves a copy, so each leaves its own trace.
    const std::string settings =
        R"({"ReportFile":")" + Path("r.htm") +
        R"js(","AppendReport":true,"EnableLogging":false,"ExecuteFileCode":true,"FileCode":"throw new Error('file script')",)js"
        R"js("NumItems":1,"0":{"RegExp":"Invoice","ExecuteCode":true,)js"
        R"js("ActionCode":"this.saveAs('saved.pdf')"}})js";
    WriteBytes(Path("rules.pdfsearch"), settings);
    const Outcome withScripts = Run(
        {"batch", "--command", "Search and Copy Files", "--settings", Path("rules.pdfsearch"), Path("in")});
    EXPECT_EQ(withScripts.status, 1);
    EXPECT_NE(withScripts.err.find("file script"), std::string::npos) << withScripts.err;
    // The relative name lands in the document's folder. The rule's script took effect even though
    // the run ends with an error.
    EXPECT_TRUE(fs::exists(Path("in/saved.pdf")));

    // Removed so that the file's absence after the second run proves the script did not run.
    fs::remove(Path("in/saved.pdf"));
    const Outcome without = Run({"batch", "--command", "Search and Copy Files", "--settings",
                                 Path("rules.pdfsearch"), "--no-scripts", Path("in/a.pdf")});
    EXPECT_EQ(without.status, 0) << without.err;
    // The two scripts are the file script and the rule's action, counted once each for one
    // document with one match. As the throwing script is skipped, the status is 0.
    EXPECT_EQ(without.out, "1 document, 1 match, 2 scripts not run; report: " + Path("r.htm") + "\n");
    EXPECT_FALSE(fs::exists(Path("in/saved.pdf")));
}

}  // namespace
}  // namespace host
