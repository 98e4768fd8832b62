// The rows a search found, in the order it found them: document by
// document, page by page, and on a page rule by rule. Free of any user
// interface, so that a results list and the exports can read the same rows.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/sdk/HostTypes.h"
#include "plugin/model/FindTextEntry.h"

namespace lintel {

struct CSearchResultRow {
    // The rule's place in the list that was searched.
    std::size_t rule = 0;
    // The record as the rule's Results hold it: page, text, file, bounds.
    CFindTextEntryW entry;
    // The quads of the whole match, for marking it on the page; the bounds
    // of the entry enclose them.
    std::vector<sdk::FixedQuad> quads;

    friend bool operator==(const CSearchResultRow&, const CSearchResultRow&) = default;
};

class CSearchResults {
public:
    void Add(CSearchResultRow row) { rows_.push_back(std::move(row)); }
    void Clear() { rows_.clear(); }

    const std::vector<CSearchResultRow>& Rows() const { return rows_; }
    std::size_t Count() const { return rows_.size(); }
    bool Empty() const { return rows_.empty(); }

    // The entries of one rule, in the order found: the order of the rule's
    // own Results, which the reports list rule by rule.
    std::vector<CFindTextEntryW> EntriesOfRule(std::size_t rule) const;
    std::size_t CountOfRule(std::size_t rule) const;

private:
    std::vector<CSearchResultRow> rows_;
};

}  // namespace lintel
