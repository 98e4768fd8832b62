// Conversions between UTF-8 and UTF-16, shared by the host and the plug-in.
// Bad input never fails a conversion: a malformed UTF-8 sequence (its
// longest valid beginning, or one stray byte) is either replaced by one
// U+FFFD or kept byte for byte as escapes, and the next byte starts a new
// character, so a damaged character never swallows what follows it.
//
// The escape of a byte 0x80..0xFF that is no part of UTF-8 is the lone low
// surrogate U+DC80..U+DCFF of its value; it turns back into that byte, so a
// file name that is not UTF-8 survives a trip through UTF-16. Any other
// surrogate without its partner has no UTF-8 form and becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lintel::common {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
// U+FFFD in UTF-8.
inline constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
inline constexpr char32_t kEscapedByteFirst = 0xDC80;

constexpr bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
// Whether unit stands for a byte that is no part of UTF-8.
constexpr bool IsEscapedByte(char32_t unit) {
    return unit >= kEscapedByteFirst && unit <= kEscapedByteFirst + 0x7F;
}

// What becomes of the bytes of a malformed sequence.
enum class MalformedUtf8 { Replace, Escape };

// Whether a surrogate encoded on its own in three bytes (ED A0..BF xx) is a
// character. Files written by earlier versions of the plug-in hold them, so
// its readers take them; paths keep them as the bytes they are.
enum class EncodedSurrogates { Reject, Accept };

struct Utf8Reading {
    MalformedUtf8 malformed = MalformedUtf8::Replace;
    EncodedSurrogates surrogates = EncodedSurrogates::Reject;
};

// Decodes the character starting at position and moves position past it.
// A malformed sequence yields U+FFFD and consumes its longest valid
// beginning (at least one byte). Encoded surrogates are malformed here.
char32_t DecodeUtf8Character(std::string_view text, std::size_t& position);

// One character appended. An escaped byte is appended as that byte; any other
// surrogate, or a value past U+10FFFF, as U+FFFD.
void AppendUtf8(std::string& out, char32_t character);
void AppendUtf16(std::u16string& out, char32_t character);

std::u16string Utf8ToUtf16(std::string_view bytes, Utf8Reading reading);

// Escaped bytes become their bytes; other lone surrogates U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Turns UTF-16 text, handed over in pieces, into UTF-8. A surrogate pair
// split between two pieces (text written one character at a time) still
// becomes one four-byte character. An escaped byte becomes that byte; any
// other surrogate without its partner is written as the replacement given.
class Utf8Encoder {
public:
    // Appends the UTF-8 form of text to out, keeping a high surrogate at the
    // end back until the next piece; gives the number of characters replaced.
    std::size_t Encode(std::u16string_view text, std::string& out, std::string_view replacement);
    // Ends the text: a high surrogate still waiting for its partner is replaced.
    std::size_t Finish(std::string& out, std::string_view replacement);
    void Reset() { pendingHigh_ = 0; }

private:
    char16_t pendingHigh_ = 0;
};

// The longest prefix of at most limit units that does not split a
// character, for copying into a caller's buffer that is too small.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit);
std::size_t Utf16PrefixLength(std::u16string_view text, std::size_t limit);

}  // namespace lintel::common
