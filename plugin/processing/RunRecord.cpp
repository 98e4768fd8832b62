/*
 * Turns a run's results into nested cabinets and adds such a record to other settings.
 * MoveResultsIntoRecord writes the statistics and empties them in the settings; AddRecordedResults
 * checks the rules part of a record and then appends everything to what is already there. Rules
 * are identified only by their position in settings.Rules, so both sides must hold the same rules
 * in the same order. The key names below are shared by writer and reader and must change together.
 */
#include "plugin/processing/RunRecord.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace lintel {
namespace {

constexpr const char* kDocuments = "Documents";
constexpr const char* kErrors = "Errors";
constexpr const char* kActionMessages = "ActionMessages";
constexpr const char* kFilesWithoutMatches = "FilesWithoutMatches";
constexpr const char* kRules = "Rules";
constexpr const char* kNoMatchRule = "NoMatchRule";
constexpr const char* kMatches = "Matches";
constexpr const char* kApplied = "Applied";
constexpr const char* kCopied = "Copied";

std::string Key(std::size_t index) {
    return std::to_string(index);
}

template <typename Texts>
void PutTexts(const CCabinetRef& record, const char* key, const Texts& texts) {
    // An empty list leaves no key at all. TextsOf reads a missing key as an empty list, and
    // RecordHasErrors relies on this too.
    if (texts.empty()) {
        return;
    }
    CCabinet list;
    std::size_t index = 0;
    for (const std::string& text : texts) {
        // Keys are running numbers, "0", "1" and so on, so equal texts each keep an entry of their
        // own.
        list.Ref().PutHostText(Key(index++).c_str(), text);
    }
    record.PutCabinet(key, std::move(list));
}

std::vector<std::string> TextsOf(const CCabinetRef& record, const char* key) {
    std::vector<std::string> texts;
    const CCabinetRef list = record.GetCabinet(key);
    if (!list) {
        return texts;
    }
    for (std::int32_t index = 0; index < list.NumKeys(); ++index) {
        texts.push_back(list.GetHostText(list.KeyAt(index).c_str()));
    }
    return texts;
}

void PutMatch(const CCabinetRef& matches, std::size_t index, const CFindTextEntryW& entry) {
    CCabinet match;
    const CCabinetRef ref = match.Ref();
    ref.PutInteger("Page", entry.page);
    ref.PutText("Text", entry.text);
    ref.PutText("File", entry.file);
    ref.PutInteger("Left", entry.rect.left);
    ref.PutInteger("Top", entry.rect.top);
    ref.PutInteger("Right", entry.rect.right);
    ref.PutInteger("Bottom", entry.rect.bottom);
    matches.PutCabinet(Key(index).c_str(), std::move(match));
}

// The counterpart of PutMatch: a field added to one must be added to the other under the same key.
// Missing numbers read as 0.
CFindTextEntryW MatchOf(const CCabinetRef& match) {
    CFindTextEntryW entry;
    entry.page = match.GetInteger("Page", 0);
    entry.text = match.GetText("Text");
    entry.file = match.GetText("File");
    entry.rect.left = match.GetInteger("Left", 0);
    entry.rect.top = match.GetInteger("Top", 0);
    entry.rect.right = match.GetInteger("Right", 0);
    entry.rect.bottom = match.GetInteger("Bottom", 0);
    return entry;
}

// The actions' record of a rule: the files applied to and the copies.
void PutActions(const CCabinetRef& rule, const CTextSearchRule& source) {
    PutTexts(rule, kApplied, source.FilesApplied);
    PutTexts(rule, kCopied, source.FilesCopied);
}

void AddActions(const CCabinetRef& rule, CTextSearchRule& target) {
    for (std::string& path : TextsOf(rule, kApplied)) {
        target.FilesApplied.insert(std::move(path));
    }
    for (std::string& path : TextsOf(rule, kCopied)) {
        target.FilesCopied.push_back(std::move(path));
    }
}

// Clears only what a run has collected; the rule's expression, options and actions stay, so it can
// be used for the next run.
void TakeRuleResults(CTextSearchRule& rule) {
    rule.Results.clear();
    rule.FilesApplied.clear();
    rule.FilesCopied.clear();
}

std::optional<std::size_t> RuleIndex(const std::string& key) {
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    // The whole key must be a number: "12" gives 12, while "12a" stops before its end, "-1" does
    // not parse as unsigned, and a number too large for size_t reports an error.
    if (error != std::errc() || end != key.data() + key.size() || key.empty()) {
        return std::nullopt;
    }
    return index;
}

template <typename Target>
void Append(Target& target, std::vector<std::string>&& texts) {
    for (std::string& text : texts) {
        target.push_back(std::move(text));
    }
}

}  // namespace

// Afterwards the settings hold no results, so recording again without a new run adds no result
// twice when the records are merged.
void MoveResultsIntoRecord(CSearchSettings& settings, const CCabinetRef& record) {
    record.PutInteger(kDocuments, settings.DocumentsProcessed);
    PutTexts(record, kErrors, settings.Errors);
    PutTexts(record, kActionMessages, settings.ActionMessages);
    PutTexts(record, kFilesWithoutMatches, settings.FilesWithoutMatches);
    CCabinet rules;
    for (std::size_t index = 0; index < settings.Rules.size(); ++index) {
        CTextSearchRule& source = settings.Rules[index];
        // Rules with nothing to tell are left out, but the others keep their position as key: if
        // only rules 0 and 3 have results, the keys are "0" and "3".
        if (source.Results.empty() && source.FilesApplied.empty() && source.FilesCopied.empty()) {
            continue;
        }
        CCabinet rule;
        if (!source.Results.empty()) {
            CCabinet matches;
            for (std::size_t match = 0; match < source.Results.size(); ++match) {
                PutMatch(matches.Ref(), match, source.Results[match]);
            }
            rule.Ref().PutCabinet(kMatches, std::move(matches));
        }
        PutActions(rule.Ref(), source);
        rules.Ref().PutCabinet(Key(index).c_str(), std::move(rule));
        TakeRuleResults(source);
    }
    if (rules.Ref().NumKeys() > 0) {
        record.PutCabinet(kRules, std::move(rules));
    }
    // The no-match rule has no position in the list and gets a key of its own. Only its action
    // lists are recorded, not matches.
    if (!settings.NoMatchRule.FilesApplied.empty() || !settings.NoMatchRule.FilesCopied.empty()) {
        CCabinet noMatch;
        PutActions(noMatch.Ref(), settings.NoMatchRule);
        record.PutCabinet(kNoMatchRule, std::move(noMatch));
    }
    TakeRuleResults(settings.NoMatchRule);
    settings.DocumentsProcessed = 0;
    settings.Errors.clear();
    settings.ActionMessages.clear();
    settings.FilesWithoutMatches.clear();
}

// Returns false for a null record or one whose rules do not fit these settings, and changes
// nothing in that case. Otherwise it adds to the existing counts and lists, so several records can
// be merged one after another.
bool AddRecordedResults(const CCabinetRef& record, CSearchSettings& settings) {
    if (!record) {
        return false;
    }
    const CCabinetRef rules = record.GetCabinet(kRules);
    std::vector<std::pair<std::size_t, CCabinetRef>> recordedRules;
    // A record without a rules cabinet is valid, because the writer omits it when no rule has
    // results; the loop then does not run.
    for (std::int32_t at = 0; rules && at < rules.NumKeys(); ++at) {
        const std::string key = rules.KeyAt(at);
        const std::optional<std::size_t> index = RuleIndex(key);
        const CCabinetRef rule = rules.GetCabinet(key.c_str());
        // All rule keys are checked before the first change below. With three rules, a key of "3"
        // is already out of range and refuses the whole record, rather than leaving it half added.
        if (!index || *index >= settings.Rules.size() || !rule) {
            return false;
        }
        recordedRules.emplace_back(*index, rule);
    }
    settings.DocumentsProcessed += record.GetInteger(kDocuments, 0);
    Append(settings.Errors, TextsOf(record, kErrors));
    Append(settings.ActionMessages, TextsOf(record, kActionMessages));
    Append(settings.FilesWithoutMatches, TextsOf(record, kFilesWithoutMatches));
    for (const auto& [index, rule] : recordedRules) {
        CTextSearchRule& target = settings.Rules[index];
        if (const CCabinetRef matches = rule.GetCabinet(kMatches)) {
            for (std::int32_t match = 0; match < matches.NumKeys(); ++match) {
                target.Results.push_back(MatchOf(matches.GetCabinet(matches.KeyAt(match).c_str())));
            }
        }
        // Done whether or not matches were recorded, since a rule can have acted on files without
        // a matches cabinet.
        AddActions(rule, target);
    }
    if (const CCabinetRef noMatch = record.GetCabinet(kNoMatchRule)) {
        AddActions(noMatch, settings.NoMatchRule);
    }
    return true;
}

bool RecordHasErrors(const CCabinetRef& record) {
    const CCabinetRef errors = record.GetCabinet(kErrors);
    // The presence of the list would be enough for records written here; counting the keys also
    // covers an empty one.
    return errors && errors.NumKeys() > 0;
}

}  // namespace lintel
