// The module's pictures (plugin/resources, compiled in by rcc) live in a
// static library, whose resources Qt finds only once they are registered;
// the dialogs call this before using them.
#pragma once

namespace lintel {

void RegisterResources();

}  // namespace lintel
