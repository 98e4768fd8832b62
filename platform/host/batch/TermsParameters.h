// Parameters for the search commands from search terms on the command line:
// the terms and their options in the "Terms" form every batch command takes
// (platform/sdk/CommandCabinets.h). The command makes its own rules of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/cabinet/Cabinet.h"

namespace host {

struct TermOptions {
    bool regularExpressions = true;
    bool matchCase = false;
    bool wholeWords = false;
};

// The command that searches for terms ("Search Report"). Its settings
// dialog always turns appending and the report on.
inline constexpr std::string_view kTermsCommandName = "ZOLT_LintelText";

// The text of a terms file as UTF-8: a UTF-8 byte-order mark is dropped,
// UTF-16 with its byte-order mark (either byte order) is converted, and
// anything else is taken as UTF-8 already.
[[nodiscard]] std::string TermsFileText(std::string_view bytes);

// Terms one per line of text; empty lines give none and white space at a
// line's end is dropped.
[[nodiscard]] std::vector<std::string> SplitTerms(const std::string& text);

// Parameters holding the terms with their options and, when reportFile is
// not empty, the report to write.
[[nodiscard]] Cabinet TermsParameters(const std::vector<std::string>& terms, const TermOptions& options,
                                      const std::string& reportFile);

}  // namespace host
