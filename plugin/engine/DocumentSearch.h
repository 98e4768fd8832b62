// Searches one open document with an ordered list of rules, page by page,
// appending a result record per reported match to the rule that found it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/base/RegularExpression.h"
#include "plugin/engine/AcrobatDoc.h"
#include "plugin/engine/SearchProblems.h"
#include "plugin/engine/TextSearcher.h"
#include "plugin/model/TextSearchRule.h"

namespace lintel {

// What the search hands to the consumer of a rule's matches on one page.
struct CMatchContext {
    CTextSearchRule& rule;
    const std::u16string& path;
    // Set by MatchPage when the matcher gave up on a resource limit: the rest
    // of the page was not searched for the rule.
    bool limitReached = false;
};

// Receives one run of a match: the page, the located span (start and length
// name the run), the run's text and the whole page text.
using MatchConsumer =
    std::function<bool(const CAcrobatPage& page, const CTextMatchSpan& span, std::u16string_view text,
                       const std::u16string& pageText, CMatchContext& context)>;

// False when the document is not open or there are no rules, or when the
// host raised outside the per-page steps; results recorded before stay.
// problems collects what kept the search from being whole: unreadable pages,
// matcher limits, unresolved page ranges, a stop (the host's time limit for
// the document ends the search at the page where it ran out).
bool SearchDocument(const CAcrobatDoc& document, std::vector<CTextSearchRule>& rules, bool countLineEnds,
                    CSearchProblems& problems);
bool SearchDocument(const CAcrobatDoc& document, std::vector<CTextSearchRule>& rules, bool countLineEnds);

// Matches one pattern through the page text the searcher holds (subject is
// that text), locating and handing on every run. False when the searcher is
// not open or the host raised.
bool MatchPage(const CTextSearcher& searcher, const CSubjectText& subject, const CRegularExpression& pattern,
               const MatchConsumer& consumer, const std::vector<CLocationFilter>& areas,
               CMatchContext& context);

// The search's consumer: applies the rule's font filter and output format and
// appends the record. Returns false when the rule stops the search on a match.
bool RecordMatch(const CAcrobatPage& page, const CTextMatchSpan& span, std::u16string_view text,
                 const std::u16string& pageText, CMatchContext& context);

}  // namespace lintel
