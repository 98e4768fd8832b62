/*
 * Takes a search from its command line to its exit status. ParseSearchOptions turns the arguments
 * into SearchOptions, SearchParameters turns those into the command's cabinet, and RunSearch
 * prepares a sequence of that one command, expands the inputs and runs it. RunAsShards decides
 * between the shard paths and a plain run in this process; RunShard is handed to it as the way to
 * run one shard. A plain run ends in SaySearchResult, whereas a shard writes a results file and
 * prints its own summary.
 */
#include "platform/host/batch/SearchRun.h"

#include <cstdio>
#include <iterator>
#include <memory>
#include <variant>

#include "platform/host/base/Files.h"
#include "platform/host/base/Host.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/batch/BatchRun.h"
#include "platform/host/batch/InputFiles.h"
#include "platform/host/batch/ResultsFile.h"
#include "platform/host/batch/RunMessages.h"
#include "platform/host/batch/TerminalRun.h"
#include "platform/host/batch/TerminalText.h"
#include "platform/sdk/CommandCabinets.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

// A run's errors, one line each on standard error.
void SayErrors(const DocumentResult& result) {
    for (const std::string& error : result.errors) {
        std::fprintf(stderr, "%s\n", TerminalSafe(ErrorLine(error)).c_str());
    }
}

// The counts of the summary line; the reports are the caller's to add.
BatchTotals TotalsOf(const DocumentResult& result) {
    BatchTotals totals;
    totals.documents = result.documents;
    totals.matches = result.matches;
    totals.failedDocuments = result.documentsWithErrors;
    return totals;
}

void SetReportMode(Cabinet& cabinet, ReportMode mode, std::string_view append, std::string_view overwrite) {
    cabinet.Put(append, mode == ReportMode::Append);
    cabinet.Put(overwrite, mode == ReportMode::Overwrite);
}

}  // namespace

// Own options and the shared ones are parsed as one list, and option.spec is the position in that
// list. The checks that need several options at once come after the loop, so the order on the
// command line does not matter to them.
SearchOptions ParseSearchOptions(const std::vector<std::string>& arguments) {
    // Has to stay in the order of kOwn, since the switch compares these values with positions in
    // it. kOwnCount is the position of the first shared option.
    enum Own : std::size_t { kSettings, kReport, kAppend, kOverwrite, kNoScripts, kOwnCount };
    static constexpr OptionSpec kOwn[] = {
        {"settings", 's', true}, {"report", 'o', true},    {"append", 'a', false},
        {"overwrite", 0, false}, {"no-scripts", 0, false},
    };
    std::vector<OptionSpec> specs(std::begin(kOwn), std::end(kOwn));
    specs.insert(specs.end(), std::begin(kTermsOptionSpecs), std::end(kTermsOptionSpecs));
    specs.insert(specs.end(), std::begin(kCacheOptionSpecs), std::end(kCacheOptionSpecs));
    specs.insert(specs.end(), std::begin(kShardOptionSpecs), std::end(kShardOptionSpecs));
    const ParsedArguments parsed = ParseOptions(arguments, specs);

    SearchOptions options;
    for (const GivenOption& option : parsed.options) {
        switch (option.spec) {
            case kSettings:
                if (!options.settingsFile.empty()) {
                    throw UsageError(option.name + " is given twice");
                }
                options.settingsFile = option.value;
                break;
            case kReport:
                if (!options.report.empty()) {
                    throw UsageError(option.name + " is given twice");
                }
                options.report = option.value;
                break;
            case kAppend:
            case kOverwrite: {
                const ReportMode mode = option.spec == kAppend ? ReportMode::Append : ReportMode::Overwrite;
                // Repeating the same mode is accepted; only the change from one to the other is
                // refused.
                if (options.reportMode != ReportMode::Default && options.reportMode != mode) {
                    throw UsageError("--append and --overwrite do not go together");
                }
                options.reportMode = mode;
                break;
            }
            case kNoScripts:
                options.runScripts = false;
                break;
            default:
                // With five own options, position 5 becomes 0, the first of kTermsOptionSpecs. The
                // index goes on through the cache and shard options in the order they were
                // inserted above.
                TakeSearchOption(option.spec - kOwnCount, option, options.terms, options.cache,
                                 options.shards);
        }
    }
    CheckCacheOptions(options.cache);
    CheckShardOptions(options.shards);
    options.inputs = parsed.operands;
    // The first comparison is true when settings and terms are both given or both absent: with
    // both it is false == false, with neither true == true. The second part refuses terms given in
    // both of their own forms.
    if (options.settingsFile.empty() == !options.terms.Given() ||
        (!options.terms.terms.empty() && !options.terms.termsFile.empty())) {
        throw UsageError("search needs exactly one of --settings, --terms and --terms-file");
    }
    // Past the check above, this can only be a run with a settings file, whose rules such options
    // would not reach.
    if (options.terms.termOptionGiven && !options.terms.Given()) {
        throw UsageError("--regexp, --no-regexp, --match-case and --whole-words go with search terms");
    }
    if (options.inputs.empty()) {
        throw UsageError("search needs at least one PDF file or folder");
    }
    return options;
}

// The two sources keep the report mode in different places: a settings file's block has it at the
// top level under its own key names, while terms have it in the cabinet nested under kTermsKey.
Cabinet SearchParameters(const SearchOptions& options) {
    const std::string report = options.report.empty() ? std::string() : AbsolutePath(options.report);
    if (!options.settingsFile.empty()) {
        Cabinet params = SettingsFileParameters(options.settingsFile);
        // Without --report the settings file's own report entries stay untouched. With it,
        // CreateReport is switched on too, so that a file that asks for no report still gets the
        // one named here.
        if (!report.empty()) {
            params.Put("ReportFile", Utf8ToUtf16(report));
            params.Put("CreateReport", true);
        }
        // Default must not be written here: SetReportMode would put false under both keys and so
        // override the mode the file chose.
        if (options.reportMode != ReportMode::Default) {
            SetReportMode(params, options.reportMode, "AppendReport", "OverwriteReport");
        }
        return params;
    }
    Cabinet params = TermsParameters(TermsOf(options.terms), options.terms.termOptions, report);
    // Relies on TermsParameters having put a cabinet under kTermsKey. Here Default is written as
    // well, as false for both flags.
    auto* terms = params.Get<std::unique_ptr<Cabinet>>(sdk::kTermsKey);
    SetReportMode(**terms, options.reportMode, sdk::terms::kAppendReport, sdk::terms::kOverwriteReport);
    return params;
}

namespace {

// Records each input's results, in the order of the shard's share, in the
// results file; no report.
int RunShard(BatchRunner& runner, const BatchSequence& sequence, const SearchOptions& options,
             const InputFiles& inputs) {
    const ShardSpec shard = *options.shards.shard;
    ResultsHeader header;
    header.run = "search";
    header.shard = shard;
    header.inputs = inputs.files.size();
    header.inputsDigest = InputsDigest(inputs.files);
    header.inputErrors = inputs.errors;
    header.sequence = runner.Prepared(sequence.title);
    // Positions in the whole list, kept beside files so that each result can be recorded under its
    // place in the run and not its place in the shard.
    const std::vector<std::size_t> share = ShareOf(inputs.files.size(), shard);
    std::vector<std::string> files;
    for (const std::size_t index : share) {
        files.push_back(inputs.files[index]);
    }
    // Has to come before RunAtOnce, whose result is then expected to hold recorded entries.
    runner.RecordInPlaceOfReports();
    DocumentResult result;
    try {
        ResultsWriter writer(options.shards.results, header);
        {
            // The inner scope ends the TerminalRun before an error or the summary is printed.
            const TerminalRun terminal(options.runScripts);
            result = runner.RunAtOnce(files, terminal.monitor());
        }
        const std::shared_ptr<Cabinet> records =
            result.recorded.size() == 1 ? result.recorded.front().records : nullptr;
        // Records are matched to files by position alone, so a count that differs, as after a run
        // that stopped early, would credit results to the wrong documents. Finish is not called in
        // that case.
        if (records == nullptr || records->size() != files.size()) {
            for (const std::string& error : result.errors) {
                std::fprintf(stderr, "%s\n", TerminalSafe(ErrorLine(error)).c_str());
            }
            return Fail(options.shards.results + ": not written, the shard did not search every document");
        }
        for (std::size_t at = 0; at < files.size(); ++at) {
            RecordedDocument document;
            document.path = files[at];
            CommandRecords command;
            auto one = std::make_shared<Cabinet>();
            // A document without a record still gets an entry, with an empty cabinet, so each file
            // of the share appears in the results.
            if (auto* record = records->Get<std::unique_ptr<Cabinet>>(records->at(at).key);
                record != nullptr && *record != nullptr) {
                // The record is moved out of the run's cabinet and becomes the single entry "0" of
                // a cabinet for this document alone.
                one->Put("0", std::move(*record));
            }
            command.records = std::move(one);
            document.commands.push_back(std::move(command));
            // For shard 2/3 of 7 inputs the share is 1 and 4, so the second file is added under 4.
            writer.Add(share[at], document);
        }
        writer.Finish(ScriptState().skipped);
    } catch (const sdk::HostError& error) {
        return Refuse(options.shards.results + ": cannot be written (" + error.what() + ")");
    }
    SayErrors(result);
    std::printf("%s\n",
                TerminalSafe(Summary(TotalsOf(result)) + "; results: " + options.shards.results).c_str());
    // An input that was missing or a document that failed makes the status a failure although the
    // results file is complete.
    const bool failed = !inputs.errors.empty() || !result.errors.empty();
    return failed ? kExitFailure : kExitSuccess;
}

}  // namespace

// inputsFailed carries what the result cannot know: inputs that were reported missing before the
// search began. Either kind of failure gives kExitFailure, even when other documents were
// searched.
int SaySearchResult(const DocumentResult& result, bool inputsFailed) {
    SayErrors(result);
    BatchTotals totals = TotalsOf(result);
    totals.reports = result.reports;
    std::printf("%s\n", TerminalSafe(Summary(totals)).c_str());
    const bool failed = inputsFailed || !result.errors.empty();
    return failed ? kExitFailure : kExitSuccess;
}

// Parameters and preparation come first, so a bad setting is refused with kExitUsage before any
// folder is expanded. Inputs that are missing do not stop the run as long as one file is left.
int RunSearch(const SearchOptions& options, const ShardLaunch& launch) {
    BatchSequence sequence;
    sequence.title = "Search Files";
    try {
        sequence.commands.push_back({sdk::commands::kSearchFiles, SearchParameters(options)});
    } catch (const Failure& failure) {
        return Refuse(failure.what());
    }
    BatchRunner runner;
    if (!PrepareOrRefuse(runner, sequence, options.settingsFile)) {
        return kExitUsage;
    }
    const InputFiles inputs = ExpandInputsSayingMissing(options.inputs);
    if (inputs.files.empty()) {
        return Fail("there are no PDF files to search");
    }
    // A status means the run was handled as shards and is over; an empty optional means it is to
    // be done here. The lambda holds references to locals, which outlive this call.
    if (const std::optional<int> status = RunAsShards(options.shards, inputs.files, launch, [&] {
            return RunShard(runner, sequence, options, inputs);
        })) {
        return *status;
    }

    DocumentResult result;
    {
        // Ends with this block, before SaySearchResult writes to the terminal.
        const TerminalRun terminal(options.runScripts);
        result = runner.RunAtOnce(inputs.files, terminal.monitor());
    }
    return SaySearchResult(result, !inputs.errors.empty());
}

}  // namespace host
