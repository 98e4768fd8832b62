// One line of a search: an expression with its matching options, the pages,
// area and fonts it looks at, and what is done with each document it matches.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/sdk/HostTypes.h"
#include "plugin/base/RegularExpression.h"
#include "plugin/host/HostCabinet.h"
#include "plugin/model/FindTextEntry.h"
#include "plugin/model/FontStyleFilter.h"
#include "plugin/model/PageRange.h"

namespace lintel {

// A rule's compiled pattern. Copies compile their own, never sharing the compiled code.
class CCompiledPattern {
public:
    CCompiledPattern() = default;
    CCompiledPattern(const CCompiledPattern& other);
    CCompiledPattern& operator=(const CCompiledPattern& other);
    CCompiledPattern(CCompiledPattern&&) noexcept = default;
    CCompiledPattern& operator=(CCompiledPattern&&) noexcept = default;

    bool Compile(std::u16string_view expression, bool isRegexp, bool matchCase, bool wholeWords);
    const CRegularExpression& Expression() const { return expression_; }
    bool IsCompiled() const { return expression_.isCompiled(); }

private:
    struct Settings {
        std::u16string expression;
        bool isRegexp = true;
        bool matchCase = false;
        bool wholeWords = false;
    };
    Settings settings_;
    CRegularExpression expression_;
};

class CTextSearchRule {
public:
    // Stored fields.
    bool MatchCase = false;
    bool WholeWords = false;
    bool CountLineEnds = false;
    bool UseRegExp = true;
    CPageRange PageRange;
    std::u16string RegExp;
    std::u16string Format;
    std::int32_t UserData = 0;
    std::u16string Description;
    CFontStyleFilter FontFilter;
    sdk::FixedRect Area;  // view space: points from the displayed page's top-left corner, y down
    bool UseArea = false;
    std::u16string ActionCode;
    bool ExecuteCode = false;
    bool StopSearchOnMatch = false;
    bool CopyFile = false;
    std::u16string CopyFolder;
    std::u16string Suffix;
    std::u16string Prefix;

    // Run-time fields, never stored.
    CCompiledPattern Pattern;
    std::vector<CFindTextEntryW> Results;
    std::set<std::string> FilesApplied;    // document paths the rule's actions were applied to
    std::vector<std::string> FilesCopied;  // source, destination, source, destination, …

    CTextSearchRule() = default;
    // Copies take the stored fields, the pattern and the results, but not
    // the record of files the rule was applied to or copied.
    CTextSearchRule(const CTextSearchRule& other);
    CTextSearchRule& operator=(const CTextSearchRule& other);
    CTextSearchRule(CTextSearchRule&&) noexcept = default;
    CTextSearchRule& operator=(CTextSearchRule&&) noexcept = default;

    // Stored fields back to their defaults; the applied and copied files
    // emptied; results and pattern left as they are.
    void Reset();

    void Write(const CCabinetRef& cabinet) const;
    // Missing keys give the defaults; a missing page range keeps its values.
    void Read(const CCabinetRef& cabinet);

    bool IsAreaEmpty() const { return Area.left == Area.right || Area.top == Area.bottom; }
    std::string AreaDescription() const;

    // Whether the stored fields are equal.
    bool SameSettings(const CTextSearchRule& other) const;

private:
    void CopyStoredFields(const CTextSearchRule& other);
};

// How a script is kept in a cabinet: markup characters as entities,
// typographic quotes made straight, em dashes made hyphens.
std::u16string EncodeActionCode(std::u16string_view code);
std::u16string DecodeActionCode(std::u16string_view stored);

}  // namespace lintel
