/*
 * Turns the results files of a run's shards back into the outcome of one run. The files are read
 * in parallel, checked against one another and joined into documents in input order, and a
 * BatchRunner then replays these through the sequence kept in the first file's header. That one
 * header can speak for the others because joining refuses files whose headers differ in more than
 * the shard's own number. Reading and joining come before the runner is prepared, so unusable
 * files end in a refusal before a command is replayed.
 */
#include "platform/host/batch/MergeRun.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/host/base/Files.h"
#include "platform/host/base/Host.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/batch/BatchRun.h"
#include "platform/host/batch/OptionParser.h"
#include "platform/host/batch/ResultsFile.h"
#include "platform/host/batch/RunMessages.h"
#include "platform/host/batch/SearchRun.h"
#include "platform/host/batch/TerminalRun.h"

namespace host {
namespace {

// The report every command of the sequence is to write, in place of the
// one the run named.
void NameReport(BatchSequence& sequence, const std::string& report) {
    const std::u16string path = Utf8ToUtf16(AbsolutePath(report));
    for (SequenceCommand& command : sequence.commands) {
        command.params.Put("ReportFile", path);
        command.params.Put("CreateReport", true);
    }
}

// Reads the results files, several at once on as many threads as there are
// processors: reading is most of a merge's work. A file that cannot be read
// or is unsound raises its Failure, the first such file in the order given.
std::vector<ResultsFile> ReadResultsFiles(const std::vector<std::string>& files) {
    // Both lists have a slot per file, so threads write to different elements and need no lock;
    // the atomic counter hands an index to one thread.
    std::vector<std::optional<ResultsFile>> read(files.size());
    std::vector<std::exception_ptr> failures(files.size());
    std::atomic<std::size_t> next = 0;
    const auto readFiles = [&] {
        for (std::size_t index = next++; index < files.size(); index = next++) {
            try {
                read[index] = ReadResultsFile(files[index]);
            } catch (...) {
                // An exception that left a thread's function would end the program, so it is kept
                // here and raised again on the calling thread.
                failures[index] = std::current_exception();
            }
        }
    };
    {
        // The calling thread reads too, hence one helper fewer: 5 files on 8 processors give
        // min(5, 8) - 1 = 4 helpers. There must be at least one file, or the subtraction wraps
        // around.
        const std::size_t helpers =
            std::min<std::size_t>(files.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
        // Leaving this block joins the threads, so both lists are complete before the loop below
        // looks at them.
        std::vector<std::jthread> threads;
        for (std::size_t count = 0; count < helpers; ++count) {
            try {
                threads.emplace_back(readFiles);
            } catch (const std::system_error&) {
                break;  // no more threads to be had: those there are read the rest
            }
        }
        readFiles();
    }
    std::vector<ResultsFile> results;
    results.reserve(files.size());
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (failures[index]) {
            std::rethrow_exception(failures[index]);
        }
        results.push_back(std::move(*read[index]));
    }
    return results;
}

}  // namespace

MergeOptions ParseMergeOptions(const std::vector<std::string>& arguments) {
    static constexpr OptionSpec kSpecs[] = {{"report", 'o', true}};
    const ParsedArguments parsed = ParseOptions(arguments, kSpecs);
    MergeOptions options;
    for (const GivenOption& option : parsed.options) {
        // The one spec is the report, so whatever was parsed is a report option. An empty value is
        // refused below, which lets a filled report mean that the option came before.
        if (!options.report.empty()) {
            throw UsageError(option.name + " is given twice");
        }
        if (option.value.empty()) {
            throw UsageError(option.name + " needs a file");
        }
        options.report = option.value;
    }
    options.results = parsed.operands;
    if (options.results.empty()) {
        throw UsageError("merge needs the results files of a run's shards");
    }
    return options;
}

int MergeResults(const MergeOptions& options, bool sayInputErrors) {
    std::vector<ResultsFile> shards;
    std::vector<RecordedDocument> documents;
    try {
        shards = ReadResultsFiles(options.results);
        // Moves the documents out of shards but leaves the headers, which are still used below.
        documents = JoinShards(shards, options.results);
        for (const ResultsFile& shard : shards) {
            ScriptState().skipped += shard.scriptsSkipped;
        }
        ResultsHeader& header = shards.front().header;
        // The sequence is changed after JoinShards has compared it with those of the other shards;
        // done earlier, the first file would seem to belong to another run.
        if (!options.report.empty()) {
            NameReport(header.sequence, options.report);
        }
        if (sayInputErrors) {
            for (const std::string& error : header.inputErrors) {
                Fail(error);
            }
        }
        BatchRunner runner;
        if (!PrepareOrRefuse(runner, header.sequence, options.results.front())) {
            return kExitUsage;
        }
        // Taken from the header whatever sayInputErrors says, so the closing result accounts for
        // failed inputs even when they are not said again.
        const bool inputsFailed = !header.inputErrors.empty();
        if (header.run == "search") {
            DocumentResult result;
            {
                // The inner scope ends the TerminalRun before the result is said; the batch branch
                // below does the same.
                const TerminalRun terminal(false);
                result = runner.ReplayAtOnce(documents);
            }
            return SaySearchResult(result, inputsFailed);
        }
        BatchTotals totals;
        {
            TerminalRun terminal(false);
            DocumentLines observer(terminal.progress());
            totals = runner.Replay(documents, observer);
        }
        return SayBatchTotals(totals, inputsFailed);
    } catch (const Failure& failure) {
        return Refuse(failure.what());
    }
}

}  // namespace host
