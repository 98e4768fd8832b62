// "Process Files Based On Text Search Rules...": the rules dialog on the
// rules the user keeps between runs, then the input files, the run with its
// progress dialog, and the report. And the check every menu command makes
// before it starts.
#pragma once

namespace lintel {

// False when a command may not start now: a modal window of the host is
// open (nothing said), or the host is too old (said). When the module's
// settings cannot be saved, the user is told so and the command goes on.
bool CheckCommandPreconditions();

// The menu item's procedure.
void RunRulesCommand(void* data);

}  // namespace lintel
