/*
 * Converts between UTF-8 and UTF-16 so that bytes that are not valid UTF-8 survive the round trip:
 * Utf8ToUtf16 gives each such byte an escape unit, and Utf16ToUtf8 turns the unit back into the
 * byte through AppendUtf8. Decoding advances a position the caller owns, which lets the caller see
 * which bytes a failed character covered. The prefix functions find where a text can be cut
 * without splitting a character.
 */
#include "platform/host/base/TextEncoding.h"

namespace host {
namespace {

constexpr bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}
constexpr bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Range the second byte of a sequence must fall in, given its lead byte;
// it is what rules out overlong forms, surrogates and values past U+10FFFF.
struct SecondByteRange {
    unsigned char low;
    unsigned char high;
};

// After E0 a second byte below A0 would give a value under 0x800; after ED one above 9F would give
// a surrogate; after F0 one below 90 would stay under 0x10000; after F4 one above 8F would pass
// 0x10FFFF.
SecondByteRange SecondByteRangeFor(unsigned char lead) {
    switch (lead) {
        case 0xE0:
            return {0xA0, 0xBF};
        case 0xED:
            return {0x80, 0x9F};
        case 0xF0:
            return {0x90, 0xBF};
        case 0xF4:
            return {0x80, 0x8F};
        default:
            return {0x80, 0xBF};
    }
}

}  // namespace

// The position must lie inside the text. At least one byte is consumed, even on failure, so a
// caller's loop moves on.
char32_t DecodeUtf8(std::string_view text, std::size_t& position) {
    const auto lead = static_cast<unsigned char>(text[position++]);
    if (lead < 0x80) {
        return lead;
    }
    std::size_t trailing = 0;
    char32_t value = 0;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        value = lead & 0x07;
    } else {
        return kReplacementCharacter;
    }
    const SecondByteRange second = SecondByteRangeFor(lead);
    for (std::size_t i = 0; i < trailing; ++i) {
        if (position >= text.size()) {
            return kReplacementCharacter;
        }
        const auto byte = static_cast<unsigned char>(text[position]);
        const bool valid = i == 0 ? byte >= second.low && byte <= second.high : IsContinuation(byte);
        if (!valid) {
            // The offending byte is not consumed, since it may start a character: E2 82 41 fails
            // after two bytes, and 41 is then read as "A".
            return kReplacementCharacter;
        }
        // Each trailing byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte & 0x3F);
        ++position;
    }
    return value;
}

bool IsEscapedByte(char32_t unit) {
    return unit >= kEscapedByteFirst && unit <= kEscapedByteFirst + 0x7F;
}

void AppendUtf8(std::string& out, char32_t character) {
    // Tested first, so that an escape becomes its single original byte instead of being encoded as
    // a character.
    if (IsEscapedByte(character)) {
        out += static_cast<char>(character - kEscapedByteFirst + 0x80);
        return;
    }
    // Surrogates and values past the last code point have no UTF-8 form.
    if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
        character = kReplacementCharacter;
    }
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view text) {
    // Never more units than bytes: only four-byte sequences take two units.
    // Writing into a sized buffer keeps long texts (whole files) quick.
    std::u16string out(text.size(), u'\0');
    char16_t* next = out.data();
    std::size_t position = 0;
    while (position < text.size()) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if (byte < 0x80) {
            *next++ = byte;
            ++position;
            continue;
        }
        const std::size_t start = position;
        char32_t character = DecodeUtf8(text, position);
        // A genuine U+FFFD in the text decodes to the same value as a failure, so the source bytes
        // decide which it was.
        if (character == kReplacementCharacter && text.substr(start, position - start) != "\xEF\xBF\xBD") {
            // Bytes that are no UTF-8 (a file name, say) are kept, one escape each.
            for (std::size_t index = start; index < position; ++index) {
                *next++ =
                    static_cast<char16_t>(kEscapedByteFirst + static_cast<unsigned char>(text[index]) - 0x80);
            }
            continue;
        }
        if (character >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            character -= 0x10000;
            *next++ = static_cast<char16_t>(0xD800 | (character >> 10));
            character = 0xDC00 | (character & 0x3FF);
        }
        *next++ = static_cast<char16_t>(character);
    }
    out.resize(static_cast<std::size_t>(next - out.data()));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        // An unpaired surrogate falls through to AppendUtf8, which writes an escape as its byte
        // and a surrogate otherwise as U+FFFD.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, unit);
    }
    return out;
}

std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit) {
    if (limit >= text.size()) {
        return text.size();
    }
    // Back off over continuation bytes to the start of the character that
    // would be cut; at most three, so malformed text cannot make this crawl.
    std::size_t length = limit;
    for (int step = 0; step < 3 && length > 0 && IsContinuation(static_cast<unsigned char>(text[length]));
         ++step) {
        --length;
    }
    // Still on a continuation byte means malformed text, which is cut at the limit itself. In 61
    // E2 82 AC a limit of 2 backs off to 1, keeping only "a".
    return IsContinuation(static_cast<unsigned char>(text[length])) ? limit : length;
}

std::size_t Utf16PrefixLength(std::u16string_view text, std::size_t limit) {
    if (limit >= text.size()) {
        return text.size();
    }
    // Only a complete pair is kept together; a lone high surrogate before the limit stays in the
    // prefix.
    const bool splitsPair = limit > 0 && IsHighSurrogate(text[limit - 1]) && IsLowSurrogate(text[limit]);
    return splitsPair ? limit - 1 : limit;
}

}  // namespace host
