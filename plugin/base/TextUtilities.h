// Small text helpers shared by the records.
#pragma once

#include <string>
#include <string_view>

namespace lintel {

// Lower case for the letters A to Z only; other bytes, UTF-8 included, stay.
std::string AsciiLower(std::string_view text);

// Without spaces, tabs, line feeds, carriage returns, vertical tabs and form feeds at both ends.
std::string TrimWhiteSpace(std::string_view text);
// The same white space, in UTF-16 text: at both ends, or at the end only.
std::u16string TrimWhiteSpace(std::u16string_view text);
std::u16string TrimTrailingWhiteSpace(std::u16string_view text);

// Every occurrence of from replaced by to, left to right, without rescanning replacements.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to);

}  // namespace lintel
