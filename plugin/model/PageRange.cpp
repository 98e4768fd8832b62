/*
 * Resolves the page range of a rule against a document and answers which pages it covers. A range
 * carries two ends, each as a stored 0-based number and as an optional text reference that wins
 * over the number when it isn't empty. PrepareForDocument turns the references into FirstPage and
 * LastPage through ResolveReference and sets the valid flag, and ContainsPage reads just those
 * fields, so a range has to be prepared for a document before its pages are tested.
 * ValidateReference checks typed input more strictly and explains failures in words. Host calls
 * that raise end up as empty optionals or false.
 */
#include "plugin/model/PageRange.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>
#include <utility>

#include "plugin/base/RegularExpression.h"
#include "plugin/base/TextUtilities.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostDocumentStructure.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

// Compares with the ASCII digits directly because std::isdigit is undefined for negative char
// values, which the bytes of UTF-8 text can be.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal integer at the start of text: an optional "-" and the digits
// after it. Values beyond 32 bits saturate, so they stay beyond every page count.
std::int64_t LeadingInteger(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    std::int64_t value = 0;
    for (std::size_t index = negative ? 1 : 0; index < text.size() && IsDigit(text[index]); ++index) {
        // Clamping after each digit keeps value at 2147483647 or less, so the next value * 10 + 9
        // still fits in 64 bits however long the text is. Text after the digits is ignored:
        // "12abc" gives 12, and "-" alone gives 0.
        value = std::min<std::int64_t>(value * 10 + (text[index] - '0'),
                                       std::numeric_limits<std::int32_t>::max());
    }
    return negative ? -value : value;
}

// Replaces just the first "%s" and inserts the argument as it stands, so a percent sign in what
// the user typed remains plain text.
std::string Format(const char* format, const std::string& argument) {
    std::string text(format);
    const std::size_t at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, argument);
}

// HostTry wraps the lambda's result in an optional of its own, and value_or flattens the two
// layers. A name that isn't found and a host error therefore look the same to the caller.
std::optional<std::int32_t> ResolveNamedDestination(sdk::Document document, const std::string& name) {
    return HostTry([&]() -> std::optional<std::int32_t> {
               const std::optional<sdk::CosObject> array = HostNamedDestinationArray(document, name);
               if (!array) {
                   return std::nullopt;
               }
               return HostDestinationArrayPage(document, *array);
           })
        .value_or(std::nullopt);
}

std::optional<std::int32_t> ResolveBookmark(sdk::Document document, const std::string& title) {
    return HostTry([&]() -> std::optional<std::int32_t> {
               const sdk::Bookmark bookmark = HostFindBookmark(document, DecodeUtf8(title));
               if (bookmark == nullptr || !HostBookmarkIsValid(bookmark)) {
                   return std::nullopt;
               }
               const sdk::Action action = HostBookmarkAction(bookmark);
               // Bookmarks whose action isn't a GoTo count as unresolved, so the -1 that
               // ActionPage gives for subtypes without a page can't come from here as if it were a
               // page.
               if (action == nullptr || !HostActionIsValid(action) || HostActionSubtype(action) != "GoTo") {
                   return std::nullopt;
               }
               return ActionPage(document, action);
           })
        .value_or(std::nullopt);
}

// Reads the number assigned to this.pageNum without running the script: "this.pageNum = 4;" gives
// 4. The number is returned unchanged, since pageNum is already 0-based in Acrobat JavaScript.
std::optional<std::int32_t> PageFromScript(const std::string& script) {
    const std::size_t pageNum = script.find("this.pageNum");
    if (pageNum == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t equals = script.find('=', pageNum);
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    std::size_t digits = script.find_first_not_of(" \t\r\n\v\f", equals + 1);
    if (digits == std::string::npos) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    const char* first = script.data() + digits;
    const char* last = script.data() + script.size();
    // std::from_chars takes a minus sign but not a plus sign, so a plus is stepped over here. If
    // it was the last character, the range is empty and from_chars reports an error.
    if (*first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    // Where parsing stopped isn't checked, which allows the usual ";" after the number. In
    // "this.pageNum == 4" the second "=" is met where a digit should be, so that comparison gives
    // nothing.
    if (error != std::errc()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::int32_t> ActionPage(sdk::Document document, sdk::Action action) {
    return HostTry([&]() -> std::optional<std::int32_t> {
               if (action == nullptr || !HostActionIsValid(action)) {
                   return std::nullopt;
               }
               const std::string subtype = HostActionSubtype(action);
               if (subtype == "GoTo") {
                   return HostActionDestinationPage(document, action);
               }
               if (subtype == "JavaScript") {
                   const std::optional<std::string> script = HostActionScript(action);
                   return script ? PageFromScript(*script) : std::nullopt;
               }
               // The page of a GoToR action belongs to another file, so it isn't compared with the
               // page count of document.
               if (subtype == "GoToR") {
                   return HostActionRemotePageNumber(action);
               }
               return -1;
           })
        .value_or(std::nullopt);
}

bool CPageRange::Write(const CCabinetRef& parent, const char* key) const {
    return HostErrorFrame([&] {
        CCabinet cabinet;
        const CCabinetRef sub = cabinet.Ref();
        sub.PutInteger("FirstPage", FirstPage);
        sub.PutInteger("LastPage", LastPage);
        sub.PutInteger("PageSelection", PageSelection);
        sub.PutInteger("PageSubset", PageSubset);
        sub.PutHostText("FirstPageExpression", FirstPageExpression);
        sub.PutHostText("LastPageExpression", LastPageExpression);
        // The sub-cabinet is handed to the parent last, so an error while it is being filled
        // leaves the parent as it was. The valid flag isn't stored, because PrepareForDocument
        // works it out for each document.
        parent.PutCabinet(key, std::move(cabinet));
    });
}

bool CPageRange::Read(const CCabinetRef& parent, const char* key) {
    const CCabinetRef sub = parent.GetCabinet(key);
    if (!sub) {
        return false;
    }
    // The fallbacks equal the member defaults, so a sub-cabinet without entries reads as all
    // pages.
    FirstPage = sub.GetInteger("FirstPage", 0);
    LastPage = sub.GetInteger("LastPage", -1);
    PageSelection = sub.GetInteger("PageSelection", kAllPages);
    PageSubset = sub.GetInteger("PageSubset", kAllPagesSubset);
    FirstPageExpression = sub.GetHostText("FirstPageExpression");
    LastPageExpression = sub.GetHostText("LastPageExpression");
    return true;
}

std::string CPageRange::Summary() const {
    std::string summary;
    if (PageSelection == kCurrentPage) {
        summary = "Process Only Current Page";
    } else if (PageSelection == kPagesFromFirstToLast) {
        // Pages are stored from 0 but shown from 1, and a reference is shown as typed. FirstPage 0
        // with LastPage -1 and no references reads "Process Pages: 1 to Last Page".
        const std::string first =
            !FirstPageExpression.empty() ? FirstPageExpression : std::to_string(FirstPage + 1);
        const std::string last = !LastPageExpression.empty() ? LastPageExpression
                                 : LastPage < 0              ? std::string("Last Page")
                                                             : std::to_string(LastPage + 1);
        summary = "Process Pages: " + first + " to " + last;
    } else {
        summary = "Process All Pages";
    }
    if (PageSubset == kOddPagesOnly) {
        summary += " (Odd Pages Only)";
    } else if (PageSubset == kEvenPagesOnly) {
        summary += " (Even Pages Only)";
    }
    return summary;
}

std::string CPageRange::FirstPageText() const {
    if (!FirstPageExpression.empty()) {
        return FirstPageExpression;
    }
    // The text must be one that ResolveReference can read back, because the search-term export
    // writes it out: index 4 becomes "5", which resolves to 4 again, and "Last" is matched there
    // without regard to case.
    return FirstPage < 0 ? "Last" : std::to_string(FirstPage + 1);
}

std::string CPageRange::LastPageText() const {
    if (!LastPageExpression.empty()) {
        return LastPageExpression;
    }
    return LastPage < 0 ? "Last" : std::to_string(LastPage + 1);
}

std::optional<std::int32_t> CPageRange::ResolveReference(sdk::Document document,
                                                         const std::string& reference) {
    const std::optional<std::int32_t> counted =
        HostTry([&] { return Host().model->DocGetNumPages(document); });
    if (!counted) {
        return std::nullopt;
    }
    const std::int32_t pageCount = *counted;
    const std::string lowered = AsciiLower(reference);
    if (lowered == "last") {
        return pageCount - 1;
    }
    if (lowered == "beforefirst" || lowered == "before first" || lowered == "asfirst" ||
        lowered == "before") {
        // A position ahead of page index 0, not a failure, which would be an empty optional.
        return -1;
    }
    if (lowered.starts_with("d:")) {
        // The lowered copy serves to recognise the prefix; the name itself is cut from the
        // original reference so that its case is kept.
        return ResolveNamedDestination(document, reference.substr(2));
    }
    if (lowered.starts_with("b:")) {
        return ResolveBookmark(document, reference.substr(2));
    }
    if (lowered.starts_with("l:")) {
        const std::int32_t index =
            HostTry([&] { return HostPageIndexForLabel(document, reference.substr(2)); }).value_or(-1);
        return index >= 0 ? std::optional<std::int32_t>(index) : std::nullopt;
    }
    if (!reference.empty() && (IsDigit(reference.front()) || reference.front() == '-')) {
        const std::int64_t number = LeadingInteger(reference);
        if (number < 0) {
            // Counts back from the end and stops at the first page. In a document of 10 pages -1
            // gives index 9, -10 gives 0, and -50 gives 0 as well.
            return static_cast<std::int32_t>(std::max<std::int64_t>(0, pageCount + number));
        }
        if (number >= 1 && number <= pageCount) {
            return static_cast<std::int32_t>(number - 1);
        }
    }
    // Reached by unknown words, by 0 and by numbers above the page count, so in 10 pages "11"
    // resolves to nothing instead of to the last page.
    return std::nullopt;
}

CPageRange::Validation CPageRange::ValidateReference(sdk::Document document, const std::string& reference) {
    Validation result;
    const std::string trimmed = TrimWhiteSpace(reference);
    if (trimmed.empty()) {
        return result;
    }
    if (!IsDigit(trimmed.front()) && trimmed.front() != '-') {
        CRegularExpression keyword;
        // The pattern is anchored at the start alone, so "b:Chapter 1" passes on its first word
        // and "lastly" passes on "last". ResolveReference below has the final say, and it refuses
        // "lastly".
        keyword.CompileAnsi("^(b:\\w+|d:\\w+|l:\\w+|last)", CRegularExpression::Case::Insensitive);
        if (!keyword.IsMatch(trimmed)) {
            result.message = Format("Unrecognized page reference keyword: %s", trimmed);
            return result;
        }
        const std::optional<std::int32_t> page = ResolveReference(document, trimmed);
        if (!page) {
            result.message = Format("Keyword does not resolve to a valid page: %s", trimmed);
            return result;
        }
        result.pageIndex = *page;
        result.valid = true;
        return result;
    }

    CRegularExpression number;
    // The whole text has to match because LeadingInteger stops quietly at the first character that
    // isn't a digit and would take "5x" for 5.
    number.CompileAnsi("^-?\\d+$", CRegularExpression::Case::Insensitive);
    if (!number.IsMatch(trimmed)) {
        result.message = "Invalid page number specified.";
        return result;
    }
    // A failed page count is taken as 0 pages, so no number passes as valid.
    const std::int32_t pageCount =
        HostTry([&] { return Host().model->DocGetNumPages(document); }).value_or(0);
    const std::int64_t n = LeadingInteger(trimmed);
    if (n == 0) {
        result.message = "Invalid page number. Page numbering start with 1.";
    } else if (n < 0) {
        // Stricter than ResolveReference, which clamps to the first page: with 10 pages, -12 gives
        // index -2 and is reported as an error.
        const std::int64_t index = pageCount + n;
        if (index < 0) {
            result.message = "Page number resolves to a negative page index: " + std::to_string(index) + ".";
        } else {
            result.pageIndex = static_cast<std::int32_t>(index);
            result.valid = true;
        }
    } else if (n > pageCount) {
        result.message = "Page number " + std::to_string(n) + " is greater than a total number of pages (" +
                         std::to_string(pageCount) + ").";
        // The nearest real page is supplied although the reference stays invalid: page 12 of 10
        // gives index 9.
        result.pageIndex = pageCount - 1;
    } else {
        result.pageIndex = static_cast<std::int32_t>(n - 1);
        result.valid = true;
    }
    return result;
}

std::vector<std::string> CPageRange::ValidateRange(sdk::Document document) const {
    std::vector<std::string> messages;
    for (const std::string* expression : {&FirstPageExpression, &LastPageExpression}) {
        const Validation validation = ValidateReference(document, *expression);
        if (!validation.valid) {
            messages.push_back(validation.message);
        }
    }
    return messages;
}

// The resolved pages are written into FirstPage and LastPage while the expressions stay, so "last"
// is looked up anew in each document. Both ends are resolved even if the first one fails, and one
// failure is enough to clear valid.
bool CPageRange::PrepareForDocument(sdk::Document document) {
    if (PageSelection == kAllPages) {
        FirstPage = 0;
        LastPage = -1;
        FirstPageExpression.clear();
        LastPageExpression.clear();
        PageSubset = kAllPagesSubset;
        valid = true;
        return true;
    }
    auto resolve = [document](const std::string& expression,
                              std::int32_t current) -> std::optional<std::int32_t> {
        const std::string trimmed = TrimWhiteSpace(expression);
        return trimmed.empty() ? std::optional<std::int32_t>(current) : ResolveReference(document, trimmed);
    };

    const std::optional<std::int32_t> first = resolve(FirstPageExpression, FirstPage);
    FirstPage = first.value_or(-1);
    bool outcome = first.has_value();

    const std::optional<std::int32_t> last = resolve(LastPageExpression, LastPage);
    if (last) {
        LastPage = *last;
        valid = outcome;
        // Ends given in reverse are put in order: "last" to "2" in 10 pages resolves to 9 and 1
        // and becomes 1 to 9. A negative LastPage is left out, since it means an open end.
        if (LastPage >= 0 && LastPage < FirstPage) {
            std::swap(FirstPage, LastPage);
        }
    } else {
        LastPage = -1;
        valid = false;
        outcome = false;
    }

    // A negative FirstPage stands for the last page, as in FirstPageText. With LastPage 3 the swap
    // gives FirstPage 3 and LastPage -1, that is, page 4 to the end.
    if (FirstPage < 0) {
        std::swap(FirstPage, LastPage);
    }
    return outcome;
}

std::vector<std::string> CPageRange::UnresolvedReferences(sdk::Document document) const {
    std::vector<std::string> unresolved;
    for (const std::string* expression : {&FirstPageExpression, &LastPageExpression}) {
        const std::string trimmed = TrimWhiteSpace(*expression);
        // Empty references are passed over because PrepareForDocument uses the stored number for
        // them, so they can't be what failed.
        if (!trimmed.empty() && !ResolveReference(document, trimmed)) {
            unresolved.push_back(trimmed);
        }
    }
    return unresolved;
}

bool CPageRange::ContainsPage(std::int32_t pageIndex) const {
    if (!valid) {
        return false;
    }
    // Indices start at 0, so the odd pages 1, 3 and 5 have the even indices 0, 2 and 4.
    if (PageSubset == kOddPagesOnly && pageIndex % 2 != 0) {
        return false;
    }
    if (PageSubset == kEvenPagesOnly && pageIndex % 2 == 0) {
        return false;
    }
    // The current page is tested through the same two ends. Nothing in this class looks it up, so
    // they must already hold it.
    if (PageSelection == kCurrentPage || PageSelection == kPagesFromFirstToLast) {
        return pageIndex >= FirstPage && (LastPage < 0 || pageIndex <= LastPage);
    }
    return true;
}

}  // namespace lintel
