/*
 * Builds the text of one page from the host's words and leads positions in it back to character
 * quads. After Open, BuildPageText appends each word with its separators and records runs that tie
 * text positions to words and slots. LocateRange follows those runs for a match, tests each
 * character's quad against the areas and returns the accepted stretches. EndPage then drops the
 * text, word list and page before the next page, and Close gives up the word finder.
 */
#include "plugin/engine/TextSearcher.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "plugin/engine/PageGeometry.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

// Most pages fit in one allocation of this many units.
constexpr std::size_t kPageTextGrowth = 10240;
// The host describes a word with at most this many character slots.
constexpr std::int32_t kMaximumSlots = 255;

// Edges that touch count as inside. Both rectangles are in user space, so the box's top must not
// exceed the area's top.
bool Contains(const sdk::FixedRect& area, const sdk::FixedRect& box) {
    return area.left <= box.left && box.right <= area.right && box.top <= area.top &&
           box.bottom >= area.bottom;
}

// Whether every slot holds one character of one unit that is in the text.
bool AllSingleUnits(const std::int32_t* spans, const std::uint16_t* flags, std::int32_t count) {
    bool single = true;
    for (std::int32_t s = 0; s < count; ++s) {
        single &= spans[s] == 1 && flags[s] == 0;
    }
    return single;
}

}  // namespace

// The first area that holds the whole box decides. If none does, the last area in the list settles
// it: an include rejects, an exclude accepts. So the order matters: a character outside both areas
// fails for exclude, include but passes for include, exclude, there with number 1.
AreaTestResult TestAreas(const sdk::FixedQuad& quad, const std::vector<CLocationFilter>& areas) {
    const sdk::FixedRect box = QuadBounds(quad);
    AreaTestResult result;
    for (std::size_t index = 0; index < areas.size(); ++index) {
        const bool inside = Contains(areas[index].rect, box);
        const auto number = static_cast<std::int32_t>(index);
        if (areas[index].include) {
            if (inside) {
                return {true, number};
            }
            result.passed = false;
        } else {
            if (inside) {
                return {false, number};
            }
            result = {true, number};
        }
    }
    return result;
}

CTextSearcher::~CTextSearcher() {
    // An exception that leaves a destructor ends the program, so the host call in Close runs
    // inside an error frame.
    HostErrorFrame([this] { Close(); });
}

bool CTextSearcher::Open(sdk::Document document, std::uint32_t options) {
    // Gives up the finder of an earlier document before its handle is overwritten. A true result
    // means a document was given; BuildPageText checks the finder itself.
    Close();
    if (document == nullptr) {
        return false;
    }
    document_ = document;
    wordFinder_ = Host().model->WordFinderCreate(document, 0, options);
    return true;
}

void CTextSearcher::Close() {
    // The member is cleared before the host call, so an error raised while destroying cannot lead
    // to a second destroy of the same finder.
    const sdk::WordFinder finder = std::exchange(wordFinder_, nullptr);
    document_ = nullptr;
    if (finder != nullptr) {
        Host().model->WordFinderDestroy(finder);
    }
}

void CTextSearcher::ClearText() {
    pageText_.clear();
    runs_.clear();
    // Even an empty page has one line, which starts at 0.
    lineStarts_.assign(1, 0);
}

bool CTextSearcher::BuildPageText(std::int32_t pageIndex) {
    ClearText();
    pageFailure_.reset();
    if (document_ == nullptr || wordFinder_ == nullptr) {
        return false;
    }
    if (pageText_.capacity() < kPageTextGrowth) {
        pageText_.reserve(kPageTextGrowth);
        runs_.reserve(kPageTextGrowth / 2);
    }
    // A frame of its own that keeps the host's reason: the document search
    // tells the user which pages could not be read and why.
    try {
        const sdk::ModelTable& model = *Host().model;
        // The page and the word list stay held after this method returns, as the runs keep word
        // handles from the list; EndPage gives them back.
        page_.Attach(model.DocAcquirePage(document_, pageIndex));
        const std::int32_t count = model.WordFinderAcquireWordList(wordFinder_, pageIndex);
        for (std::int32_t index = 0; index < count; ++index) {
            AppendWord(model, model.WordFinderGetNthWord(wordFinder_, index));
        }
        return true;
    } catch (const sdk::HostError& error) {
        pageFailure_ = CPageFailure{error.code(), error.what()};
        return false;
    }
}

void CTextSearcher::AppendSeparator(char16_t unit) {
    // Neighbouring separators share one run, so a space and a line feed after a word add a single
    // run without a word.
    if (runs_.empty() || runs_.back().word != nullptr) {
        runs_.push_back({static_cast<std::int32_t>(pageText_.size()), nullptr, 0, false});
    }
    pageText_.push_back(unit);
}

// Needs run starts in rising order, which holds because a run is added only together with at least
// one unit. With starts 0, 5, 6, position 5 gives the run at 6, and the one before it holds the
// position.
std::vector<CTextSearcher::CUnitRun>::const_iterator CTextSearcher::RunAfter(std::int32_t position) const {
    return std::upper_bound(runs_.begin(), runs_.end(), position,
                            [](std::int32_t p, const CUnitRun& run) { return p < run.start; });
}

// The position must lie in the text. The assertion catches a negative position or an empty text,
// not one past the end.
CWordCharIndex CTextSearcher::EntryAt(std::int32_t position) const {
    const auto after = RunAfter(position);
    assert(after != runs_.begin());
    return EntryIn(*(after - 1), position);
}

CWordCharIndex CTextSearcher::EntryIn(const CUnitRun& run, std::int32_t position) const {
    if (run.word == nullptr) {
        return {};
    }
    // In a whole-word run starting at 10, position 13 is slot 3; a run from AppendSlots names its
    // one slot directly.
    const std::int32_t slot = run.slotPerUnit ? run.slot + (position - run.start) : run.slot;
    return {run.word, slot, pageText_[static_cast<std::size_t>(position)]};
}

std::vector<CWordCharIndex> CTextSearcher::CharIndex() const {
    std::vector<CWordCharIndex> index;
    index.reserve(pageText_.size());
    for (std::int32_t p = 0; p < static_cast<std::int32_t>(pageText_.size()); ++p) {
        index.push_back(EntryAt(p));
    }
    return index;
}

void CTextSearcher::AppendWord(const sdk::ModelTable& model, sdk::Word word) {
    const std::uint16_t attributes = model.WordGetAttributes(word);
    std::int32_t textLength = 0;
    const char16_t* text = model.WordGetText(word, &textLength);
    if (text == nullptr) {
        textLength = 0;
    }
    // Filled by the host up to the slot count; left uninitialised, as this runs once per word.
    std::array<std::int32_t, kMaximumSlots> spans;
    std::array<std::uint16_t, kMaximumSlots> slotFlags;
    // The loops over both arrays trust this count, so a host value outside 0 to 255 is cut before
    // it is used as a bound.
    const std::int32_t slotCount =
        std::clamp(model.WordGetSlots(word, spans.data(), slotFlags.data(), kMaximumSlots), 0, kMaximumSlots);

    if (textLength > 0 && slotCount == textLength &&
        AllSingleUnits(spans.data(), slotFlags.data(), slotCount)) {
        // One unit per slot, as most words have: copied whole. This runs
        // for every word of every page searched.
        // A run for the word, its slots one per unit.
        runs_.push_back({static_cast<std::int32_t>(pageText_.size()), word, 0, true});
        // Appended, not resized and then written: resizing clears the units first.
        pageText_.append(text, static_cast<std::size_t>(textLength));
    } else {
        // A null text arrives as an empty view and adds no units, but the separators below still
        // follow.
        AppendSlots(word, {text, static_cast<std::size_t>(textLength)}, spans.data(), slotFlags.data(),
                    slotCount);
    }

    const bool spaceFollows = (attributes & sdk::kWordWhiteSpaceFollows) != 0;
    if (spaceFollows) {
        AppendSeparator(u' ');
    }
    if ((attributes & sdk::kWordLastOfLine) != 0) {
        // A word with both flags ends in a space and a line feed when line ends are kept, and
        // otherwise in one space rather than two.
        if (lineEnds_) {
            AppendSeparator(u'\n');
        } else if (!spaceFollows) {
            AppendSeparator(u' ');
        }
        // Recorded after the separators, so the next line starts behind them: a first line "ab"
        // read with a space gives starts 0 and 3. After the page's last line the start equals the
        // text's length.
        lineStarts_.push_back(static_cast<std::int32_t>(pageText_.size()));
    }
}

void CTextSearcher::AppendSlots(sdk::Word word, std::u16string_view text, const std::int32_t* spans,
                                const std::uint16_t* slotFlags, std::int32_t slotCount) {
    const auto textLength = static_cast<std::int32_t>(text.size());
    // t counts units of the word's text and s its slots, and the two advance separately. Spans 1,
    // 4 with the second flagged as several units put unit 0 in slot 0 and units 1 and 2 both in
    // slot 1, then go on at slot 5.
    std::int32_t t = 0;
    for (std::int32_t s = 0; s < slotCount;) {
        const std::int32_t span = spans[s];
        // A span of zero or less would never move s forward, so such a slot is stepped over
        // singly.
        if (span <= 0) {
            ++s;
            continue;
        }
        const std::uint16_t flags = slotFlags[s];
        // Nothing is appended for this slot, but one unit of the word's text is passed over, which
        // keeps t in step for the slots after it.
        if ((flags & sdk::kSlotNotInText) != 0) {
            t += 1;
        } else {
            const std::int32_t units = (flags & sdk::kSlotSeveralUnits) != 0 ? span / 2 : 1;
            // The slots may describe more units than the text has; the second bound stops reading
            // at its end.
            for (std::int32_t unit = t; unit < t + units && unit < textLength; ++unit) {
                runs_.push_back({static_cast<std::int32_t>(pageText_.size()), word, s, false});
                pageText_.push_back(text[static_cast<std::size_t>(unit)]);
            }
            t += units;
        }
        s += span;
    }
}

// Takes the index the page was built with. The runs go first, since they hold words from the list
// released next; the page goes last.
void CTextSearcher::EndPage(std::int32_t pageIndex) {
    ClearText();
    if (wordFinder_ != nullptr) {
        Host().model->WordFinderReleaseWordList(wordFinder_, pageIndex);
    }
    page_.Release();
}

// Works in two passes: the first records the positions that the areas accept, with a quad and an
// area number each, and the second joins them into runs. The span's own start and length stay 0,
// as the positions are in the runs.
CLocatedRange CTextSearcher::LocateRange(std::int32_t start, std::int32_t length,
                                         const std::vector<CLocationFilter>& areas) const {
    struct Recorded {
        std::int32_t position;
        std::int32_t area;
    };
    // Every unit of the page text leads back to its source; positions past
    // the text are cut off below, not trusted.
    CLocatedRange located;
    located.span.wordFinder = wordFinder_;
    std::vector<Recorded> recorded;
    sdk::FixedQuad lastQuad{};

    // Summed in 64 bits, so a large start and length cannot overflow before the cut to the text's
    // length.
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(start) + length,
                                                    static_cast<std::int64_t>(pageText_.size()));
    // The runs are walked alongside the positions, from the one that holds the first.
    const auto first = static_cast<std::int32_t>(std::max(start, 0));
    // Room for every position at once: grown a unit at a time, the lists
    // cost more allocations than the rest of a match's locating.
    const auto positions = static_cast<std::size_t>(std::max<std::int64_t>(end - first, 0));
    recorded.reserve(positions);
    located.span.quads.reserve(positions);
    located.span.entries.reserve(positions);
    located.runs.reserve(1);
    auto run = RunAfter(first);
    for (std::int64_t p64 = first; p64 < end; ++p64) {
        const auto p = static_cast<std::int32_t>(p64);
        // Keeps run one past the run that holds p. The step back below is valid because the first
        // run starts at 0 and p is never negative.
        while (run != runs_.end() && run->start <= p) {
            ++run;
        }
        const CWordCharIndex entry = EntryIn(*(run - 1), p);
        if (entry.word != nullptr) {
            sdk::FixedQuad quad{};
            if (Host().model->WordGetCharQuad(entry.word, entry.charIndex, &quad)) {
                lastQuad = quad;
                const AreaTestResult test = TestAreas(quad, areas);
                if (test.passed) {
                    // A rejected character is not recorded, and the gap it leaves in the positions
                    // is what later splits the runs.
                    recorded.push_back({p, test.area});
                    located.span.quads.push_back(quad);
                    located.span.entries.push_back(entry);
                }
            } else {
                // Without a quad there is nothing to test, so the unit is kept with area -1 and
                // borrows the last quad. It adds no entry, and neither does a separator, so
                // entries can be shorter than quads and must not be indexed alongside them.
                recorded.push_back({p, -1});
                located.span.quads.push_back(lastQuad);
            }
        } else if (!recorded.empty() && recorded.back().position == p - 1) {
            recorded.push_back({p, recorded.back().area});
            located.span.quads.push_back(lastQuad);
        }
    }

    for (std::size_t index = 0; index < recorded.size(); ++index) {
        const Recorded& current = recorded[index];
        // Positions 5, 6, 7, 9 in one area give runs 5 with length 3 and 9 with length 1.
        // Neighbours accepted by different areas also split, but an area of -1 on either side does
        // not.
        const bool startsRun =
            index == 0 || current.position - recorded[index - 1].position > 1 ||
            (current.area >= 0 && recorded[index - 1].area >= 0 && current.area != recorded[index - 1].area);
        if (startsRun) {
            located.runs.push_back({current.position, 1});
        } else {
            CTextRun& run = located.runs.back();
            run.length = current.position - run.start + 1;
        }
    }
    // A quad for every recorded position, and runs that rise through the
    // match without overlapping: consumers index the page text with them.
    assert(located.span.quads.size() == recorded.size());
    assert(std::adjacent_find(located.runs.begin(), located.runs.end(),
                              [](const CTextRun& a, const CTextRun& b) {
                                  return a.start + a.length > b.start;
                              }) == located.runs.end());
    assert(located.runs.empty() || (located.runs.front().start >= start &&
                                    located.runs.back().start + located.runs.back().length <= end));
    return located;
}

sdk::FixedRect CTextSearcher::BoundingRect(const CTextMatchSpan& span) {
    if (span.quads.empty()) {
        return {};
    }
    // Starts from the first quad because an all-zero rectangle would stretch the bounds to the
    // origin; that one is returned only for a span without quads.
    sdk::FixedRect bounds = QuadBounds(span.quads.front());
    for (const sdk::FixedQuad& quad : span.quads) {
        bounds = RectUnion(bounds, QuadBounds(quad));
    }
    return bounds;
}

}  // namespace lintel
