// The HTML report of a rule-based run: a header block, the processing
// summary, a summary and the details of every rule, the files copied, the
// files without matches and the errors, all from one settings block.
#pragma once

#include <optional>
#include <string>

#include "plugin/model/SearchSettings.h"

namespace lintel {

// The files one report goes to: the report and, when asked, its CSV file.
struct CReportTargets {
    std::string report;
    std::string csv;
};

struct CReportResult {
    // The files chosen; the report empty when none is asked for.
    CReportTargets targets;
    // Empty when written; otherwise one line naming the file and the reason.
    // Then neither file has changed.
    std::string failure;
};

// Writes the report the block asks for and its CSV file, both or neither as
// far as the file system allows: the CSV rows are added first and cut back
// when the report fails. While it writes, the report and the CSV file are
// locked; a run that finds them locked waits and says so once. With
// continuing, the section and the rows are appended to the files an earlier
// document of the same run chose, whatever the block's report mode.
[[nodiscard]] CReportResult WriteReportFiles(const CSearchSettings& settings,
                                             const std::optional<CReportTargets>& continuing = std::nullopt);

// Why a report cannot be appended to the file at reportPath: nothing when
// the file is missing, empty or a report of this system; otherwise one line
// naming the path and the reason. A file that is not one of ours is never
// changed.
std::optional<std::string> WhyReportCannotBeAppended(const std::string& reportPath);
// The same, checked under the report's lock, as a run checks before any
// document: another run appending to the report leaves it unfinished while
// it holds the lock. Not for a run that holds the lock itself.
std::optional<std::string> WhyLockedReportCannotBeAppended(const std::string& reportPath);

// Writes the report the block asks for, and the CSV file beside it when it
// asks for one. reportPath gives back the file chosen (".htm" added unless
// the name ends in it; a numbered name when an existing file may be neither
// replaced nor appended to), empty when no report is asked for. False when
// the report could not be written: then an earlier file at that path is as
// it was.
bool WriteReport(const CSearchSettings& settings, std::string& reportPath);

// The file a report for the block goes to; empty when none is asked for.
std::string ReportPathFor(const CSearchSettings& settings);

}  // namespace lintel
