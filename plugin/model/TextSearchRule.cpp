/*
 * Copies, compares, resets, stores and reads one search rule, and describes its area for display.
 * Write puts the stored fields into a cabinet and Read takes them back under the same keys; the
 * script passes through EncodeActionCode on the way out and DecodeActionCode on the way in.
 * CopyStoredFields, SameSettings, Write and Read each list the stored fields by hand, so a new
 * field must be added to all four. The pattern, the results and the file records belong to a run
 * and never reach the cabinet.
 */
#include "plugin/model/TextSearchRule.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "plugin/base/TextUtilities.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

constexpr char16_t kVerticalTab = u'\v';

// Swaps one character for one, so the length stays the same.
std::u16string VerticalTabsAsSpaces(std::u16string_view text) {
    std::u16string result(text);
    std::replace(result.begin(), result.end(), kVerticalTab, u' ');
    return result;
}

// Replaces every "&#digits;" by the character with that number, in one pass.
std::u16string DecodeNumericReferences(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t reference = text.find(u"&#", position);
        if (reference == std::u16string_view::npos) {
            break;
        }
        std::size_t end = reference + 2;
        std::uint32_t code = 0;
        // The limit is tested before each further digit, so code never exceeds 11141119 and cannot
        // overflow, however many digits follow.
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9' && code <= 0x10FFFF) {
            code = code * 10 + static_cast<std::uint32_t>(text[end] - u'0');
            ++end;
        }
        // At least one digit and a closing semicolon are required, so "&#;" and "&#x41;" stay as
        // they are.
        const bool wellFormed =
            end > reference + 2 && end < text.size() && text[end] == u';' && code <= 0x10FFFF;
        // Done before the test below, because the text ahead of the reference is kept in either
        // case.
        result.append(text.substr(position, reference - position));
        if (!wellFormed) {
            result.append(u"&#");
            // Steps over the two characters only, so what follows is searched again: "&#&#65;"
            // becomes "&#A".
            position = reference + 2;
            continue;
        }
        // Characters above U+FFFF take a surrogate pair. For 128512 (0x1F600) the remainder is
        // 0xF600, which gives 0xD800 + 0x3D and 0xDC00 + 0x200, that is D83D DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(code));
        }
        // Continues behind the semicolon, so a decoded character never becomes part of another
        // reference in this pass: "&#38;#65;" gives "&#65;".
        position = end + 1;
    }
    result.append(text.substr(std::min(position, text.size())));
    return result;
}

// Rounds half away from zero at the given number of decimals.
double RoundTo(double value, int decimals) {
    // For 35.2778 at 2 decimals: 3527.78 rounds to 3528, which gives 35.28.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

}  // namespace

CCompiledPattern::CCompiledPattern(const CCompiledPattern& other) : settings_(other.settings_) {
    if (other.IsCompiled()) {
        Compile(settings_.expression, settings_.isRegexp, settings_.matchCase, settings_.wholeWords);
    }
}

// The copy is built completely before anything here changes; the move that follows uses the
// defaulted move assignment, so this operator does not call itself.
CCompiledPattern& CCompiledPattern::operator=(const CCompiledPattern& other) {
    if (this != &other) {
        CCompiledPattern copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool CCompiledPattern::Compile(std::u16string_view expression, bool isRegexp, bool matchCase,
                               bool wholeWords) {
    settings_ = {std::u16string(expression), isRegexp, matchCase, wholeWords};
    return expression_.CompileRule(expression, isRegexp, matchCase, wholeWords);
}

std::u16string EncodeActionCode(std::u16string_view code) {
    // The order matters: "&" must come first, or the ampersands of the later entities would be
    // escaped again and "<" would end as "&amp;lt;". The typographic characters do not survive a
    // round trip: U+201C comes back as a straight quote and an em dash as a hyphen.
    static const std::pair<std::u16string_view, std::u16string_view> kSteps[] = {
        {u"&", u"&amp;"},       {u"<", u"&lt;"},        {u">", u"&gt;"},
        {u"\"", u"&quot;"},     {u"\u201C", u"&quot;"}, {u"\u201D", u"&quot;"},
        {u"\u2019", u"&apos;"}, {u"'", u"&apos;"},      {u"\u2014", u"-"},
    };
    std::u16string text(code);
    for (const auto& [from, to] : kSteps) {
        text = ReplaceAll(text, from, to);
    }
    return text;
}

std::u16string DecodeActionCode(std::u16string_view stored) {
    // "&amp;" comes last, so that a script containing the literal text "&lt;", stored as
    // "&amp;lt;", comes back as "&lt;" and not as "<".
    static const std::pair<std::u16string_view, std::u16string_view> kEntities[] = {
        {u"&lt;", u"<"}, {u"&gt;", u">"}, {u"&quot;", u"\""}, {u"&apos;", u"'"}, {u"&amp;", u"&"},
    };
    // Numeric references go before the named entities: a stored "&amp;#65;" must come back as
    // "&#65;", but with "&amp;" replaced first it would turn into "A". Vertical tabs are replaced
    // after that, which also catches one written as "&#11;".
    std::u16string text = VerticalTabsAsSpaces(DecodeNumericReferences(stored));
    for (const auto& [from, to] : kEntities) {
        text = ReplaceAll(text, from, to);
    }
    return text;
}

// The new rule's file records start empty, unlike with a move, which takes them along.
CTextSearchRule::CTextSearchRule(const CTextSearchRule& other)
    : Pattern(other.Pattern), Results(other.Results) {
    CopyStoredFields(other);
}

// The target keeps its own FilesApplied and FilesCopied; a caller that wants them emptied calls
// Reset or clears them.
CTextSearchRule& CTextSearchRule::operator=(const CTextSearchRule& other) {
    if (this != &other) {
        CopyStoredFields(other);
        Pattern = other.Pattern;
        Results = other.Results;
    }
    return *this;
}

// Shared by copying and Reset: a field left out here is lost in every copy and survives a Reset.
void CTextSearchRule::CopyStoredFields(const CTextSearchRule& other) {
    MatchCase = other.MatchCase;
    WholeWords = other.WholeWords;
    CountLineEnds = other.CountLineEnds;
    UseRegExp = other.UseRegExp;
    PageRange = other.PageRange;
    RegExp = other.RegExp;
    Format = other.Format;
    UserData = other.UserData;
    Description = other.Description;
    FontFilter = other.FontFilter;
    Area = other.Area;
    UseArea = other.UseArea;
    ActionCode = other.ActionCode;
    ExecuteCode = other.ExecuteCode;
    StopSearchOnMatch = other.StopSearchOnMatch;
    CopyFile = other.CopyFile;
    CopyFolder = other.CopyFolder;
    Suffix = other.Suffix;
    Prefix = other.Prefix;
}

// Compares the script as held in memory, not as stored. A rule whose script has curly quotes
// therefore differs from the same rule after Write and Read.
bool CTextSearchRule::SameSettings(const CTextSearchRule& other) const {
    return MatchCase == other.MatchCase && WholeWords == other.WholeWords &&
           CountLineEnds == other.CountLineEnds && UseRegExp == other.UseRegExp &&
           PageRange == other.PageRange && RegExp == other.RegExp && Format == other.Format &&
           UserData == other.UserData && Description == other.Description && FontFilter == other.FontFilter &&
           Area == other.Area && UseArea == other.UseArea && ActionCode == other.ActionCode &&
           ExecuteCode == other.ExecuteCode && StopSearchOnMatch == other.StopSearchOnMatch &&
           CopyFile == other.CopyFile && CopyFolder == other.CopyFolder && Suffix == other.Suffix &&
           Prefix == other.Prefix;
}

// Uses CopyStoredFields because assigning a default rule would do the opposite for the run-time
// fields: replace the pattern and the results and keep the file records.
void CTextSearchRule::Reset() {
    CTextSearchRule defaults;
    CopyStoredFields(defaults);
    FilesApplied.clear();
    FilesCopied.clear();
}

void CTextSearchRule::Write(const CCabinetRef& cabinet) const {
    cabinet.PutBool("ExecuteCode", ExecuteCode);
    cabinet.PutBool("UseRegExp", UseRegExp);
    cabinet.PutBool("MatchCase", MatchCase);
    cabinet.PutBool("WholeWords", WholeWords);
    cabinet.PutBool("CountLineEnds", CountLineEnds);
    PageRange.Write(cabinet, "PageRange");
    cabinet.PutText("RegExp", RegExp);
    cabinet.PutText("Format", Format);
    // The tabs are replaced before encoding, so the stored script holds none.
    cabinet.PutText("ActionCode", EncodeActionCode(VerticalTabsAsSpaces(ActionCode)));
    cabinet.PutInteger("UserData", UserData);
    cabinet.PutText("Description", Description);
    FontFilter.Write(cabinet, "FontFilter");
    // The area is written even while UseArea is off, so switching it off does not lose the
    // rectangle. It is filled first and then moved into the parent cabinet, after which the local
    // one must not be used.
    HostErrorFrame([&] {
        CCabinet area;
        area.Ref().PutDouble("Left", HostFixedToDouble(Area.left));
        area.Ref().PutDouble("Right", HostFixedToDouble(Area.right));
        area.Ref().PutDouble("Top", HostFixedToDouble(Area.top));
        area.Ref().PutDouble("Bottom", HostFixedToDouble(Area.bottom));
        cabinet.PutCabinet("Area", std::move(area));
    });
    cabinet.PutBool("UseArea", UseArea);
    cabinet.PutBool("CopyFile", CopyFile);
    cabinet.PutText("CopyFolder", CopyFolder);
    cabinet.PutText("Suffix", Suffix);
    cabinet.PutText("Prefix", Prefix);
    cabinet.PutBool("StopSearchOnMatch", StopSearchOnMatch);
}

// The defaults come from a fresh rule, so the initial values in the class are the single source: a
// cabinet without UseRegExp turns it on, one without MatchCase leaves it off.
void CTextSearchRule::Read(const CCabinetRef& cabinet) {
    const CTextSearchRule defaults;
    ExecuteCode = cabinet.GetBool("ExecuteCode", defaults.ExecuteCode);
    UseRegExp = cabinet.GetBool("UseRegExp", defaults.UseRegExp);
    MatchCase = cabinet.GetBool("MatchCase", defaults.MatchCase);
    WholeWords = cabinet.GetBool("WholeWords", defaults.WholeWords);
    CountLineEnds = cabinet.GetBool("CountLineEnds", defaults.CountLineEnds);
    PageRange.Read(cabinet, "PageRange");
    RegExp = cabinet.GetText("RegExp");
    Format = cabinet.GetText("Format");
    ActionCode = DecodeActionCode(cabinet.GetText("ActionCode"));
    UserData = cabinet.GetInteger("UserData", defaults.UserData);
    Description = cabinet.GetText("Description");
    FontFilter.Read(cabinet, "FontFilter");
    // Cleared first, so a cabinet without an area does not leave the previous rectangle in place.
    // All edges are then zero, which IsAreaEmpty reports as empty.
    Area = {};
    if (const CCabinetRef area = cabinet.GetCabinet("Area")) {
        Area.left = HostDoubleToFixed(area.GetDouble("Left", 0));
        Area.right = HostDoubleToFixed(area.GetDouble("Right", 0));
        Area.top = HostDoubleToFixed(area.GetDouble("Top", 0));
        Area.bottom = HostDoubleToFixed(area.GetDouble("Bottom", 0));
    }
    UseArea = cabinet.GetBool("UseArea", defaults.UseArea);
    CopyFile = cabinet.GetBool("CopyFile", defaults.CopyFile);
    CopyFolder = cabinet.GetText("CopyFolder");
    Suffix = cabinet.GetText("Suffix");
    Prefix = cabinet.GetText("Prefix");
    StopSearchOnMatch = cabinet.GetBool("StopSearchOnMatch", defaults.StopSearchOnMatch);
}

std::string CTextSearchRule::AreaDescription() const {
    // A rectangle without width or height counts as no area, even when UseArea is on.
    if (IsAreaEmpty() || !UseArea) {
        return "Search Whole Page For Text";
    }
    struct Unit {
        double perPoint;
        int decimals;
        const char* name;
    };
    // Inches are the starting value and stay for any preference other than points or millimetres.
    // The factors convert from points: an edge at 72 becomes 1 inch or 25.4 mm.
    Unit unit{1.0 / 72.0, 4, "in"};
    // Asked on each call, so a changed preference shows in the next description.
    switch (static_cast<sdk::PageUnits>(Host().view->GetPageUnitsPreference())) {
        case sdk::PageUnits::Points:
            unit = {1.0, 1, "pt"};
            break;
        case sdk::PageUnits::Millimetres:
            unit = {0.352777778, 2, "mm"};
            break;
        default:
            break;
    }
    auto convert = [&](sdk::Fixed edge) {
        return RoundTo(HostFixedToDouble(edge) * unit.perPoint, unit.decimals);
    };
    std::array<char, 160> text{};
    // snprintf is bounded by the buffer and ends the text with a zero, which the conversion to
    // std::string on return relies on.
    std::snprintf(text.data(), text.size(), "Left: %4.1f, Right: %4.1f, Top: %4.1f, Bottom: %4.1f %s",
                  convert(Area.left), convert(Area.right), convert(Area.top), convert(Area.bottom),
                  unit.name);
    return text.data();
}

}  // namespace lintel
