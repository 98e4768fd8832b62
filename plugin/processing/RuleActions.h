// What the rules do to a document once it has been searched: run their
// script on it through the host's JavaScript command, and copy its file
// into a folder under a new name. Each action leaves its trace in the run
// statistics (the rule's FilesApplied and FilesCopied, the block's Errors
// and ActionMessages) and in the processing log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/engine/AcrobatDoc.h"
#include "plugin/model/SearchSettings.h"
#include "plugin/model/TextSearchRule.h"

namespace lintel {

// The command status that means the script ran to its end.
inline constexpr std::int16_t kScriptDone = 2;
// The status of a script that could not run (host error, no command).
inline constexpr std::int16_t kScriptFailed = 4;

// Every rule with an action that found something in the document at path
// acts on it, in list order, until one with StopSearchOnMatch has acted.
// Returns true.
bool ApplyMatchingRuleActions(CSearchSettings& settings, const CAcrobatDoc& document,
                              const std::string& path);

// The rule's script, then its copy; a failed script does not stop the copy.
// Does nothing without a document. Returns true.
bool ApplyRuleActions(CSearchSettings& settings, CTextSearchRule& rule, const CAcrobatDoc& document,
                      const std::string& path);

// Runs a script on the document through the host's JavaScript command and
// gives the command's status: the script from 8-bit text (UTF-8), or from
// UTF-16 text.
std::int16_t RunRuleScript(const CAcrobatDoc& document, const std::string& script);
std::int16_t RunFileScript(const CAcrobatDoc& document, std::u16string_view script);

// Text that reads back as itself between single quotes in a script: quotes,
// backslashes and line ends escaped, and "<" too, so that nothing in it can
// end the literal, the line, or a surrounding <script> element.
std::string EscapeJavaScriptString(std::string_view text);

// The script a rule runs: originalFileName defined as the document's base
// name, followed directly by the rule's own code.
std::string BuildRuleScript(std::string_view baseName, std::u16string_view actionCode);

// Where the rule copies the document at path: the folder, the prefix, the
// base name, the suffix and ".pdf".
std::string CopyDestination(const CTextSearchRule& rule, std::string_view path);

// Copies source into a new file at destination or, when something is there
// already, at the first free numbered name "stem (n).pdf". Nothing there is
// replaced and no symbolic link is followed. The path written; nothing when
// the copy failed, which leaves no partial file behind.
std::optional<std::string> CopyToNewFile(const std::string& source, const std::string& destination);

}  // namespace lintel
