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
#include "plugin/engine/SearchResults.h"
#include "plugin/engine/TextSearcher.h"
#include "plugin/model/TextSearchRule.h"

namespace lintel {

// What the search hands to the consumer of a rule's matches on one page.
struct CMatchContext {
    CTextSearchRule& rule;
    // The rule's place in the list being searched.
    std::size_t ruleIndex = 0;
    const std::u16string& path;
    // The page text's searcher, for a consumer that shows more of the page
    // than the match (its lines, say); null outside SearchDocument.
    const CTextSearcher* searcher = nullptr;
    // Set by MatchPage when the matcher gave up on a resource limit: the rest
    // of the page was not searched for the rule.
    bool limitReached = false;
    // Set by MatchPage when the consumer answered "stop" for a run of this
    // page: the rule has claimed the page, and the later rules pass it over.
    bool stopAnswered = false;
    // Counts the records RecordMatch makes, for the progress shown while a
    // document is searched; null when nobody counts.
    std::int64_t* recorded = nullptr;
};

// Receives one run of a match: the page, the located span (start and length
// name the run), the run's text and the whole page text. Answers true to go
// on, false to stop: the rest of the rule's runs on the page are still
// handed over, but no later rule searches the page.
using MatchConsumer =
    std::function<bool(const CAcrobatPage& page, const CTextMatchSpan& span, std::u16string_view text,
                       const std::u16string& pageText, CMatchContext& context)>;

// False when the document is not open or there are no rules, or when the
// host raised outside the per-page steps; results recorded before stay.
// consumer receives every run found, page by page and on each page rule by
// rule. problems collects what kept the search from being whole: unreadable
// pages, matcher limits, unresolved page ranges, a stop (the host's time
// limit for the document ends the search at the page where it ran out).
bool SearchDocument(const CAcrobatDoc& document, std::vector<CTextSearchRule>& rules, bool countLineEnds,
                    const MatchConsumer& consumer, CSearchProblems& problems);
// The same with RecordMatch as the consumer.
bool SearchDocument(const CAcrobatDoc& document, std::vector<CTextSearchRule>& rules, bool countLineEnds,
                    CSearchProblems& problems);
bool SearchDocument(const CAcrobatDoc& document, std::vector<CTextSearchRule>& rules, bool countLineEnds);

// Matches one pattern through the page text the searcher holds (subject is
// that text), locating and handing on every run. False when the searcher is
// not open or the host raised.
bool MatchPage(const CTextSearcher& searcher, const CSubjectText& subject, const CRegularExpression& pattern,
               const MatchConsumer& consumer, const std::vector<CLocationFilter>& areas,
               CMatchContext& context);

// The search's usual consumer: applies the rule's font filter and output
// format and appends the record to the rule's Results. Answers stop when it
// appended a record for a rule that stops the search on a match.
bool RecordMatch(const CAcrobatPage& page, const CTextMatchSpan& span, std::u16string_view text,
                 const std::u16string& pageText, CMatchContext& context);

// A consumer that records as RecordMatch does, answers as it does, and adds
// every record it appends to results as a row, with the match's quads.
// results must outlive the consumer.
MatchConsumer RecordInto(CSearchResults& results);

}  // namespace lintel
