// The text of one page as MuPDF extracts it, in plain values that depend on
// neither the document nor the thread that read it, so that a worker thread
// can read a page for the calling thread.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/pdf/WordList.h"

namespace host {

// A font as the document defines it. Two threads reading the same file each
// load their own copy of a font; this is what the copies have in common.
struct FontIdentity {
    // The object number of the font dictionary. A dictionary written directly
    // inside another object has that object's number and its name in the
    // /Font resources. 0 for a font the page's resources do not name.
    int object = 0;
    std::string resourceName;
    // The /BaseFont, subset tag included, or MuPDF's own name for the font
    // when the document gives none.
    std::string name;

    friend auto operator<=>(const FontIdentity&, const FontIdentity&) = default;
};

struct PageChar {
    char32_t c;
    DeviceQuad quad;
    // The character's font in PageText::fonts.
    std::uint32_t font;
    float size;
    // The fill colour the character is drawn in, as 0xRRGGBB.
    std::uint32_t colour = 0;
    friend bool operator==(const PageChar&, const PageChar&) = default;
};

struct PageText {
    Transform deviceToUser;
    // In reading order, line after line.
    std::vector<PageChar> chars;
    // For each line, the index in chars one past its last character.
    std::vector<std::uint32_t> lineEnds;
    std::vector<FontIdentity> fonts;
    // Set, with nothing else, for a page whose words were built straight
    // from the cache: the text itself was never made.
    bool wordsOnly = false;
    friend bool operator==(const PageText&, const PageText&) = default;
};

}  // namespace host
