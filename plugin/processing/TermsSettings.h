// Search terms a host hands a batch command in place of its settings (the
// "Terms" form of its parameters, platform/sdk/CommandCabinets.h), made into
// a settings block the way the terms dialog makes one.
#pragma once

#include "plugin/host/HostCabinet.h"
#include "plugin/model/SearchSettings.h"

namespace lintel {

// A new block's options, the template taking the term options, one rule per
// line of each term made by BuildRulesFromTerms, and the report asked for.
CSearchSettings SettingsFromTerms(const CCabinetRef& terms);

// The parameters a command keeps when it is handed params: the block the
// terms give when params hold terms, otherwise a copy of params as they are
// (a settings block, from a dialog or a settings file). May raise.
CCabinet SettingsParams(const CCabinetRef& params);

}  // namespace lintel
