// Conversions between the host's two text forms: UTF-16 (how cabinets keep
// text) and UTF-8 (host text, streams). Bad input never fails a conversion:
// each malformed sequence becomes U+FFFD, so text from files or plug-ins
// can always be stored and written back out as valid Unicode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the character starting at position and moves position past it.
// A malformed sequence yields U+FFFD and consumes its maximal valid prefix
// (at least one byte), the usual practice for replacement.
char32_t DecodeUtf8(std::string_view text, std::size_t& position);

void AppendUtf8(std::string& out, char32_t character);

std::u16string Utf8ToUtf16(std::string_view text);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The longest prefix of at most limit units that does not split a
// character, for copying into a caller's buffer that is too small.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit);
std::size_t Utf16PrefixLength(std::u16string_view text, std::size_t limit);

}  // namespace host
