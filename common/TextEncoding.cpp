/*
 * Converts text both ways between UTF-8 and UTF-16 without failing on bad input. Decoding goes
 * through DecodeAt, which lets FormOf judge the lead byte and then reports either a character or
 * the length of a malformed piece; its callers decide what that piece turns into. In the other
 * direction Utf8Encoder joins surrogate pairs and hands characters to AppendUtf8, which also turns
 * escapes back into bytes. The encoder's one piece of state is a high surrogate waiting for its
 * partner, so text given to Encode in pieces must be closed with Finish.
 */
#include "common/TextEncoding.h"

#include <utf8/unchecked.h>

#include <algorithm>
#include <iterator>

namespace lintel::common {
namespace {

constexpr bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

char16_t EscapeOf(unsigned char byte) {
    return static_cast<char16_t>(kEscapedByteFirst + byte - 0x80);
}

struct SequenceForm {
    std::size_t length;  // 0: not a lead byte
    // The second byte's range: what rules out overlong forms, values past
    // U+10FFFF and, unless accepted, encoded surrogates.
    unsigned char secondLow;
    unsigned char secondHigh;
};

// C0, C1 and F5..FF match no case, since they could only begin overlong forms or values past
// U+10FFFF. The test for ED must stay ahead of the range E1..EF, which contains it and would let
// encoded surrogates through.
SequenceForm FormOf(unsigned char lead, EncodedSurrogates surrogates) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (lead == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (lead == 0xED) {
        const unsigned char secondHigh = surrogates == EncodedSurrogates::Accept ? 0xBF : 0x9F;
        return {3, 0x80, secondHigh};
    }
    if (lead >= 0xE1 && lead <= 0xEF) {
        return {3, 0x80, 0xBF};
    }
    if (lead == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return {4, 0x80, 0xBF};
    }
    if (lead == 0xF4) {
        return {4, 0x80, 0x8F};
    }
    return {0, 0, 0};
}

struct DecodedCharacter {
    char32_t code;
    std::size_t length;  // bytes consumed; for a malformed sequence, its longest valid beginning
    bool valid;
};

// text[position] must be a byte of 0x80 or more.
DecodedCharacter DecodeAt(std::string_view text, std::size_t position, EncodedSurrogates surrogates) {
    const auto lead = static_cast<unsigned char>(text[position]);
    const SequenceForm form = FormOf(lead, surrogates);
    if (form.length == 0) {
        return {kReplacementCharacter, 1, false};
    }
    // The mask is 0x1F, 0x0F or 0x07 for two, three or four bytes and strips the length marker. E2
    // 82 AC starts with 2, grows to 0x82 and ends as 0x20AC, six bits at a time.
    char32_t code = lead & (0x7F >> form.length);
    std::size_t taken = 1;
    for (; taken < form.length && position + taken < text.size(); ++taken) {
        const auto next = static_cast<unsigned char>(text[position + taken]);
        const bool fits =
            taken == 1 ? next >= form.secondLow && next <= form.secondHigh : IsContinuation(next);
        if (!fits) {
            break;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // A byte that did not fit is not counted, so the caller decodes it afresh: E2 82 41 reports
    // two bytes, and the 41 is still read as A.
    if (taken < form.length) {
        return {kReplacementCharacter, taken, false};
    }
    return {code, taken, true};
}

}  // namespace

char32_t DecodeUtf8Character(std::string_view text, std::size_t& position) {
    // The position must lie inside the text; it is read unchecked.
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    const DecodedCharacter decoded = DecodeAt(text, position, EncodedSurrogates::Reject);
    position += decoded.length;
    return decoded.code;
}

void AppendUtf8(std::string& out, char32_t character) {
    // Escapes are low surrogates themselves, so they must be caught before the test below, which
    // would make them U+FFFD. U+DCE9 becomes the byte E9.
    if (IsEscapedByte(character)) {
        out += static_cast<char>(character - kEscapedByteFirst + 0x80);
        return;
    }
    if (character > 0x10FFFF || IsHighSurrogate(character) || IsLowSurrogate(character)) {
        character = kReplacementCharacter;
    }
    if (character < 0x80) {
        out += static_cast<char>(character);
        return;
    }
    utf8::unchecked::append(character, std::back_inserter(out));
}

void AppendUtf16(std::u16string& out, char32_t character) {
    if (character < 0x10000) {
        out.push_back(static_cast<char16_t>(character));
        return;
    }
    // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
    // DE00.
    character -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (character >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
}

std::u16string Utf8ToUtf16(std::string_view bytes, Utf8Reading reading) {
    // Never more units than bytes: only four-byte sequences take two units.
    // Writing into a sized buffer keeps long texts (whole files) quick.
    std::u16string out(bytes.size(), u'\0');
    char16_t* next = out.data();
    std::size_t position = 0;
    while (position < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[position]);
        if (byte < 0x80) {
            *next++ = byte;
            ++position;
            continue;
        }
        const DecodedCharacter decoded = DecodeAt(bytes, position, reading.surrogates);
        if (!decoded.valid && reading.malformed == MalformedUtf8::Escape) {
            // One unit for each byte keeps the output within the buffer sized above. Rejected ED
            // A0 80 arrives as three pieces of one byte, because A0 is outside the range allowed
            // after ED.
            for (std::size_t index = 0; index < decoded.length; ++index) {
                *next++ = EscapeOf(static_cast<unsigned char>(bytes[position + index]));
            }
        } else if (decoded.code >= 0x10000) {
            const char32_t offset = decoded.code - 0x10000;
            *next++ = static_cast<char16_t>(0xD800 | (offset >> 10));
            *next++ = static_cast<char16_t>(0xDC00 | (offset & 0x3FF));
        } else {
            *next++ = static_cast<char16_t>(decoded.code);
        }
        position += decoded.length;
    }
    out.resize(static_cast<std::size_t>(next - out.data()));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    Utf8Encoder encoder;
    encoder.Encode(text, out, kUtf8Replacement);
    encoder.Finish(out, kUtf8Replacement);
    return out;
}

std::size_t Utf8Encoder::Encode(std::u16string_view text, std::string& out, std::string_view replacement) {
    std::size_t replaced = 0;
    for (std::size_t position = 0; position < text.size();) {
        // While a high surrogate waits, even an ASCII unit must take the slow path, so that the
        // surrogate's replacement is written ahead of it.
        if (pendingHigh_ == 0 && text[position] < 0x80) {
            // A run of ASCII, as most text is, goes over in one piece.
            std::size_t end = position + 1;
            while (end < text.size() && text[end] < 0x80) {
                ++end;
            }
            const std::size_t start = out.size();
            out.resize(start + (end - position));
            std::transform(text.begin() + static_cast<std::ptrdiff_t>(position),
                           text.begin() + static_cast<std::ptrdiff_t>(end),
                           out.begin() + static_cast<std::ptrdiff_t>(start),
                           [](char16_t unit) { return static_cast<char>(unit); });
            position = end;
            continue;
        }
        const char16_t unit = text[position++];
        if (pendingHigh_ != 0) {
            const char16_t high = pendingHigh_;
            pendingHigh_ = 0;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. This test comes before the one
            // for escapes, so a unit in U+DC80..U+DCFF right after a high surrogate completes a
            // pair.
            if (IsLowSurrogate(unit)) {
                AppendUtf8(out, 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{unit} - 0xDC00));
                continue;
            }
            // The waiting surrogate found no partner, but the unit itself is still unhandled: it
            // falls through to the tests below and may become the next one to wait.
            out.append(replacement);
            ++replaced;
        }
        if (IsHighSurrogate(unit)) {
            pendingHigh_ = unit;
        } else if (IsLowSurrogate(unit) && !IsEscapedByte(unit)) {
            out.append(replacement);
            ++replaced;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return replaced;
}

std::size_t Utf8Encoder::Finish(std::string& out, std::string_view replacement) {
    if (pendingHigh_ == 0) {
        return 0;
    }
    pendingHigh_ = 0;
    out.append(replacement);
    return 1;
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
    // Still on a continuation byte after three steps means malformed text, which is cut at the
    // limit. For 61 E2 82 AC and a limit of 3, the loop stops on E2 and the prefix is 1.
    return IsContinuation(static_cast<unsigned char>(text[length])) ? limit : length;
}

std::size_t Utf16PrefixLength(std::u16string_view text, std::size_t limit) {
    if (limit >= text.size()) {
        return text.size();
    }
    const bool splitsPair = limit > 0 && IsHighSurrogate(text[limit - 1]) && IsLowSurrogate(text[limit]);
    return splitsPair ? limit - 1 : limit;
}

}  // namespace lintel::common
