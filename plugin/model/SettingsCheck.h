// Checks a stored settings block before it is read: a value of the wrong
// type or a count that means nothing would otherwise be read as a default
// and the run would quietly do something else than the user wrote.
#pragma once

#include <string>
#include <vector>

#include "plugin/host/HostCabinet.h"

namespace lintel {

// One line per problem, naming the key; empty when the block reads as written.
[[nodiscard]] std::vector<std::string> CheckSettingsCabinet(const CCabinetRef& cabinet);

}  // namespace lintel
