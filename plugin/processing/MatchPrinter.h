// The text a search prints for one document, as grep's users read it:
// matching lines of the page text with the file name and page number before
// them, the matches alone, counts, file names, or one JSON object a match.
// It formats only; where the text goes is the caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sdk/CommandCabinets.h"
#include "platform/sdk/HostTypes.h"

namespace lintel {

struct CPrintOptions {
    sdk::printing::Mode mode = sdk::printing::Mode::Lines;
    bool fileNames = false;
    bool pageNumbers = false;
    bool color = false;
    bool nullAfterName = false;
    // 0: no limit.
    std::int32_t maxCount = 0;
    std::int32_t linesBefore = 0;
    std::int32_t linesAfter = 0;
    // Pairs of first and last page from 1 (last 0: to the end); empty for every page.
    std::vector<std::pair<std::int32_t, std::int32_t>> pageRanges;

    // Whether matches on the page (from 0) count.
    bool Counts(std::int32_t pageIndex) const;
};

// One match on a page: where it lies in the page text, its text as found
// (or as the rule's output format made it) and its rectangle.
struct CPrintedMatch {
    std::int32_t start = 0;
    std::int32_t length = 0;
    std::u16string text;
    sdk::FixedRect rect;
};

// One page with matches: its text, where its lines begin, its matches.
struct CPrintedPage {
    // From 0.
    std::int32_t index = 0;
    std::string label;
    std::u16string text;
    std::vector<std::int32_t> lineStarts;
    std::vector<CPrintedMatch> matches;
};

class CMatchPrinter {
public:
    using Writer = std::function<void(std::string_view)>;

    // name is how the document is named in what is printed.
    CMatchPrinter(const CPrintOptions& options, std::string name, Writer writer);

    // False once the document's matches reached the limit: later ones are
    // neither counted nor printed.
    bool Wants() const { return options_.maxCount <= 0 || matches_ < options_.maxCount; }
    // Whether PrintPage looks at the page's text and line starts: only
    // lines are printed from them.
    bool NeedsPageText() const { return options_.mode == sdk::printing::Mode::Lines; }
    // A page's matches, after every earlier page's. Where matches of
    // several patterns overlap, the leftmost (then the longest) counts and
    // the others are left out, as are those beyond the limit.
    void PrintPage(CPrintedPage page);
    // What is printed for the whole document (counts, names) once it is searched.
    void Finish();

    std::int32_t Matches() const { return matches_; }

private:
    std::string Colored(std::string_view code, std::string_view text) const;
    std::string Separator(char separator) const;
    // The name and page number before a line, ending with separator.
    std::string Prefix(std::int32_t pageIndex, char separator) const;
    std::string NameEnd(char separator) const;
    void PrintLines(const CPrintedPage& page);
    void PrintJson(const CPrintedPage& page);

    CPrintOptions options_;
    std::string name_;
    Writer writer_;
    std::int32_t matches_ = 0;
    bool groupPrinted_ = false;
};

// Text as a JSON string, quotes included.
std::string JsonString(std::string_view utf8);

}  // namespace lintel
