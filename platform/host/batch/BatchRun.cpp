/*
 * Runs a batch on the terminal and turns its outcome into an exit status. RunBatch gets the
 * sequence, has the runner prepare it, saves it if asked and expands the inputs; then RunAsShards
 * either takes the run over or leaves it to be searched here. A recording shard goes through
 * RunShard, whose ShardRecorder hands each document's records to a results file, while local
 * shards write theirs into a scratch folder and are merged. Both ways of searching in this process
 * share one cancel flag, set by the interrupt handler and read by the runner between documents.
 */
#include "platform/host/batch/BatchRun.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/host/base/Host.h"
#include "platform/host/batch/InputFiles.h"
#include "platform/host/batch/MergeRun.h"
#include "platform/host/batch/ResultsFile.h"
#include "platform/host/batch/RunMessages.h"
#include "platform/host/batch/TerminalRun.h"
#include "platform/host/batch/TerminalText.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Shared by the signal handler, which can be given no argument, and the runner, which polls it.
// Nothing here sets it back to false, so a cancelled process stays cancelled.
std::atomic<bool>& CancelRequested() {
    static std::atomic<bool> requested{false};
    return requested;
}

// The first Ctrl-C lets the document at hand finish; a second one ends the program.
extern "C" void OnInterrupt(int) {
    CancelRequested().store(true);
    // Restoring the default action is what makes the second Ctrl-C end the program at once.
    std::signal(SIGINT, SIG_DFL);
}

// Passes the run on to the lines on the terminal and writes each document's
// records, as the shard's share gives its index, into the results file.
class ShardRecorder final : public BatchObserver {
public:
    // The share must be in the order in which the documents are passed to the runner, because
    // records are matched to it by position alone.
    ShardRecorder(BatchObserver& lines, ResultsWriter& writer, std::vector<std::size_t> share,
                  std::size_t commands)
        : lines_(lines), writer_(writer), share_(std::move(share)), commands_(commands) {}

    void DocumentStarted(std::size_t index, std::size_t total, const std::string& path) override {
        lines_.DocumentStarted(index, total, path);
    }

    void DocumentFinished(const DocumentResult& result) override {
        lines_.DocumentFinished(result);
        RecordedDocument document;
        document.path = result.path;
        // The runner runs the commands only on a document it opened.
        document.opened = commands_ > 0 && result.recorded.size() == commands_;
        if (document.opened) {
            // The records go into the file; the result keeps none.
            document.commands = result.recorded;
        } else {
            document.errors = result.errors;
        }
        // With a share of 1, 4 and 7, the runner's documents 0, 1 and 2 are stored as 1, 4 and 7
        // of the whole run. The bounds check of at() raises an exception if more documents finish
        // than the share holds.
        writer_.Add(share_.at(next_++), document);
    }

private:
    BatchObserver& lines_;
    ResultsWriter& writer_;
    std::vector<std::size_t> share_;
    std::size_t commands_;
    std::size_t next_ = 0;
};

// Keeps the share's order, on which ShardRecorder relies. The indexes are not checked, so they
// must come from the same list of files.
std::vector<std::string> Pick(const std::vector<std::string>& files, const std::vector<std::size_t>& share) {
    std::vector<std::string> picked;
    picked.reserve(share.size());
    for (const std::size_t index : share) {
        picked.push_back(files[index]);
    }
    return picked;
}

int RunShard(BatchRunner& runner, const BatchSequence& sequence, const BatchOptions& options,
             const InputFiles& inputs) {
    // Read without a test: RunAsShards calls this only when the options say that a shard is being
    // recorded.
    const ShardSpec shard = *options.shards.shard;
    ResultsHeader header;
    header.run = "batch";
    header.shard = shard;
    // The header describes the whole run, not this share: the count and the digest cover all input
    // files.
    header.inputs = inputs.files.size();
    header.inputsDigest = InputsDigest(inputs.files);
    header.inputErrors = inputs.errors;
    header.sequence = runner.Prepared(sequence.title);
    const std::vector<std::size_t> share = ShareOf(inputs.files.size(), shard);
    // Has to come before Run, since it is what makes the runner keep each command's records.
    runner.RecordInPlaceOfReports();

    BatchTotals totals;
    try {
        ResultsWriter writer(options.shards.results, header);
        {
            TerminalRun terminal(options.runScripts);
            DocumentLines lines(terminal.progress());
            ShardRecorder recorder(lines, writer, share, header.sequence.commands.size());
            std::signal(SIGINT, OnInterrupt);
            totals = runner.Run(Pick(inputs.files, share), recorder, terminal.monitor(), &CancelRequested());
            std::signal(SIGINT, SIG_DFL);
        }
        // Returns before Finish, so a stopped shard is not completed as if it had covered its
        // whole share.
        if (totals.cancelled) {
            return Fail(options.shards.results + ": not written, the shard was stopped");
        }
        writer.Finish(ScriptState().skipped);
    } catch (const sdk::HostError& error) {
        return Refuse(options.shards.results + ": cannot be written (" + error.what() + ")");
    }
    std::printf("%s\n", TerminalSafe(Summary(totals) + "; results: " + options.shards.results).c_str());
    // A failed document or a missing input gives a failing status even though the results have
    // been written.
    const bool failed = !inputs.errors.empty() || totals.failedDocuments > 0;
    return failed ? kExitFailure : kExitSuccess;
}

int RunAndMergeLocalShards(const ShardLaunch& launch, const LocalShardPlan& plan) {
    try {
        // Has to outlive the merge, because the shards' results files are in this folder.
        const ScratchFolder folder;
        MergeOptions merge;
        const std::optional<std::vector<fs::path>> shards =
            RunLocalShards(launch, plan.count, plan.readAhead, folder.path());
        // No value means the run was stopped, which is told apart from a Failure, caught below.
        if (!shards) {
            return Fail("the run was stopped before its shards were done; no report was written");
        }
        for (const fs::path& results : *shards) {
            merge.results.push_back(results.string());
        }
        return MergeResults(merge, false);
    } catch (const Failure& failure) {
        return Refuse(failure.what());
    }
}

}  // namespace

void DocumentLines::DocumentStarted(std::size_t index, std::size_t total, const std::string& path) {
    // The match count shown is that of the documents before this one, as matches_ grows only when
    // a document finishes.
    progress_.Show(static_cast<std::int64_t>(index), static_cast<std::int64_t>(total),
                   fs::path(path).filename().string(), Plural(matches_, "match", "matches"));
}

void DocumentLines::DocumentFinished(const DocumentResult& result) {
    matches_ += result.matches;
    // The line begins with the document, so the name that a message ends
    // with for the report is not said twice.
    for (const std::string& error : result.errors) {
        progress_.PrintLine(DocumentErrorLine(result.path, error));
    }
}

int SayBatchTotals(const BatchTotals& totals, bool inputsFailed) {
    std::printf("%s\n", TerminalSafe(Summary(totals)).c_str());
    // A cancelled run fails even when no document had an error, since part of its files was not
    // searched.
    const bool failed = inputsFailed || totals.failedDocuments > 0 || totals.cancelled;
    return failed ? kExitFailure : kExitSuccess;
}

std::optional<int> RunAsShards(const ShardOptions& shards, const std::vector<std::string>& files,
                               const ShardLaunch& launch, const std::function<int()>& runShard) {
    if (shards.Recording()) {
        return runShard();
    }
    // Zero jobs stands for "not given".
    const std::size_t jobs = shards.jobs > 0 ? shards.jobs : DefaultJobs();
    // A plan for a single shard is not launched; the empty result tells the caller to search in
    // this process.
    if (const LocalShardPlan plan = PlanLocalShards(jobs, files); plan.count > 1) {
        return RunAndMergeLocalShards(launch, plan);
    }
    return std::nullopt;
}

int RunBatch(const BatchOptions& options, const ShardLaunch& launch) {
    BatchSequence sequence;
    try {
        sequence = SequenceFor(options);
    } catch (const Failure& failure) {
        return Refuse(failure.what());
    }
    BatchRunner runner;
    runner.SetDocumentTimeLimit(options.documentTimeout);
    // The file passed along is the settings file, else the sequence file; it is empty when the
    // parameters came from search terms.
    if (!PrepareOrRefuse(runner, sequence,
                         !options.settingsFile.empty() ? options.settingsFile : options.sequenceFile)) {
        return kExitUsage;
    }
    // Saved as the commands keep their parameters, so that the sequence
    // runs the same however they were given here.
    if (!options.saveSequence.empty()) {
        // Done before the inputs are looked at, so the sequence is saved even if they turn out to
        // hold no PDF files.
        try {
            WriteSequenceFile(runner.Prepared(sequence.title), options.saveSequence);
        } catch (const sdk::HostError& error) {
            return Fail(options.saveSequence + ": cannot be written (" + error.what() + ")");
        }
        if (options.inputs.empty()) {
            return kExitSuccess;
        }
    }

    // A missing input does not stop the run; its error is kept and makes the exit status a failure
    // at the end.
    const InputFiles inputs = ExpandInputsSayingMissing(options.inputs);
    if (inputs.files.empty()) {
        return Fail("there are no PDF files to search");
    }
    // The lambda may capture by reference because RunAsShards calls it before returning and does
    // not keep it.
    if (const std::optional<int> status = RunAsShards(options.shards, inputs.files, launch, [&] {
            return RunShard(runner, sequence, options, inputs);
        })) {
        return *status;
    }

    BatchTotals totals;
    {
        TerminalRun terminal(options.runScripts);
        // The pages of the document at hand show beside the document's name.
        DocumentLines observer(terminal.progress());
        // The handler is in place only while documents run; before and after, Ctrl-C has its
        // default effect.
        std::signal(SIGINT, OnInterrupt);
        totals = runner.Run(inputs.files, observer, terminal.monitor(), &CancelRequested());
        std::signal(SIGINT, SIG_DFL);
    }
    return SayBatchTotals(totals, !inputs.errors.empty());
}

}  // namespace host
