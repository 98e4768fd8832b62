// UTF-8 as the plug-in's text files write and read it, by the code the host
// shares.
#pragma once

#include <string>
#include <string_view>

#include "common/TextEncoding.h"

namespace lintel {

using common::AppendUtf16;
using common::AppendUtf8;
using common::IsEscapedByte;
using common::IsHighSurrogate;
using common::IsLowSurrogate;
using common::kEscapedByteFirst;
using common::kUtf8Replacement;
using CUtf8Encoder = common::Utf8Encoder;

// UTF-8 to UTF-16, each malformed sequence one U+FFFD. Surrogates encoded one
// by one in three bytes each, as files written by earlier versions hold them,
// are decoded unchanged.
inline std::u16string DecodeUtf8(std::string_view bytes) {
    return common::Utf8ToUtf16(bytes, {common::MalformedUtf8::Replace, common::EncodedSurrogates::Accept});
}

// A path's bytes to UTF-16: as DecodeUtf8, but each byte that is no part of
// UTF-8 becomes its escape, so that EncodeUtf8 gives the same bytes back.
inline std::u16string DecodePath(std::string_view bytes) {
    return common::Utf8ToUtf16(bytes, {common::MalformedUtf8::Escape, common::EncodedSurrogates::Accept});
}

// UTF-16 to UTF-8 in one piece; an escaped byte becomes that byte, any other
// surrogate without its partner U+FFFD.
inline std::string EncodeUtf8(std::u16string_view text) {
    return common::Utf16ToUtf8(text);
}

}  // namespace lintel
