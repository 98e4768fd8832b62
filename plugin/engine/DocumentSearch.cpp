/*
 * Runs a list of rules over an open document and hands each located match to a consumer. Pages
 * form the outer loop and rules the inner one, so a page's text is built at most once and shared
 * by the rules. MatchPage finds and locates matches in that text, RecordMatch filters and stores
 * them, and CMatchContext carries their flags and the running count back to SearchDocument. A host
 * error while matching costs one rule the rest of one page, but an error elsewhere in the page
 * loop ends the search.
 */
#include "plugin/engine/DocumentSearch.h"

#include <algorithm>
#include <optional>
#include <string>

#include "plugin/base/TextUtilities.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostProgressMonitor.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

// Progress is reported, and the user interface may redraw, every so many pages.
constexpr std::int32_t kProgressInterval = 4;
// A fresh word finder every so many pages keeps the host's caches small.
constexpr std::int32_t kWordFinderRenewal = 15;
constexpr std::int32_t kPendingEventsPerKind = 11;

// The search's steps on the host's document progress monitor, when it offers one.
class CDocumentProgress {
public:
    CDocumentProgress() : monitor_(Host().view->GetDocProgressMonitor()) {}

    void Begin(std::int32_t duration) {
        monitor_.BeginOperation();
        monitor_.SetDuration(duration);
        monitor_.SetText("Searching text...");
    }
    // The matches are those of this document so far: a long document
    // shows what it has given before its end.
    void Update(std::int32_t page, std::int32_t total, std::int64_t matches) {
        // Without a visible monitor the pending events are not dispatched either.
        if (!monitor_.IsShown()) {
            return;
        }
        monitor_.SetCurrentValue(page);
        Host().view->DispatchPendingEvents(kPendingEventsPerKind, kPendingEventsPerKind);
        std::string text = "Processing page " + std::to_string(page) + " out of " + std::to_string(total);
        if (matches > 0) {
            text += ", " + std::to_string(matches) + (matches == 1 ? " match" : " matches");
        }
        monitor_.SetText(text);
    }
    void End() { monitor_.EndOperation(); }

private:
    CHostProgressMonitor monitor_;
};

// Runs once per search, before any page is read. A rule whose page range has unresolved references
// is reported but stays in the list, and its pattern is compiled all the same.
void PrepareRules(sdk::Document document, std::vector<CTextSearchRule>& rules, CSearchProblems& problems) {
    for (CTextSearchRule& rule : rules) {
        if (!rule.PageRange.PrepareForDocument(document)) {
            problems.RangeUnresolved(rule, rule.PageRange.UnresolvedReferences(document));
        }
        rule.Pattern.Compile(rule.RegExp, rule.UseRegExp, rule.MatchCase, rule.WholeWords);
        // A format directive inside the expression takes precedence over the rule's own Format,
        // which stays as it is when there is none.
        if (std::optional<std::u16string> format = CRegularExpression::FindFormatDirective(rule.RegExp)) {
            rule.Format = std::move(*format);
        }
    }
}

// The rule's area in the page's user space; the area as stored when the page has no geometry.
std::vector<CLocationFilter> RuleAreas(const CTextSearchRule& rule, const CTextSearcher& searcher,
                                       sdk::Document document, std::int32_t pageIndex) {
    std::vector<CLocationFilter> areas;
    if (!rule.UseArea) {
        return areas;
    }
    auto addArea = [&](const CAcrobatPage& page) {
        areas.push_back({true, page.ViewToUser(rule.Area).value_or(rule.Area)});
    };
    HostErrorFrame([&] {
        // Reuses the searcher's page when it is the one asked for; otherwise a page is acquired
        // just for the conversion and released when its wrapper goes out of scope.
        if (!searcher.Page().IsEmpty() && searcher.Page().PageNumber() == pageIndex) {
            addArea(searcher.Page());
        } else {
            const CAcrobatPage page(Host().model->DocAcquirePage(document, pageIndex));
            addArea(page);
        }
    });
    return areas;
}

}  // namespace

bool SearchDocument(const CAcrobatDoc& document, std::vector<CTextSearchRule>& rules, bool countLineEnds) {
    CSearchProblems ignored;
    return SearchDocument(document, rules, countLineEnds, ignored);
}

bool SearchDocument(const CAcrobatDoc& document, std::vector<CTextSearchRule>& rules, bool countLineEnds,
                    CSearchProblems& problems) {
    return SearchDocument(document, rules, countLineEnds, RecordMatch, problems);
}

bool SearchDocument(const CAcrobatDoc& document, std::vector<CTextSearchRule>& rules, bool countLineEnds,
                    const MatchConsumer& consumer, CSearchProblems& problems) {
    if (!document.IsOpen() || rules.empty()) {
        return false;
    }
    const sdk::Document handle = document.Handle();
    PrepareRules(handle, rules, problems);

    CTextSearcher searcher(countLineEnds);
    CDocumentProgress progress;
    const std::int32_t pageCount = HostTry([&] { return document.PageCount(); }).value_or(0);
    // At least 1, so that the monitor is not given a duration of 0.
    const std::int32_t total = std::max(1, pageCount);

    // Declared outside the try block so that the handler can report the page at which the search
    // ended.
    std::int32_t page = 0;
    std::int64_t recorded = 0;
    bool completed = true;
    // The frame of the page loop, which keeps the host's reason when it ends the search.
    try {
        progress.Begin(total);
        searcher.Open(handle);
        const std::u16string path = DecodePath(document.Path());
        CSubjectText subject;
        for (; page < pageCount; ++page) {
            // True for pages 0, 4, 8 and so on, shown to the user as 1, 5 and 9.
            if (page % kProgressInterval == 0) {
                progress.Update(page + 1, total, recorded);
            }
            // Renews at pages 15, 30 and so on; page 0 is left out because the searcher has only
            // just been opened.
            if (page % kWordFinderRenewal == 0 && page > 0) {
                searcher.Close();
                searcher.Open(handle);
            }
            // The text is built when the first rule whose range contains the page asks for it, so
            // a page outside all ranges costs no text extraction.
            bool built = false;
            for (std::size_t ruleIndex = 0; ruleIndex < rules.size(); ++ruleIndex) {
                CTextSearchRule& rule = rules[ruleIndex];
                if (!rule.PageRange.ContainsPage(page)) {
                    continue;
                }
                if (!built) {
                    if (!searcher.BuildPageText(page) && searcher.PageFailure()) {
                        const CPageFailure& failure = *searcher.PageFailure();
                        // Running out of time leaves only the rule loop here; the IsStopped test
                        // after it ends the page loop. As nothing was raised, the function still
                        // returns true.
                        if (failure.code == sdk::kErrorTimeLimit) {
                            problems.Stopped(page, pageCount, failure.reason);
                            break;
                        }
                        problems.PageUnreadable(page, failure.reason);
                    }
                    subject.Assign(searcher.PageText());
                    // Set after an unreadable page too, so that later rules neither try to build
                    // it again nor report it twice.
                    built = true;
                }
                const std::vector<CLocationFilter> areas = RuleAreas(rule, searcher, handle, page);
                // A pattern that did not compile finds nothing, while the other rules still run.
                if (!rule.Pattern.IsCompiled()) {
                    continue;
                }
                // Made anew for each rule and page, so both flags start out false; only the
                // recorded counter runs on through the document.
                CMatchContext context{.rule = rule,
                                      .ruleIndex = ruleIndex,
                                      .path = path,
                                      .searcher = &searcher,
                                      .recorded = &recorded};
                MatchPage(searcher, subject, rule.Pattern.Expression(), consumer, areas, context);
                if (context.limitReached) {
                    problems.MatchLimitReached(rule, page);
                }
                // Passes over the later rules for this page only: the next page begins again with
                // the first rule.
                if (context.stopAnswered) {
                    break;
                }
            }
            if (built) {
                searcher.EndPage(page);
            }
            if (problems.IsStopped()) {
                break;
            }
        }
    } catch (const sdk::HostError& error) {
        problems.Stopped(page, pageCount, error.what());
        completed = false;
    }

    // Both endings run after success and failure alike, each in its own frame, so that an error
    // while closing the searcher does not leave the progress operation open.
    HostErrorFrame([&] { searcher.Close(); });
    HostErrorFrame([&] { progress.End(); });
    return completed;
}

bool MatchPage(const CTextSearcher& searcher, const CSubjectText& subject, const CRegularExpression& pattern,
               const MatchConsumer& consumer, const std::vector<CLocationFilter>& areas,
               CMatchContext& context) {
    if (searcher.Document() == nullptr || searcher.WordFinder() == nullptr || !consumer) {
        return false;
    }
    // An empty page text counts as searched, and the pattern is not tried on it.
    if (subject.empty()) {
        return true;
    }
    return HostErrorFrame([&] {
        const std::u16string& pageText = searcher.PageText();
        std::int32_t from = 0;
        for (;;) {
            const CMatchAttempt attempt = pattern.FindAt(subject, from);
            // Kept once set, so that a later attempt cannot clear it.
            context.limitReached = context.limitReached || attempt.limitReached;
            if (!attempt.match) {
                break;
            }
            const CPatternMatch& match = *attempt.match;
            // One match can come back as several runs, and the consumer is called once for each.
            // Only start and length are changed from run to run; the span's entries and quads
            // remain those of the whole match.
            CLocatedRange located = searcher.LocateRange(match.start, match.length, areas);
            for (const CTextRun& run : located.runs) {
                located.span.start = run.start;
                located.span.length = run.length;
                const std::u16string_view text = std::u16string_view(pageText).substr(
                    static_cast<std::size_t>(run.start), static_cast<std::size_t>(run.length));
                if (!consumer(searcher.Page(), located.span, text, pageText, context)) {
                    // The loops are not left here: the remaining runs and matches of this rule on
                    // the page are still handed over.
                    context.stopAnswered = true;
                }
            }
            from = match.end();
        }
    });
}

// Every word tested must pass the font filter, and the first that fails rejects the run. The
// answer is then true, so a rejected run does not count as the match that stops the search.
bool RecordMatch(const CAcrobatPage& page, const CTextMatchSpan& span, std::u16string_view text,
                 const std::u16string& /*pageText*/, CMatchContext& context) {
    CTextSearchRule& rule = context.rule;
    if (rule.FontFilter.IsActive()) {
        sdk::Word tested = nullptr;
        for (const CWordCharIndex& entry : span.entries) {
            // Consecutive entries of one word share its answer.
            if (entry.word == tested) {
                continue;
            }
            if (!rule.FontFilter.TestWord(span.wordFinder, entry.word)) {
                return true;
            }
            tested = entry.word;
        }
    }
    CFindTextEntryW record{
        .page = page.PageNumber(),
        .text = std::u16string(text),
        .file = context.path,
        .rect = CTextSearcher::BoundingRect(span),
    };
    if (!rule.Format.empty()) {
        // The format is applied to the run's text; when it yields nothing, the text is recorded as
        // found.
        if (std::optional<std::u16string> formatted =
                rule.Pattern.Expression().Format(rule.Format, record.text)) {
            record.text = std::move(*formatted);
        }
    }
    rule.Results.push_back(std::move(record));
    if (context.recorded != nullptr) {
        ++*context.recorded;
    }
    return !rule.StopSearchOnMatch;
}

MatchConsumer RecordInto(CSearchResults& results) {
    return [&results](const CAcrobatPage& page, const CTextMatchSpan& span, std::u16string_view text,
                      const std::u16string& pageText, CMatchContext& context) {
        // RecordMatch answers true both for a rejected run and for an ordinary record, so its
        // answer cannot tell whether something was appended. The size can: going from 3 to 4 means
        // that the last entry is the new record.
        const std::size_t before = context.rule.Results.size();
        const bool goOn = RecordMatch(page, span, text, pageText, context);
        if (context.rule.Results.size() > before) {
            results.Add(
                {.rule = context.ruleIndex, .entry = context.rule.Results.back(), .quads = span.quads});
        }
        return goOn;
    };
}

}  // namespace lintel
