// The HTML report of a rule-based run: a header block, the processing
// summary, a summary and the details of every rule, the files copied, the
// files without matches and the errors, all from one settings block.
#pragma once

#include <string>

#include "plugin/model/SearchSettings.h"

namespace lintel {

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
