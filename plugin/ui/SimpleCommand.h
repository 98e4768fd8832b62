// "Search PDF Files...": search terms typed one per line become one rule
// each, the input files are chosen, the run is made and its matches are
// listed in the results dialog; no report is written. And the user guide,
// which the introduction before the first search offers.
#pragma once

#include <string>

#include "plugin/model/SearchSettings.h"

namespace lintel {

class CSimpleCommand {
public:
    // One run of the command on the module's simple-command block.
    void Run(CSearchSettings& settings);

    // The terms as last accepted, lines ended by CR LF; empty until the
    // first run, which starts from the block's rules.
    const std::u16string& Terms() const { return terms_; }

private:
    std::u16string terms_;
};

// The command of the module's menu item, alive as long as the module.
CSimpleCommand& TheSimpleCommand();

// The menu item's procedure.
void RunSimpleCommand(void* data);

// Opens LintelGuide.pdf, beside the module, in the host's window; false,
// saying nothing, when it is not there.
bool OpenUserGuide();
// The menu item's procedure.
void OpenUserGuideItem(void* data);

}  // namespace lintel
