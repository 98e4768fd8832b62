/*
 * Turns the bytes of a terms file into search parameters in three steps that can be chained:
 * decode to UTF-8, split into lines, and pack the terms with their options into nested cabinets.
 * Each step works on its arguments alone and keeps no state.
 */
#include "platform/host/batch/TermsParameters.h"

#include <memory>

#include "platform/host/base/TextEncoding.h"
#include "platform/sdk/CommandCabinets.h"

namespace host {
namespace {

// Code units of UTF-16 bytes after the mark; an odd last byte is no unit.
std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t index = 0; index + 1 < bytes.size(); index += 2) {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        // Bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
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
    // start may equal the size, which reads an empty last line. When no line end is left, end
    // becomes the size and start moves one past it, which stops the loop.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Blanks at the start of a line stay part of the term.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        if (!line.empty()) {
            terms.push_back(std::move(line));
        }
        // CR LF counts as two line ends. The empty line between them was dropped above, so
        // "a\r\nb" gives just a and b.
        start = end + 1;
    }
    return terms;
}

Cabinet TermsParameters(const std::vector<std::string>& terms, const TermOptions& options,
                        const std::string& reportFile) {
    auto list = std::make_unique<Cabinet>();
    for (std::size_t index = 0; index < terms.size(); ++index) {
        // The list is itself a cabinet, keyed by decimal position: "0", "1", "2" in the order of
        // the terms.
        list->Put(std::to_string(index), Utf8ToUtf16(terms[index]));
    }
    auto termsCabinet = std::make_unique<Cabinet>();
    termsCabinet->Put(sdk::terms::kList, std::move(list));
    termsCabinet->Put(sdk::terms::kRegularExpressions, options.regularExpressions);
    termsCabinet->Put(sdk::terms::kMatchCase, options.matchCase);
    termsCabinet->Put(sdk::terms::kWholeWords, options.wholeWords);
    if (!reportFile.empty()) {
        termsCabinet->Put(sdk::terms::kReportFile, Utf8ToUtf16(reportFile));
    }
    Cabinet params;
    params.Put(sdk::kTermsKey, std::move(termsCabinet));
    return params;
}

}  // namespace host
