/*
 * Converts text between UTF-8 and UTF-16, one code point at a time. Encoding goes through
 * CUtf8Encoder, which keeps a high surrogate waiting from one Encode call to the next, so text may
 * arrive in pieces and Finish has to follow the last one. Decoding goes through Decode, whose mode
 * decides whether malformed bytes become U+FFFD or escapes. An escape is one UTF-16 unit per byte,
 * and Encode turns it back into that byte.
 */
#include "plugin/base/Utf8Codec.h"

#include <cstdint>

namespace lintel {
namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;

// Takes bytes from 0x80 up: 0x80 becomes kEscapedByteFirst itself and 0xFF becomes
// kEscapedByteFirst + 0x7F. Encode undoes this with the opposite subtraction.
char16_t EscapedByte(unsigned char byte) {
    return static_cast<char16_t>(kEscapedByteFirst + byte - 0x80);
}

}  // namespace

// The value is not checked, so callers keep it at or below 0x10FFFF. For example, 0x20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Beyond 0xFFFF the value is split into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
// upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
void AppendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

namespace {

struct SequenceForm {
    std::size_t length;       // 0: not a lead byte
    unsigned char secondLow;  // the second byte's range, which excludes overlong forms
    unsigned char secondHigh;
};

// Bytes 80 to C1 and F5 to FF get length 0: they are continuation bytes, leads of overlong pairs,
// or leads of values past 0x10FFFF. The narrowed second bytes keep E0 from encoding values below
// 0x800, F0 values below 0x10000, and F4 values above 0x10FFFF.
SequenceForm FormOf(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (lead == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    // ED is in this range with the full second-byte range, so surrogates encoded in three bytes
    // each pass as well formed.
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

}  // namespace

std::size_t CUtf8Encoder::Encode(std::u16string_view text, std::string& out, std::string_view replacement) {
    std::size_t replaced = 0;
    for (const char16_t unit : text) {
        if (pendingHigh_ != 0) {
            const char16_t high = pendingHigh_;
            // Cleared before the unit is looked at, so an unpaired high surrogate is replaced once
            // and the current unit is then handled on its own merits below.
            pendingHigh_ = 0;
            if (IsLowSurrogate(unit)) {
                // D83D followed by DE00 gives 0x3D << 10 = 0xF400, plus 0x200, plus 0x10000:
                // 0x1F600.
                AppendUtf8(out, 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{unit} - 0xDC00));
                continue;
            }
            out.append(replacement);
            ++replaced;
        }
        // The escape test comes before the low surrogate test, because a unit that meets both must
        // become its byte again and not the replacement.
        if (IsHighSurrogate(unit)) {
            pendingHigh_ = unit;
        } else if (IsEscapedByte(unit)) {
            out.push_back(static_cast<char>(unit - kEscapedByteFirst + 0x80));
        } else if (IsLowSurrogate(unit)) {
            out.append(replacement);
            ++replaced;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return replaced;
}

// Returns 1 when the text ended in a high surrogate without its partner, else 0. The encoder is
// then ready for a new text.
std::size_t CUtf8Encoder::Finish(std::string& out, std::string_view replacement) {
    if (pendingHigh_ == 0) {
        return 0;
    }
    pendingHigh_ = 0;
    out.append(replacement);
    return 1;
}

namespace {

// What becomes of the bytes of a malformed sequence.
enum class CMalformed { Replace, Escape };

std::u16string Decode(std::string_view bytes, CMalformed malformed) {
    std::u16string text;
    // Enough for any input: no byte yields more than one UTF-16 unit, and a four-byte sequence
    // yields two.
    text.reserve(bytes.size());
    std::size_t position = 0;
    while (position < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[position]);
        if (lead < 0x80) {
            text.push_back(lead);
            ++position;
            continue;
        }
        const SequenceForm form = FormOf(lead);
        if (form.length == 0) {
            text.push_back(malformed == CMalformed::Escape ? EscapedByte(lead) : kReplacementCharacter);
            ++position;
            continue;
        }
        // Keeps the payload bits of the lead: the mask is 0x1F for length 2, 0x0F for 3 and 0x07
        // for 4.
        char32_t code = lead & (0x7F >> form.length);
        std::size_t taken = 1;
        for (; taken < form.length && position + taken < bytes.size(); ++taken) {
            const auto next = static_cast<unsigned char>(bytes[position + taken]);
            const bool fits =
                taken == 1 ? next >= form.secondLow && next <= form.secondHigh : (next & 0xC0) == 0x80;
            // The byte that does not fit is not consumed and is read next as a possible lead. E2
            // 82 41 thus gives one U+FFFD, or two escapes, and then the letter A.
            if (!fits) {
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Here taken counts the lead and the continuation bytes accepted so far; it also falls
        // short when the input ends inside a sequence.
        if (taken < form.length && malformed == CMalformed::Escape) {
            for (std::size_t index = 0; index < taken; ++index) {
                text.push_back(EscapedByte(static_cast<unsigned char>(bytes[position + index])));
            }
            position += taken;
            continue;
        }
        position += taken;
        if (taken < form.length) {
            text.push_back(kReplacementCharacter);
        } else if (code >= 0x10000) {
            code -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(code));
        }
    }
    return text;
}

}  // namespace

std::u16string DecodeUtf8(std::string_view bytes) {
    return Decode(bytes, CMalformed::Replace);
}

std::u16string DecodePath(std::string_view bytes) {
    return Decode(bytes, CMalformed::Escape);
}

std::string EncodeUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    CUtf8Encoder encoder;
    encoder.Encode(text, out, kUtf8Replacement);
    // Without this call a high surrogate at the very end would vanish from the output.
    encoder.Finish(out, kUtf8Replacement);
    return out;
}

}  // namespace lintel
