#include "platform/host/pdf/PageLabels.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <utility>

#include "platform/host/pdf/MupdfContext.h"

namespace host {
namespace {

std::string Roman(std::int64_t number) {
    static const std::pair<std::int64_t, const char*> kNumerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    std::string text;
    for (const auto& [value, numeral] : kNumerals) {
        for (; number >= value; number -= value) {
            text += numeral;
        }
    }
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The nodes of a number tree walk. The tree comes from the file and may
// loop, so each node is read once. Declared outside MuPDF's error frame,
// whose errors skip destructors.
struct TreeWalk {
    std::vector<pdf_obj*> pending;
    std::unordered_set<pdf_obj*> visited;
};

// Collects the number tree's (index, label dictionary) pairs, leaves first to last.
void CollectRanges(pdf_obj* root, TreeWalk& walk, std::vector<PageLabels::Range>& ranges) noexcept {
    fz_context* ctx = Mupdf();
    walk.pending.assign(1, root);
    while (!walk.pending.empty()) {
        pdf_obj* node = pdf_resolve_indirect_chain(ctx, walk.pending.back());
        walk.pending.pop_back();
        if (!pdf_is_dict(ctx, node) || !walk.visited.insert(node).second) {
            continue;
        }
        pdf_obj* nums = pdf_dict_get(ctx, node, PDF_NAME(Nums));
        const int length = pdf_array_len(ctx, nums);
        for (int index = 0; index + 1 < length; index += 2) {
            pdf_obj* label = pdf_array_get(ctx, nums, index + 1);
            PageLabels::Range& range = ranges.emplace_back();
            range.start = pdf_to_int(ctx, pdf_array_get(ctx, nums, index));
            pdf_obj* style = pdf_dict_get(ctx, label, PDF_NAME(S));
            if (pdf_is_name(ctx, style)) {
                range.style = pdf_to_name(ctx, style)[0];
            }
            range.prefix = pdf_dict_get_text_string(ctx, label, PDF_NAME(P));
            pdf_obj* first = pdf_dict_gets(ctx, label, "St");
            range.first = pdf_is_int(ctx, first) ? std::max(1, pdf_to_int(ctx, first)) : 1;
        }
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        for (int index = pdf_array_len(ctx, kids) - 1; index >= 0; --index) {
            walk.pending.push_back(pdf_array_get(ctx, kids, index));
        }
    }
}

}  // namespace

std::string FormatLabelNumber(char style, std::int64_t number) {
    // Roman numerals and letters grow with the number; a file asking for
    // label two billion must not make every label megabytes long, so such
    // numbers are written in digits.
    constexpr std::int64_t kLargestSpelledNumber = 100'000;
    if (number > kLargestSpelledNumber && style != 'D' && style != 0) {
        return std::to_string(number);
    }
    switch (style) {
        case 'D':
            return std::to_string(number);
        case 'r':
            return Roman(number);
        case 'R':
            return Upper(Roman(number));
        case 'a':
        case 'A': {
            // 1..26 are a..z, 27..52 aa..zz, and so on.
            const char letter = static_cast<char>((style == 'a' ? 'a' : 'A') + (number - 1) % 26);
            return std::string(static_cast<std::size_t>((number - 1) / 26 + 1), letter);
        }
        default:
            return {};
    }
}

PageLabels::PageLabels(pdf_document* document, std::int32_t pageCount) : pageCount_(pageCount) {
    std::vector<Range> ranges;
    TreeWalk walk;
    Guarded([&]() noexcept {
        fz_context* ctx = Mupdf();
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, document), PDF_NAME(Root));
        pdf_obj* labels = pdf_dict_gets(ctx, root, "PageLabels");
        if (pdf_is_dict(ctx, labels)) {
            CollectRanges(labels, walk, ranges);
        }
    });
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const Range& a, const Range& b) { return a.start < b.start; });
    ranges_ = std::move(ranges);
}

std::string PageLabels::Label(std::int32_t pageIndex) const {
    const auto after =
        std::upper_bound(ranges_.begin(), ranges_.end(), pageIndex,
                         [](std::int32_t index, const Range& range) { return index < range.start; });
    if (after == ranges_.begin()) {
        return std::to_string(pageIndex + 1);
    }
    const Range& range = *std::prev(after);
    // In 64 bits: a file's /St may be as large as a 32-bit number goes.
    const std::int64_t number = std::int64_t{range.first} + (std::int64_t{pageIndex} - range.start);
    return range.prefix + FormatLabelNumber(range.style, number);
}

std::int32_t PageLabels::FindPage(const std::string& label) const {
    for (std::int32_t page = 0; page < pageCount_; ++page) {
        if (Label(page) == label) {
            return page;
        }
    }
    return -1;
}

}  // namespace host
