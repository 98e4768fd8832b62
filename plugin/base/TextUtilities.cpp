/*
 * Small string helpers that return new strings and leave their input alone. Letter case and white
 * space mean the ASCII ones, whatever the locale, so a no-break space is not trimmed.
 */
#include "plugin/base/TextUtilities.h"

#include <cstdint>

namespace lintel {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";
constexpr std::u16string_view kWhiteSpace16 = u" \t\n\r\v\f";
}  // namespace

// Bytes outside A to Z pass unchanged, so multi-byte UTF-8 characters stay whole.
std::string AsciiLower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

std::string TrimWhiteSpace(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    // This finds something, since first did. In "  a b " first is 2 and last is 4, so three
    // characters are kept.
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    return std::string(text.substr(first, last - first + 1));
}

std::u16string TrimWhiteSpace(std::u16string_view text) {
    const std::size_t first = text.find_first_not_of(kWhiteSpace16);
    if (first == std::u16string_view::npos) {
        return {};
    }
    return TrimTrailingWhiteSpace(text.substr(first));
}

std::u16string TrimTrailingWhiteSpace(std::u16string_view text) {
    const std::size_t last = text.find_last_not_of(kWhiteSpace16);
    return last == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(0, last + 1));
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
    std::u16string result;
    // An empty from would be found at the same position again and again, and the loop would never
    // end.
    if (from.empty()) {
        return std::u16string(text);
    }
    result.reserve(text.size());
    std::size_t position = 0;
    for (std::size_t found = text.find(from); found != std::u16string_view::npos;
         found = text.find(from, position)) {
        result.append(text.substr(position, found - position));
        result.append(to);
        // Goes on after the match, so inserted text is not searched again: replacing "aa" by "b"
        // in "aaa" gives "ba".
        position = found + from.size();
    }
    result.append(text.substr(position));
    return result;
}

}  // namespace lintel
