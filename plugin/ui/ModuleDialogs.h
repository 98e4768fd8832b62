// Puts the dialogs into the module: the procedures of its menu items and the
// progress dialog of runs while the host's window is up. Called once, before
// the host loads the module.
#pragma once

#include "plugin/model/SearchSettings.h"

namespace lintel {

void InstallDialogs();

// The settings dialog of the batch command "Search and Copy Files": the
// rules dialog on its settings; true when the user accepted them.
bool EditRulesOfBatchCommand(CSearchSettings& settings);

// The settings dialog of the batch command "Search Report": the terms
// dialog on the block's rules and rule template, then the report file;
// false when the terms were cancelled.
bool EditTermsOfBatchCommand(CSearchSettings& settings);

// The menu items' procedures that only show something.
void ShowHelp(void* data);
void ShowAbout(void* data);

}  // namespace lintel
