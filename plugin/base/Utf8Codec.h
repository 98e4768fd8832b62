// UTF-8 as the text files write and read it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lintel {

inline bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// One character appended in UTF-8 or UTF-16.
void AppendUtf8(std::string& out, char32_t code);
void AppendUtf16(std::u16string& out, char32_t code);

// Bytes 0x80..0xFF of a path that are no part of UTF-8, as UTF-16 keeps
// them (the host keeps them the same way): each stands alone as a low
// surrogate U+DC80..U+DCFF and turns back into its byte.
inline constexpr char32_t kEscapedByteFirst = 0xDC80;
inline bool IsEscapedByte(char32_t unit) {
    return unit >= kEscapedByteFirst && unit <= kEscapedByteFirst + 0x7F;
}

// Turns UTF-16 text, handed over in pieces, into UTF-8. A surrogate pair
// split between two pieces (text written one character at a time) still
// becomes one four-byte character. An escaped byte becomes that byte; any
// other surrogate without its partner has no UTF-8 form and is written as
// the replacement given.
class CUtf8Encoder {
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

// U+FFFD in UTF-8.
inline constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

// UTF-8 to UTF-16. Each malformed sequence (its longest valid beginning, or
// one stray byte) becomes one U+FFFD and the next byte starts a new
// character, so a damaged character never swallows a line end, separator or
// quote after it. Surrogates encoded one by one in three bytes each, as
// files written by earlier versions hold them, are decoded unchanged.
std::u16string DecodeUtf8(std::string_view bytes);

// A path's bytes to UTF-16: as DecodeUtf8, but each byte that is no part of
// UTF-8 becomes its escape, so that EncodeUtf8 gives the same bytes back.
std::u16string DecodePath(std::string_view bytes);

// UTF-16 to UTF-8 in one piece; an escaped byte becomes that byte, any other
// surrogate without its partner U+FFFD.
std::string EncodeUtf8(std::u16string_view text);

}  // namespace lintel
