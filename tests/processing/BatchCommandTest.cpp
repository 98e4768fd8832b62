// The two batch commands as the host's sequence runner drives them: one
// fresh settings block per document, the report growing document by
// document, the log opened and closed around each, and the handler
// procedures that edit and describe a command.

#include "plugin/processing/BatchCommand.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/base/TextEncoding.h"
#include "platform/host/batch/BatchSequence.h"
#include "platform/host/batch/TermsParameters.h"
#include "platform/host/pdf/Documents.h"
#include "platform/host/plugins/Commands.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/PlugInSession.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/ScopedEnvironment.h"

namespace lintel {
namespace {

namespace fs = std::filesystem;
using lintel::testing::CountOf;
using lintel::testing::ReadBytes;

// A settings block as a settings file holds one: a rule for each
// expression, and the report appended to run after run.
host::Cabinet RulesBlock(const std::vector<std::string>& expressions, const std::string& reportFile) {
    host::Cabinet block;
    // The rules are stored under their index as text, with their count beside them: two
    // expressions give the keys "0" and "1" and a NumItems of 2. A test that changes a rule
    // afterwards fetches it under the same key.
    for (std::size_t index = 0; index < expressions.size(); ++index) {
        auto rule = std::make_unique<host::Cabinet>();
        rule->Put("RegExp", host::Utf8ToUtf16(expressions[index]));
        block.Put(std::to_string(index), std::move(rule));
    }
    block.Put("NumItems", static_cast<std::int32_t>(expressions.size()));
    block.Put("AppendReport", true);
    block.Put("CreateReport", true);
    block.Put("ReportFile", host::Utf8ToUtf16(reportFile));
    return block;
}

// Keeps what the runner tells.
class RecordingObserver final : public host::BatchObserver {
public:
    void DocumentStarted(std::size_t, std::size_t, const std::string& path) override {
        started.push_back(path);
    }
    void DocumentFinished(const host::DocumentResult& result) override { finished.push_back(result); }

    std::vector<std::string> started;
    std::vector<host::DocumentResult> finished;
};

// Loads the module into a session whose folders all lie in a temporary folder, and supplies three
// small documents. Tests either go through the sequence runner or create a command and call its
// behaviour directly.
class BatchCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment_.Set("XDG_CONFIG_HOME", Path("config"));
        environment_.Set("HOME", folder_.path().string());
        environment_.Set("XDG_DOCUMENTS_DIR", Path("documents"));
        // Loaded once the environment names the test's folders.
        session_.emplace();
        ASSERT_TRUE(session_->loaded());
        // The three documents hold two, one and no lines with "Invoice". The totals in the tests
        // below come from these numbers.
        folder_.WriteLines("a.pdf", {"Invoice 1", "Invoice 2"});
        folder_.WriteLines("b.pdf", {"Invoice 3"});
        folder_.WriteLines("c.pdf", {"nothing"});
    }

    std::string Path(const std::string& relative) const { return (folder_.path() / relative).string(); }

    std::vector<std::string> Documents() const { return {Path("a.pdf"), Path("b.pdf"), Path("c.pdf")}; }

    // Runs a sequence of one command over the three documents. Prepare must come before Run and
    // returns its complaints, so an empty list means the sequence was accepted. EXPECT is used
    // because ASSERT cannot appear in a function that returns a value.
    host::BatchTotals Run(const std::string& command, host::Cabinet params) {
        host::BatchSequence sequence;
        sequence.commands.push_back({command, std::move(params)});
        host::BatchRunner runner;
        EXPECT_EQ(runner.Prepare(sequence), std::vector<std::string>{});
        return runner.Run(Documents(), observer_, nullptr);
    }

    fixtures::TempFolder folder_;
    host::testing::ScopedEnvironment environment_;
    // Optional, because a plain member would be constructed, and the module loaded, before SetUp
    // had set the environment. Declared after folder_ and environment_, it is destroyed before
    // them.
    std::optional<fixtures::PlugInSession> session_;
    RecordingObserver observer_;
};

TEST_F(BatchCommandTest, SearchReportAppendsOneSectionPerDocumentAndLogsEach) {
    const host::BatchTotals totals =
        Run("ZOLT_LintelText", host::TermsParameters({"Invoice \\d"}, {}, Path("report.htm")));

    EXPECT_EQ(totals.documents, 3);
    EXPECT_EQ(totals.matches, 3);
    EXPECT_EQ(totals.failedDocuments, 0);
    // All three documents write to this report, but it is listed once.
    EXPECT_EQ(totals.reports, std::vector<std::string>{Path("report.htm")});
    ASSERT_EQ(observer_.finished.size(), 3u);
    EXPECT_EQ(observer_.finished[0].matches, 2);
    EXPECT_EQ(observer_.finished[2].matches, 0);

    const std::string report = ReadBytes(Path("report.htm"));
    // Each document is a run of its own that adds to the same file, yet the result has to remain a
    // single HTML page with one opening and one closing tag.
    EXPECT_EQ(CountOf(report, "<html"), 1u);
    EXPECT_EQ(CountOf(report, "</html>"), 1u);
    // Each section counts only its own document, hence three sections with one file searched. The
    // section with two matches is a.pdf's, and the one with a file without matches is c.pdf's.
    EXPECT_EQ(CountOf(report, "Total number of input files searched: 1"), 3u);
    EXPECT_EQ(CountOf(report, "Total number of text matches found: 2"), 1u);
    EXPECT_EQ(CountOf(report, "Total number of files without any text matches: 1"), 1u);
    // The CSV report lies beside the HTML one under the same name and collects one row per match:
    // two from a.pdf and one from b.pdf.
    EXPECT_EQ(CountOf(ReadBytes(Path("report.csv")), ",Invoice "), 3u);

    const std::string log = ReadBytes(Path("config/Orrery/Lintel/Lintel.txt"));
    EXPECT_EQ(CountOf(log, "LOG STARTED"), 3u);
    EXPECT_EQ(CountOf(log, "LOG STOPPED"), 3u);
    EXPECT_EQ(CountOf(log, ": Processing document : "), 3u);
}

TEST_F(BatchCommandTest, SearchReportWithoutReportFileUsesTheDocumentsFolder) {
    // With no report file named, the report goes to the folder that SetUp put in
    // XDG_DOCUMENTS_DIR, under the default name LintelReport.htm.
    host::Cabinet params = host::TermsParameters({"Invoice"}, {}, "");
    const host::BatchTotals totals = Run("ZOLT_LintelText", std::move(params));
    EXPECT_EQ(totals.reports, std::vector<std::string>{Path("documents/LintelReport.htm")});
    EXPECT_TRUE(fs::exists(Path("documents/LintelReport.htm")));
}

TEST_F(BatchCommandTest, SearchAndCopyRunsTheRuleActionsPerDocument) {
    fs::create_directories(Path("copies"));
    host::Cabinet params = RulesBlock({"Invoice"}, Path("rules.htm"));
    // A reference to the rule inside the block, so the entries put here change the parameters the
    // command will receive. It must not be used once params has been moved into Run.
    auto& rule = *params.Get<std::unique_ptr<host::Cabinet>>("0");
    rule->Put("CopyFile", true);
    rule->Put("CopyFolder", host::Utf8ToUtf16(Path("copies")));
    rule->Put("Prefix", std::u16string(u"found-"));
    params.Put("EnableLogging", false);

    const host::BatchTotals totals = Run("ZOLT_LintelAndCopyCommand", std::move(params));
    EXPECT_EQ(totals.documents, 3);
    EXPECT_EQ(totals.failedDocuments, 0);
    EXPECT_EQ(ReadBytes(Path("copies/found-a.pdf")), ReadBytes(Path("a.pdf")));
    EXPECT_EQ(ReadBytes(Path("copies/found-b.pdf")), ReadBytes(Path("b.pdf")));
    // No rule matched c.pdf, so it is not copied. For the same reason the line about one copied
    // file appears twice in the report, not three times.
    EXPECT_FALSE(fs::exists(Path("copies/found-c.pdf")));
    EXPECT_EQ(CountOf(ReadBytes(Path("rules.htm")), "Total number of files copied by the rules: 1"), 2u);
    // With EnableLogging off the log file is not even created, although the session has set up its
    // path.
    EXPECT_FALSE(fs::exists(Path("config/Orrery/Lintel/Lintel.txt")));
}

TEST_F(BatchCommandTest, FailedActionsAndReportsAreTheDocumentsErrors) {
    host::Cabinet params = RulesBlock({"Invoice"}, Path("missing/report.htm"));
    auto& rule = *params.Get<std::unique_ptr<host::Cabinet>>("0");
    rule->Put("CopyFile", true);
    rule->Put("CopyFolder", host::Utf8ToUtf16(Path("no-such-folder")));

    // The report's and the copies' folders are there when the run starts
    // and go during it.
    std::filesystem::create_directory(Path("missing"));
    std::filesystem::create_directory(Path("no-such-folder"));
    host::BatchSequence sequence;
    sequence.commands.push_back({"ZOLT_LintelAndCopyCommand", std::move(params)});
    host::BatchRunner runner;
    // Prepare is called while both folders exist and accepts the sequence. They are removed before
    // Run, so the failures arise during the work on the documents.
    ASSERT_EQ(runner.Prepare(sequence), std::vector<std::string>{});
    std::filesystem::remove(Path("missing"));
    std::filesystem::remove(Path("no-such-folder"));
    const host::BatchTotals totals = runner.Run(Documents(), observer_, nullptr);
    EXPECT_EQ(totals.documents, 3);
    // Even c.pdf fails. It matches no rule and so has nothing to copy, which leaves the report
    // that could not be written as its error.
    EXPECT_EQ(totals.failedDocuments, 3);
    // A report that could not be written is not listed among the results.
    EXPECT_TRUE(totals.reports.empty());
    ASSERT_EQ(observer_.finished.size(), 3u);
    const std::vector<std::string>& errors = observer_.finished[0].errors;
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [&](const std::string& error) {
                                // The prefix stops before the extension, so it would match an
                                // error for report.htm as well as one for report.csv. Exactly one
                                // such error is allowed, and it must end with the system's reason.
                                return error.starts_with(Path("missing/report.")) &&
                                       error.ends_with("(No such file or directory)");
                            }),
              1)
        << "said once, with the reason: " << ::testing::PrintToString(errors);
    EXPECT_GE(errors.size(), 2u) << "the failed copy is an error too";
}

TEST_F(BatchCommandTest, ADocumentThatCannotBeOpenedIsAnErrorAndTheRunGoesOn) {
    // Replaces the document from SetUp with bytes that are no PDF, in the middle of the list, so
    // there is one more document to process after the failure.
    lintel::testing::WriteBytes(Path("b.pdf"), "not a PDF at all");
    const host::BatchTotals totals =
        Run("ZOLT_LintelText", host::TermsParameters({"Invoice"}, {}, Path("report.htm")));
    // The document that cannot be opened counts as failed but not among the documents worked on.
    // The two matches are those of a.pdf, and the observer still hears of all three files.
    EXPECT_EQ(totals.documents, 2);
    EXPECT_EQ(totals.failedDocuments, 1);
    EXPECT_EQ(totals.matches, 2);
    ASSERT_EQ(observer_.finished.size(), 3u);
    EXPECT_FALSE(observer_.finished[1].errors.empty());
}

TEST_F(BatchCommandTest, EveryCommandOfASequenceWorksOnEachDocumentInTurn) {
    host::BatchSequence sequence;
    sequence.commands.push_back(
        {"ZOLT_LintelText", host::TermsParameters({"Invoice"}, {}, Path("terms.htm"))});
    host::Cabinet rules = RulesBlock({"Invoice 3"}, Path("rules.htm"));
    rules.Put("EnableLogging", false);
    sequence.commands.push_back({"ZOLT_LintelAndCopyCommand", std::move(rules)});
    host::BatchRunner runner;
    ASSERT_EQ(runner.Prepare(sequence), std::vector<std::string>{});
    const host::BatchTotals totals = runner.Run(Documents(), observer_, nullptr);

    // A document counts once, however many commands work on it, while matches are added up over
    // the commands: three for the terms and one for the rule "Invoice 3".
    EXPECT_EQ(totals.documents, 3);
    EXPECT_EQ(totals.matches, 3 + 1);
    // The reports are listed in the order of the commands that wrote them.
    EXPECT_EQ(totals.reports, (std::vector<std::string>{Path("terms.htm"), Path("rules.htm")}));
    ASSERT_EQ(observer_.finished.size(), 3u);
    EXPECT_EQ(observer_.finished[1].matches, 2) << "b.pdf: one term match and one rule match";
    EXPECT_EQ(CountOf(ReadBytes(Path("terms.htm")), "Total number of input files searched: 1"), 3u);
    EXPECT_EQ(CountOf(ReadBytes(Path("rules.htm")), "Total number of input files searched: 1"), 3u);
}

TEST_F(BatchCommandTest, ASequenceNamingAnUnknownCommandIsRefusedBeforeAnyWork) {
    host::BatchSequence sequence;
    sequence.commands.push_back({"ZOLT_LintelText", host::Cabinet()});
    sequence.commands.push_back({"NoSuchCommand", host::Cabinet()});
    host::BatchRunner runner;
    // The complaint names the unknown command alone. The first command is known, and its empty
    // parameters are not held against it. Run is not called, so no document is touched.
    EXPECT_EQ(runner.Prepare(sequence),
              std::vector<std::string>{"no command is named \"NoSuchCommand\" (see lintel commands)"});
}

TEST_F(BatchCommandTest, ACommandWhoseParametersWereNeverSetFindsNothing) {
    host::BatchSequence sequence;
    // Without parameters there is no NumItems and there are no rules. The command is still
    // accepted and goes through all three documents, finding nothing.
    sequence.commands.push_back({"ZOLT_LintelAndCopyCommand", host::Cabinet()});
    host::BatchRunner runner;
    ASSERT_EQ(runner.Prepare(sequence), std::vector<std::string>{});
    const host::BatchTotals totals = runner.Run(Documents(), observer_, nullptr);
    EXPECT_EQ(totals.documents, 3);
    EXPECT_EQ(totals.matches, 0);
}

// A command made the way the host makes one for a sequence.
class CommandHandle {
public:
    explicit CommandHandle(const char* name) : command_(host::Commands().Create(name)) {}
    ~CommandHandle() { host::Commands().Destroy(command_); }
    // The handle owns its command and destroys it. A copy would destroy the same command a second
    // time.
    CommandHandle(const CommandHandle&) = delete;
    CommandHandle& operator=(const CommandHandle&) = delete;
    sdk::Command operator->() const { return command_; }
    sdk::Command get() const { return command_; }

private:
    sdk::Command command_;
};

// Keeps the order in which the cabinet holds its entries, so comparing the result with a list
// checks the order of the keys too.
std::vector<std::string> Keys(const host::Cabinet& cabinet) {
    std::vector<std::string> keys;
    for (const host::Cabinet::Entry& entry : cabinet.entries()) {
        keys.push_back(entry.key);
    }
    return keys;
}

// The keys already in the cabinet are the question: one that holds Title gets just that value
// filled in, while an empty one is given every property. This is why the second request uses a
// fresh cabinet.
TEST_F(BatchCommandTest, GetPropsAnswersEveryKeyOrOnlyThoseAskedFor) {
    const CommandHandle command("ZOLT_LintelText");
    ASSERT_NE(command.get(), nullptr);

    host::Cabinet onlyTitle;
    onlyTitle.Put("Title", std::u16string());
    command->behaviour->GetProps(command.get(), onlyTitle);
    EXPECT_EQ(Keys(onlyTitle), std::vector<std::string>{"Title"});
    EXPECT_EQ(*onlyTitle.Get<std::u16string>("Title"), u"Search Report");

    host::Cabinet all;
    command->behaviour->GetProps(command.get(), all);
    EXPECT_EQ(Keys(all),
              (std::vector<std::string>{"GroupTitle", "CanBatch", "CanDescribeParams", "CanShowDialog",
                                        "GenericTitle", "ScreenName", "Title", "ParamsDesc"}));
    EXPECT_EQ(*all.Get<std::u16string>("GroupTitle"), u"Lintel Plug-in");
    EXPECT_TRUE(*all.Get<bool>("CanBatch"));
    // The description is looked up on the command, not in the cabinet that was filled: asking for
    // it also stores it there, until SetParams drops it.
    EXPECT_NE(command->Find("ParamsDesc"), nullptr) << "the description asked for is kept";
}

TEST_F(BatchCommandTest, SetParamsKeepsACopyAndDropsTheDescription) {
    const CommandHandle command("ZOLT_LintelAndCopyCommand");
    // Planted so that its removal can be seen. A description made for earlier parameters would no
    // longer fit once new ones are set.
    command->Put("ParamsDesc", host::Cabinet());
    host::Cabinet params;
    params.Put("ReportFile", std::u16string(u"/tmp/r.htm"));
    EXPECT_EQ(command->behaviour->SetParams(command.get(), params), sdk::CommandStatus::Ready);
    // Changes the caller's cabinet after the call. GetParams must still return /tmp/r.htm, which
    // shows that the command does not refer to the caller's block.
    params.Put("ReportFile", std::u16string(u"changed afterwards"));
    EXPECT_EQ(command->Find("ParamsDesc"), nullptr);

    host::Cabinet read;
    // An entry that is not among the parameters. GetParams must replace the cabinet's contents and
    // not merely add to them, so this key has to be gone.
    read.Put("Stale", true);
    command->behaviour->GetParams(command.get(), read);
    EXPECT_EQ(Keys(read), std::vector<std::string>{"ReportFile"});
    EXPECT_EQ(*read.Get<std::u16string>("ReportFile"), u"/tmp/r.htm");
}

// Counts how often the monitor's operation is ended. EndOperation is a plain function pointer
// without captures, so it reaches this count through the monitor's data pointer.
struct MonitorCalls {
    int ended = 0;
};

TEST_F(BatchCommandTest, WorkNeedsADocumentAndStopEndsTheRunState) {
    const CommandHandle command("ZOLT_LintelText");
    // No document has been set on the command yet, and that alone makes Execute return an error.
    EXPECT_EQ(command->behaviour->Execute(command.get()), sdk::CommandStatus::Error);

    const sdk::ViewTable& view =
        *static_cast<const sdk::ViewTable*>(host::CoreTable().GetTable("AcroView", 0));
    const sdk::Cursor arrow = view.GetCursor();
    // A run that was interrupted while the busy cursor showed.
    MonitorCalls calls;
    sdk::ProgressMonitor monitor{};
    monitor.EndOperation = [](void* data) { ++static_cast<MonitorCalls*>(data)->ended; };
    monitor.data = &calls;
    command->monitor = &monitor;
    host::Cabinet state;
    // The run state keeps the cursor that was showing before the work began. Stop takes it from
    // here to put it back, so it is stored before the busy cursor is set.
    state.Put(kCursorKey, host::PointerValue("AVCursor", const_cast<sdk::CursorRecord*>(arrow), nullptr));
    command->Put(kCommandState, std::move(state));
    view.SetCursor(view.GetStandardCursor(sdk::kBusyCursor));

    // Stop returns the status it was given. On the way it restores the saved cursor, ends the
    // monitor's operation and removes the run state, so the second call finds no state and leaves
    // the monitor alone.
    EXPECT_EQ(command->behaviour->Stop(command.get(), sdk::CommandStatus::Cancelled),
              sdk::CommandStatus::Cancelled);
    EXPECT_EQ(view.GetCursor(), arrow);
    EXPECT_EQ(command->Find(kCommandState), nullptr);
    EXPECT_EQ(calls.ended, 1);
    EXPECT_EQ(command->behaviour->Stop(command.get(), sdk::CommandStatus::Ready), sdk::CommandStatus::Ready);
    EXPECT_EQ(calls.ended, 1) << "without run state there is nothing to end";
}

TEST_F(BatchCommandTest, AnInteractiveRunShowsTheBusyCursorOnlyWhileItWorks) {
    const CommandHandle command("ZOLT_LintelText");
    ASSERT_EQ(
        command->behaviour->SetParams(command.get(), host::TermsParameters({"Invoice"}, {}, Path("r.htm"))),
        sdk::CommandStatus::Ready);
    const sdk::ViewTable& view =
        *static_cast<const sdk::ViewTable*>(host::CoreTable().GetTable("AcroView", 0));
    const sdk::Cursor before = view.GetCursor();
    sdk::DocumentRecord document(Path("a.pdf"));
    command->document = &document;
    command->uiPolicy = sdk::CommandUIPolicy::Interactive;
    EXPECT_EQ(command->behaviour->Execute(command.get()), sdk::CommandStatus::Done);
    // The record is a local variable that the command merely points to. It is destroyed before the
    // command handle, which was declared earlier, so the pointer is cleared first.
    command->document = nullptr;
    EXPECT_EQ(view.GetCursor(), before);
    const host::Cabinet* state = command->Find(kCommandState);
    ASSERT_NE(state, nullptr);
    // The run state stays after Execute, but without the saved cursor: that has already been put
    // back, and a later Stop has no cursor left to restore.
    EXPECT_EQ(state->Find(kCursorKey), nullptr);
    const host::Cabinet* results = command->Find(kCommandResults);
    ASSERT_NE(results, nullptr);
    // The matches are left on the command itself, under kCommandResults. For a.pdf and the term
    // "Invoice" there are two.
    EXPECT_EQ(*results->Get<std::int32_t>("Matches"), 2);
}

TEST_F(BatchCommandTest, ShowDialogOfSearchReportWithoutItsDialogIsCancelled) {
    const CommandHandle report("ZOLT_LintelText");
    const CommandHandle copy("ZOLT_LintelAndCopyCommand");
    const sdk::CommandHandler* handler = SearchPDFCommand().Handler();
    ASSERT_NE(handler, nullptr);
    // The handler is passed to its own procedure as the first argument, since the procedures are
    // reached through a table and have no object of their own.
    EXPECT_EQ(handler->ShowDialog(handler, report.get()), sdk::CommandStatus::Cancelled);
    const sdk::CommandHandler* copyHandler = SearchAndCopyCommand().Handler();
    EXPECT_EQ(copyHandler->ShowDialog(copyHandler, copy.get()), sdk::CommandStatus::Ready);
}

}  // namespace
}  // namespace lintel
