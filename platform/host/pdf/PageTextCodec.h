// The page text of one page as compact bytes, for the page-text cache.
// Decoding trusts nothing: bytes that do not describe a page exactly as
// encoding writes it are refused.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/pdf/FontRegistry.h"
#include "platform/host/pdf/PageText.h"
#include "platform/host/pdf/WordList.h"

namespace host {

// Appends the page's encoding to bytes.
void EncodePageText(const PageText& text, std::string& bytes);

// Replaces what text held with the page bytes describe, reusing its
// buffers. False when the bytes are not one whole page's encoding (text is
// then left in an unspecified state).
[[nodiscard]] bool DecodePageText(std::string_view bytes, PageText& text);

// Fills list with the words of the page bytes describe, as BuildWords
// would from the page text, without making the page text first; its fonts
// are recorded in fonts. False when the bytes are not one whole page's
// encoding (list is then left in an unspecified state).
[[nodiscard]] bool DecodePageWords(std::string_view bytes, FontRegistry& fonts, WordList& list);

}  // namespace host
