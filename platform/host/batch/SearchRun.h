// "lintel search": the rules over all the inputs in one run, one report
// with the run's totals, through the plug-in's command for that.
#pragma once

#include <string>
#include <vector>

#include "platform/host/batch/BatchOptions.h"
#include "platform/host/batch/BatchSequence.h"
#include "platform/host/batch/LocalShards.h"
#include "platform/host/batch/Shards.h"

namespace host {

enum class ReportMode {
    // As the settings file says; a new, uniquely named report for terms.
    Default,
    Append,
    Overwrite,
};

struct SearchOptions {
    std::string settingsFile;
    TermsSource terms;
    std::string report;
    ReportMode reportMode = ReportMode::Default;
    bool runScripts = true;
    CacheOptions cache;
    ShardOptions shards;
    std::vector<std::string> inputs;
};

// The arguments after "search"; raises UsageError as ParseBatchOptions does.
[[nodiscard]] SearchOptions ParseSearchOptions(const std::vector<std::string>& arguments);

// The parameters of the plug-in's command: the settings file's block or the
// terms, with the report and its mode. Raises Failure as SequenceFor does.
[[nodiscard]] Cabinet SearchParameters(const SearchOptions& options);

// Runs the search once the plug-ins are loaded: one run, one shard of a run
// (recording its results) or local shards merged; the program's exit
// status. launch repeats the command line for local shards.
int RunSearch(const SearchOptions& options, const ShardLaunch& launch);

// Prints the errors and the summary line of a search; its exit status.
int SaySearchResult(const DocumentResult& result, bool inputsFailed);

}  // namespace host
