/*
 * Reads and writes sequence files, finds commands by name or title, and runs a sequence's commands
 * over documents. A BatchRunner needs Prepare first: it creates the commands and gives them their
 * parameters, and the other methods work on those same commands. Run opens documents one by one
 * and passes each through all commands, whereas RunAtOnce gives each command the whole list;
 * Replay and ReplayAtOnce do the same from recorded results. All four go through RunCommand, which
 * exchanges data with a command by way of its cabinets and collects errors through one shared
 * pointer, ReportingTo.
 */
#include "platform/host/batch/BatchSequence.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <optional>

#include "platform/host/base/Files.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/cabinet/CabinetJson.h"
#include "platform/host/pdf/Documents.h"
#include "platform/host/pdf/EntryPrefetch.h"
#include "platform/host/plugins/Commands.h"
#include "platform/sdk/CommandCabinets.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

// Accepts just the spelling that std::to_string gives, so that two keys cannot mean the same
// number: "0" and "12" pass, while "007", "-1", "3a" and 4294967296, which is too large for 32
// bits, do not.
std::optional<std::uint32_t> CommandNumber(const std::string& key) {
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (error != std::errc() || end != key.data() + key.size() || key.empty() ||
        (key.size() > 1 && key.front() == '0')) {
        return std::nullopt;
    }
    return number;
}

// Gives an empty string when there is no text under the key, so callers cannot tell a missing text
// from an empty one and treat both alike.
std::string TextOf(const Cabinet& cabinet, std::string_view key) {
    const std::u16string* text = cabinet.Get<std::u16string>(key);
    return text != nullptr ? Utf16ToUtf8(*text) : std::string();
}

const Cabinet* CabinetAt(const Cabinet& cabinet, std::string_view key) {
    const auto* value = cabinet.Get<std::unique_ptr<Cabinet>>(key);
    return value != nullptr ? value->get() : nullptr;
}

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters: char may be signed, and tolower is undefined for negative
               // values such as the bytes of UTF-8 letters beyond ASCII would give.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Where the command that is working tells the runner of its errors.
DocumentResult*& ReportingTo() {
    // The report callback has no parameter for the caller's own data, so the result to fill is
    // kept here. It is set just around a call into a command and null otherwise; as there is one
    // for the whole process, one command can report at a time.
    static DocumentResult* result = nullptr;
    return result;
}

void ReportCommandError(sdk::Command, std::int32_t, std::int32_t, const char* message) {
    // Messages that come while no call is being listened to are dropped. A null or empty message
    // still counts as an error and gets a general text.
    if (ReportingTo() != nullptr) {
        ReportingTo()->errors.emplace_back(message != nullptr && *message != '\0' ? message
                                                                                  : "the command failed");
    }
}

// Keeps the order of first appearance, which a set would lose.
void AddOnce(std::vector<std::string>& list, const std::string& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) {
        list.push_back(item);
    }
}

}  // namespace

BatchSequence ReadSequence(std::string_view json) {
    Cabinet cabinet;
    try {
        cabinet = ReadCabinetJson(json);
    } catch (const Failure& where) {
        throw Failure(std::string("not a sequence file (not a JSON object): ") + where.what());
    }
    const Cabinet* commands = CabinetAt(cabinet, "Commands");
    if (commands == nullptr) {
        throw Failure("the sequence has no \"Commands\"");
    }
    // Sorted by number, so that command 10 follows command 2 whatever their order in the file;
    // sorted as text it would come before. The pointers lead into cabinet, which therefore has to
    // live until the steps are built.
    std::map<std::uint32_t, const Cabinet*> numbered;
    for (const Cabinet::Entry& entry : commands->entries()) {
        const std::optional<std::uint32_t> number = CommandNumber(entry.key);
        const auto* command = std::get_if<std::unique_ptr<Cabinet>>(&entry.value);
        // One wrong entry refuses the whole sequence, rather than running it with a step left out.
        if (!number.has_value() || command == nullptr) {
            throw Failure("\"Commands\" holds \"" + entry.key + "\", which is not a numbered command");
        }
        numbered[*number] = command->get();
    }
    BatchSequence sequence;
    sequence.title = TextOf(cabinet, "Title");
    // Gaps do not matter: commands 0, 5 and 9 run as three steps in that order. The number itself
    // is used only in the error message.
    for (const auto& [number, command] : numbered) {
        SequenceCommand step;
        step.name = TextOf(*command, "Name");
        if (step.name.empty()) {
            throw Failure("command " + std::to_string(number) + " has no \"Name\"");
        }
        // Params may be left out, and the step then has an empty cabinet. They are cloned because
        // the parsed cabinet goes away at the end of this function.
        if (const Cabinet* params = CabinetAt(*command, "Params")) {
            step.params = params->Clone();
        }
        sequence.commands.push_back(std::move(step));
    }
    if (sequence.commands.empty()) {
        throw Failure("the sequence has no commands");
    }
    return sequence;
}

// The errors raised here do not get the file's name; SequenceFor adds it through ReadNamedFile.
BatchSequence ReadSequenceFile(const std::filesystem::path& file) {
    return ReadSequence(ReadCabinetFileText(file));
}

std::string WriteSequence(const BatchSequence& sequence) {
    Cabinet cabinet;
    cabinet.Put("Title", Utf8ToUtf16(sequence.title));
    auto commands = std::make_unique<Cabinet>();
    for (std::size_t index = 0; index < sequence.commands.size(); ++index) {
        auto command = std::make_unique<Cabinet>();
        command->Put("Name", Utf8ToUtf16(sequence.commands[index].name));
        command->Put("Params", std::make_unique<Cabinet>(sequence.commands[index].params.Clone()));
        // Numbers from 0 without padding, the form that CommandNumber accepts when the file is
        // read back.
        commands->Put(std::to_string(index), std::move(command));
    }
    cabinet.Put("Commands", std::move(commands));
    return WriteCabinetJson(cabinet);
}

void WriteSequenceFile(const BatchSequence& sequence, const std::filesystem::path& file) {
    Replacement replacement(file.string());
    replacement.Write(WriteSequence(sequence));
    // Commit comes last, once the whole text has been made and written; an exception before it
    // skips this step.
    replacement.Commit();
}

// Asks the command itself for its title. An error while asking is not passed on: the title then
// stays empty unless it was already filled in, and an empty title gives way to the command's name.
std::string CommandTitle(sdk::Command command) {
    Cabinet props;
    props.Put("Title", std::u16string());
    try {
        command->behaviour->GetProps(command, props);
    } catch (const sdk::HostError&) {
    }
    const std::string title = TextOf(props, "Title");
    return title.empty() ? command->name : title;
}

// The first match in the order of Globals wins, and upper and lower case count as the same. The
// title is asked for only when the name does not match.
sdk::Command FindCommandByNameOrTitle(std::string_view text) {
    for (sdk::Command command : Commands().Globals()) {
        if (SameLetters(command->name, text) || SameLetters(CommandTitle(command), text)) {
            return command;
        }
    }
    return nullptr;
}

BatchRunner::BatchRunner() = default;

BatchRunner::~BatchRunner() {
    // Covers the commands of a Prepare that failed halfway too. An error from one is swallowed,
    // because it must not leave a destructor and the remaining commands still have to be
    // destroyed.
    for (sdk::Command command : commands_) {
        try {
            Commands().Destroy(command);
        } catch (const sdk::HostError&) {
        }
    }
}

// Returns no lines when each command took its parameters, and otherwise the reasons of the first
// one that did not; later steps are then not created. Commands are only added to the list, so a
// second call would extend the first sequence rather than replace it.
std::vector<std::string> BatchRunner::Prepare(const BatchSequence& sequence) {
    for (const SequenceCommand& step : sequence.commands) {
        sdk::Command command = nullptr;
        try {
            command = Commands().Create(step.name);
        } catch (const sdk::HostError& error) {
            return {"command \"" + step.name + "\": " + error.what()};
        }
        if (command == nullptr) {
            return {"no command is named \"" + step.name + "\" (see lintel commands)"};
        }
        // Stored before its parameters are set, so that the destructor also destroys a command
        // that refuses them.
        commands_.push_back(command);
        // The command tells why it refuses its parameters, one problem at a time.
        DocumentResult refusal;
        command->report = ReportCommandError;
        ReportingTo() = &refusal;
        // Starts as an error so that an exception from SetParams, which leaves it unassigned,
        // counts as a refusal.
        sdk::CommandStatus status = sdk::CommandStatus::Error;
        try {
            status = command->behaviour->SetParams(command, step.params);
        } catch (const sdk::HostError& error) {
            refusal.errors.emplace_back(error.what());
        }
        ReportingTo() = nullptr;
        if (status == sdk::CommandStatus::Error) {
            // Callers take an empty list for success, so a refusal without a reason must be given
            // one.
            if (refusal.errors.empty()) {
                refusal.errors.push_back("the command \"" + CommandTitle(command) +
                                         "\" refused its parameters");
            }
            return refusal.errors;
        }
    }
    return {};
}

// Reads the parameters back from the commands rather than from the sequence passed to Prepare, so
// it shows them as the commands hold them. It is empty before Prepare.
BatchSequence BatchRunner::Prepared(std::string title) const {
    BatchSequence sequence;
    sequence.title = std::move(title);
    for (const sdk::Command command : commands_) {
        SequenceCommand step;
        step.name = command->name;
        command->behaviour->GetParams(command, step.params);
        sequence.commands.push_back(std::move(step));
    }
    return sequence;
}

// Runs one command on one document, or on none when its input comes from cabinets, and adds the
// outcome to result, which may already hold that of earlier commands. Errors can arrive in three
// ways: through the report callback, as an exception, and in the results cabinet.
sdk::CommandStatus BatchRunner::RunCommand(sdk::Command command, sdk::Document document,
                                           const sdk::ProgressMonitor* monitor, DocumentResult& result) {
    command->document = document;
    command->monitor = monitor;
    command->uiPolicy = sdk::CommandUIPolicy::Silent;
    command->report = ReportCommandError;
    ReportingTo() = &result;
    // The errors past this count are this command's own; the fallback message and the recording
    // below depend on it.
    const std::size_t errorsBefore = result.errors.size();
    sdk::CommandStatus status = sdk::CommandStatus::Error;
    try {
        status = command->behaviour->Execute(command);
    } catch (const sdk::HostError& error) {
        result.errors.emplace_back(error.what());
    }
    ReportingTo() = nullptr;
    command->document = nullptr;

    CommandRecords recorded;
    if (Cabinet* results = command->Find(kResultsCabinet)) {
        if (auto* records = results->Get<std::unique_ptr<Cabinet>>(sdk::results::kRecords);
            records != nullptr && *records != nullptr) {
            // Moved out of the results cabinet, which is removed further down.
            recorded.records = std::move(*records);
        }
        if (const auto* matches = results->Get<std::int32_t>(sdk::results::kMatches)) {
            result.matches += *matches;
        }
        const std::string report = TextOf(*results, sdk::results::kReportFile);
        if (const auto* documents = results->Get<std::int32_t>(sdk::results::kDocuments)) {
            result.documents += *documents;
        }
        if (const auto* withErrors = results->Get<std::int32_t>(sdk::results::kDocumentsWithErrors)) {
            result.documentsWithErrors += *withErrors;
        }
        // Marks where the errors copied from the results begin; the search for one about the
        // report looks only at those.
        const std::size_t before = result.errors.size();
        if (const Cabinet* errors = CabinetAt(*results, sdk::results::kErrors)) {
            for (const Cabinet::Entry& entry : errors->entries()) {
                if (const auto* text = std::get_if<std::u16string>(&entry.value)) {
                    result.errors.push_back(Utf16ToUtf8(*text));
                }
            }
        }
        const bool* reportFailed = results->Get<bool>(sdk::results::kReportFailed);
        if (reportFailed != nullptr && *reportFailed) {
            // Said once: the command's own line, with its reason, wins.
            const bool told =
                std::any_of(result.errors.begin() + static_cast<std::ptrdiff_t>(before), result.errors.end(),
                            [&](const std::string& error) {
                                // An error is taken to be about the report when it contains the
                                // report's path; without a path nothing can match, and the general
                                // line is added.
                                return !report.empty() && error.find(report) != std::string::npos;
                            });
            if (!told) {
                result.errors.push_back((report.empty() ? std::string("the report") : report) +
                                        ": the report could not be written");
            }
        } else if (!report.empty()) {
            // A report that could not be written is left out of this list, so the list holds only
            // those without a reported failure.
            AddOnce(result.reports, report);
        }
        // Removed so that the next run of this command cannot count these matches and errors a
        // second time.
        command->cabinets.Remove(kResultsCabinet);
    }
    // Makes sure that a failure leaves at least one error, because CountDocument judges a document
    // by its errors and not by the status.
    if (status == sdk::CommandStatus::Error && result.errors.size() == errorsBefore) {
        result.errors.push_back("the command \"" + CommandTitle(command) + "\" failed");
    }
    if (recording_) {
        // Errors the records hold come back when they are replayed.
        if (recorded.records == nullptr) {
            recorded.errors.assign(result.errors.begin() + static_cast<std::ptrdiff_t>(errorsBefore),
                                   result.errors.end());
        }
        // Added for each command, even with neither records nor errors: Replay pairs entries with
        // commands by position, and ShardRecorder counts them to tell whether the document was
        // opened.
        result.recorded.push_back(std::move(recorded));
    }
    return status;
}

DocumentResult BatchRunner::RunAtOnce(const std::vector<std::string>& documents,
                                      const sdk::ProgressMonitor* monitor) {
    DocumentResult result;
    // Each command opens the documents in their order.
    for (sdk::Command command : commands_) {
        // Made anew for each command, as each goes through the whole list from the start.
        const ExpectedDocuments expected(documents);
        auto inputs = std::make_unique<Cabinet>();
        for (std::size_t index = 0; index < documents.size(); ++index) {
            inputs->Put(std::to_string(index), Utf8ToUtf16(documents[index]));
        }
        command->cabinets.Put(sdk::kInputsCabinet, std::move(inputs));
        // No document is passed: the command finds the paths in its inputs cabinet, numbered from
        // 0. The single result adds up over all commands.
        RunCommand(command, nullptr, monitor, result);
        command->cabinets.Remove(sdk::kInputsCabinet);
        StopCommand(command);
    }
    return result;
}

void BatchRunner::RecordInPlaceOfReports() {
    recording_ = true;
    // Reaches only the commands that exist already, so it has to follow Prepare. Obtain adds the
    // flag to the configuration that is there instead of putting a new one in its place.
    for (sdk::Command command : commands_) {
        command->Obtain(sdk::kConfigCabinet).Put(sdk::kRecordOnly, true);
    }
}

void BatchRunner::Configure(const Cabinet& config) {
    for (sdk::Command command : commands_) {
        // Each command gets its own copy, put in as a whole. The flag of RecordInPlaceOfReports is
        // kept under the same key, so that call belongs after this one.
        command->cabinets.Put(sdk::kConfigCabinet, std::make_unique<Cabinet>(config.Clone()));
    }
}

BatchTotals BatchRunner::Run(const std::vector<std::string>& documents, BatchObserver& observer,
                             const sdk::ProgressMonitor* monitor, const std::atomic<bool>* cancel) {
    BatchTotals totals;
    const ExpectedDocuments expected(documents);
    for (std::size_t index = 0; index < documents.size(); ++index) {
        // Looked at between documents only, so the one at hand is finished first. Documents not
        // yet reached are neither counted nor announced to the observer.
        if (cancel != nullptr && cancel->load()) {
            totals.cancelled = true;
            for (sdk::Command command : commands_) {
                try {
                    // Tells each command that the run was cancelled before StopCommands ends it in
                    // the usual way; an error from one does not keep the others from hearing it.
                    command->behaviour->Stop(command, sdk::CommandStatus::Cancelled);
                } catch (const sdk::HostError&) {
                }
            }
            break;
        }
        const std::string& path = documents[index];
        observer.DocumentStarted(index, documents.size(), path);
        DocumentResult result;
        result.path = path;
        // Armed until the document is closed, for all commands on it.
        const DocumentDeadline deadline(documentTimeLimit_);
        std::unique_ptr<sdk::DocumentRecord> document;
        try {
            document = std::make_unique<sdk::DocumentRecord>(path);
        } catch (const sdk::HostError& error) {
            result.errors.emplace_back(error.what());
        }
        // A document that cannot be opened runs no command and is not counted in totals.documents,
        // but its error makes it count as failed and the observer still gets its result.
        if (document != nullptr) {
            ++totals.documents;
            for (sdk::Command command : commands_) {
                RunCommand(command, document.get(), monitor, result);
            }
        }
        // Closed before the observer hears that it finished, and while the deadline, declared
        // earlier and so destroyed later, is still armed.
        document.reset();
        CountDocument(result, totals);
        observer.DocumentFinished(result);
    }
    StopCommands();
    return totals;
}

void BatchRunner::CountDocument(const DocumentResult& result, BatchTotals& totals) {
    totals.matches += result.matches;
    // Counts documents, not errors: one document with three errors adds 1.
    if (!result.errors.empty()) {
        ++totals.failedDocuments;
    }
    for (const std::string& report : result.reports) {
        AddOnce(totals.reports, report);
    }
}

// Errors are swallowed so that a loop over the commands reaches the last one.
void BatchRunner::StopCommand(sdk::Command command) {
    try {
        command->behaviour->Stop(command, sdk::CommandStatus::Ready);
    } catch (const sdk::HostError&) {
    }
}

void BatchRunner::StopCommands() {
    // What a command keeps for the length of a run (the report it started,
    // say) goes, so that the next run starts afresh.
    for (sdk::Command command : commands_) {
        StopCommand(command);
    }
}

void BatchRunner::ReplayCommand(sdk::Command command, Cabinet replay, DocumentResult& result) {
    // The command runs as usual but finds recorded results under this key; there is no document
    // and no monitor.
    command->cabinets.Put(sdk::kReplayCabinet, std::make_unique<Cabinet>(std::move(replay)));
    const std::size_t errorsBefore = result.errors.size();
    const sdk::CommandStatus status = RunCommand(command, nullptr, nullptr, result);
    // Removed before the status is looked at, so that it is gone whether or not the failure below
    // is raised.
    command->cabinets.Remove(sdk::kReplayCabinet);
    if (status == sdk::CommandStatus::Error) {
        // The first error this command added gives the reason, not one left in result by an
        // earlier command.
        const std::string why = result.errors.size() > errorsBefore ? result.errors[errorsBefore]
                                                                    : std::string("the command failed");
        throw Failure("the command \"" + CommandTitle(command) + "\" cannot replay the results: " + why);
    }
}

namespace {

// Takes the records of one command, renumbered after those already in replay.
void TakeRecords(Cabinet& records, Cabinet& replay) {
    for (std::size_t index = 0; index < records.size(); ++index) {
        // Goes by the key because the value is needed in a form that can be moved from. Entries
        // that hold no cabinet are skipped.
        const std::string key = records.at(index).key;
        if (auto* record = records.Get<std::unique_ptr<Cabinet>>(key); record && *record) {
            // The current size serves as the next free number: with 3 records already in replay,
            // the next gets the key "3". The record is moved, so the source can be replayed only
            // once.
            replay.Put(std::to_string(replay.size()), std::move(*record));
        }
    }
}

}  // namespace

// Follows the same steps as Run, with recorded results in place of opened files: same observer
// calls, same counting, same stop at the end. The documents are not const because their records
// are moved out.
BatchTotals BatchRunner::Replay(std::vector<RecordedDocument>& documents, BatchObserver& observer) {
    BatchTotals totals;
    for (std::size_t index = 0; index < documents.size(); ++index) {
        RecordedDocument& recorded = documents[index];
        observer.DocumentStarted(index, documents.size(), recorded.path);
        DocumentResult result;
        result.path = recorded.path;
        result.errors = recorded.errors;
        if (recorded.opened) {
            ++totals.documents;
            // Stops at the shorter of the two lists, so a document with fewer recorded commands
            // than were prepared is not read past its end.
            for (std::size_t at = 0; at < commands_.size() && at < recorded.commands.size(); ++at) {
                CommandRecords& command = recorded.commands[at];
                // Without records there is nothing to replay, so the errors noted at recording
                // time are added directly. With records, the command raises them again itself, and
                // adding them here would say them twice.
                if (command.records == nullptr) {
                    result.errors.insert(result.errors.end(), command.errors.begin(), command.errors.end());
                    continue;
                }
                Cabinet replay;
                TakeRecords(*command.records, replay);
                ReplayCommand(commands_[at], std::move(replay), result);
            }
        }
        CountDocument(result, totals);
        observer.DocumentFinished(result);
    }
    StopCommands();
    return totals;
}

DocumentResult BatchRunner::ReplayAtOnce(std::vector<RecordedDocument>& documents) {
    DocumentResult result;
    for (std::size_t at = 0; at < commands_.size(); ++at) {
        auto inputs = std::make_unique<Cabinet>();
        for (std::size_t index = 0; index < documents.size(); ++index) {
            // Lists all documents, including those without records for this command.
            inputs->Put(std::to_string(index), Utf8ToUtf16(documents[index].path));
        }
        commands_[at]->cabinets.Put(sdk::kInputsCabinet, std::move(inputs));
        Cabinet replay;
        // Joins the records of all documents into one run of the command: 2 from the first and 1
        // from the second become "0", "1" and "2", in document order.
        for (RecordedDocument& document : documents) {
            if (at < document.commands.size() && document.commands[at].records != nullptr) {
                TakeRecords(*document.commands[at].records, replay);
            }
        }
        try {
            ReplayCommand(commands_[at], std::move(replay), result);
        } catch (const Failure&) {
            // ReplayCommand clears only its own cabinet, so the inputs are taken out here before
            // the failure goes on to the caller.
            commands_[at]->cabinets.Remove(sdk::kInputsCabinet);
            throw;
        }
        commands_[at]->cabinets.Remove(sdk::kInputsCabinet);
        try {
            commands_[at]->behaviour->Stop(commands_[at], sdk::CommandStatus::Ready);
        } catch (const sdk::HostError&) {
        }
    }
    return result;
}

}  // namespace host
