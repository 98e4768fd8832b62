// What makes a run pointless or harmful, found before its first document:
// a pattern that does not compile, a report that cannot be written where it
// is asked for, names that could not be made into files. A run with any of
// these problems does not start, so nothing is searched and nothing written.
#pragma once

#include <string>
#include <vector>

#include "plugin/model/SearchSettings.h"

namespace lintel {

enum class CTermsCheck {
    // Rules as the rule editor checks them: each with its own options.
    RulesOnly,
    // Rules made from search terms are also checked as the terms dialog
    // checks a term: as a regular expression, whatever the rule's option.
    TermsAsRegularExpressions,
};

// One line per problem, for the user; empty when the run may start.
[[nodiscard]] std::vector<std::string> ProblemsBeforeRun(const CSearchSettings& settings, CTermsCheck terms);

}  // namespace lintel
