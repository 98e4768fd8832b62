#include "plugin/base/RegularExpression.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <compare>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "plugin/base/Utf8Codec.h"

namespace lintel {

namespace {

// The code compiled on this thread for the patterns seen last. Searches
// compile their rules again for every document, and with the JIT,
// compiling a pattern costs more than searching a page with it; the same
// bytes with the same options compile to the same code, which matching
// only reads.
class CompiledCodeCache {
public:
    std::shared_ptr<const pcre2_code> Find(std::string_view bytes, std::uint32_t options) const {
        const auto found = codes_.find(Key{std::string(bytes), options});
        return found != codes_.end() ? found->second : nullptr;
    }
    void Keep(std::string_view bytes, std::uint32_t options, std::shared_ptr<const pcre2_code> code) {
        // Enough for the rules of any run; a long session that asks for
        // more starts again rather than holding every pattern it met.
        constexpr std::size_t kMostKept = 256;
        if (codes_.size() >= kMostKept) {
            codes_.clear();
        }
        codes_.insert_or_assign(Key{std::string(bytes), options}, std::move(code));
    }

private:
    struct Key {
        std::string bytes;
        std::uint32_t options;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, std::shared_ptr<const pcre2_code>> codes_;
};

CompiledCodeCache& CompiledCodes() {
    thread_local CompiledCodeCache cache;
    return cache;
}

constexpr char16_t kReplacementCharacter = 0xFFFD;

void ToAsciiUpper(std::u16string& text) {
    for (auto& unit : text) {
        if (unit >= u'a' && unit <= u'z') {
            unit = static_cast<char16_t>(unit - u'a' + u'A');
        }
    }
}

void ToAsciiLower(std::u16string& text) {
    for (auto& unit : text) {
        if (unit >= u'A' && unit <= u'Z') {
            unit = static_cast<char16_t>(unit - u'A' + u'a');
        }
    }
}

std::string ErrorMessage(int code) {
    std::array<PCRE2_UCHAR, 256> buffer{};
    const int length = pcre2_get_error_message(code, buffer.data(), buffer.size());
    if (length <= 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length));
}

std::uint32_t CaseOption(CRegularExpression::Case mode) {
    return mode == CRegularExpression::Case::Insensitive ? PCRE2_CASELESS : 0;
}

// The whole-words option's word boundary: \b's rule (a word character on exactly one side) with
// letters, marks and digits of every script as word characters. Property escapes need only UTF
// mode, so \w, \d and \b inside the user's own pattern stay ASCII.
constexpr std::u16string_view kWordBoundary =
    u"(?:(?<=[\\p{L}\\p{M}\\p{N}_])(?![\\p{L}\\p{M}\\p{N}_])|(?<![\\p{L}\\p{M}\\p{N}_])(?=[\\p{L}\\p{M}\\p{N}"
    u"_]))";

bool IsResourceLimit(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
           rc == PCRE2_ERROR_NOMEMORY || rc == PCRE2_ERROR_JIT_STACKLIMIT;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CSubjectText

CSubjectText::CSubjectText(std::u16string_view text) {
    Assign(text);
}

namespace {

// The number of units at the start of text below 0x80, eight at a time
// where it can: most page text is ASCII throughout.
std::size_t AsciiPrefix(std::u16string_view text) {
    constexpr std::size_t kBlock = 8;
    std::size_t prefix = 0;
    for (; prefix + kBlock <= text.size(); prefix += kBlock) {
        char16_t any = 0;
        for (std::size_t k = 0; k < kBlock; ++k) {
            any = static_cast<char16_t>(any | text[prefix + k]);
        }
        if ((any & 0xFF80) != 0) {
            break;
        }
    }
    while (prefix < text.size() && text[prefix] < 0x80) {
        ++prefix;
    }
    return prefix;
}

}  // namespace

void CSubjectText::Assign(std::u16string_view text) {
    text_.assign(text);
    const std::size_t units = text.size();
    // Units and bytes of the ASCII prefix are one to one, and need no map.
    asciiPrefix_ = AsciiPrefix(text);
    utf8_.resize(asciiPrefix_);
    std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(asciiPrefix_), utf8_.begin(),
                   [](char16_t unit) { return static_cast<char>(unit); });
    byteOfUnit_.clear();
    unitOfByte_.clear();
    if (asciiPrefix_ == units) {
        return;
    }
    // No character takes more than three bytes per UTF-16 unit, so nothing grows while converting.
    const std::size_t rest = units - asciiPrefix_;
    utf8_.reserve(asciiPrefix_ + 3 * rest);
    unitOfByte_.reserve(3 * rest + 1);
    byteOfUnit_.resize(rest + 1);

    std::size_t i = asciiPrefix_;
    while (i < units) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            // A run of ASCII, converted and mapped a run at a time: most of
            // the rest of a page is ASCII too.
            const std::size_t run = AsciiPrefix(text.substr(i));
            const std::size_t firstByte = utf8_.size();
            utf8_.resize(firstByte + run);
            unitOfByte_.resize(unitOfByte_.size() + run);
            char* bytes = utf8_.data() + firstByte;
            std::uint32_t* units = unitOfByte_.data() + unitOfByte_.size() - run;
            std::uint32_t* offsets = byteOfUnit_.data() + (i - asciiPrefix_);
            for (std::size_t k = 0; k < run; ++k) {
                bytes[k] = static_cast<char>(text[i + k]);
                units[k] = static_cast<std::uint32_t>(i + k);
                offsets[k] = static_cast<std::uint32_t>(firstByte + k);
            }
            i += run;
            continue;
        }
        std::size_t width = 1;
        if (IsHighSurrogate(cp) && i + 1 < units && IsLowSurrogate(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            width = 2;
        } else if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
            cp = kReplacementCharacter;
        }
        const auto first = static_cast<std::uint32_t>(utf8_.size());
        AppendUtf8(utf8_, cp);
        const auto next = static_cast<std::uint32_t>(utf8_.size());
        byteOfUnit_[i - asciiPrefix_] = first;
        if (width == 2) {
            byteOfUnit_[i + 1 - asciiPrefix_] = next;
        }
        unitOfByte_.insert(unitOfByte_.end(), next - first, static_cast<std::uint32_t>(i));
        i += width;
    }
    byteOfUnit_[rest] = static_cast<std::uint32_t>(utf8_.size());
    unitOfByte_.push_back(static_cast<std::uint32_t>(units));
    // Both maps carry one entry past the end so that a match ending at the
    // end of the text converts like any other; they only ever go forward.
    assert(byteOfUnit_.size() == rest + 1 && unitOfByte_.size() == utf8_.size() - asciiPrefix_ + 1);
    assert(std::is_sorted(byteOfUnit_.begin(), byteOfUnit_.end()));
    assert(std::is_sorted(unitOfByte_.begin(), unitOfByte_.end()));
}

std::size_t CSubjectText::ByteOffset(int unit) const {
    if (unit <= 0) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(unit);
    if (wanted <= asciiPrefix_ || byteOfUnit_.empty()) {
        return std::min(wanted, utf8_.size());
    }
    const std::size_t byte = byteOfUnit_[std::min(wanted - asciiPrefix_, byteOfUnit_.size() - 1)];
    assert(byte <= utf8_.size());
    return byte;
}

int CSubjectText::UnitIndex(std::size_t byte) const {
    if (byte <= asciiPrefix_ || unitOfByte_.empty()) {
        return static_cast<int>(std::min(byte, text_.size()));
    }
    const std::uint32_t unit = unitOfByte_[std::min(byte - asciiPrefix_, unitOfByte_.size() - 1)];
    assert(unit <= text_.size());
    return static_cast<int>(unit);
}

// ---------------------------------------------------------------------------------------------
// CRegularExpression

class CRegularExpression::CGroups {
public:
    CGroups(const PCRE2_SIZE* ovector, std::uint32_t pairs) : ovector_(ovector), pairs_(pairs) {}

    bool tookPart(int group) const {
        return group >= 0 && static_cast<std::uint32_t>(group) < pairs_ && begin(group) != PCRE2_UNSET;
    }
    std::size_t begin(int group) const { return ovector_[2 * group]; }
    std::size_t end(int group) const { return ovector_[2 * group + 1]; }

    // The group's units in subject, whose matcher input started at byte base.
    std::u16string Text(int group, const CSubjectText& subject, std::size_t base) const {
        if (!tookPart(group)) {
            return {};
        }
        const int first = subject.UnitIndex(base + begin(group));
        const int last = subject.UnitIndex(base + end(group));
        if (last <= first) {
            return {};
        }
        return subject.text().substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first));
    }

private:
    const PCRE2_SIZE* ovector_;
    std::uint32_t pairs_;
};

void CRegularExpression::MatchDataDeleter::operator()(pcre2_match_data* data) const {
    pcre2_match_data_free(data);
}

CRegularExpression::CRegularExpression() = default;
CRegularExpression::~CRegularExpression() = default;
CRegularExpression::CRegularExpression(CRegularExpression&&) noexcept = default;
CRegularExpression& CRegularExpression::operator=(CRegularExpression&&) noexcept = default;

bool CRegularExpression::Compile(std::u16string_view pattern, Case mode) {
    const bool negated = !pattern.empty() && pattern.front() == u'!';
    const CSubjectText source(negated ? pattern.substr(1) : pattern);
    if (!CompileBytes(source.utf8(), CaseOption(mode) | PCRE2_UTF)) {
        return false;
    }
    pattern_ = pattern;
    negated_ = negated;
    return true;
}

bool CRegularExpression::CompileAnsi(std::string_view pattern, Case mode) {
    const bool negated = !pattern.empty() && pattern.front() == '!';
    if (!CompileBytes(negated ? pattern.substr(1) : pattern, CaseOption(mode))) {
        return false;
    }
    pattern_ = DecodeUtf8(pattern);
    negated_ = negated;
    return true;
}

bool CRegularExpression::CompileRule(std::u16string_view expression, bool isRegexp, bool matchCase,
                                     bool wholeWords) {
    std::u16string pattern = isRegexp ? std::u16string(expression) : Escape(expression);
    if (wholeWords) {
        pattern = std::u16string(kWordBoundary).append(pattern).append(kWordBoundary);
    }
    return Compile(pattern, matchCase ? Case::Sensitive : Case::Insensitive);
}

bool CRegularExpression::CompileBytes(std::string_view bytes, std::uint32_t options) {
    matchData_.reset();
    code_.reset();
    pattern_.clear();
    negated_ = false;
    error_.clear();

    std::shared_ptr<const pcre2_code> code = CompiledCodes().Find(bytes, options);
    if (!code) {
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        const auto* data = reinterpret_cast<PCRE2_SPTR>(bytes.data() ? bytes.data() : "");
        std::shared_ptr<pcre2_code> compiled(
            pcre2_compile(data, bytes.size(), options | PCRE2_MULTILINE, &errorCode, &errorOffset, nullptr),
            pcre2_code_free);
        if (!compiled) {
            // The offset is in bytes of the pattern without its "!"; good enough to point at the spot.
            error_ = ErrorMessage(errorCode) + " at offset " + std::to_string(errorOffset);
            return false;
        }
        // Without JIT support the interpreter runs the same code; nothing to report.
        pcre2_jit_compile(compiled.get(), PCRE2_JIT_COMPLETE);
        code = std::move(compiled);
        CompiledCodes().Keep(bytes, options, code);
    }
    decltype(matchData_) matchData(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (!matchData) {
        error_ = ErrorMessage(PCRE2_ERROR_NOMEMORY);
        return false;
    }
    code_ = std::move(code);
    matchData_ = std::move(matchData);
    return true;
}

auto CRegularExpression::Execute(std::string_view subject, std::size_t start, std::uint32_t options,
                                 bool* limitReached) const -> std::optional<CGroups> {
    if (!code_) {
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<PCRE2_SPTR>(subject.data() ? subject.data() : "");
    int rc = pcre2_match(code_.get(), data, subject.size(), start, options, matchData_.get(), nullptr);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        // The JIT's fixed stack is small; the interpreter keeps its backtracking on the heap.
        rc = pcre2_match(code_.get(), data, subject.size(), start, options | PCRE2_NO_JIT, matchData_.get(),
                         nullptr);
    }
    if (rc < 0) {
        // Only FindAt's callers hear of a limit; for the others it is no match.
        if (limitReached != nullptr && IsResourceLimit(rc)) {
            *limitReached = true;
        }
        return std::nullopt;
    }
    return CGroups(pcre2_get_ovector_pointer(matchData_.get()), pcre2_get_ovector_count(matchData_.get()));
}

std::optional<CPatternMatch> CRegularExpression::FindNext(const CSubjectText& subject, int from) const {
    return FindAt(subject, from).match;
}

CMatchAttempt CRegularExpression::FindAt(const CSubjectText& subject, int from) const {
    CMatchAttempt attempt;
    if (subject.empty() || from > subject.size()) {
        return attempt;
    }
    const auto groups =
        Execute(subject.utf8(), subject.ByteOffset(from), PCRE2_NO_UTF_CHECK, &attempt.limitReached);
    if (!groups) {
        return attempt;
    }
    const int start = subject.UnitIndex(groups->begin(0));
    const int end = subject.UnitIndex(groups->end(0));
    // An empty match counts as none; so does one that a byte-level escape such as \C ended inside
    // the character it started in.
    if (end > start) {
        attempt.match = CPatternMatch{start, end - start};
    }
    return attempt;
}

std::optional<CPatternMatch> CRegularExpression::FindNext(std::u16string_view text, int from) const {
    return FindNext(CSubjectText(text), from);
}

bool CRegularExpression::IsMatch(std::string_view text) const {
    if (!code_) {
        return false;
    }
    const bool matched = Execute(text, 0, 0).has_value();
    return matched != negated_;
}

std::optional<std::u16string> CRegularExpression::Group(const CSubjectText& subject, int from,
                                                        int group) const {
    if (from > subject.size()) {
        return std::nullopt;
    }
    const auto groups = Execute(subject.utf8(), subject.ByteOffset(from), PCRE2_NO_UTF_CHECK);
    if (!groups) {
        return std::nullopt;
    }
    return groups->Text(group, subject, 0);
}

std::optional<std::u16string> CRegularExpression::Group(std::u16string_view text, int from, int group) const {
    return Group(CSubjectText(text), from, group);
}

void CRegularExpression::AppendReplacement(std::u16string_view format, const CGroups& groups,
                                           const CSubjectText& subject, std::size_t base,
                                           std::u16string& out) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'\\') {
            out.push_back(format[i]);
            continue;
        }
        if (++i == format.size()) {
            break;  // a trailing backslash stands for nothing
        }
        const char16_t escaped = format[i];
        if (escaped >= u'0' && escaped <= u'9') {
            std::u16string text = groups.Text(escaped - u'0', subject, base);
            if (i + 1 < format.size() && format[i + 1] == u'>') {
                ToAsciiUpper(text);
                ++i;
            } else if (i + 1 < format.size() && format[i + 1] == u'<') {
                ToAsciiLower(text);
                ++i;
            }
            out += text;
        } else if (escaped == u'n') {
            out.push_back(u'\n');
        } else if (escaped == u'r') {
            out.push_back(u'\r');
        } else if (escaped == u't') {
            out.push_back(u'\t');
        } else {
            out.push_back(escaped);
        }
    }
}

// Each step formats the rest of the text after a match as a text of its own, so anchors and
// lookbehind see the rest's start as the start of the text. The rest is handed to the matcher as
// a suffix of the one UTF-8 form rather than converted again.
std::optional<std::u16string> CRegularExpression::Format(std::u16string_view format,
                                                         std::u16string_view text) const {
    if (!code_) {
        return std::nullopt;
    }
    const CSubjectText subject(text);
    const std::string_view bytes = subject.utf8();
    std::u16string result;
    std::size_t base = 0;  // byte where the current rest begins
    bool first = true;
    while (true) {
        const std::string_view rest = bytes.substr(base);
        const auto groups = Execute(rest, 0, PCRE2_NO_UTF_CHECK);
        const int restStart = subject.UnitIndex(base);
        const int matchStart = groups ? subject.UnitIndex(base + groups->begin(0)) : 0;
        const int matchEnd = groups ? subject.UnitIndex(base + groups->end(0)) : 0;
        if (!groups || matchEnd <= matchStart) {
            if (first) {
                return std::nullopt;
            }
            result.append(text.substr(static_cast<std::size_t>(restStart)));
            break;
        }
        const std::size_t mark = result.size();
        result.append(text.substr(static_cast<std::size_t>(restStart),
                                  static_cast<std::size_t>(matchStart - restStart)));
        AppendReplacement(format, *groups, subject, base, result);
        // Resume at a character start even if a byte-level escape such as \C ended the match inside
        // one: the matcher is told the UTF-8 it gets is valid.
        base = subject.ByteOffset(matchEnd);
        if (base >= bytes.size()) {
            // A rest that formats to nothing counts as unchanged and is kept as it was.
            if (result.size() == mark && !first) {
                result.append(text.substr(static_cast<std::size_t>(restStart)));
            }
            break;
        }
        first = false;
    }
    if (result.empty()) {
        return std::nullopt;
    }
    return result;
}

std::optional<std::u16string> CRegularExpression::FindFormatDirective(std::u16string_view expression) {
    // Compiled once for each thread that asks: every rule of every document
    // searched is asked about, and compiling costs more than matching.
    thread_local CRegularExpression directive;
    thread_local const bool compiled = directive.Compile(u"[(][?][#]format=([^)]+)[)]");
    if (!compiled) {
        return std::nullopt;
    }
    return directive.Group(expression, 0, 1);
}

std::u16string CRegularExpression::Escape(std::u16string_view text) {
    constexpr std::u16string_view kSpecial = u"[]\\^$.|?*+(){}:";
    std::u16string escaped;
    escaped.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        if (kSpecial.find(unit) != std::u16string_view::npos) {
            escaped.push_back(u'\\');
        }
        escaped.push_back(unit);
    }
    return escaped;
}

}  // namespace lintel
