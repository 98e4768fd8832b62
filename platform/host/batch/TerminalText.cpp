/*
 * Rebuilds text one character at a time, with control characters and malformed bytes replaced by
 * visible escapes. Both public functions run the same loop and differ only in whether line feeds
 * and tabs pass through.
 */
#include "platform/host/batch/TerminalText.h"

#include "platform/host/base/TextEncoding.h"

namespace host {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendByteEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

std::string Escaped(std::string_view text, bool keepLineFeeds) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte < 0x80) {
            // Without keepLineFeeds a tab has no short form and ends up in the byte escape below,
            // as \x09.
            if ((byte == '\n' || byte == '\t') && keepLineFeeds) {
                out += static_cast<char>(byte);
            } else if (byte == '\n') {
                out += "\\n";
            } else if (byte == '\r') {
                out += "\\r";
            } else if (byte < 0x20 || byte == 0x7F) {
                AppendByteEscape(out, byte);
            } else {
                out += static_cast<char>(byte);
            }
            text.remove_prefix(1);
            continue;
        }
        std::size_t position = 0;
        const char32_t code = DecodeUtf8(text, position);
        const std::string_view character = text.substr(0, position);
        // The replacement character can also be real text; its own three bytes in the input tell
        // that case from malformed bytes.
        if (code == kReplacementCharacter && character != "\xEF\xBF\xBD") {
            // Bytes that are no UTF-8 are shown as they are, one by one.
            for (const char malformed : character) {
                AppendByteEscape(out, static_cast<unsigned char>(malformed));
            }
        } else if (code >= 0x80 && code <= 0x9F) {
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0x0F];
        } else {
            out.append(character);
        }
        text.remove_prefix(position);
    }
    return out;
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
    return Escaped(text, true);
}

std::string OneLine(std::string_view text) {
    return Escaped(text, false);
}

}  // namespace host
