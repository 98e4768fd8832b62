// The current selection of a document view, and the selection of the words
// inside a rectangle of a page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/pdf/Documents.h"
#include "platform/host/pdf/WordList.h"

namespace host {

enum class SelectionType {
    None,
    Text,
};

// One word of a text selection: its page and its quad in user space, from
// the top-left and bottom-left corners of its first character to the
// top-right and bottom-right corners of its last one.
struct SelectedWord {
    std::int32_t page = 0;
    UserQuad quad;
};

// Neighbouring selected characters, in reading order, that share a font,
// a size and a colour; a run goes on from one word to the next.
struct SelectedRun {
    std::int32_t page = 0;
    // The font's name as the document gives it, subset tag included.
    std::string fontName;
    float size = 0;
    // 0xRRGGBB.
    std::uint32_t colour = 0;
    std::int32_t charCount = 0;
};

struct TextSelection {
    SelectionType type = SelectionType::None;
    // In the word finder's order, which is the order of the page text the
    // plug-in searches.
    std::vector<SelectedWord> words;
    // The styles of the words' characters, in the same order.
    std::vector<SelectedRun> runs;
    // The words' text, UTF-8, separated by single spaces.
    std::string text;

    bool empty() const { return words.empty(); }
};

// The words of the page that have a character whose centre lies inside box,
// found by the word finder the plug-in's page text comes from. A word only
// touched by the box's edge is left out, so a match's rectangle selects the
// match and not its neighbours. Nothing inside gives an empty selection of
// type None. Raises sdk::HostError when the page cannot be read.
TextSelection SelectWordsInBox(PdfDocument& document, std::int32_t pageIndex, const UserBox& box);

}  // namespace host
