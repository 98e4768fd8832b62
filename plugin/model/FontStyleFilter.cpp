/*
 * Tests words against a font name and a size, and stores such a filter in a cabinet. TestWord
 * judges a word by its first character, TestStyleRuns by the style transitions the host reports,
 * and both leave the decision on a style to TestStyle. An inactive filter passes without a host
 * call, and a host error during a test counts as not passing. Write and Read must agree on their
 * key names.
 */
#include "plugin/model/FontStyleFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "plugin/base/TextUtilities.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

// Size of the offset buffer in TestStyleRuns; transitions beyond it are not tested.
constexpr std::int32_t kMaximumStyleTransitions = 255;
// Lower bound for the tolerance. A size such as 10.1 has no exact fixed-point form, so a tolerance
// of 0 would reject it over rounding alone.
constexpr double kMinimumSizeTolerance = 0.001;

}  // namespace

std::string WithoutSubsetTag(const std::string& fontName) {
    const std::size_t plus = fontName.find('+');
    // "ABCDEF+Arial" gives "Arial". A plus sign in the first or second position is not taken for
    // the end of a tag, so "A+Arial" stays whole.
    if (plus != std::string::npos && plus >= 2) {
        return fontName.substr(plus + 1);
    }
    return fontName;
}

bool CFontStyleFilter::Write(const CCabinetRef& parent, const char* key) const {
    return HostErrorFrame([&] {
        CCabinet cabinet;
        const CCabinetRef sub = cabinet.Ref();
        sub.PutBool("MatchFontName", MatchFontName);
        sub.PutHostText("FontName", FontName);
        sub.PutBool("MatchFontSize", MatchFontSize);
        sub.PutDouble("FontSize", FontSize);
        sub.PutDouble("FontSizeTolerance", FontSizeTolerance);
        // Handed over last, so that a host error while the values are put in leaves the parent
        // without a half-filled entry.
        parent.PutCabinet(key, std::move(cabinet));
    });
}

bool CFontStyleFilter::Read(const CCabinetRef& parent, const char* key) {
    // Comes before the lookup, so a missing entry does not leave the previous values in place.
    Reset();
    const CCabinetRef sub = parent.GetCabinet(key);
    if (!sub) {
        return false;
    }
    // Entries missing from the cabinet take their values from a fresh filter, which keeps the
    // defaults in one place.
    const CFontStyleFilter defaults;
    MatchFontName = sub.GetBool("MatchFontName", defaults.MatchFontName);
    FontName = sub.GetHostText("FontName");
    MatchFontSize = sub.GetBool("MatchFontSize", defaults.MatchFontSize);
    FontSize = sub.GetDouble("FontSize", defaults.FontSize);
    FontSizeTolerance = sub.GetDouble("FontSizeTolerance", defaults.FontSizeTolerance);
    return true;
}

// Font Arial, size 12 and tolerance 0.5 give "Font: Arial, Size: 12.0 ± 0.5". A filter that
// matches neither gives an empty text.
std::string CFontStyleFilter::Description() const {
    std::string text;
    if (MatchFontName) {
        text = "Font: " + FontName;
        if (MatchFontSize) {
            text += ", ";
        }
    }
    if (MatchFontSize) {
        std::array<char, 96> size{};
        std::snprintf(size.data(), size.size(), "Size: %3.1f \u00B1 %3.1f", FontSize, FontSizeTolerance);
        text += size.data();
    }
    return TrimWhiteSpace(text);
}

bool CFontStyleFilter::TestStyle(sdk::Style style) const {
    const sdk::ModelTable& model = *Host().model;
    if (MatchFontName) {
        // The name only has to contain the filter's text, regardless of case: "arial" accepts
        // "ABCDEF+Arial-BoldMT". An empty FontName is contained in every name and so rejects none.
        const std::string name = AsciiLower(WithoutSubsetTag(HostFontName(model.StyleGetFont(style))));
        if (name.find(AsciiLower(FontName)) == std::string::npos) {
            return false;
        }
    }
    if (MatchFontSize) {
        const double size = HostFixedToDouble(model.StyleGetFontSize(style));
        // The limits themselves pass: size 12 with tolerance 0.5 accepts 11.5 and 12.5 but not
        // 12.6.
        if (std::fabs(FontSize - size) > std::max(kMinimumSizeTolerance, FontSizeTolerance)) {
            return false;
        }
    }
    return true;
}

bool CFontStyleFilter::TestWord(sdk::WordFinder finder, sdk::Word word) const {
    if (!IsActive()) {
        return true;
    }
    return HostTry([&] {
               const sdk::ModelTable& model = *Host().model;
               // An empty word has no character 0 whose style could be asked for.
               if (model.WordGetNumChars(word) <= 0) {
                   return false;
               }
               const sdk::Style style = model.WordGetCharStyle(finder, word, 0);
               return style != nullptr && TestStyle(style);
           })
        .value_or(false);
}

CFontStyleFilter::StyleRunResult CFontStyleFilter::TestStyleRuns(sdk::WordFinder finder,
                                                                 sdk::Word word) const {
    if (!IsActive()) {
        return {true, 0, -1};
    }
    StyleRunResult result;
    const bool completed = HostErrorFrame([&] {
        const sdk::ModelTable& model = *Host().model;
        std::array<std::int32_t, kMaximumStyleTransitions> offsets{};
        // Clamped so that neither a negative count nor one above the buffer's size takes the loop
        // outside offsets.
        const std::int32_t count =
            std::clamp(model.WordGetStyleTransitions(finder, word, offsets.data(), kMaximumStyleTransitions),
                       0, kMaximumStyleTransitions);
        for (std::int32_t index = 0; index < count; ++index) {
            const std::int32_t offset = offsets[static_cast<std::size_t>(index)];
            const sdk::Style style = model.WordGetCharStyle(finder, word, offset);
            if (style == nullptr) {
                // A run without a style counts neither as passing nor as failing.
                continue;
            }
            if (TestStyle(style)) {
                result.passed = true;
                if (result.firstPassing == -1) {
                    result.firstPassing = offset;
                    // Failures before the first passing run are forgotten, so that lastFailing
                    // then tells where the match ends. Runs failing at 0, passing at 4 and failing
                    // at 9 give 4 and 9; without the run at 9 they give 4 and -1.
                    if (result.lastFailing >= 0 && result.lastFailing < offset) {
                        result.lastFailing = -1;
                    }
                }
            } else {
                result.lastFailing = offset;
            }
        }
    });
    if (!completed) {
        // A run tested before the error may already have passed, but a word tested only in part
        // does not count. The offsets found so far stay in the result.
        result.passed = false;
    }
    return result;
}

}  // namespace lintel
