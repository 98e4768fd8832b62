// A document's share of a run's results as a cabinet: the matches of each
// rule, the files the rules were applied to and copied, the action
// messages, the errors, the file without matches. Runs over parts of the
// inputs leave one record a document; adding the records in the inputs'
// order to a fresh block gives the block one run over all of them gathers,
// which the report and CSV writers then write as they always do.
//
//   { "Documents": 1,
//     "Errors": { "0": "…" }, "ActionMessages": { … }, "FilesWithoutMatches": { … },
//     "Rules": { "2": { "Matches": { "0": { "Page": 0, "Text": "…", "File": "…",
//                                           "Left": 0, "Top": 0, "Right": 0, "Bottom": 0 } },
//                       "Applied": { … }, "Copied": { … } } },
//     "NoMatchRule": { "Applied": { … }, "Copied": { … } } }
//
// Rules without results are left out; rects are the host's fixed numbers.
#pragma once

#include "plugin/host/HostCabinet.h"
#include "plugin/model/SearchSettings.h"

namespace lintel {

// Moves the results the block gathered into record, leaving the block with
// its rules and options and no results, ready for the next document.
void MoveResultsIntoRecord(CSearchSettings& settings, const CCabinetRef& record);

// Adds the record's results to the block, after those it holds. False, and
// the block unchanged, when the record does not fit the block: a rule it
// names that the block does not have.
[[nodiscard]] bool AddRecordedResults(const CCabinetRef& record, CSearchSettings& settings);

// Whether the record holds an error (the document went wrong).
[[nodiscard]] bool RecordHasErrors(const CCabinetRef& record);

}  // namespace lintel
