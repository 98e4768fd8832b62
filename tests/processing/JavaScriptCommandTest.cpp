// The host's JavaScript command as the plug-in reaches it: through the view
// table's commands, on a document the plug-in opened.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "platform/host/script/IsolatedRun.h"
#include "plugin/engine/AcrobatDoc.h"
#include "plugin/host/HostCommands.h"
#include "plugin/host/HostServices.h"
#include "plugin/processing/RuleActions.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/processing/ScriptTestSupport.h"

namespace lintel {
namespace {

using namespace std::chrono_literals;
using testing::ReadDocumentInfo;
using testing::ScriptConsole;

// Gives each test its own two-page PDF, already opened by the plug-in. The tests rely on its text:
// page 0 has three words and page 1 has two.
class JavaScriptCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ImportHostTables(host::CoreTable()));
        fixtures::PdfBuilder builder;
        builder.AddPage().AddText({.y = 700, .text = "Alpha beta, gamma."});
        builder.AddPage().AddText({.y = 700, .text = "Second page"});
        path_ = folder_.Write("sample.pdf", builder);
        ASSERT_TRUE(document_.Open(path_.string()));
    }

    // Takes the same way as a file script in a real run, and returns its status, kScriptDone or
    // kScriptFailed.
    std::int16_t Run(const std::u16string& script) { return RunFileScript(document_, script); }

    fixtures::TempFolder folder_;
    std::filesystem::path path_;
    CAcrobatDoc document_;
};

TEST_F(JavaScriptCommandTest, ScriptsSeeTheirDocument) {
    // Pages and words count from zero, so word 1 of page 0 is the second one. It comes back as
    // "beta" without its comma unless the third argument is false. An Author that was never set
    // prints as nothing after the bar.
    const struct {
        std::u16string script;
        std::string printed;
    } cases[] = {
        {u"console.println(this.numPages + '|' + this.documentFileName)", "2|sample.pdf"},
        {u"console.println(this.path == this.path.replace(/[^\\/]*$/, '') + 'sample.pdf')", "true"},
        {u"console.println(this.getPageNumWords(0) + '|' + this.getPageNumWords(1))", "3|2"},
        {u"console.println(this.getPageNthWord(0, 1) + '|' + this.getPageNthWord(0, 1, false))",
         "beta|beta,"},
        {u"console.println(this.getPageNthWord(0, 2) + '|' + this.getPageNthWord(1, 0))", "gamma|Second"},
        {u"this.info.Title = 'Grüße ✓'; console.println(this.info.Title + '|' + this.info.Author)",
         "Grüße ✓|"},
        {u"app.alert('from an alert')", "from an alert"},
        // Nothing beyond the document's members reaches files or processes.
        {u"console.println([typeof require, typeof load, typeof read, typeof print, typeof system,"
         u" typeof readFile, typeof File].join())",
         "undefined,undefined,undefined,undefined,undefined,undefined,undefined"},
    };
    for (const auto& [script, printed] : cases) {
        SCOPED_TRACE(printed);
        // A new console for each case, so that the lines compared below come from this script
        // alone.
        const ScriptConsole console;
        EXPECT_EQ(Run(script), kScriptDone);
        // Comparing the whole list also shows that nothing else was printed.
        EXPECT_EQ(console.lines(), std::vector<std::string>{printed});
    }
}

TEST_F(JavaScriptCommandTest, FailingScriptsGiveStatusFourAndSayWhy) {
    // The numbers lie outside the sample: page 0 ends at word 2, and the last page is page 1. The
    // endless recursion has to come back as a failed script, not bring down the process that
    // called it.
    const struct {
        std::u16string script;
        std::string said;
    } cases[] = {
        {u"var = ;", "does not compile"},
        {u"throw new Error('boom')", "boom"},
        {u"this.getPageNthWord(0, 99)", "no such word"},
        {u"this.getPageNumWords(7)", "no such page"},
        {u"undefinedFunction()", "undefinedFunction"},
        {u"function down() { return down() + 1; } down()", "stopped with an error"},
        {u"this.saveAs('no-such-folder/out.pdf')", "saveAs"},
    };
    for (const auto& [script, said] : cases) {
        SCOPED_TRACE(said);
        const ScriptConsole console;
        EXPECT_EQ(Run(script), kScriptFailed);
        // Must hold before back() is called, which is undefined on an empty vector.
        ASSERT_FALSE(console.lines().empty());
        // The reason is looked for in the last line, and as a part of it, so the wording around it
        // is free to change.
        EXPECT_NE(console.lines().back().find(said), std::string::npos) << console.lines().back();
    }
}

// Changes to the info fields show up in the file written by saveAs, while the file the document
// was opened from keeps its old values on disk.
TEST_F(JavaScriptCommandTest, InfoChangesReachTheSavedFileOnly) {
    const ScriptConsole console;
    const std::filesystem::path saved = folder_.path() / "out" / "tagged.pdf";
    // saveAs fails when the target folder does not exist, so the folder is made first. The script
    // names it relative to the folder of the document.
    std::filesystem::create_directory(saved.parent_path());
    const std::u16string script =
        u"this.info.Keywords = 'alpha, beta'; this.info.Subject = 'S';"
        u" this.saveAs('out/tagged.pdf');";
    // If the script fails, its last console line is shown as the reason; the empty case is tested
    // first because back() needs a line.
    ASSERT_EQ(Run(script), kScriptDone) << (console.lines().empty() ? "" : console.lines().back());
    EXPECT_EQ(ReadDocumentInfo(saved, "Keywords"), "alpha, beta");
    EXPECT_EQ(ReadDocumentInfo(saved, "Subject"), "S");
    EXPECT_EQ(ReadDocumentInfo(path_, "Keywords"), "");
    // No temporary file is left beside the saved one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(saved.parent_path()), {}), 1);
}

TEST_F(JavaScriptCommandTest, SaveAsReplacesOnlyPdfFiles) {
    namespace fs = std::filesystem;
    const fs::path notes = folder_.path() / "notes.txt";
    const fs::path link = folder_.path() / "link.pdf";
    const fs::path earlier = folder_.path() / "earlier.pdf";
    { std::ofstream(notes) << "my notes"; }
    // The link has the name of a PDF but leads to a text file, so a check of the extension alone
    // would let the script overwrite the notes.
    fs::create_symlink(notes, link);
    fs::copy_file(path_, earlier);
    const struct {
        const char* what;
        std::u16string script;
        std::int16_t status;
    } cases[] = {
        {"a text file", u"this.saveAs('notes.txt')", kScriptFailed},
        {"a link to one", u"this.saveAs('link.pdf')", kScriptFailed},
        {"a folder", u"this.saveAs('.')", kScriptFailed},
        {"a PDF saved before", u"this.info.Subject = 'again'; this.saveAs('earlier.pdf')", kScriptDone},
    };
    // All cases run on the same open document; the refused saves come first and must not spoil the
    // last one.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const ScriptConsole console;
        EXPECT_EQ(Run(entry.script), entry.status);
    }
    // A refusal has to leave things as they were: the text is unchanged, and the link is still a
    // link and not a new file in its place.
    EXPECT_EQ(lintel::testing::ReadBytes(notes.string()), "my notes");
    EXPECT_TRUE(fs::is_symlink(link));
    // earlier.pdf began as a plain copy of the sample, so this subject can only come from the save
    // that replaced it.
    EXPECT_EQ(ReadDocumentInfo(earlier, "Subject"), "again");
}

// Each script would leave a trace if it ran: a console line and a file from the first, a failed
// status from the second. Both count as done, and the host adds each to its number of skipped
// scripts.
TEST_F(JavaScriptCommandTest, ScriptsTurnedOffRunNothingAndCountAsDone) {
    host::ScriptState().enabled = false;
    const ScriptConsole console;
    EXPECT_EQ(Run(u"console.println('ran'); this.saveAs('off.pdf')"), kScriptDone);
    EXPECT_EQ(Run(u"throw new Error('ran')"), kScriptDone);
    EXPECT_EQ(host::ScriptState().skipped, 2);
    EXPECT_TRUE(console.lines().empty());
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "off.pdf"));
}

TEST_F(JavaScriptCommandTest, RunawayScriptsAreStoppedAndTheHostCarriesOn) {
    // The first two cases keep the default memory limit and cut the time to one second. The third
    // does the opposite: 30 seconds leave time for the memory to run out. Its string doubles on
    // each pass, so 26 passes make 67,108,864 characters, as many as the 64 MiB limit has bytes.
    const struct {
        const char* what;
        std::u16string script;
        std::chrono::milliseconds timeLimit;
        std::uint64_t memoryLimit;
    } cases[] = {
        {"endless loop", u"while (true) {}", 1s, host::ScriptSettings{}.memoryLimit},
        {"endless printing", u"while (true) console.println('again and again and again')", 1s,
         host::ScriptSettings{}.memoryLimit},
        {"heap exhaustion", u"var s = 'x'; while (true) s = s + s;", 30s, std::uint64_t{64} << 20},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const ScriptConsole console(entry.timeLimit);
        host::ScriptState().memoryLimit = entry.memoryLimit;
        EXPECT_EQ(Run(entry.script), kScriptFailed);
        // The next script runs on the same document in the same process, which shows that stopping
        // the first one did no harm to either.
        const ScriptConsole after;
        EXPECT_EQ(Run(u"console.println('still here')"), kScriptDone);
        EXPECT_EQ(after.lines(), std::vector<std::string>{"still here"});
    }
}

// A command object can be made for an unknown name, but it then tests as false. That is why other
// tests assert the command before they use it.
TEST_F(JavaScriptCommandTest, CommandsAreFoundByName) {
    EXPECT_FALSE(CHostCommand("NoSuchCommand"));
    EXPECT_TRUE(CHostCommand("JavaScript"));
}

// Sets the script text but never calls SetInputs, so the command has no document to run on and
// must report an error without running the script.
TEST_F(JavaScriptCommandTest, WithoutADocumentTheCommandFails) {
    const ScriptConsole console;
    const CHostCommand command("JavaScript");
    ASSERT_TRUE(command);
    const CCabinet params;
    params.Ref().PutHostText("ScriptCode", "console.println('ran')");
    command.SetParams(params.Ref());
    EXPECT_EQ(command.Execute(), sdk::CommandStatus::Error);
    // Only the script's own line is ruled out; the command may print something about the failure.
    EXPECT_EQ(std::count(console.lines().begin(), console.lines().end(), "ran"), 0);
}

// Both cabinets are destroyed at the end of the inner block, before the command runs, so it can
// only work from copies of its own. The second Execute shows that a run does not use those copies
// up.
TEST_F(JavaScriptCommandTest, CommandsKeepCopiesOfTheirCabinets) {
    const ScriptConsole console;
    const CHostCommand command("JavaScript");
    ASSERT_TRUE(command);
    {
        const CCabinet params;
        params.Ref().PutHostText("ScriptCode", "console.println('first')");
        command.SetParams(params.Ref());
        const CCabinet inputs;
        // This key is how the command finds its document; the script text travels separately, in
        // the parameters.
        PutDocumentPointer(inputs.Ref(), "PDDoc", document_.Handle());
        command.SetInputs(inputs.Ref());
    }
    EXPECT_EQ(command.Execute(), sdk::CommandStatus::Done);
    EXPECT_EQ(command.Execute(), sdk::CommandStatus::Done);
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"first", "first"}));
}

// A host too old to have commands: the view table before 6.1.
const void* GetTableWithoutCommands(const char* name, std::uint32_t version) {
    // Static, because callers are given its address and go on using it after this function
    // returns. It is a copy of the real table, so lowering the version leaves the host's own table
    // alone.
    static const sdk::ViewTable old = [] {
        sdk::ViewTable table =
            *static_cast<const sdk::ViewTable*>(host::CoreTable().GetTable(sdk::ViewTable::kName, 0));
        table.version = sdk::MakeVersion(6, 0);
        return table;
    }();
    // Compares the characters, as the caller's name may be a different pointer to the same text.
    if (std::string_view(name) == sdk::ViewTable::kName) {
        // Asking for 6.0 or earlier gives the old table; asking for anything newer, such as 6.1,
        // gives null.
        return version <= old.version ? &old : nullptr;
    }
    return host::CoreTable().GetTable(name, version);
}

TEST_F(JavaScriptCommandTest, AHostWithoutCommandsGivesStatusFour) {
    sdk::CoreTable core = host::CoreTable();
    core.GetTable = GetTableWithoutCommands;
    ASSERT_TRUE(ImportHostTables(core));
    const ScriptConsole console;
    EXPECT_EQ(Run(u"console.println('ran')"), kScriptFailed);
    // Here the failed status comes without a word on the console, unlike a script that ran and
    // failed.
    EXPECT_TRUE(console.lines().empty());
    // Puts the real host back while document_ is still open, since the fixture is destroyed only
    // after the test body ends.
    ASSERT_TRUE(ImportHostTables(host::CoreTable()));
}

// The child process the scripts run in, on its own.
TEST(IsolatedRunTest, TheParentLearnsHowItsChildEnded) {
    const host::IsolationLimits limits{.wallTime = 2s};
    // Every case but the flood sends one message before it ends, to show that what was sent
    // arrives however the child ends. A thrown exception counts as Failed, while a signal, whether
    // from a fault or from abort, counts as Crashed.
    const struct {
        const char* what;
        std::function<void(const host::MessageSink&)> work;
        host::ChildEnd end;
    } cases[] = {
        {"returns", [](const host::MessageSink& sink) { sink.Send('m', "before"); },
         host::ChildEnd::Finished},
        {"throws",
         [](const host::MessageSink& sink) {
             sink.Send('m', "before");
             throw std::runtime_error("thrown");
         },
         host::ChildEnd::Failed},
        {"faults",
         [](const host::MessageSink& sink) {
             sink.Send('m', "before");
             // As a fault in the engine would end it, without a sanitizer's report.
             ::signal(SIGSEGV, SIG_DFL);
             ::raise(SIGSEGV);
         },
         host::ChildEnd::Crashed},
        {"aborts",
         [](const host::MessageSink& sink) {
             sink.Send('m', "before");
             std::abort();
         },
         host::ChildEnd::Crashed},
        {"hangs",
         [](const host::MessageSink& sink) {
             sink.Send('m', "before");
             // pause() returns after a handled signal, so the loop is needed to keep the child
             // hanging until the time limit of two seconds.
             for (;;) {
                 ::pause();
             }
         },
         host::ChildEnd::TimedOut},
        {"floods",
         [](const host::MessageSink& sink) {
             const std::string block(65536, 'x');
             // Send returns false once no more can be sent. The work may then return normally, yet
             // the outcome must still be Flooded, not Finished.
             while (sink.Send('m', block)) {
             }
         },
         host::ChildEnd::Flooded},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // The work runs in a child process, so its signals and abort do not end the test program.
        const host::ChildOutcome outcome = host::RunIsolated(limits, entry.work);
        EXPECT_EQ(outcome.end, entry.end);
        // How many blocks get through before a flood is stopped is not fixed, so its messages are
        // not checked.
        if (entry.end != host::ChildEnd::Flooded) {
            ASSERT_EQ(outcome.messages.size(), 1u);
            EXPECT_EQ(outcome.messages[0].kind, 'm');
            EXPECT_EQ(outcome.messages[0].text, "before");
        }
    }
}

}  // namespace
}  // namespace lintel
