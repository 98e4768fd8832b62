// A command's settings dialog shown for a sequence being edited: a command of
// that name is made for the dialog alone, holding the parameters the
// sequence keeps, and what the dialog leaves in it is taken back.
#pragma once

#include <optional>
#include <string_view>

#include "platform/host/cabinet/Cabinet.h"

namespace host {

// The parameters as the user left them in the settings dialog of the command
// named name, opened on params; nothing when the user cancelled. Raises
// Failure when no command has that name or its dialog failed.
[[nodiscard]] std::optional<Cabinet> ShowCommandDialog(std::string_view name, const Cabinet& params);

}  // namespace host
