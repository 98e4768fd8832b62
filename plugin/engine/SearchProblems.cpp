/*
 * Collects what went wrong while a document is searched and turns it into message texts.
 * Unreadable pages and matcher limits are grouped as they are reported, by reason and by rule
 * name, and are worded when Errors or Warnings is called; range and stop messages are worded at
 * once. Page indices stay 0-based in storage and become 1-based in the texts. The reporting
 * methods expect pages in increasing order, because the run joining in DescribePages relies on it.
 */
#include "plugin/engine/SearchProblems.h"

#include <algorithm>

#include "plugin/base/Utf8Codec.h"
#include "plugin/model/TextSearchRule.h"

namespace lintel {
namespace {

// A document can have many damaged pages; past this many runs the list is cut short.
constexpr std::size_t kMostRunsShown = 20;

// Finds the entry whose given field equals the key, or appends one, so entries keep the order in
// which their keys first came up. The reference lasts until the vector next grows, so callers use
// it at once.
template <typename Entry, typename Key>
Entry& EntryFor(std::vector<Entry>& entries, const Key& key, std::string Entry::*field) {
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.*field == key; });
    if (found != entries.end()) {
        return *found;
    }
    Entry& added = entries.emplace_back();
    added.*field = key;
    return added;
}

// Compares with the last page alone: several reports for one page in a row leave one index, while
// a page reported again after another would be stored twice.
void AddPage(std::vector<std::int32_t>& pages, std::int32_t pageIndex) {
    if (pages.empty() || pages.back() != pageIndex) {
        pages.push_back(pageIndex);
    }
}

}  // namespace

// Indices 2, 3, 4, 8 give "pages 3-5, 9". The singular depends on the number of pages, not of
// runs, so 3, 4 reads "pages 4-5".
std::string DescribePages(const std::vector<std::int32_t>& pageIndices) {
    std::string runs;
    std::size_t runCount = 0;
    std::size_t index = 0;
    while (index < pageIndices.size() && runCount < kMostRunsShown) {
        std::size_t last = index;
        while (last + 1 < pageIndices.size() && pageIndices[last + 1] == pageIndices[last] + 1) {
            ++last;
        }
        runs += (runCount == 0 ? "" : ", ") + std::to_string(pageIndices[index] + 1);
        if (last > index) {
            runs += "-" + std::to_string(pageIndices[last] + 1);
        }
        ++runCount;
        index = last + 1;
    }
    // Counts the pages left over, not the runs: after 20 runs, a remaining run of three pages adds
    // " and 3 more".
    if (index < pageIndices.size()) {
        runs += " and " + std::to_string(pageIndices.size() - index) + " more";
    }
    return (pageIndices.size() == 1 ? "page " : "pages ") + runs;
}

std::string RuleName(const CTextSearchRule& rule) {
    return "\"" + EncodeUtf8(rule.Description.empty() ? rule.RegExp : rule.Description) + "\"";
}

void CSearchProblems::PageUnreadable(std::int32_t pageIndex, const std::string& reason) {
    AddPage(EntryFor(unreadable_, reason, &Unreadable::reason).pages, pageIndex);
}

// The key is the quoted display name, so two rules with the same description share one entry and
// one warning.
void CSearchProblems::MatchLimitReached(const CTextSearchRule& rule, std::int32_t pageIndex) {
    AddPage(EntryFor(limits_, RuleName(rule), &LimitHit::rule).pages, pageIndex);
}

void CSearchProblems::RangeUnresolved(const CTextSearchRule& rule,
                                      const std::vector<std::string>& references) {
    std::string named;
    for (const std::string& reference : references) {
        named += (named.empty() ? "\"" : " and \"") + reference + "\"";
    }
    // Without references there is nothing to quote, so the message speaks of the range as a whole.
    if (references.empty()) {
        ranges_.push_back(
            "warning: rule " + RuleName(rule) +
            ": its page range does not resolve in this document, so the rule searched none of its pages");
        return;
    }
    const bool several = references.size() > 1;
    ranges_.push_back("warning: rule " + RuleName(rule) +
                      (several ? ": the page references " : ": the page reference ") + named +
                      (several ? " name" : " names") +
                      " no page of this document, so the rule searched none of its pages");
}

// A later call replaces the earlier message. The text is never empty, even for an empty reason,
// which is what IsStopped and Incomplete rely on.
void CSearchProblems::Stopped(std::int32_t pageIndex, std::int32_t pageCount, const std::string& reason) {
    stopped_ = "the search stopped before page " + std::to_string(pageIndex + 1) + " of " +
               std::to_string(pageCount) + ": " + reason;
}

std::vector<std::string> CSearchProblems::Errors() const {
    std::vector<std::string> errors;
    if (!unreadable_.empty()) {
        std::vector<std::int32_t> all;
        for (const Unreadable& entry : unreadable_) {
            all.insert(all.end(), entry.pages.begin(), entry.pages.end());
        }
        // The lists are joined reason by reason, so their pages can interleave: 0, 4 for one
        // reason and 1 for another arrive as 0, 4, 1 and must be sorted to read "pages 1-2, 5".
        std::sort(all.begin(), all.end());
        std::string text = "could not read the text of " + DescribePages(all) + ": ";
        if (unreadable_.size() == 1) {
            text += unreadable_.front().reason;
        } else {
            // With several reasons each one names its own pages after the combined list; a single
            // reason needs no such repeat.
            for (std::size_t index = 0; index < unreadable_.size(); ++index) {
                text += (index == 0 ? "" : "; ") + unreadable_[index].reason + " (" +
                        DescribePages(unreadable_[index].pages) + ")";
            }
        }
        errors.push_back(std::move(text));
    }
    if (!stopped_.empty()) {
        errors.push_back(stopped_);
    }
    return errors;
}

// Range warnings come first, in the order reported, then one warning for each rule name that
// reached the limit.
std::vector<std::string> CSearchProblems::Warnings() const {
    std::vector<std::string> warnings = ranges_;
    for (const LimitHit& hit : limits_) {
        warnings.push_back("warning: rule " + hit.rule + " reached the pattern matcher's limit on " +
                           DescribePages(hit.pages) +
                           "; matches after that point of the page may be missing (simplify the pattern)");
    }
    return warnings;
}

}  // namespace lintel
