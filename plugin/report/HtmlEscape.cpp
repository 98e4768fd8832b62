/*
 * Turns UTF-16 text into text for the report's markup and for its links. Both functions walk the
 * code units once, copy what may stay and escape the rest, joining a surrogate pair into one
 * character first. HtmlEscape asks one shared classifier about letters beyond ASCII, while
 * UrlEscape keeps ASCII letters and digits only and so needs no locale.
 */
#include "plugin/report/HtmlEscape.h"

#include <locale.h>
#include <wctype.h>

#include <string>

#include "plugin/base/Utf8Codec.h"

namespace lintel {
namespace {

constexpr std::u16string_view kHtmlPunctuation = u"?,!+-[]. \"'():";
constexpr std::u16string_view kUrlPunctuation = u"\\/?,!+-[].\"'():";

// The C library classifies characters of every script only under a UTF-8
// locale; the process's own locale is the classic one, so the report asks
// for one of its own once.
class CUnicodeClassifier {
public:
    // newlocale gives null where the system lacks this locale. The object then still works, but
    // for ASCII alone.
    CUnicodeClassifier() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}
    ~CUnicodeClassifier() {
        if (locale_ != static_cast<locale_t>(nullptr)) {
            freelocale(locale_);
        }
    }
    // A copy would free the same locale a second time.
    CUnicodeClassifier(const CUnicodeClassifier&) = delete;
    CUnicodeClassifier& operator=(const CUnicodeClassifier&) = delete;

    bool IsLetterOrDigit(char32_t code) const {
        // Without the locale, é is no letter here and HtmlEscape writes it as &#233;, which a
        // browser shows the same.
        if (code < 0x80 || locale_ == static_cast<locale_t>(nullptr)) {
            return IsAsciiLetterOrDigit(code);
        }
        return iswalnum_l(static_cast<wint_t>(code), locale_) != 0;
    }

    static bool IsAsciiLetterOrDigit(char32_t code) {
        return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
               (code >= u'0' && code <= u'9');
    }

private:
    locale_t locale_;
};

const CUnicodeClassifier& Classifier() {
    static const CUnicodeClassifier classifier;
    return classifier;
}

void AppendAscii(std::u16string& out, std::string_view ascii) {
    out.append(ascii.begin(), ascii.end());
}

}  // namespace

std::u16string HtmlEscape(std::u16string_view text) {
    std::u16string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // U+1F600 is the pair D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as
            // &#128512;. A pair becomes a reference even when it is a letter, as the classifier is
            // not asked.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (kHtmlPunctuation.find(text[i]) != std::u16string_view::npos ||
                   (!IsHighSurrogate(code) && !IsLowSurrogate(code) && Classifier().IsLetterOrDigit(code))) {
            escaped.push_back(text[i]);
            continue;
        }
        AppendAscii(escaped, "&#" + std::to_string(code) + ";");
    }
    return escaped;
}

std::u16string UrlEscape(std::u16string_view text) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::u16string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (CUnicodeClassifier::IsAsciiLetterOrDigit(unit) ||
            kUrlPunctuation.find(unit) != std::u16string_view::npos) {
            escaped.push_back(unit);
            continue;
        }
        // The two halves of a pair must be encoded together, since UTF-8 has no form for half a
        // character.
        const std::size_t length =
            IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
        for (const char byte : EncodeUtf8(text.substr(i, length))) {
            // Unsigned, so that the shift gives an index from 0 to 15: é is the bytes C3 A9 and
            // becomes %c3%a9.
            const auto value = static_cast<unsigned char>(byte);
            escaped += {u'%', static_cast<char16_t>(kHexDigits[value >> 4]),
                        static_cast<char16_t>(kHexDigits[value & 0xF])};
        }
        // The loop itself steps over one unit; a pair needs one more.
        i += length - 1;
    }
    return escaped;
}

}  // namespace lintel
