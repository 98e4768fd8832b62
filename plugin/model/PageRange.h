// The pages of each document a rule searches: all, the current page, or
// first to last, optionally only the odd or the even ones. First and last
// may be references that only a document resolves: "last", a negative
// number counted from the end, "b:" a bookmark title, "d:" a named
// destination, "l:" a page label.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/HostTypes.h"
#include "plugin/host/HostCabinet.h"

namespace lintel {

enum PageSubsetValue : std::int32_t { kAllPagesSubset = 0, kOddPagesOnly = 1, kEvenPagesOnly = 2 };
enum PageSelectionValue : std::int32_t { kAllPages = 0, kCurrentPage = 1, kPagesFromFirstToLast = 2 };

// The 0-based page an action leads to, or nothing when it leads nowhere this
// system can follow. A subtype without a page gives -1.
std::optional<std::int32_t> ActionPage(sdk::Document document, sdk::Action action);

class CPageRange {
public:
    std::int32_t FirstPage = 0;
    std::int32_t LastPage = -1;  // negative: the document's last page
    std::string FirstPageExpression;
    std::string LastPageExpression;
    std::int32_t PageSubset = kAllPagesSubset;
    std::int32_t PageSelection = kAllPages;
    bool valid = true;

    void Reset() { *this = CPageRange(); }

    // False, storing nothing, when the host could not make a sub-cabinet.
    bool Write(const CCabinetRef& parent, const char* key) const;
    // False, changing nothing, when there is no sub-cabinet under key.
    bool Read(const CCabinetRef& parent, const char* key);

    std::string Summary() const;
    std::string FirstPageText() const;
    std::string LastPageText() const;

    // The 0-based page a reference names in the document.
    static std::optional<std::int32_t> ResolveReference(sdk::Document document, const std::string& reference);

    struct Validation {
        bool valid = false;
        std::int32_t pageIndex = 0;
        std::string message;
    };
    static Validation ValidateReference(sdk::Document document, const std::string& reference);
    // The messages of the first and last references that fail, in that order.
    std::vector<std::string> ValidateRange(sdk::Document document) const;

    // Resolves the range against a document before it is searched; false
    // (and the range then covers no page) when an end does not resolve.
    bool PrepareForDocument(sdk::Document document);
    // The stored first and last references (trimmed) that do not resolve in
    // the document, in that order; what a failed PrepareForDocument tripped on.
    std::vector<std::string> UnresolvedReferences(sdk::Document document) const;
    bool ContainsPage(std::int32_t pageIndex) const;

    friend bool operator==(const CPageRange&, const CPageRange&) = default;
};

}  // namespace lintel
