// "lintel merge": the results files of a run's shards replayed, in the
// order of the inputs, through the commands that recorded them, which
// write the report and the CSV file one run over all the inputs writes.
#pragma once

#include <string>
#include <vector>

namespace host {

struct MergeOptions {
    // Empty: the report the run named.
    std::string report;
    std::vector<std::string> results;
};

// The arguments after "merge"; raises UsageError.
[[nodiscard]] MergeOptions ParseMergeOptions(const std::vector<std::string>& arguments);

// Merges once the plug-ins are loaded; the program's exit status, which is
// the run's: 2 when the files cannot be merged (not results files,
// damaged, unfinished, or not the shards of one run), and then no report is
// touched. sayInputErrors: the inputs the run could not expand are said
// again (a merge on its own), or not (the run that said them merges).
int MergeResults(const MergeOptions& options, bool sayInputErrors);

}  // namespace host
