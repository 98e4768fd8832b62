// Text made safe for the report's markup and for the links in it.
#pragma once

#include <string>
#include <string_view>

namespace lintel {

// Letters and digits of any script and the punctuation ?,!+-[]. "'():
// stay; everything else becomes a decimal character reference. A surrogate
// pair becomes one reference to its character, since browsers replace a
// reference to a lone surrogate by U+FFFD.
std::u16string HtmlEscape(std::u16string_view text);

// ASCII letters and digits and the punctuation \/?,!+-[]."'(): stay; every
// other character becomes the percent-escaped bytes of its UTF-8 form, in
// lower-case hexadecimal, the form browsers decode file names from.
std::u16string UrlEscape(std::u16string_view text);

}  // namespace lintel
