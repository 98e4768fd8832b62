#include "platform/host/batch/MergeRun.h"

#include <cstdio>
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

}  // namespace

MergeOptions ParseMergeOptions(const std::vector<std::string>& arguments) {
    static constexpr OptionSpec kSpecs[] = {{"report", 'o', true}};
    const ParsedArguments parsed = ParseOptions(arguments, kSpecs);
    MergeOptions options;
    for (const GivenOption& option : parsed.options) {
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
        for (const std::string& file : options.results) {
            shards.push_back(ReadResultsFile(file));
        }
        documents = JoinShards(shards, options.results);
        for (const ResultsFile& shard : shards) {
            ScriptState().skipped += shard.scriptsSkipped;
        }
        ResultsHeader& header = shards.front().header;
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
        const bool inputsFailed = !header.inputErrors.empty();
        if (header.run == "search") {
            DocumentResult result;
            {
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
