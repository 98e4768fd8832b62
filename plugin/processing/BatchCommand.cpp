/*
 * Connects the batch search commands to the host, which calls them through a table of plain
 * procedures. Register allocates and fills that table; each call then finds its command object by
 * the table's address and forwards to a method, with exceptions turned into a failure value. Work
 * chooses between replaying recorded results, running over a list of inputs and processing one
 * document, and leaves the outcome in a results cabinet on the command. A state cabinet on the
 * command carries the saved cursor and the chosen report files from one document of a run to the
 * next, until Stop removes it.
 */
#include "plugin/processing/BatchCommand.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <variant>

#include "plugin/base/Utf8Codec.h"
#include "plugin/engine/AcrobatDoc.h"
#include "plugin/host/HostCommands.h"
#include "plugin/host/HostProgressMonitor.h"
#include "plugin/host/HostServices.h"
#include "plugin/model/SearchSettings.h"
#include "plugin/model/SettingsCheck.h"
#include "plugin/processing/LintelApp.h"
#include "plugin/processing/PrintMatchesCommand.h"
#include "plugin/processing/ProcessingDriver.h"
#include "plugin/processing/ProcessingLog.h"
#include "plugin/processing/RunChecks.h"
#include "plugin/processing/RunRecord.h"
#include "plugin/processing/SearchFilesCommand.h"
#include "plugin/processing/TermsSettings.h"
#include "plugin/report/HtmlReport.h"

namespace lintel {
namespace {

constexpr const char* kNoName = "ZOLT:NoName";
constexpr const char* kCursorType = "AVCursor";
// The severity of an error that ended a command's work on a document.
constexpr std::int32_t kErrorSeverity = 2;

// Built on first use, so a command's constructor can add itself at any time. For a static command
// the list is finished before the command is, and is therefore destroyed after it, which the
// destructor relies on.
std::vector<CBatchCommand*>& LiveCommands() {
    static std::vector<CBatchCommand*> commands;
    return commands;
}

// Handler procedures: each finds its command object and runs the operation,
// letting no failure out into the host.
template <typename Result, typename Body>
Result Guarded(const sdk::CommandHandler* handler, Result failure, Body&& body) noexcept {
    // The table's address is the only link from a host call to its object. A command whose table
    // was released is no longer found, and the call answers with the failure value.
    CBatchCommand* command = CBatchCommand::ForHandler(handler);
    if (command == nullptr) {
        return failure;
    }
    try {
        // The function is noexcept and catches std::exception only, so a body that throws any
        // other type ends the process.
        return body(*command);
    } catch (const std::exception&) {
        return failure;
    }
}

template <typename Body>
void GuardedVoid(const sdk::CommandHandler* handler, Body&& body) noexcept {
    // The dummy result lets void procedures share the lookup and the catch above.
    Guarded(handler, 0, [&](CBatchCommand& command) {
        body(command);
        return 0;
    });
}

constexpr sdk::CommandStatus kFailed = sdk::CommandStatus::Error;

bool InitializeProc(const sdk::CommandHandler* handler) {
    return Guarded(handler, false, [](CBatchCommand& command) { return command.Initialize(); });
}
bool TerminateProc(const sdk::CommandHandler* handler) {
    return Guarded(handler, false, [](CBatchCommand& command) { return command.Terminate(); });
}
void RegisterCommandsProc(const sdk::CommandHandler* handler) {
    GuardedVoid(handler, [](CBatchCommand& command) { command.RegisterCommands(); });
}
void CreatedProc(const sdk::CommandHandler* handler, sdk::Command created) {
    GuardedVoid(handler, [created](CBatchCommand& command) { command.Created(created); });
}
sdk::CommandStatus SetParamsProc(const sdk::CommandHandler* handler, sdk::Command target,
                                 sdk::Cabinet params) {
    return Guarded(handler, kFailed,
                   [&](CBatchCommand& command) { return command.SetParams(target, CCabinetRef(params)); });
}
void GetParamsProc(const sdk::CommandHandler* handler, sdk::Command target, sdk::Cabinet params) {
    GuardedVoid(handler, [&](CBatchCommand& command) { command.GetParams(target, CCabinetRef(params)); });
}
void GetPropsProc(const sdk::CommandHandler* handler, sdk::Command target, sdk::Cabinet props) {
    GuardedVoid(handler, [&](CBatchCommand& command) { command.GetProps(target, CCabinetRef(props)); });
}
sdk::CommandStatus ShowDialogProc(const sdk::CommandHandler* handler, sdk::Command target) {
    return Guarded(handler, kFailed, [target](CBatchCommand& command) { return command.ShowDialog(target); });
}
sdk::CommandStatus WorkProc(const sdk::CommandHandler* handler, sdk::Command target) {
    return Guarded(handler, kFailed, [target](CBatchCommand& command) { return command.Work(target); });
}
sdk::CommandStatus CancelProc(const sdk::CommandHandler* handler, sdk::Command target) {
    // Cancel and reset do the same cleanup through Stop and differ only in the status left behind.
    return Guarded(handler, kFailed, [target](CBatchCommand& command) {
        return command.Stop(target, sdk::CommandStatus::Cancelled);
    });
}
sdk::CommandStatus ResetProc(const sdk::CommandHandler* handler, sdk::Command target) {
    return Guarded(handler, kFailed, [target](CBatchCommand& command) {
        return command.Stop(target, sdk::CommandStatus::Ready);
    });
}

// Puts back the cursor remembered in the run state, if any.
void RestoreCursor(const CCabinetRef& state) {
    if (!state) {
        return;
    }
    if (const void* cursor = state.GetPointer(kCursorKey, kCursorType)) {
        HostSetCursor(static_cast<sdk::Cursor>(cursor));
    }
    // Work and Stop both restore the cursor. Dropping the key makes the second call do nothing
    // instead of setting an outdated cursor.
    state.Remove(kCursorKey);
}

// Leaves the outcome with the command, where the host's batch runner reads it.
void PublishOutcome(sdk::Command command, CDocumentOutcome& outcome) {
    HostErrorFrame([&] {
        CCabinet results;
        results.Ref().PutInteger(sdk::results::kMatches, outcome.matches);
        results.Ref().PutHostText(sdk::results::kReportFile, outcome.reportPath);
        results.Ref().PutBool(sdk::results::kReportFailed, outcome.reportFailed);
        CCabinet errors;
        for (std::size_t index = 0; index < outcome.errors.size(); ++index) {
            // Errors are keyed by their decimal index, "0", "1" and so on, which keeps their order
            // readable from the keys.
            errors.Ref().PutHostText(std::to_string(index).c_str(), outcome.errors[index]);
        }
        results.Ref().PutCabinet(sdk::results::kErrors, std::move(errors));
        // The document counts are written only when the outcome carries them, so a reader can tell
        // their absence from a count of zero.
        if (outcome.documents.has_value()) {
            results.Ref().PutInteger(sdk::results::kDocuments, *outcome.documents);
            results.Ref().PutInteger(sdk::results::kDocumentsWithErrors, outcome.documentsWithErrors);
        }
        if (outcome.records.has_value()) {
            results.Ref().PutCabinet(sdk::results::kRecords, std::move(*outcome.records));
            // The cabinet was moved out; without the reset the optional would still claim to hold
            // records.
            outcome.records.reset();
        }
        HostCommandPutCabinet(command, kCommandResults, std::move(results));
    });
}

// The report files an earlier document of this run chose, if any.
std::optional<CReportTargets> RunReportTargets(const CCabinetRef& runState) {
    // The report key alone decides, because WriteRunReport stores both keys together and only when
    // the report path is not empty.
    if (!runState || !runState.Has(kRunReportKey)) {
        return std::nullopt;
    }
    return CReportTargets{runState.GetHostText(kRunReportKey), runState.GetHostText(kRunCsvKey)};
}

// The block's report mode (overwrite, a new numbered file, append) applies
// to the run, not to each document: the first document chooses the files,
// the others of the same run append to them.
void WriteRunReport(const CSearchSettings& settings, const CCabinetRef& runState, CDocumentOutcome& outcome) {
    const std::optional<CReportTargets> continuing = RunReportTargets(runState);
    // With no earlier targets the settings decide the files; otherwise the files passed in
    // continuing are used again.
    const CReportResult written = WriteReportFiles(settings, continuing);
    outcome.reportPath = written.targets.report;
    if (!written.failure.empty()) {
        outcome.reportFailed = true;
        outcome.errors.push_back(written.failure);
    } else if (!continuing && runState && !written.targets.report.empty()) {
        // Reached only when this document chose the files and wrote them. After a failed first
        // write nothing is stored, so the next document chooses again.
        runState.PutHostText(kRunReportKey, written.targets.report);
        runState.PutHostText(kRunCsvKey, written.targets.csv);
    }
}

// Each problem goes to the command's error-report procedure, where the host
// shows it; a host without one learns only that the parameters were refused.
void TellRefusal(sdk::Command command, const std::vector<std::string>& problems) {
    // A failing lookup counts as having no procedure, so reporting a refusal cannot itself raise a
    // host failure at this point.
    const sdk::CommandReportProc report =
        HostTry([&] { return HostCommandReportProc(command); }).value_or(nullptr);
    if (report == nullptr) {
        return;
    }
    for (const std::string& problem : problems) {
        report(command, kErrorSeverity, 0, problem.c_str());
    }
}

}  // namespace

// Searches one document and then either packs the results into a record or writes the report.
// Recording wins: with record set, writeReport is ignored and no file is touched.
CDocumentOutcome ProcessWithSettings(CSearchSettings& settings, sdk::Document document, bool writeReport,
                                     const CCabinetRef& runState, bool record) {
    if (settings.EnableLogging) {
        StartProcessingLog(TheApp().LogFile(), true);
    }
    CAcrobatDoc attached = CAcrobatDoc::Attach(document);
    ProcessDocument(settings, attached);
    CDocumentOutcome outcome;
    // The count is clamped because the outcome holds 32 bits: 3,000,000,000 matches are given as
    // 2,147,483,647. Count and errors are read before the record step below, which is handed the
    // settings to move results out of them.
    outcome.matches = static_cast<std::int32_t>(std::min<std::size_t>(settings.MatchCount(), INT32_MAX));
    outcome.errors = settings.Errors;
    if (record) {
        CCabinet one;
        MoveResultsIntoRecord(settings, one.Ref());
        outcome.records.emplace();
        // A single document still gives a cabinet of records, with the one record under "0".
        // ReplayWithSettings walks such a cabinet key by key.
        outcome.records->Ref().PutCabinet("0", std::move(one));
    } else if (writeReport) {
        WriteRunReport(settings, runState, outcome);
    }
    StopProcessingLog();
    return outcome;
}

// Rebuilds the results from records instead of a document, then counts and reports them as a
// normal run does. An empty optional means a record did not fit.
std::optional<CDocumentOutcome> ReplayWithSettings(CSearchSettings& settings, const CCabinetRef& records,
                                                   bool writeReport, const CCabinetRef& runState) {
    for (std::int32_t index = 0; index < records.NumKeys(); ++index) {
        // All records are added before anything is written, so a refused one leaves no partial
        // report behind.
        if (!AddRecordedResults(records.GetCabinet(records.KeyAt(index).c_str()), settings)) {
            return std::nullopt;
        }
    }
    CDocumentOutcome outcome;
    outcome.matches = static_cast<std::int32_t>(std::min<std::size_t>(settings.MatchCount(), INT32_MAX));
    outcome.errors = settings.Errors;
    if (writeReport) {
        WriteRunReport(settings, runState, outcome);
    }
    return outcome;
}

// Gives the settings ready for a run, or nothing when the cabinet is missing or cannot be loaded.
// A default report path goes only into the returned settings; the cabinet keeps its empty one.
std::optional<CSearchSettings> SettingsOfParams(const CCabinetRef& params) {
    CSearchSettings settings;
    if (!params || !settings.LoadFromCabinet(params)) {
        return std::nullopt;
    }
    if (settings.ReportFile.empty()) {
        settings.SetDefaultReportPath();
    }
    return settings;
}

std::vector<std::string> ProblemsOfDefaultReport(CSearchSettings& settings) {
    if (settings.ReportFile.empty()) {
        settings.SetDefaultReportPath();
        // SetDefaultReportPath gives no result that is looked at here; a path that is still empty
        // is the sign that none could be made.
        if (settings.ReportFile.empty()) {
            return {"there is no documents folder for the default report; name a report file (--report)"};
        }
    }
    return {};
}

// Problems of the stored settings first: a block read past them would check
// what the user did not write.
std::vector<std::string> ProblemsOfParams(const CCabinetRef& params, CSearchSettings& settings) {
    std::vector<std::string> problems = CheckSettingsCabinet(params);
    // When problems were found the settings keep their defaults, so callers must look at the
    // returned list before using them.
    if (problems.empty()) {
        settings.LoadFromCabinet(params);
    }
    return problems;
}

// The handler table comes from the host's allocator and has to go back to it, not to delete. With
// the host's core table gone there is nothing to free it with, and the block is left alone.
void CHostMemoryRelease::operator()(void* block) const noexcept {
    if (block != nullptr && Host().core != nullptr) {
        Host().core->MemoryFree(block);
    }
}

// Members are initialised in the order the class declares them, so genericTitle_ must stay
// declared before title_; otherwise it would copy a string already moved from.
CBatchCommand::CBatchCommand(std::string name, std::string title)
    : genericTitle_(title), title_(std::move(title)), name_(std::move(name)) {
    LiveCommands().push_back(this);
}

CBatchCommand::~CBatchCommand() {
    auto& live = LiveCommands();
    // Without this ForHandler would later read through a dangling pointer.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

CBatchCommand* CBatchCommand::ForHandler(const sdk::CommandHandler* handler) {
    if (handler == nullptr) {
        return nullptr;
    }
    for (CBatchCommand* command : LiveCommands()) {
        // A command not yet registered holds a null table and cannot match, since a null handler
        // was turned away above.
        if (command->handler_.get() == handler) {
            return command;
        }
    }
    return nullptr;
}

void CBatchCommand::Register() {
    void* block = Host().core->MemoryAllocate(sizeof(sdk::CommandHandler));
    if (block == nullptr) {
        throw sdk::HostError(sdk::kErrorOutOfMemory, "no memory for a command handler");
    }
    // The host's memory comes zero-filled: every procedure starts out unset.
    handler_.reset(static_cast<sdk::CommandHandler*>(block));
    handler_->size = sizeof(sdk::CommandHandler);
    canDescribeParams_ = true;
    // The table is filled before the host learns its address in the next step. It stays owned by
    // handler_, so it must not be reset while the host may still call through it.
    FillHandler();
    HostRegisterCommandHandler(name_.empty() ? kNoName : name_.c_str(), handler_.get());
}

void CBatchCommand::FillHandler() {
    // These procedures take no object pointer, only the table's address, so ForHandler has to find
    // the command for each call.
    sdk::CommandHandler& handler = *handler_;
    handler.Initialize = InitializeProc;
    handler.Terminate = TerminateProc;
    handler.RegisterCommands = RegisterCommandsProc;
    handler.Created = CreatedProc;
    handler.SetParams = SetParamsProc;
    handler.GetParams = GetParamsProc;
    handler.GetProps = GetPropsProc;
    handler.ShowDialog = ShowDialogProc;
    handler.Work = WorkProc;
    handler.Cancel = CancelProc;
    handler.Reset = ResetProc;
}

void CBatchCommand::ReleaseResources() {
    classParams_.reset();
    // From here on ForHandler does not find this command, and late host calls end in their failure
    // values until Register runs again.
    handler_.reset();
}

bool CBatchCommand::Terminate() {
    // This frees the very table the current host call came through. That works because Guarded
    // does not use the handler again after its lookup; keep it so.
    ReleaseResources();
    return true;
}

void CBatchCommand::StoreClassParams(const CCabinetRef& params) {
    // Before Initialize, or after ReleaseResources, there is no class cabinet and the parameters
    // are simply not remembered.
    if (params && classParams_.has_value()) {
        params.CopyTo(classParams_->Ref());
    }
}

void CBatchCommand::GetParams(sdk::Command command, const CCabinetRef& params) {
    // Cleared first, so that keys the command does not have cannot survive from the caller's
    // cabinet.
    params.Clear();
    HostCommandCabinet(command, kCommandParams, true).CopyTo(params);
}

// Checks and stores new parameters. All work is done on a copy, so refused parameters leave both
// the command's and the class's stored ones unchanged, and a host failure on the way gives Error.
sdk::CommandStatus CBatchCommand::SetParams(sdk::Command command, const CCabinetRef& params) {
    return HostTry([&] {
               CCabinet copy = SettingsParams(params);
               if (const std::vector<std::string> problems = ValidateParams(copy.Ref()); !problems.empty()) {
                   TellRefusal(command, problems);
                   return sdk::CommandStatus::Error;
               }
               StoreClassParams(copy.Ref());
               HostCommandPutCabinet(command, kCommandParams, std::move(copy));
               // The stored description belonged to the previous parameters; GetProps would
               // otherwise go on handing it out.
               HostCommandRemoveCabinet(command, kCommandParamsDesc);
               return sdk::CommandStatus::Ready;
           })
        .value_or(sdk::CommandStatus::Error);
}

void CBatchCommand::GetProps(sdk::Command command, const CCabinetRef& props) {
    // An empty cabinet asks for every property; otherwise the keys present are the question. This
    // is settled before the loop, because the first property put in would make an empty cabinet
    // look like a selective request.
    const bool everyKey = props.NumKeys() == 0;
    auto wanted = [&](const char* key) { return everyKey || props.Has(key); };
    // Texts are held as pointers to the members, flags as values; the variant's alternative
    // decides below which Put is used.
    const std::pair<const char*, std::variant<bool, const std::string*>> properties[] = {
        {"GroupTitle", &groupTitle_},
        {"CanBatch", canBatch_},
        {"CanDescribeParams", canDescribeParams_},
        {"CanShowDialog", canShowDialog_},
        {"GenericTitle", &genericTitle_},
        {"ScreenName", &genericTitle_},
        {"Title", &title_},
    };
    for (const auto& [key, value] : properties) {
        if (!wanted(key)) {
            continue;
        }
        if (const bool* flag = std::get_if<bool>(&value)) {
            props.PutBool(key, *flag);
        } else {
            props.PutHostText(key, *std::get<const std::string*>(value));
        }
    }
    if (wanted(kCommandParamsDesc)) {
        // The description is copied into a cabinet of its own because PutCabinet takes ownership,
        // while the original has to stay with the command.
        CCabinet description;
        HostCommandCabinet(command, kCommandParamsDesc, true).CopyTo(description.Ref());
        props.PutCabinet(kCommandParamsDesc, std::move(description));
    }
}

void CBatchCommand::Created(sdk::Command command) {
    // A new command starts with an empty parameter cabinet.
    HostCommandPutCabinet(command, kCommandParams, CCabinet());
}

void CBatchCommand::RegisterCommands() {
    // The lookup makes a repeated call harmless: a name that is already known is not registered
    // twice.
    if (HostFindGlobalCommand(name_.c_str()) == nullptr) {
        HostRegisterGlobalCommand(name_.c_str());
    }
}

sdk::CommandStatus CBatchCommand::ShowDialog(sdk::Command command) {
    return HostTry([&] {
               // The dialog works on a copy. On cancel the copy is dropped, and the command keeps
               // the parameters it had.
               CCabinet edited;
               HostCommandCabinet(command, kCommandParams, true).CopyTo(edited.Ref());
               if (!ShowSettingsDialog(edited.Ref())) {
                   return sdk::CommandStatus::Cancelled;
               }
               HostCommandPutCabinet(command, kCommandParams, std::move(edited));
               return sdk::CommandStatus::Ready;
           })
        .value_or(sdk::CommandStatus::Error);
}

// The default for commands that work on one document at a time. WorkOnInputs turns the empty
// result into Error.
std::optional<CDocumentOutcome> CBatchCommand::ProcessInputsWithParams(const std::vector<std::string>&,
                                                                       const CCabinetRef&) {
    return std::nullopt;
}

// The default refuses: an empty result makes WorkOnReplay report that the records do not fit. The
// variant for inputs below does the same.
std::optional<CDocumentOutcome> CBatchCommand::ReplayWithParams(const CCabinetRef&, const CCabinetRef&,
                                                                const CCabinetRef&) {
    return std::nullopt;
}

std::optional<CDocumentOutcome> CBatchCommand::ReplayInputsWithParams(const CCabinetRef&,
                                                                      const CCabinetRef&) {
    return std::nullopt;
}

void CBatchCommand::ReadRecordOnly(sdk::Command command) {
    // Read again for each run, because one command object serves many runs and would otherwise
    // keep the previous run's answer. A missing configuration or a failing host call means false.
    recordOnly_ = HostTry([&] {
                      const CCabinetRef config = HostCommandCabinet(command, sdk::kConfigCabinet, false);
                      return config && config.GetBool(sdk::kRecordOnly, false);
                  }).value_or(false);
}

// Records handed back in place of a document: the report is written from
// them, and a record that does not fit the rules is refused whole.
sdk::CommandStatus CBatchCommand::WorkOnReplay(sdk::Command command, const CCabinetRef& records,
                                               bool inputs) {
    const std::optional<CCabinetRef> params =
        HostTry([&] { return HostCommandCabinet(command, kCommandParams, false); });
    const std::optional<CCabinetRef> state =
        HostTry([&] { return HostCommandCabinet(command, kCommandState, true); });
    // This stops only on a failed host call. A parameter cabinet that is merely absent passes as
    // an empty reference, which the commands check themselves.
    if (!params || !state) {
        return sdk::CommandStatus::Error;
    }
    // The outer optional is empty when the host call failed, the inner one when the command
    // refused the records. Both end in the same refusal below.
    std::optional<std::optional<CDocumentOutcome>> outcome = HostTry([&] {
        return inputs ? ReplayInputsWithParams(records, *params) : ReplayWithParams(records, *params, *state);
    });
    if (!outcome || !*outcome) {
        TellRefusal(command, {"the recorded results do not fit the command's rules"});
        return sdk::CommandStatus::Error;
    }
    PublishOutcome(command, **outcome);
    return sdk::CommandStatus::Done;
}

// A command given its inputs in place of a document runs over them all at once.
sdk::CommandStatus CBatchCommand::WorkOnInputs(sdk::Command command, const CCabinetRef& inputs) {
    const std::optional<CCabinetRef> params =
        HostTry([&] { return HostCommandCabinet(command, kCommandParams, false); });
    std::vector<std::string> files;
    HostErrorFrame([&] {
        for (std::int32_t index = 0; index < inputs.NumKeys(); ++index) {
            const std::string key = inputs.KeyAt(index);
            // Only the values count as files; the keys merely give the order.
            files.push_back(inputs.GetHostText(key.c_str()));
        }
    });
    if (!params) {
        return sdk::CommandStatus::Error;
    }
    ReadRecordOnly(command);
    std::optional<CDocumentOutcome> outcome;
    try {
        // A HostError is caught here so that its code and text reach the command's report
        // procedure. Another standard exception goes up to Guarded, which gives the host nothing
        // but the failed status.
        outcome = ProcessInputsWithParams(files, *params);
    } catch (const sdk::HostError& error) {
        const sdk::CommandReportProc report =
            HostTry([&] { return HostCommandReportProc(command); }).value_or(nullptr);
        if (report != nullptr) {
            report(command, kErrorSeverity, error.code(), error.what());
        }
        return sdk::CommandStatus::Error;
    }
    if (!outcome) {
        return sdk::CommandStatus::Error;
    }
    PublishOutcome(command, *outcome);
    return sdk::CommandStatus::Done;
}

// Picks one of three ways to run. A document on the command has precedence: records and input
// lists are looked at only without one, and records come before inputs.
sdk::CommandStatus CBatchCommand::Work(sdk::Command command) {
    // A failing lookup counts as no document, the same as a null one.
    const bool withoutDocument =
        HostTry([&] { return HostCommandDocument(command); }).value_or(nullptr) == nullptr;
    if (const std::optional<CCabinetRef> replay =
            HostTry([&] { return HostCommandCabinet(command, sdk::kReplayCabinet, false); });
        withoutDocument && replay && *replay) {
        // Beside the records, the inputs they came from say a run over them at once.
        const bool inputs =
            HostTry([&] {
                return static_cast<bool>(HostCommandCabinet(command, sdk::kInputsCabinet, false));
            }).value_or(false);
        return WorkOnReplay(command, *replay, inputs);
    }
    if (const std::optional<CCabinetRef> inputs =
            HostTry([&] { return HostCommandCabinet(command, sdk::kInputsCabinet, false); });
        inputs && *inputs &&
        HostTry([&] { return HostCommandDocument(command); }).value_or(nullptr) == nullptr) {
        return WorkOnInputs(command, *inputs);
    }
    struct WorkInputs {
        CCabinetRef params;
        sdk::Document document;
        const sdk::ProgressMonitor* monitor;
        CCabinetRef state;
    };
    // The four values are fetched in one guarded step, so a failure at any of them ends the work
    // before the cursor or the progress display has been touched.
    const std::optional<WorkInputs> inputs = HostTry([&] {
        return WorkInputs{
            .params = HostCommandCabinet(command, kCommandParams, false),
            .document = HostCommandDocument(command),
            .monitor = HostCommandProgressMonitor(command),
            .state = HostCommandCabinet(command, kCommandState, true),
        };
    });
    if (!inputs || inputs->document == nullptr) {
        return sdk::CommandStatus::Error;
    }
    const CCabinetRef& state = inputs->state;
    // Whether a person may be watching is not asked further: a command
    // allowed its full user interface shows the busy cursor.
    HostErrorFrame([&] {
        if (HostCommandUIPolicy(command) == sdk::CommandUIPolicy::Interactive) {
            // The old cursor is saved before the busy one is set. It lives in the state cabinet
            // rather than in a local, so that Stop can put it back as well.
            state.PutPointer(kCursorKey, kCursorType, HostGetCursor());
            HostSetCursor(HostStandardCursor(sdk::kBusyCursor));
        }
    });

    ReadRecordOnly(command);
    // Without a configuration TakeConfig still gets called, with an empty reference. Both
    // configuration reads come before processing, which depends on the record-only answer.
    TakeConfig(HostTry([&] {
                   return HostCommandCabinet(command, sdk::kConfigCabinet, false);
               }).value_or(CCabinetRef()));
    CDocumentOutcome outcome;
    try {
        // Only a HostError is handled here. Another standard exception leaves for Guarded with the
        // cursor still remembered in the state, where Stop finds it.
        outcome = ProcessDocumentWithParams(inputs->document, inputs->params, inputs->monitor, state);
    } catch (const sdk::HostError& error) {
        HostErrorFrame([&] { RestoreCursor(state); });
        const sdk::CommandReportProc report =
            HostTry([&] { return HostCommandReportProc(command); }).value_or(nullptr);
        if (report != nullptr) {
            report(command, kErrorSeverity, error.code(), error.what());
        }
        return sdk::CommandStatus::Error;
    }
    // The cursor key is removed but the state cabinet stays, because it holds the report files
    // that the next document of the run appends to.
    HostErrorFrame([&] { RestoreCursor(state); });
    PublishOutcome(command, outcome);
    return sdk::CommandStatus::Done;
}

sdk::CommandStatus CBatchCommand::Stop(sdk::Command command, sdk::CommandStatus status) {
    const bool stopped = HostErrorFrame([&] {
        const CCabinetRef state = HostCommandCabinet(command, kCommandState, false);
        // Without a state cabinet no work has begun. There is nothing to undo, and the requested
        // status is still given.
        if (!state) {
            return;
        }
        CHostProgressMonitor(HostCommandProgressMonitor(command)).EndOperation();
        RestoreCursor(state);
        // This also forgets the run's report files, so the next run chooses its own instead of
        // appending to these.
        HostCommandRemoveCabinet(command, kCommandState);
    });
    return stopped ? status : sdk::CommandStatus::Error;
}

bool CBatchCommand::Initialize() {
    // The host may initialise again without terminating; the existing cabinet is then emptied
    // rather than replaced.
    if (classParams_.has_value()) {
        classParams_->Ref().Clear();
    } else {
        classParams_.emplace();
    }
    return true;
}

// The default accepts any parameters, as an empty list means no problems.
std::vector<std::string> CBatchCommand::ValidateParams(const CCabinetRef&) {
    return {};
}

void CBatchCommand::DescribeParams(const CCabinetRef&) {}

CBatchCommandSearchAndCopy::CBatchCommandSearchAndCopy()
    : CBatchCommand("ZOLT_LintelAndCopyCommand", "Search and Copy Files") {}

// The rules dialog comes with the window layer. Without it nothing can be
// edited, which is what a cancelled dialog gives: the parameters stay.
bool CBatchCommandSearchAndCopy::ShowSettingsDialog(const CCabinetRef& params) {
    CSearchSettings settings;
    settings.LoadFromCabinet(params);
    // Only accepted edits are written back. Either way ShowDialog sees true and stores its copy,
    // which after a cancel equals the old parameters.
    if (EditSettings(settings)) {
        settings.StoreToCabinet(params);
    }
    // A cancelled dialog leaves the parameters as they were, and that is no failure.
    return true;
}

std::vector<std::string> CBatchCommandSearchAndCopy::ValidateParams(const CCabinetRef& params) {
    CSearchSettings settings;
    if (std::vector<std::string> problems = ProblemsOfParams(params, settings); !problems.empty()) {
        return problems;
    }
    // No default report path is filled in before this check, in line with the run itself, which
    // loads the settings as they stand.
    return ProblemsBeforeRun(settings, CTermsCheck::RulesOnly);
}

CDocumentOutcome CBatchCommandSearchAndCopy::ProcessDocumentWithParams(sdk::Document document,
                                                                       const CCabinetRef& params,
                                                                       const sdk::ProgressMonitor*,
                                                                       const CCabinetRef& runState) {
    CSearchSettings settings;
    if (!params || !settings.LoadFromCabinet(params)) {
        // Unusable parameters give an empty outcome instead of an error, so Work publishes it and
        // still answers Done.
        return {};
    }
    // A report is always asked for here, but a record-only run makes ProcessWithSettings pack the
    // results instead.
    return ProcessWithSettings(settings, document, true, runState, RecordOnly());
}

std::optional<CDocumentOutcome> CBatchCommandSearchAndCopy::ReplayWithParams(const CCabinetRef& records,
                                                                             const CCabinetRef& params,
                                                                             const CCabinetRef& runState) {
    CSearchSettings settings;
    if (!params || !settings.LoadFromCabinet(params)) {
        // An empty outcome, not an empty optional: the latter would be reported as records that do
        // not fit the rules.
        return CDocumentOutcome{};
    }
    return ReplayWithSettings(settings, records, true, runState);
}

CBatchCommandSearchPDF::CBatchCommandSearchPDF() : CBatchCommand("ZOLT_LintelText", "Search Report") {}

// The search terms dialog comes with the window layer; until then the
// dialog cannot end with OK.
bool CBatchCommandSearchPDF::ShowSettingsDialog(const CCabinetRef& params) {
    CSearchSettings settings;
    settings.LoadFromCabinet(params);
    // Set before the dialog so that it opens with both options on, and again after it because the
    // dialog may have changed them.
    settings.AppendReport = true;
    settings.CreateReport = true;
    if (!EditSettings(settings)) {
        return false;
    }
    // Whatever the dialog did with them: every document appends to the one report.
    settings.AppendReport = true;
    settings.CreateReport = true;
    // A failed store also gives false, which ShowDialog reports as cancelled, leaving the
    // command's parameters as they were.
    return settings.StoreToCabinet(params);
}

std::vector<std::string> CBatchCommandSearchPDF::ValidateParams(const CCabinetRef& params) {
    CSearchSettings settings;
    if (std::vector<std::string> problems = ProblemsOfParams(params, settings); !problems.empty()) {
        return problems;
    }
    // The default path is worked out before the last check, so that the check sees the report path
    // the run would use. It stays in the local settings; SettingsOfParams derives it again at run
    // time.
    if (std::vector<std::string> problems = ProblemsOfDefaultReport(settings); !problems.empty()) {
        return problems;
    }
    return ProblemsBeforeRun(settings, CTermsCheck::TermsAsRegularExpressions);
}

CDocumentOutcome CBatchCommandSearchPDF::ProcessDocumentWithParams(sdk::Document document,
                                                                   const CCabinetRef& params,
                                                                   const sdk::ProgressMonitor*,
                                                                   const CCabinetRef& runState) {
    std::optional<CSearchSettings> settings = SettingsOfParams(params);
    if (!settings) {
        return {};
    }
    // The path can still be empty when no default could be made; the document is then searched and
    // counted without a report.
    return ProcessWithSettings(*settings, document, !settings->ReportFile.empty(), runState, RecordOnly());
}

std::optional<CDocumentOutcome> CBatchCommandSearchPDF::ReplayWithParams(const CCabinetRef& records,
                                                                         const CCabinetRef& params,
                                                                         const CCabinetRef& runState) {
    std::optional<CSearchSettings> settings = SettingsOfParams(params);
    if (!settings) {
        return CDocumentOutcome{};
    }
    // The same condition as in a live run, so a replay writes a report exactly when the original
    // settings lead to a path.
    return ReplayWithSettings(*settings, records, !settings->ReportFile.empty(), runState);
}

// The object is created on first call and lives until the program ends, so the pointer kept in
// LiveCommands stays valid between host calls.
CBatchCommandSearchAndCopy& SearchAndCopyCommand() {
    static CBatchCommandSearchAndCopy command;
    return command;
}

CBatchCommandSearchPDF& SearchPDFCommand() {
    static CBatchCommandSearchPDF command;
    return command;
}

bool RegisterBatchCommands() {
    // All four share one error frame: a failure at one leaves the later ones unregistered and the
    // earlier ones in place, and the answer is false.
    return HostErrorFrame([] {
        SearchAndCopyCommand().Register();
        SearchPDFCommand().Register();
        SearchFilesCommand().Register();
        PrintMatchesCommand().Register();
    });
}

}  // namespace lintel
