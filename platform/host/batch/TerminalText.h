// Text from outside (file names, messages of scripts and plug-ins) made
// safe to print on a terminal: control characters, C1 controls and bytes
// that are not UTF-8 are written as escapes (\x1b, \u009b, \xff), so no name
// can move the cursor, change colours or forge a line of output.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Keeps line feeds and tabs: for text that may span lines.
std::string TerminalSafe(std::string_view text);
// Escapes line ends too (\n, \r): for a name inside one line.
std::string OneLine(std::string_view text);

}  // namespace host
