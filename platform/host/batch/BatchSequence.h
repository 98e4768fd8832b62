// Batch sequences: an ordered list of commands, each with its parameters,
// run over a list of documents one document at a time. A sequence file is
// a cabinet in its stream form (JSON):
//
//   { "Title": "Search the manuals",
//     "Commands": { "0": { "Name": "ZOLT_LintelText", "Params": { ... } },
//                   "1": { ... } } }
//
// Commands are numbered from 0 and run in that order.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/base/Failure.h"
#include "platform/host/cabinet/Cabinet.h"
#include "platform/host/pdf/DocumentDeadline.h"
#include "platform/sdk/ProgressMonitor.h"

namespace host {

struct SequenceCommand {
    std::string name;
    Cabinet params;
};

struct BatchSequence {
    std::string title;
    std::vector<SequenceCommand> commands;
};

// Raise Failure, saying why, when the text is not a sequence or the file
// cannot be read.
[[nodiscard]] BatchSequence ReadSequence(std::string_view json);
[[nodiscard]] BatchSequence ReadSequenceFile(const std::filesystem::path& file);
[[nodiscard]] std::string WriteSequence(const BatchSequence& sequence);
// Written beside the file and renamed over it, so that a sequence saved
// before is never left half-written. Raises sdk::HostError, as the file
// services do, when it cannot be written.
void WriteSequenceFile(const BatchSequence& sequence, const std::filesystem::path& file);

// What a command left of one document (or of a run over its inputs) when
// asked for records in place of a report.
struct CommandRecords {
    // The command's "Results" records, shared by copies of the result; null
    // when it left none, and then errors are what it said. Whoever writes or
    // replays them takes them out: they are many, and copying costs.
    std::shared_ptr<Cabinet> records;
    std::vector<std::string> errors;
};

// A document of a run that recorded its results, to be replayed.
struct RecordedDocument {
    std::string path;
    // False when it could not be opened: errors say why, no command ran.
    bool opened = true;
    std::vector<std::string> errors;
    // One per command of the sequence, in order.
    std::vector<CommandRecords> commands;
};

// What happened to one document.
struct DocumentResult {
    std::string path;
    std::int64_t matches = 0;
    // Reports the commands wrote for the document.
    std::vector<std::string> reports;
    // One line each: what went wrong, without the document's path.
    std::vector<std::string> errors;
    // Told by a command that ran over all the documents at once.
    std::int64_t documents = 0;
    std::int64_t documentsWithErrors = 0;
    // With recording on, what each command left, one per command run.
    std::vector<CommandRecords> recorded;
};

struct BatchTotals {
    std::int64_t documents = 0;
    std::int64_t matches = 0;
    std::int64_t failedDocuments = 0;
    // Every report written, in the order first written.
    std::vector<std::string> reports;
    bool cancelled = false;
};

// Told about the run as it goes.
class BatchObserver {
public:
    virtual ~BatchObserver() = default;
    // index counts from 0.
    virtual void DocumentStarted(std::size_t index, std::size_t total, const std::string& path) = 0;
    virtual void DocumentFinished(const DocumentResult& result) = 0;
};

// A command's title as its properties give it; its name when it has none.
[[nodiscard]] std::string CommandTitle(sdk::Command command);
// The global command whose name or title is text (letter case aside); null
// when there is none.
[[nodiscard]] sdk::Command FindCommandByNameOrTitle(std::string_view text);

class BatchRunner {
public:
    BatchRunner();
    ~BatchRunner();
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    // Creates the sequence's commands and hands each its parameters. Empty
    // when all took them; otherwise why a command is unknown or refuses its
    // parameters, one line per problem the command named.
    [[nodiscard]] std::vector<std::string> Prepare(const BatchSequence& sequence);
    // The prepared commands with their parameters as each command keeps
    // them, which need not be what it was handed (search terms become the
    // command's own settings): what a saved sequence is to hold.
    [[nodiscard]] BatchSequence Prepared(std::string title) const;

    // The time each document may take, from its opening to its last
    // command; past it the document's page services fail, its commands end
    // with that error and the run goes on. Zero or less: no limit.
    void SetDocumentTimeLimit(DocumentDeadline::Seconds limit) { documentTimeLimit_ = limit; }

    // Every document in order, each opened once for all commands. Stops
    // before the next document once cancel is set, telling each command.
    [[nodiscard]] BatchTotals Run(const std::vector<std::string>& documents, BatchObserver& observer,
                                  const sdk::ProgressMonitor* monitor,
                                  const std::atomic<bool>* cancel = nullptr);

    // Hands every command all documents at once in its inputs, for commands
    // that run over their inputs in one run (one report for the run, say).
    // The errors name their documents themselves.
    [[nodiscard]] DocumentResult RunAtOnce(const std::vector<std::string>& documents,
                                           const sdk::ProgressMonitor* monitor);

    // Each command's configuration ("Config" cabinet), replaced by config.
    void Configure(const Cabinet& config);

    // From now on the commands write no reports: each leaves what it found
    // as records, which Run and RunAtOnce give in DocumentResult::recorded.
    void RecordInPlaceOfReports();

    // Hands the commands the records of a run that recorded them, in place
    // of the documents: they write the reports that run would have written,
    // and the observer hears of each document as in Run. Raises Failure
    // when a command refuses the records, which then do not fit it.
    // The documents' records are taken.
    [[nodiscard]] BatchTotals Replay(std::vector<RecordedDocument>& documents, BatchObserver& observer);
    // The same for records of RunAtOnce: each command is handed all of its
    // documents' records at once.
    [[nodiscard]] DocumentResult ReplayAtOnce(std::vector<RecordedDocument>& documents);

private:
    sdk::CommandStatus RunCommand(sdk::Command command, sdk::Document document,
                                  const sdk::ProgressMonitor* monitor, DocumentResult& result);
    void ReplayCommand(sdk::Command command, Cabinet replay, DocumentResult& result);
    // Adds a document's outcome to the run's totals.
    static void CountDocument(const DocumentResult& result, BatchTotals& totals);
    static void StopCommand(sdk::Command command);
    void StopCommands();

    std::vector<sdk::Command> commands_;
    bool recording_ = false;
    DocumentDeadline::Seconds documentTimeLimit_ = kDefaultDocumentTimeLimit;
};

}  // namespace host
