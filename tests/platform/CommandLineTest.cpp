// The host program as people and scripts use it: lintel batch over files and
// folders, its exit status, its one-line errors and its summary.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/batch/BatchSequence.h"
#include "platform/host/cabinet/CabinetJson.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/platform/LintelRun.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;

using testing::Outcome;

// Each test starts the program through Run with a list of arguments and compares the exit status,
// standard output and standard error it gets back in an Outcome. SetUp first writes the two PDFs
// most expectations rest on: in/a.pdf with two invoices and in/sub/b.pdf with a third, so that a
// recursive walk of in/ gives 2 documents and 3 matches. Changing these texts changes the expected
// summaries throughout. Across the tests, status 0 goes with a run without complaints, 1 with a
// run that met an error, and 2 with a command line or setup that was refused.
class CommandLineTest : public testing::ProgramTest {
protected:
    void SetUp() override {
        folder_.WriteLines("in/a.pdf", {"Invoice 1", "Invoice 2"});
        folder_.WriteLines("in/sub/b.pdf", {"Invoice 3"});
    }
};

TEST_F(CommandLineTest, SearchReportOverAFolderSumsUpInOneLine) {
    // The folder out/ does not exist yet, and the run is refused before it searches. The same
    // arguments succeed below once the folder is there, so the missing folder is the only cause of
    // status 2.
    const Outcome outcome = Run({"batch", "--command", "Search Report", "--terms", "Invoice \\d", "--report",
                                 Path("out/report.htm"), Path("in")});
    EXPECT_EQ(outcome.status, 2) << "the report's folder is missing";
    EXPECT_EQ(outcome.out, "") << "nothing was searched";
    fs::create_directories(Path("out"));

    // The command name is now in lower case and still has to be found. The term is a regular
    // expression unless told otherwise: \d matches the digits in Invoice 1, 2 and 3, which makes
    // the 3 matches of the summary.
    const Outcome done = Run({"batch", "--command", "search report", "--terms", "Invoice \\d", "--report",
                              Path("out/report.htm"), Path("in")});
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.out, "2 documents, 3 matches; report: " + Path("out/report.htm") + "\n");
    EXPECT_EQ(done.err, "") << "no progress bar without a terminal";
    EXPECT_NE(ReadBytes(Path("out/report.htm")).find("Total number of text matches found: 2"),
              std::string::npos);
    // Only the .htm path was asked for; the CSV file appears beside it under the same base name.
    EXPECT_TRUE(fs::exists(Path("out/report.csv")));
}

TEST_F(CommandLineTest, AMissingInputIsOneErrorLineAndTheRunGoesOn) {
    // The missing file comes first on purpose of order: the matches from in/a.pdf can only be
    // there if the run went on after the error. The missing input is in no count of the summary,
    // which speaks of 1 document and of none with errors.
    const Outcome outcome = Run({"batch", "--command", "ZOLT_LintelText", "--terms", "Invoice", "--report",
                                 Path("r.htm"), Path("gone.pdf"), Path("in/a.pdf")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "lintel: " + Path("gone.pdf") + ": no such file or folder\n");
    EXPECT_EQ(outcome.out, "1 document, 2 matches; report: " + Path("r.htm") + "\n");
}

TEST_F(CommandLineTest, ADamagedPdfNamesTheFileAndTheRunFinishes) {
    // A PDF header with nothing behind it, so the file is found in the folder but cannot be opened
    // as a document.
    WriteBytes(Path("in/broken.pdf"), "%PDF-1.4 nothing else");
    const Outcome outcome = Run(
        {"batch", "--command", "Search Report", "--terms", "Invoice", "--report", Path("r.htm"), Path("in")});
    EXPECT_EQ(outcome.status, 1);
    // Only the start of the line is fixed, up to the reason for the failure. The count of newlines
    // then holds the whole of standard error to a single line.
    EXPECT_TRUE(outcome.err.starts_with("lintel: " + Path("in/broken.pdf") + ": ")) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
    // The broken file is counted apart: the 2 documents are a.pdf and b.pdf, and the third file
    // shows up only under the errors.
    EXPECT_EQ(outcome.out, "2 documents, 3 matches, 1 document with errors; report: " + Path("r.htm") + "\n");
}

TEST_F(CommandLineTest, SavedSequencesAndSettingsFilesRunTheSame) {
    const Outcome saved = Run({"batch", "--command", "Search Report", "--terms-file", Path("terms.txt"),
                               "--save-sequence", Path("seq.json"), Path("in")});
    EXPECT_EQ(saved.status, 2) << "the terms file is missing";
    WriteBytes(Path("terms.txt"), "invoice 1\n\ninvoice 3\n");
    // No input is given here. With --save-sequence the run may go without one: it writes the
    // sequence, searches nothing and so prints no summary.
    const Outcome made =
        Run({"batch", "--command", "Search Report", "--terms-file", Path("terms.txt"), "--no-regexp",
             "--match-case", "--report", Path("r.htm"), "--save-sequence", Path("seq.json")});
    // The rest of the test reads seq.json, so it cannot go on if saving failed.
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "");

    // The saved terms are in lower case and the pages say Invoice, so a sequence that kept
    // --match-case finds nothing. Had the option been lost, Invoice 1 and Invoice 3 would give 2
    // matches. Finding nothing is still status 0.
    const Outcome caseMatters = Run({"batch", "--sequence", Path("seq.json"), Path("in")});
    EXPECT_EQ(caseMatters.status, 0) << caseMatters.err;
    EXPECT_EQ(caseMatters.out, "2 documents, 0 matches; report: " + Path("r.htm") + "\n");

    // A settings file holds the same block the sequence keeps as parameters.
    const BatchSequence sequence = ReadSequenceFile(Path("seq.json"));
    WriteBytes(Path("search.pdfsearch"), WriteCabinetJson(sequence.commands.at(0).params));
    // A different command takes the same block, and its report has a name of its own, so the
    // summary below can only come from this run.
    const Outcome fromSettings = Run({"batch", "--command", "Search and Copy Files", "--settings",
                                      Path("search.pdfsearch"), "--report", Path("other.htm"), Path("in")});
    EXPECT_EQ(fromSettings.status, 0) << fromSettings.err;
    EXPECT_EQ(fromSettings.out, "2 documents, 0 matches; report: " + Path("other.htm") + "\n");
}

// The files the dynamic loader reports mapping into the process
// (LD_DEBUG=files), by name. A file only looked for, as a module does to
// learn whether a library is already there, makes no link map.
std::vector<std::string> LoadedFiles(const std::string& loaderOutput) {
    std::vector<std::string> files;
    std::istringstream lines(loaderOutput);
    for (std::string line; std::getline(lines, line);) {
        // A line ending in "file=/usr/lib/libQt6Core.so.6 [0];  generating link map" yields
        // libQt6Core.so.6: the text from behind "file=" to the next space, without its folders.
        // That space is always found, since the required line ending contains some.
        const std::size_t file = line.find("file=");
        if (file != std::string::npos && line.ends_with("generating link map")) {
            const std::size_t from = file + std::string_view("file=").size();
            files.push_back(fs::path(line.substr(from, line.find(' ', from) - from)).filename().string());
        }
    }
    return files;
}

// Comparing beginnings lets one prefix such as libQt6 stand for a family of libraries, whatever
// module name and version number follow. An empty list gives false.
bool AnyBeginsWith(const std::vector<std::string>& files, std::string_view prefix) {
    return std::any_of(files.begin(), files.end(),
                       [&](const std::string& file) { return file.starts_with(prefix); });
}

// Qt and its libraries come into the process only with the window, which
// the program loads as a module, and with the plug-in's dialogs, which its
// module then hands over to: runs from the command line load neither.
TEST_F(CommandLineTest, OnlyTheWindowLoadsTheToolkit) {
    // The loader writes its trace to standard error, mixed with the program's own messages. That
    // is why the checks below search outcome.err for pieces of text and do not compare it whole.
    environment_.Set("LD_DEBUG", "files");
    const struct {
        std::vector<std::string> arguments;
        bool window;
    } cases[] = {
        {{"commands"}, false},
        {{"grep", "-c", "Invoice", Path("in/a.pdf")}, false},
        {{"search", "-j", "1", "-e", "Invoice", "-o", Path("r.htm"), Path("in")}, false},
        {{"open"}, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.arguments.front());
        const Outcome outcome = Run(test.arguments);
        const std::vector<std::string> loaded = LoadedFiles(outcome.err);
        // This guards the negative checks: if the trace were empty or its format had changed, no
        // library would be listed and every expected false would pass unnoticed. The plug-in
        // itself is loaded in all four cases.
        ASSERT_TRUE(AnyBeginsWith(loaded, "Lintel.api")) << outcome.err;
        EXPECT_EQ(AnyBeginsWith(loaded, "libQt6"), test.window);
        EXPECT_EQ(AnyBeginsWith(loaded, "lintel-window.so"), test.window);
        EXPECT_EQ(AnyBeginsWith(loaded, "LintelDialogs.so"), test.window);
        // Both modules loaded whole: the window got as far as finding no display.
        EXPECT_EQ(outcome.status, test.window ? 1 : 0) << outcome.err;
        // A module that fails to load would leave a message with these words, even where the exit
        // status is the expected one.
        EXPECT_EQ(outcome.err.find("cannot be"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("the window needs a display") != std::string::npos, test.window)
            << outcome.err;
    }
}

TEST_F(CommandLineTest, WhatCannotBeRunSaysWhyInOneLine) {
    WriteBytes(Path("bad.pdfsearch"), "rules: yes");
    // Names such as s.json and s stand for files that are never written. Their cases expect a
    // complaint about the options, so the options have to be checked before any file is opened.
    // The option --re is ambiguous because both --report and --regexp begin with it.
    const struct {
        std::vector<std::string> arguments;
        // 2 for a command line or file that is refused; 1 where the request was well formed but
        // the display or the input is missing.
        int status;
        std::string firstLine;
    } cases[] = {
        {{},
         1,
         "lintel: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); lintel batch "
         "works "
         "without one"},
        {{"open", Path("in")},
         1,
         "lintel: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); lintel batch "
         "works "
         "without one"},
        {{"search"}, 2, "lintel: search needs exactly one of --settings, --terms and --terms-file"},
        {{"find"}, 2, "lintel: unknown command find"},
        {{"batch", "--report=r.htm", "--command=Search Report", "--match-case=yes", "-e", "a", Path("in")},
         2,
         "lintel: --match-case takes no value"},
        {{"batch", "--re", "r.htm"}, 2, "lintel: ambiguous option --re"},
        {{"batch", Path("in")}, 2, "lintel: batch needs either --sequence or --command"},
        {{"batch", "--sequence", "s.json", "--command", "x", Path("in")},
         2,
         "lintel: batch needs either --sequence or --command"},
        {{"batch", "--command", "Search Report", Path("in")},
         2,
         "lintel: --command needs exactly one of --settings, --terms and --terms-file"},
        {{"batch", "--command", "Search Report", "--terms", "a", "--settings", "s", Path("in")},
         2,
         "lintel: --command needs exactly one of --settings, --terms and --terms-file"},
        {{"batch", "--command", "Search Report", "--settings", "s", "--match-case", Path("in")},
         2,
         "lintel: --regexp, --no-regexp, --match-case and --whole-words go with search terms"},
        {{"batch", "--sequence", "s.json", "--report", "r.htm", Path("in")},
         2,
         "lintel: --sequence takes no other options: its commands carry their parameters"},
        {{"batch", "--command", "Search Report", "--terms", "a"},
         2,
         "lintel: batch needs at least one PDF file or folder"},
        {{"batch", "--frobnicate"}, 2, "lintel: unknown option --frobnicate"},
        {{"batch", "--report"}, 2, "lintel: --report needs a value"},
        {{"batch", "--command", "Nothing Like It", "--terms", "a", Path("in")},
         2,
         "lintel: no batch command is called \"Nothing Like It\" (see lintel commands)"},
        {{"batch", "--command", "Search Report", "--settings", Path("bad.pdfsearch"), Path("in")},
         2,
         "lintel: " + Path("bad.pdfsearch") +
             ": not a settings file (not a JSON object): line 1, column 1: the text does not begin with '{'"},
        {{"batch", "--sequence", Path("in"), Path("in")}, 2, "lintel: " + Path("in") + ": is a folder"},
        {{"batch", "--command", "Search Report", "--terms", "a", Path("empty")},
         1,
         "lintel: " + Path("empty") + ": no such file or folder"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.firstLine);
        const Outcome outcome = Run(test.arguments);
        EXPECT_EQ(outcome.status, test.status);
        // Only the first line is compared, so further lines may follow it. Without a newline, find
        // gives npos and substr keeps the whole text.
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), test.firstLine);
    }
}

TEST_F(CommandLineTest, HelpListsAndMenus) {
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("lintel batch [RUN OPTIONS] --sequence FILE INPUT..."), std::string::npos);

    const Outcome commands = Run({"commands"});
    EXPECT_EQ(commands.status, 0);
    EXPECT_NE(commands.out.find("Search Report"), std::string::npos);
    EXPECT_NE(commands.out.find("ZOLT_LintelAndCopyCommand"), std::string::npos);

    const Outcome menus = Run({"menus"});
    EXPECT_EQ(menus.status, 0);
    EXPECT_NE(menus.out.find("  Lintel Plug-in  [ZOLT:LintelMenuRoot]\n    Search PDF Files..."),
              std::string::npos);

    // A module file that is not a plug-in is one error line; the others load.
    fs::create_directories(Path("plug_ins"));
    // The working plug-in is copied from beside the program under test into a folder that then
    // gets a broken neighbour. The folder has to exist first, as copy_file does not create it.
    fs::copy_file(fs::path(LINTEL_PROGRAM).parent_path() / "plug_ins/Lintel.api",
                  Path("plug_ins/Lintel.api"));
    WriteBytes(Path("plug_ins/Broken.api"), "not a shared object");
    const Outcome oneBroken = Run({"--plug-ins", Path("plug_ins"), "commands"});
    // The command still lists what the good plug-in offers, but the failed module shows in the
    // exit status.
    EXPECT_EQ(oneBroken.status, 1);
    EXPECT_TRUE(oneBroken.err.starts_with("lintel: " + Path("plug_ins/Broken.api") + ": ")) << oneBroken.err;
    EXPECT_EQ(std::count(oneBroken.err.begin(), oneBroken.err.end(), '\n'), 1);
    EXPECT_NE(oneBroken.out.find("Search and Copy Files"), std::string::npos);

    // The folder in/ holds PDFs and a subfolder but no plug-in, so this is the case of nothing to
    // load, as opposed to one failure among others.
    const Outcome noPlugIns = Run({"--plug-ins", Path("in"), "commands"});
    EXPECT_EQ(noPlugIns.status, 1);
    EXPECT_EQ(noPlugIns.err, "lintel: no plug-in could be loaded from " + Path("in") + "\n");
}

}  // namespace
}  // namespace host
