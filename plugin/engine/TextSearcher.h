// The text of one page at a time, assembled from the host's words, with the
// way from every UTF-16 unit back to its word and character slot, and so to
// the character's quad on the page: a run per word rather than an entry per
// unit, as building the text runs for every character searched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/HostTypes.h"
#include "platform/sdk/ModelTable.h"
#include "plugin/engine/AcrobatPage.h"

namespace lintel {

// One unit of the page text: where it came from. A separator inserted
// between words has no word, slot 0 and unit 0.
struct CWordCharIndex {
    sdk::Word word = nullptr;
    std::int32_t charIndex = 0;
    char16_t ch = 0;
    friend bool operator==(const CWordCharIndex&, const CWordCharIndex&) = default;
};

// One page area of a search, in user space. Include: characters must lie
// inside; exclude: characters inside are rejected.
struct CLocationFilter {
    bool include = true;
    sdk::FixedRect rect;
};

// What a located match hands to its consumer. start and length name the
// run being reported; entries and quads always describe the whole match.
struct CTextMatchSpan {
    std::int32_t start = 0;
    std::int32_t length = 0;
    std::vector<CWordCharIndex> entries;
    std::vector<sdk::FixedQuad> quads;
    sdk::WordFinder wordFinder = nullptr;
};

// A stretch of consecutive page-text positions of a match inside one area.
struct CTextRun {
    std::int32_t start = 0;
    std::int32_t length = 0;
    friend bool operator==(const CTextRun&, const CTextRun&) = default;
};

struct CLocatedRange {
    CTextMatchSpan span;
    std::vector<CTextRun> runs;
};

// Why the host could not give a page's words: its error code and message.
struct CPageFailure {
    int code = 0;
    std::string reason;
};

// The word finder option the search asks for.
inline constexpr std::uint32_t kDefaultWordFinderOptions = 4;

class CTextSearcher {
public:
    // lineEnds: a line feed ends every text line; otherwise a line end reads as a space.
    explicit CTextSearcher(bool lineEnds) : lineEnds_(lineEnds) {}
    ~CTextSearcher();
    CTextSearcher(const CTextSearcher&) = delete;
    CTextSearcher& operator=(const CTextSearcher&) = delete;

    // Starts on a document with a fresh word finder; false when document is null.
    bool Open(sdk::Document document, std::uint32_t options = kDefaultWordFinderOptions);
    // Destroys the word finder and forgets the document. Safe to call twice.
    void Close();

    // Assembles the text of a page. False when there is no document or word
    // finder, or the host raised; the text then holds what was assembled before,
    // and PageFailure() says what the host raised.
    bool BuildPageText(std::int32_t pageIndex);
    // The host's error of the last BuildPageText, if it raised one.
    const std::optional<CPageFailure>& PageFailure() const { return pageFailure_; }
    // Takes the model table from the caller: this runs for every word.
    void AppendWord(const sdk::ModelTable& model, sdk::Word word);
    // Drops the page's text, its word list and the page.
    void EndPage(std::int32_t pageIndex);

    // Maps a range of page-text positions back to quads, tests them against
    // the areas and splits the range into runs.
    CLocatedRange LocateRange(std::int32_t start, std::int32_t length,
                              const std::vector<CLocationFilter>& areas) const;
    static sdk::FixedRect BoundingRect(const CTextMatchSpan& span);

    bool LineEnds() const { return lineEnds_; }
    sdk::Document Document() const { return document_; }
    sdk::WordFinder WordFinder() const { return wordFinder_; }
    const CAcrobatPage& Page() const { return page_; }
    const std::u16string& PageText() const { return pageText_; }
    // Where the unit at position of the page text came from.
    CWordCharIndex EntryAt(std::int32_t position) const;
    // The source of every unit of the page text, in order.
    std::vector<CWordCharIndex> CharIndex() const;
    // Where each line of the page begins in the page text, in order, from 0;
    // a line ends with the separator before the next one begins, whether a
    // line end reads as a line feed or a space.
    const std::vector<std::int32_t>& LineStarts() const { return lineStarts_; }

private:
    // Units of the page text from start on, up to the next run, that come
    // from one word (or are separators, without one). Most words are one
    // run, a unit per slot from slot; a word whose slots are not one unit
    // each has a run for every unit, all of them of slot.
    struct CUnitRun {
        std::int32_t start;
        sdk::Word word;
        std::int32_t slot;
        bool slotPerUnit;
    };

    // The first run that starts after position: the one before holds it,
    // when position lies in the text.
    std::vector<CUnitRun>::const_iterator RunAfter(std::int32_t position) const;
    CWordCharIndex EntryIn(const CUnitRun& run, std::int32_t position) const;
    void AppendSeparator(char16_t unit);
    // Appends a word's text slot by slot, as the host's slots describe it.
    void AppendSlots(sdk::Word word, std::u16string_view text, const std::int32_t* spans,
                     const std::uint16_t* slotFlags, std::int32_t slotCount);
    void ClearText();

    bool lineEnds_;
    sdk::Document document_ = nullptr;
    sdk::WordFinder wordFinder_ = nullptr;
    CAcrobatPage page_;
    std::u16string pageText_;
    std::vector<CUnitRun> runs_;
    std::vector<std::int32_t> lineStarts_{0};
    std::optional<CPageFailure> pageFailure_;
};

// Whether a character's quad passes the area list, and the number of the
// area that decided it. An empty list passes everything with area 0.
struct AreaTestResult {
    bool passed = true;
    std::int32_t area = 0;
};
AreaTestResult TestAreas(const sdk::FixedQuad& quad, const std::vector<CLocationFilter>& areas);

}  // namespace lintel
