/*
 * Picks one rule's rows out of the mixed result list by scanning all of it, keeping the order
 * found; a rule number without rows gives an empty list or 0.
 */
#include "plugin/engine/SearchResults.h"

#include <algorithm>

namespace lintel {

std::vector<CFindTextEntryW> CSearchResults::EntriesOfRule(std::size_t rule) const {
    std::vector<CFindTextEntryW> entries;
    for (const CSearchResultRow& row : rows_) {
        if (row.rule == rule) {
            entries.push_back(row.entry);
        }
    }
    return entries;
}

std::size_t CSearchResults::CountOfRule(std::size_t rule) const {
    return static_cast<std::size_t>(std::count_if(
        rows_.begin(), rows_.end(), [rule](const CSearchResultRow& row) { return row.rule == rule; }));
}

}  // namespace lintel
