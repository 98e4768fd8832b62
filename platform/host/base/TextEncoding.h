// The host's two text forms: UTF-16 (how cabinets keep text) and UTF-8 (host
// text, streams), converted by the code the plug-in shares. Host text is
// bytes (paths above all), so a byte that is no part of UTF-8 is kept as its
// escape and an encoded surrogate is such bytes, never a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/TextEncoding.h"

namespace host {

using lintel::common::AppendUtf8;
using lintel::common::IsEscapedByte;
using lintel::common::kEscapedByteFirst;
using lintel::common::kReplacementCharacter;
using lintel::common::Utf16PrefixLength;
using lintel::common::Utf16ToUtf8;
using lintel::common::Utf8PrefixLength;

inline char32_t DecodeUtf8(std::string_view text, std::size_t& position) {
    return lintel::common::DecodeUtf8Character(text, position);
}

inline std::u16string Utf8ToUtf16(std::string_view text) {
    return lintel::common::Utf8ToUtf16(
        text, {lintel::common::MalformedUtf8::Escape, lintel::common::EncodedSurrogates::Reject});
}

}  // namespace host
