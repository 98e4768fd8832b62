// A page of two lines of known words, with where each word lies, for the
// viewer's tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/pdf/Documents.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/TempFolder.h"

namespace viewer_test {

inline constexpr double kFontSize = 12;
inline constexpr double kLeftMargin = 72;
inline constexpr double kFirstBaseline = 700;
inline constexpr double kSecondBaseline = 660;
inline const std::vector<std::string> kFirstLine = {"alpha", "beta", "gamma"};
inline const std::vector<std::string> kSecondLine = {"delta", "epsilon"};

// Where a word of one of the lines starts and ends along the baseline.
struct WordSpan {
    double left = 0;
    double right = 0;
};

inline WordSpan SpanOf(const std::vector<std::string>& line, std::size_t index) {
    std::string before;
    for (std::size_t at = 0; at < index; ++at) {
        before += line[at] + " ";
    }
    const double left =
        kLeftMargin + fixtures::TextWidth(fixtures::StandardFont::Helvetica, kFontSize, before);
    return {left, left + fixtures::TextWidth(fixtures::StandardFont::Helvetica, kFontSize, line[index])};
}

inline std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// A box around the words from first to last of a line with its baseline.
inline host::UserBox BoxAround(const std::vector<std::string>& line, double baseline, std::size_t first,
                               std::size_t last) {
    return {SpanOf(line, first).left - 1, baseline - 3, SpanOf(line, last).right + 1, baseline + kFontSize};
}

// Two pages, both holding the two lines; the second page turned a quarter.
inline fixtures::PdfBuilder TwoLinePages() {
    fixtures::PdfBuilder builder;
    for (const int rotation : {0, 90}) {
        builder.AddPage({.rotation = rotation})
            .AddText({.x = kLeftMargin, .y = kFirstBaseline, .size = kFontSize, .text = Joined(kFirstLine)})
            .AddText(
                {.x = kLeftMargin, .y = kSecondBaseline, .size = kFontSize, .text = Joined(kSecondLine)});
    }
    return builder;
}

}  // namespace viewer_test
