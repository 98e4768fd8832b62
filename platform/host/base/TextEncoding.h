// Conversions between the host's two text forms: UTF-16 (how cabinets keep
// text) and UTF-8 (host text, streams). Bad input never fails a conversion.
// Host text is bytes (paths above all): a byte that is no part of UTF-8
// becomes the lone surrogate U+DC80..U+DCFF of its value and turns back into
// that byte, so a file name that is not UTF-8 survives a trip through
// UTF-16. Any other lone surrogate becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
// Bytes 0x80..0xFF that are no part of UTF-8, as UTF-16 keeps them.
inline constexpr char32_t kEscapedByteFirst = 0xDC80;

// Whether unit stands for a byte that is no part of UTF-8.
bool IsEscapedByte(char32_t unit);

// Decodes the character starting at position and moves position past it.
// A malformed sequence yields U+FFFD and consumes its maximal valid prefix
// (at least one byte), the usual practice for replacement.
char32_t DecodeUtf8(std::string_view text, std::size_t& position);

// An escaped byte is appended as that byte.
void AppendUtf8(std::string& out, char32_t character);

std::u16string Utf8ToUtf16(std::string_view text);
// Escaped bytes become their bytes; other lone surrogates U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// The longest prefix of at most limit units that does not split a
// character, for copying into a caller's buffer that is too small.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit);
std::size_t Utf16PrefixLength(std::u16string_view text, std::size_t limit);

}  // namespace host
