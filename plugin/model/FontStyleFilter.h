// A test on the font of matched text: its name contains a given text, its
// size lies within a tolerance of a given size, or both.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sdk/HostTypes.h"
#include "plugin/host/HostCabinet.h"

namespace lintel {

class CFontStyleFilter {
public:
    bool MatchFontName = false;
    std::string FontName;
    bool MatchFontSize = false;
    double FontSize = 10.0;
    double FontSizeTolerance = 0.5;

    void Reset() { *this = CFontStyleFilter(); }
    bool IsActive() const { return MatchFontName || MatchFontSize; }

    // Writes a sub-cabinet under key; false when the host could not make one.
    bool Write(const CCabinetRef& parent, const char* key) const;
    // Resets, then reads the sub-cabinet under key; false when there is none.
    bool Read(const CCabinetRef& parent, const char* key);

    // "Font: …, Size: … ± …", or empty for an inactive filter.
    std::string Description() const;

    // Whether one character style passes. May raise a host error.
    bool TestStyle(sdk::Style style) const;
    // Whether the style of the word's first character passes; an inactive
    // filter passes every word. False when the host raises.
    bool TestWord(sdk::WordFinder finder, sdk::Word word) const;

    struct StyleRunResult {
        bool passed = false;
        std::int32_t firstPassing = -1;
        std::int32_t lastFailing = -1;
    };
    // Whether at least one style run of the word passes, with the offset of
    // the first passing run and of the last failing one.
    StyleRunResult TestStyleRuns(sdk::WordFinder finder, sdk::Word word) const;

    friend bool operator==(const CFontStyleFilter&, const CFontStyleFilter&) = default;
};

// The font name without a subset tag ("ABCDEF+Arial" gives "Arial"); a "+"
// before position 2 is not taken for a tag.
std::string WithoutSubsetTag(const std::string& fontName);

}  // namespace lintel
