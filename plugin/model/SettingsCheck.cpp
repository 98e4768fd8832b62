/*
 * Compares a stored settings block with tables of keys and value kinds, and gathers one message
 * for each value that would not be read as written. CheckSettingsCabinet runs a CSettingsChecker
 * over the cabinet: first the rule count, then the block's own keys, then the numbered rules.
 * CheckKeys does the table work and calls itself for sub-cabinets, while two strings, owner and
 * within, carry the place for the message. A missing key is no problem, and a key outside the
 * tables is passed over without a message.
 */
#include "plugin/model/SettingsCheck.h"

#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <string_view>

#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostServices.h"
#include "plugin/model/PageRange.h"

namespace lintel {
namespace {

// What a key of a stored block must hold. A number may stand where a double
// belongs (the reads take an integer as that number); nothing else stands in.
enum class CValueKind { Bool, Integer, Number, Text, Record };

// Declared ahead because the two types refer to each other: a key may point to the record that
// describes its sub-cabinet.
struct CRecordSpec;

// One key and the kind of value it must hold. A Record entry needs its record set: with a null one
// CheckKeys accepts the sub-cabinet without looking inside.
struct CKeySpec {
    const char* key;
    CValueKind kind;
    const CRecordSpec* record = nullptr;  // the keys of a sub-cabinet
};

// The span owns nothing, so the key array must outlive the record; the arrays here are constants
// of the whole program.
struct CRecordSpec {
    std::span<const CKeySpec> keys;
};

constexpr std::array kPageRangeKeys{
    CKeySpec{"FirstPage", CValueKind::Integer},        CKeySpec{"LastPage", CValueKind::Integer},
    CKeySpec{"PageSelection", CValueKind::Integer},    CKeySpec{"PageSubset", CValueKind::Integer},
    CKeySpec{"FirstPageExpression", CValueKind::Text}, CKeySpec{"LastPageExpression", CValueKind::Text},
};
constexpr std::array kFontFilterKeys{
    CKeySpec{"MatchFontName", CValueKind::Bool},       CKeySpec{"FontName", CValueKind::Text},
    CKeySpec{"MatchFontSize", CValueKind::Bool},       CKeySpec{"FontSize", CValueKind::Number},
    CKeySpec{"FontSizeTolerance", CValueKind::Number},
};
// Write stores the edges as doubles, but Number also lets a hand-written 72 stand for 72.0.
constexpr std::array kAreaKeys{
    CKeySpec{"Left", CValueKind::Number},
    CKeySpec{"Right", CValueKind::Number},
    CKeySpec{"Top", CValueKind::Number},
    CKeySpec{"Bottom", CValueKind::Number},
};
// These records are also recognised by address: CheckKeys compares with &kPageRange and &kRule, so
// a copy with the same keys would miss that special treatment.
constexpr CRecordSpec kPageRange{kPageRangeKeys};
constexpr CRecordSpec kFontFilter{kFontFilterKeys};
constexpr CRecordSpec kArea{kAreaKeys};

// Must follow the keys and types of CTextSearchRule::Write and Read. A key that is missing here is
// never checked, so a wrong type under it goes unreported.
constexpr std::array kRuleKeys{
    CKeySpec{"ExecuteCode", CValueKind::Bool},
    CKeySpec{"UseRegExp", CValueKind::Bool},
    CKeySpec{"MatchCase", CValueKind::Bool},
    CKeySpec{"WholeWords", CValueKind::Bool},
    CKeySpec{"CountLineEnds", CValueKind::Bool},
    CKeySpec{"PageRange", CValueKind::Record, &kPageRange},
    CKeySpec{"RegExp", CValueKind::Text},
    CKeySpec{"Format", CValueKind::Text},
    CKeySpec{"ActionCode", CValueKind::Text},
    CKeySpec{"UserData", CValueKind::Integer},
    CKeySpec{"Description", CValueKind::Text},
    CKeySpec{"FontFilter", CValueKind::Record, &kFontFilter},
    CKeySpec{"Area", CValueKind::Record, &kArea},
    CKeySpec{"UseArea", CValueKind::Bool},
    CKeySpec{"CopyFile", CValueKind::Bool},
    CKeySpec{"CopyFolder", CValueKind::Text},
    CKeySpec{"Suffix", CValueKind::Text},
    CKeySpec{"Prefix", CValueKind::Text},
    CKeySpec{"StopSearchOnMatch", CValueKind::Bool},
};
constexpr CRecordSpec kRule{kRuleKeys};

// The block's own keys; its numbered rules are checked apart.
constexpr std::array kBlockKeys{
    CKeySpec{"CountLineEnds", CValueKind::Bool},
    CKeySpec{"AppendReport", CValueKind::Bool},
    CKeySpec{"OverwriteReport", CValueKind::Bool},
    CKeySpec{"CreateReport", CValueKind::Bool},
    CKeySpec{"UseNoMatchRule", CValueKind::Bool},
    CKeySpec{"EnableLogging", CValueKind::Bool},
    CKeySpec{"CreateCSV", CValueKind::Bool},
    CKeySpec{"ShowResults", CValueKind::Bool},
    CKeySpec{"ShowIntroduction", CValueKind::Bool},
    CKeySpec{"NoMatchRule", CValueKind::Record, &kRule},
    CKeySpec{"RuleTemplate", CValueKind::Record, &kRule},
    CKeySpec{"ReportFile", CValueKind::Text},
    CKeySpec{"FileCode", CValueKind::Text},
    CKeySpec{"ExecuteFileCode", CValueKind::Bool},
};
// NumItems is left out of this table because CheckCount judges it, including its sign.
constexpr CRecordSpec kBlock{kBlockKeys};

// The wording completes "should be ..., not ..." in CheckKeys, so each text carries its own
// article.
const char* Expected(CValueKind kind) {
    switch (kind) {
        case CValueKind::Bool:
            return "true or false";
        case CValueKind::Integer:
            return "a whole number";
        case CValueKind::Number:
            return "a number";
        case CValueKind::Text:
            return "a text";
        case CValueKind::Record:
            return "an object";
    }
    return "";
}

const char* Found(sdk::ValueType type) {
    switch (type) {
        case sdk::ValueType::Bool:
            return "true or false";
        case sdk::ValueType::Integer:
            return "a whole number";
        case sdk::ValueType::Double:
            return "a number with a fraction";
        case sdk::ValueType::Text:
            return "a text";
        case sdk::ValueType::Cabinet:
            return "an object";
        case sdk::ValueType::Pointer:
            return "a pointer";
        case sdk::ValueType::None:
            break;
    }
    return "nothing";
}

// Only Number accepts two types: a FontSize of 12 or 12.5 fits, while a FirstPage of 2.5 does not,
// since an Integer key takes no double.
bool Fits(CValueKind kind, sdk::ValueType type) {
    switch (kind) {
        case CValueKind::Bool:
            return type == sdk::ValueType::Bool;
        case CValueKind::Integer:
            return type == sdk::ValueType::Integer;
        case CValueKind::Number:
            return type == sdk::ValueType::Double || type == sdk::ValueType::Integer;
        case CValueKind::Text:
            return type == sdk::ValueType::Text;
        case CValueKind::Record:
            return type == sdk::ValueType::Cabinet;
    }
    return false;
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// The value under key as a person wrote it, for a message.
std::string ShownValue(const CCabinetRef& cabinet, const char* key) {
    constexpr std::size_t kLongest = 40;
    switch (cabinet.TypeOf(key)) {
        case sdk::ValueType::Bool:
            return cabinet.GetBool(key, false) ? "true" : "false";
        case sdk::ValueType::Integer:
            return std::to_string(cabinet.GetInteger(key, 0));
        case sdk::ValueType::Double: {
            // A whole number too large for an integer reads best in full.
            const double value = cabinet.GetDouble(key, 0);
            // Plain to_chars picks the shortest form, which turns 3000000000 into 3e+09. Fixed
            // notation keeps the digits, and the limit of 1e21 holds them to 21, well inside the
            // buffer. The isfinite test keeps infinities and NaN out of the fixed form.
            const bool whole = std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e21;
            std::array<char, 64> text{};
            const auto [end, error] =
                whole ? std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed)
                      : std::to_chars(text.data(), text.data() + text.size(), value);
            // to_chars writes no terminating zero, so the string is built from the range up to
            // end.
            return error == std::errc() ? std::string(text.data(), end) : std::string("a number");
        }
        case sdk::ValueType::Text: {
            std::u16string text = cabinet.GetText(key);
            // Noted before the resize, which loses the original length; it decides whether an
            // ellipsis follows.
            const bool cut = text.size() > kLongest;
            text.resize(std::min(text.size(), kLongest));
            return "the text \"" + EncodeUtf8(text) + (cut ? "…\"" : "\"");
        }
        // Cabinets, pointers and missing values have no short text of their own, so the name of
        // their type stands in.
        default:
            return Found(cabinet.TypeOf(key));
    }
}

// Serves one check: Check moves the collected messages out, so every cabinet gets a checker of its
// own.
class CSettingsChecker {
public:
    std::vector<std::string> Check(const CCabinetRef& block) {
        CheckCount(block);
        CheckKeys(block, kBlock, "", "");
        CheckRules(block);
        return std::move(problems_);
    }

private:
    void CheckCount(const CCabinetRef& block) {
        constexpr const char* kCount = "NumItems";
        const sdk::ValueType type = block.TypeOf(kCount);
        // A block without a count passes; CheckRules then has no range and looks at no rule.
        if (type == sdk::ValueType::None) {
            return;
        }
        // The type is tested first, so the number is fetched only from an integer. A count of -1
        // gives: "NumItems" is not a count of rules: -1.
        if (type != sdk::ValueType::Integer || block.GetInteger(kCount, 0) < 0) {
            problems_.push_back(Quoted(kCount) + " is not a count of rules: " + ShownValue(block, kCount));
        }
    }

    // Rule i lives under "%d" of i, for every i below the count; a missing
    // one is passed over on reading, anything else there must be a rule.
    void CheckRules(const CCabinetRef& block) {
        // A count of another type has already been reported by CheckCount. A negative one gets
        // past this test, but no index lies below it, so no rule is checked.
        if (block.TypeOf("NumItems") != sdk::ValueType::Integer) {
            return;
        }
        const std::int32_t count = block.GetInteger("NumItems", 0);
        const std::int32_t keys = block.NumKeys();
        // Walks the keys that exist instead of counting up to NumItems, so a mistyped count of two
        // thousand million costs no more than a small one.
        for (std::int32_t position = 0; position < keys; ++position) {
            const std::string key = block.KeyAt(position);
            if (!IsRuleKeyBelow(key, count)) {
                continue;
            }
            // Rules are named by their stored key, so the first one appears as "rule 0".
            const std::string owner = "rule " + key + ": ";
            const sdk::ValueType type = block.TypeOf(key.c_str());
            if (type != sdk::ValueType::Cabinet) {
                problems_.push_back(owner + "the rule should be an object, not " + Found(type));
                continue;
            }
            CheckKeys(block.GetCabinet(key.c_str()), kRule, owner, "");
        }
    }

    // Accepts just the spelling a rule is stored under. With a count of 3, "2" passes; "3" is out
    // of range, "2x" leaves characters unread, and "02" and "-0" fail the comparison with the
    // number written back. Ordinary keys such as "ReportFile" fail at the first character.
    static bool IsRuleKeyBelow(const std::string& key, std::int32_t count) {
        std::int32_t index = 0;
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
        return error == std::errc() && end == key.data() + key.size() && index >= 0 && index < count &&
               std::to_string(index) == key;
    }

    // Owner goes before the key and within after it. A text "x" in the rule for documents without
    // matches gives: "NoMatchRule": "FirstPage" in "PageRange" should be a whole number, not the
    // text "x".
    void CheckKeys(const CCabinetRef& cabinet, const CRecordSpec& record, const std::string& owner,
                   const std::string& within) {
        for (const CKeySpec& entry : record.keys) {
            const sdk::ValueType type = cabinet.TypeOf(entry.key);
            if (type == sdk::ValueType::None) {
                continue;
            }
            if (!Fits(entry.kind, type)) {
                problems_.push_back(owner + Quoted(entry.key) + within + " should be " +
                                    Expected(entry.kind) + ", not " + ShownValue(cabinet, entry.key));
                // A value of the wrong type is reported once and not entered, as it has no keys to
                // check.
                continue;
            }
            // A whole rule extends the owner, as numbered rules do in CheckRules; smaller records
            // extend within instead.
            if (entry.record == &kRule) {
                CheckKeys(cabinet.GetCabinet(entry.key), kRule, owner + Quoted(entry.key) + ": ", within);
            } else if (entry.record != nullptr) {
                // The new part goes in front, so the place reads from the innermost record
                // outwards.
                CheckKeys(cabinet.GetCabinet(entry.key), *entry.record, owner,
                          " in " + Quoted(entry.key) + within);
            }
        }
        // The type alone is not enough for these two integers, which must also name an existing
        // choice.
        if (&record == &kPageRange) {
            CheckChoice(cabinet, "PageSelection", kPagesFromFirstToLast, owner, within);
            CheckChoice(cabinet, "PageSubset", kEvenPagesOnly, owner, within);
        }
    }

    // Page choices are numbered from 0; any other number selects nothing
    // the user could have meant.
    void CheckChoice(const CCabinetRef& cabinet, const char* key, std::int32_t last, const std::string& owner,
                     const std::string& within) {
        // A missing choice is fine, and one of another type was already reported by the key loop;
        // going on would add a second message for it.
        if (cabinet.TypeOf(key) != sdk::ValueType::Integer) {
            return;
        }
        const std::int32_t value = cabinet.GetInteger(key, 0);
        if (value < 0 || value > last) {
            problems_.push_back(owner + Quoted(key) + within + " should be a number from 0 to " +
                                std::to_string(last) + ", not " + std::to_string(value));
        }
    }

    // Messages in the order found, which is the order the caller receives.
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckSettingsCabinet(const CCabinetRef& cabinet) {
    // Without a cabinet there is nothing to judge, so the list is empty.
    if (!cabinet) {
        return {};
    }
    return HostTry([&] { return CSettingsChecker().Check(cabinet); }).value_or(std::vector<std::string>());
}

}  // namespace lintel
