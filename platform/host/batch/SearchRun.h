// "lintel search": the rules over all the inputs in one run, one report
// with the run's totals, through the plug-in's command for that.
#pragma once

#include <string>
#include <vector>

#include "platform/host/batch/BatchOptions.h"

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
    std::vector<std::string> inputs;
};

// The arguments after "search"; raises UsageError as ParseBatchOptions does.
[[nodiscard]] SearchOptions ParseSearchOptions(const std::vector<std::string>& arguments);

// The parameters of the plug-in's command: the settings file's block or the
// terms, with the report and its mode. Raises Failure as SequenceFor does.
[[nodiscard]] Cabinet SearchParameters(const SearchOptions& options);

// Runs the search once the plug-ins are loaded; the program's exit status.
int RunSearch(const SearchOptions& options);

}  // namespace host
