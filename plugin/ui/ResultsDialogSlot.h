// The module's one results dialog: opened at the end of a search command,
// destroyed by the next command or when the module unloads. The dialog reads
// the run's settings block for as long as it is open, so the block either
// outlives the module's commands (the simple command's) or is held here
// with the dialog and released with it (the rules command's).
#pragma once

#include <memory>
#include <string>

#include "plugin/model/SearchSettings.h"

namespace lintel {

class CDlgSearchResultsAction;

// Opens the results of a run over the host's window. settings must outlive
// the dialog.
void OpenResultsDialog(CSearchSettings& settings, const std::string& reportPath, const std::string& csvPath);
// The same for a block made for one run, kept until the dialog goes.
void OpenResultsDialog(std::unique_ptr<CSearchSettings> settings, const std::string& reportPath,
                       const std::string& csvPath);
// Destroys the open results dialog, if any, and releases a block it held.
void CloseResultsDialog();
// The open results dialog, or null.
CDlgSearchResultsAction* CurrentResultsDialog();

}  // namespace lintel
