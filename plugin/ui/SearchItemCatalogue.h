// The ready-made pattern pieces a user can add to a search expression:
// categories, each with its own pattern (empty for a category that stands
// for no single piece), and the items under them.
#pragma once

#include <span>
#include <string_view>

namespace lintel {

struct CCatalogueItem {
    std::string_view title;
    std::string_view pattern;
};

struct CCatalogueCategory {
    std::string_view title;
    std::string_view pattern;
    std::span<const CCatalogueItem> items;
};

// In the order they are offered; every title is unique.
std::span<const CCatalogueCategory> SearchItemCatalogue();

}  // namespace lintel
