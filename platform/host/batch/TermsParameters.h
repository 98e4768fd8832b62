// Parameters for the search commands built from search terms on the command
// line, in the form the commands keep their settings: one rule per term,
// made from a rule template with the three term options.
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
std::string TermsFileText(std::string_view bytes);

// Terms one per line of text; empty lines give none and white space at a
// line's end is dropped.
std::vector<std::string> SplitTerms(const std::string& text);

// A settings block with one rule per term; the report (when reportFile is
// not empty) is appended to document by document, with a CSV file beside it,
// and the run is logged.
Cabinet TermsParameters(const std::vector<std::string>& terms, const TermOptions& options,
                        const std::string& reportFile);

}  // namespace host
