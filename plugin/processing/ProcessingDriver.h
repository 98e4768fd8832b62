// One search run over a list of PDF files and folders: every document is
// searched with all rules, the rules act on what they matched, and the run
// statistics of the settings block fill up for the report.
#pragma once

#include <string>
#include <vector>

#include "plugin/engine/AcrobatDoc.h"
#include "plugin/engine/SearchResults.h"
#include "plugin/host/HostProgressMonitor.h"
#include "plugin/model/SearchSettings.h"

namespace lintel {

// Told about each file of a run over an input list once it is done with.
class CInputListObserver {
public:
    virtual ~CInputListObserver() = default;
    // opened is false when the file is missing or could not be opened.
    virtual void FileDone(const std::string& path, bool opened) = 0;

protected:
    CInputListObserver() = default;
    CInputListObserver(const CInputListObserver&) = default;
    CInputListObserver& operator=(const CInputListObserver&) = default;
};

// Runs over the input list in order, expanding folders into the PDF files
// below them. The monitor sees one step per file and is asked once per file,
// before it is opened, whether to stop. Files that are missing or cannot be
// opened are skipped silently.
void ProcessInputList(CSearchSettings& settings, const std::vector<std::string>& inputs,
                      CProgressMonitorWrapper& monitor);
// The same, telling observer about every file.
void ProcessInputList(CSearchSettings& settings, const std::vector<std::string>& inputs,
                      CProgressMonitorWrapper& monitor, CInputListObserver& observer);
// The same, reporting to the run's monitor (RunMonitor.h).
void ProcessInputList(CSearchSettings& settings, const std::vector<std::string>& inputs);

// Appends to files every file below folder whose name ends in "." plus
// extension (in any letter case), leaving out names that begin with "." and
// paths already listed. Subfolders follow the files of their folder, each
// visited once even when symbolic links lead back to it.
void ScanFolder(const std::string& folder, const std::string& extension, std::vector<std::string>& files,
                bool recursive);

// Opens the file, processes the document and closes it; false when the file
// does not exist or cannot be opened.
bool ProcessFile(CSearchSettings& settings, const std::string& path);

// Searches an open document, records the statistics and log entries and
// applies the rule actions and the file script. Returns the search's outcome.
bool ProcessDocument(CSearchSettings& settings, CAcrobatDoc& document);
// The same, adding every record the search appends to results as a row, in
// the order found.
bool ProcessDocument(CSearchSettings& settings, CAcrobatDoc& document, CSearchResults& results);

}  // namespace lintel
