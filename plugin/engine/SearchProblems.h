// What kept the search of one document from being whole: pages whose text
// could not be read, rules the matcher gave up on, page ranges the document
// cannot resolve, a search stopped before its end. Each becomes one message
// for the run's error list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lintel {

class CTextSearchRule;

class CSearchProblems {
public:
    void PageUnreadable(std::int32_t pageIndex, const std::string& reason);
    // The matcher hit a resource limit while the rule searched the page.
    void MatchLimitReached(const CTextSearchRule& rule, std::int32_t pageIndex);
    void RangeUnresolved(const CTextSearchRule& rule, const std::vector<std::string>& references);
    // The search ended early at pageIndex (which was not searched) of pageCount pages.
    void Stopped(std::int32_t pageIndex, std::int32_t pageCount, const std::string& reason);

    bool IsStopped() const { return !stopped_.empty(); }
    // Pages went unsearched, so finding nothing does not mean the document holds nothing.
    bool Incomplete() const { return !unreadable_.empty() || !stopped_.empty(); }

    // One text per problem: errors as they are, warnings beginning with "warning: ".
    std::vector<std::string> Errors() const;
    std::vector<std::string> Warnings() const;

private:
    struct Unreadable {
        std::string reason;
        std::vector<std::int32_t> pages;
    };
    struct LimitHit {
        std::string rule;
        std::vector<std::int32_t> pages;
    };

    std::vector<Unreadable> unreadable_;
    std::vector<LimitHit> limits_;
    std::vector<std::string> ranges_;
    std::string stopped_;
};

// 0-based indices in increasing order as 1-based page numbers with runs
// joined: "page 4", "pages 3-5, 9".
std::string DescribePages(const std::vector<std::int32_t>& pageIndices);

// The name a user knows a rule by: its description, or else its expression.
std::string RuleName(const CTextSearchRule& rule);

}  // namespace lintel
