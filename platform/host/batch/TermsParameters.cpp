#include "platform/host/batch/TermsParameters.h"

#include <memory>

#include "platform/host/base/TextEncoding.h"

namespace host {
namespace {

std::unique_ptr<Cabinet> Rule(const std::string& expression, const TermOptions& options) {
    auto rule = std::make_unique<Cabinet>();
    rule->Put("UseRegExp", options.regularExpressions);
    rule->Put("MatchCase", options.matchCase);
    rule->Put("WholeWords", options.wholeWords);
    if (!expression.empty()) {
        rule->Put("RegExp", Utf8ToUtf16(expression));
    }
    return rule;
}

// Code units of UTF-16 bytes after the mark; an odd last byte is no unit.
std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t index = 0; index + 1 < bytes.size(); index += 2) {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return units;
}

}  // namespace

std::string TermsFileText(std::string_view bytes) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
    constexpr std::string_view kBigEndianMark = "\xFE\xFF";
    if (bytes.starts_with(kUtf8Mark)) {
        return std::string(bytes.substr(kUtf8Mark.size()));
    }
    if (bytes.starts_with(kLittleEndianMark)) {
        return Utf16ToUtf8(Utf16Units(bytes.substr(kLittleEndianMark.size()), false));
    }
    if (bytes.starts_with(kBigEndianMark)) {
        return Utf16ToUtf8(Utf16Units(bytes.substr(kBigEndianMark.size()), true));
    }
    return std::string(bytes);
}

std::vector<std::string> SplitTerms(const std::string& text) {
    std::vector<std::string> terms;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        if (!line.empty()) {
            terms.push_back(std::move(line));
        }
        start = end + 1;
    }
    return terms;
}

Cabinet TermsParameters(const std::vector<std::string>& terms, const TermOptions& options,
                        const std::string& reportFile) {
    Cabinet params;
    for (std::size_t index = 0; index < terms.size(); ++index) {
        params.Put(std::to_string(index), Rule(terms[index], options));
    }
    params.Put("NumItems", static_cast<std::int32_t>(terms.size()));
    params.Put("RuleTemplate", Rule(std::string(), options));
    params.Put("AppendReport", true);
    params.Put("CreateReport", true);
    params.Put("CreateCSV", true);
    params.Put("EnableLogging", true);
    if (!reportFile.empty()) {
        params.Put("ReportFile", Utf8ToUtf16(reportFile));
    }
    return params;
}

}  // namespace host
