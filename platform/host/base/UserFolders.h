// Where the current user's folders are, as the desktop's conventions (the
// XDG base directories and user directories) say.
#pragma once

#include <optional>
#include <string>

#include "platform/sdk/HostTypes.h"

namespace host {

// Application data: $XDG_CONFIG_HOME, else $HOME/.config.
// Documents: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of
// user-dirs.dirs in the application-data folder, else $HOME/Documents.
// Only absolute paths count, with a leading "$HOME" replaced by the home
// folder; nothing else in them is expanded. Nothing when the environment
// does not lead to an absolute path. No separator at the end.
std::optional<std::string> UserFolderPath(sdk::UserFolder folder);

// The folder's path after creating whatever is missing of it; raises
// sdk::HostError when it cannot be found or created.
std::string ProvideUserFolder(sdk::UserFolder folder, bool create);

}  // namespace host
