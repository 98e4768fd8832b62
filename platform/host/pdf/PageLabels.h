// Page labels from the catalogue's /PageLabels number tree: each range
// starts at a page index with a style (D decimal, R and r Roman numerals,
// A and a letters), a prefix and a first number.
#pragma once

#include <mupdf/pdf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class PageLabels {
public:
    // Reads the ranges once; may raise sdk::HostError.
    PageLabels(pdf_document* document, std::int32_t pageCount);

    // The page's label; its number from 1 when no range covers it.
    std::string Label(std::int32_t pageIndex) const;
    // The first page whose label equals label exactly, or -1.
    std::int32_t FindPage(const std::string& label) const;

    struct Range {
        std::int32_t start = 0;
        char style = 0;  // 0: prefix only
        std::string prefix;
        std::int32_t first = 1;
    };

private:
    std::vector<Range> ranges_;  // by start, ascending
    std::int32_t pageCount_;
};

// The number written in a label style: decimal, Roman or letters (A..Z, AA..ZZ, …).
std::string FormatLabelNumber(char style, std::int64_t number);

}  // namespace host
