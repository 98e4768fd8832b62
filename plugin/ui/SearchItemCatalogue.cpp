/*
 * Keeps the pattern pieces as constant tables built at compile time: arrays of items, and an outer
 * array that gives each group a title and a pattern. The outer array holds spans into the item
 * arrays, so those must keep static storage and be defined before it. The accessor hands out a
 * view of that storage, so nothing is copied and the result stays valid as long as the module is
 * loaded.
 */
#include "plugin/ui/SearchItemCatalogue.h"

#include <array>

namespace lintel {
namespace {

// \p{Pd} matches any Unicode dash, so 123-45-6789 is found whether typed with hyphens or en
// dashes. The pieces have no anchors: \d{2} also matches inside 12345.
constexpr std::array kNumbers{
    CCatalogueItem{"Single Digit", R"(\d)"},
    CCatalogueItem{"Two Digits", R"(\d{2})"},
    CCatalogueItem{"Three Digits", R"(\d{3})"},
    CCatalogueItem{"Ten Digits", R"(\d{10})"},
    CCatalogueItem{"One to Three Digits", R"(\d{1,3})"},
    CCatalogueItem{"One or More Digits", R"(\d+)"},
    CCatalogueItem{"Zero or One Digit", R"(\d?)"},
    CCatalogueItem{"Dollar Amount With Cents: XXXX.XX", R"(\d+[.]\d{2})"},
    CCatalogueItem{"US Phone Number With Area Code: (XXX)-XXX-XXXX", R"(\(\d{3}\)\p{Pd}\d{3}\p{Pd}\d{4})"},
    CCatalogueItem{"US SSN Number: XXX-XX-XXXX", R"(\d{3}\p{Pd}\d{2}\p{Pd}\d{4})"},
    CCatalogueItem{"US ZIP+4 Code: XXXXX-XXXX", R"(\d{5}\p{Pd}\d{4})"},
};

// \b keeps the word pieces to whole words: in abc1 the no-digits form finds nothing, as there is
// no boundary between c and 1.
constexpr std::array kLetters{
    CCatalogueItem{"Single Letter", R"([a-zA-Z])"},
    CCatalogueItem{"One or More Letters", R"([a-zA-Z]+)"},
    CCatalogueItem{"Single Letter, Digit or Underscore", R"(\w)"},
    CCatalogueItem{"One or More Letters, Digits or Underscores", R"(\w+)"},
    CCatalogueItem{"Single Word (No Digits Allowed)", R"(\b[a-zA-Z]+\b)"},
    CCatalogueItem{"Single Word (Digits and Underscores Allowed)", R"(\b\w+\b)"},
};

constexpr std::array kWhitespace{
    CCatalogueItem{"Single Whitespace", R"(\s)"},
    CCatalogueItem{"One or More Whitespaces", R"(\s+)"},
    CCatalogueItem{"Zero or One Whitespace", R"(\s?)"},
};

// Characters that mean something in an expression are escaped or put in a class, so that the piece
// matches the character itself.
constexpr std::array kPunctuation{
    CCatalogueItem{"Period Character - .", R"(\.)"},
    CCatalogueItem{"Question Mark - ?", R"(\?)"},
    CCatalogueItem{"Exclamation Mark - !", R"(\!)"},
    CCatalogueItem{"* Character", R"(\*)"},
    CCatalogueItem{"$ Character", R"([$])"},
    CCatalogueItem{"Any Dash Character -", R"(\p{Pd})"},
    CCatalogueItem{"Left Round Parenthesis - (", R"(\()"},
    CCatalogueItem{"Right Round Parenthesis - )", R"(\))"},
    CCatalogueItem{"Left Square Bracket - [", R"(\[)"},
    CCatalogueItem{"Right Square Bracket - ]", R"(\])"},
    CCatalogueItem{"Left Curly Bracket - {", R"(\{)"},
    CCatalogueItem{"Right Curly Bracket - }", R"(\})"},
};

// \W is the complement of \w, so an underscore counts as a letter here and is not matched.
constexpr std::array kSpecial{
    CCatalogueItem{"Single Non-Digit Character", R"(\D)"},
    CCatalogueItem{"One or More Non-Digit Character", R"(\D+)"},
    CCatalogueItem{"Single Non-Letter/Digit Character", R"(\W)"},
    CCatalogueItem{"One or More Non-Letter/Digit Character", R"(\W+)"},
    CCatalogueItem{"Single Non-Space Character", R"(\S)"},
    CCatalogueItem{"One or More Non-Space Character", R"(\S+)"},
};

// The array takes its size from its entries, and the item arrays convert to spans whatever their
// lengths.
constexpr std::array kCatalogue{
    CCatalogueCategory{"Numbers", R"(\d+)", kNumbers},
    CCatalogueCategory{"Letters", R"(\w+)", kLetters},
    CCatalogueCategory{"Whitespace", R"(\s+)", kWhitespace},
    CCatalogueCategory{"Punctuation", "", kPunctuation},
    CCatalogueCategory{"Special Categories", "", kSpecial},
};

}  // namespace

std::span<const CCatalogueCategory> SearchItemCatalogue() {
    return kCatalogue;
}

}  // namespace lintel
