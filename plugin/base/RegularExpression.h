// Compiled search patterns: rules, page-range keywords and dialog validation all match through
// CRegularExpression. Positions outside this header are UTF-16 code-unit indices; the matcher works
// on UTF-8, and CSubjectText carries one text in both forms so a page is converted only once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The matcher's own types, kept out of this header so that users need not configure its code-unit width.
struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace lintel {

// A UTF-16 text together with its UTF-8 form and the position maps between the two.
// Lone surrogates become U+FFFD (three bytes) in the UTF-8 form but still count as one unit,
// so positions stay exact and the UTF-8 form is always valid.
class CSubjectText {
public:
    CSubjectText() = default;
    explicit CSubjectText(std::u16string_view text);
    // Makes this the subject for text, reusing the buffers of the text before:
    // a search converts page after page.
    void Assign(std::u16string_view text);

    const std::u16string& text() const { return text_; }
    std::string_view utf8() const { return utf8_; }
    int size() const { return static_cast<int>(text_.size()); }
    bool empty() const { return text_.empty(); }

    // Byte offset of the character that begins at unit (clamped to the text). The second half of a
    // surrogate pair maps to the character after the pair, so a match never starts inside one.
    std::size_t ByteOffset(int unit) const;
    // Unit index of the character the byte belongs to (clamped to the text).
    int UnitIndex(std::size_t byte) const;

private:
    std::u16string text_;
    std::string utf8_;
    // Units (and bytes) before this are ASCII; the maps start after them.
    std::size_t asciiPrefix_ = 0;
    std::vector<std::uint32_t> byteOfUnit_;  // one entry per unit past the prefix, plus the end
    std::vector<std::uint32_t> unitOfByte_;  // one entry per byte past the prefix, plus the end
};

// A match in UTF-16 units; length is never 0.
struct CPatternMatch {
    int start = 0;
    int length = 0;

    int end() const { return start + length; }
    friend bool operator==(const CPatternMatch&, const CPatternMatch&) = default;
};

// The outcome of one search: the match, if any, and whether the matcher gave up on a resource limit
// (match, depth or heap limit) before it could tell.
struct CMatchAttempt {
    std::optional<CPatternMatch> match;
    bool limitReached = false;
};

class CRegularExpression final {
public:
    enum class Case { Sensitive, Insensitive };

    CRegularExpression();
    ~CRegularExpression();
    CRegularExpression(const CRegularExpression&) = delete;
    CRegularExpression& operator=(const CRegularExpression&) = delete;
    CRegularExpression(CRegularExpression&&) noexcept;
    CRegularExpression& operator=(CRegularExpression&&) noexcept;

    // A leading "!" is dropped before compiling and sets isNegated(); only IsMatch honours it.
    // Wide patterns compile in UTF-8 and multi-line mode; \w, \d and \b stay ASCII.
    bool Compile(std::u16string_view pattern, Case mode = Case::Sensitive);
    bool CompileCaseless(std::u16string_view pattern) { return Compile(pattern, Case::Insensitive); }
    // Plain text is escaped; whole words put a word boundary before and after the whole pattern,
    // one that counts letters and digits of every script as word characters.
    bool CompileRule(std::u16string_view expression, bool isRegexp, bool matchCase, bool wholeWords);
    // 8-bit pattern matched byte by byte (no UTF mode), for IsMatch.
    bool CompileAnsi(std::string_view pattern, Case mode = Case::Sensitive);

    // The first non-empty match at or after from. An empty match at the first matching position
    // counts as no match, even when a longer one follows later.
    std::optional<CPatternMatch> FindNext(const CSubjectText& subject, int from) const;
    std::optional<CPatternMatch> FindNext(std::u16string_view text, int from) const;
    // FindNext that also says when the matcher gave up: nothing after from was then searched.
    CMatchAttempt FindAt(const CSubjectText& subject, int from) const;

    // Whether the pattern matches anywhere in text, inverted for a negated pattern.
    bool IsMatch(std::string_view text) const;

    // Group number group (0: the whole match) of the first match at or after from; empty when the
    // group did not take part. No value when nothing matches.
    std::optional<std::u16string> Group(const CSubjectText& subject, int from, int group) const;
    std::optional<std::u16string> Group(std::u16string_view text, int from, int group) const;

    // Rewrites every match in text by format (\0-\9 groups, optionally followed by > or < for
    // upper or lower case; \n \r \t; \\). No value when nothing matches or the result is empty.
    std::optional<std::u16string> Format(std::u16string_view format, std::u16string_view text) const;

    // The format written into an expression as (?#format=…).
    static std::optional<std::u16string> FindFormatDirective(std::u16string_view expression);
    // Backslash before each of [ ] \ ^ $ . | ? * + ( ) { } :
    static std::u16string Escape(std::u16string_view text);

    const std::u16string& pattern() const { return pattern_; }
    bool isCompiled() const { return code_ != nullptr; }
    bool isNegated() const { return negated_; }
    const std::string& error() const { return error_; }

private:
    struct MatchDataDeleter {
        void operator()(pcre2_real_match_data_8* data) const;
    };

    // Byte offsets of one match's groups, relative to the subject handed to the matcher.
    class CGroups;

    bool CompileBytes(std::string_view bytes, std::uint32_t options);
    std::optional<CGroups> Execute(std::string_view subject, std::size_t start, std::uint32_t options,
                                   bool* limitReached = nullptr) const;
    static void AppendReplacement(std::u16string_view format, const CGroups& groups,
                                  const CSubjectText& subject, std::size_t base, std::u16string& out);

    // Shared by every expression compiled from the same bytes with the same
    // options on this thread, and never changed once compiled.
    std::shared_ptr<const pcre2_real_code_8> code_;
    // Scratch space for every execution, sized for all groups of the pattern; it makes a const
    // object unusable from two threads at once, which the single-threaded plug-in never does.
    std::unique_ptr<pcre2_real_match_data_8, MatchDataDeleter> matchData_;
    std::u16string pattern_;
    bool negated_ = false;
    std::string error_;
};

}  // namespace lintel
