// The module's pictures live in a static library, whose resources Qt finds
// only once they are registered; the dialogs call this before using them.
#pragma once

namespace lintel {

void RegisterResources();

}  // namespace lintel
