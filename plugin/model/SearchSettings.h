// A settings block: everything one kind of search needs (its rules, the
// template that rules made from terms copy, the rule for documents without
// matches, the report and processing options) and what a run produces for
// the report and the results dialog. Blocks are kept in host cabinets and,
// through them, in settings files; search terms come and go as text files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/host/HostCabinet.h"
#include "plugin/model/TextSearchRule.h"

namespace lintel {

class CSearchSettings {
public:
    // Run statistics: messages of the last run.
    std::vector<std::string> Errors;
    std::vector<std::string> ActionMessages;

    CTextSearchRule RuleTemplate;
    std::vector<CTextSearchRule> Rules;
    // A new block appends; a cabinet without the key does not.
    bool AppendReport = true;
    bool OverwriteReport = false;
    bool CreateReport = true;
    bool EnableLogging = true;
    bool CreateCSV = true;
    bool ShowResults = true;
    std::string ReportFile;
    bool UseNoMatchRule = false;
    CTextSearchRule NoMatchRule;
    bool ExecuteFileCode = false;
    std::u16string FileCode;
    bool ShowIntroduction = true;
    bool CountLineEnds = false;

    // Run statistics: what the last run processed.
    std::int32_t DocumentsProcessed = 0;
    std::vector<std::string> FilesWithoutMatches;

    // Every field back to the value of a new block.
    void ResetSettings();
    // Empties what a run fills in before the next run. The rules' applied
    // and copied files are left alone: each run gets rules of its own.
    void ResetRunStatistics();

    // False only without a cabinet, or when the host failed while storing.
    bool StoreToCabinet(const CCabinetRef& cabinet) const;
    // Replaces the stored fields by those of the cabinet; a key that is
    // missing or holds another type gives that field's missing value. The
    // run statistics stay. False, with nothing changed, without a cabinet.
    bool LoadFromCabinet(const CCabinetRef& cabinet);

    // ReportFile becomes LintelReport.htm in the user's documents folder,
    // created when missing. Without one ReportFile stays empty: a report
    // in whatever folder a bare name lands in is no default.
    void SetDefaultReportPath();

    // The report and the rules' copy folders, where relative, become paths
    // below folder, so that they mean what they meant beside their file.
    void ResolveRelativePaths(const std::string& folder);

    // The matches every rule found in the last run, together.
    std::size_t MatchCount() const;

    // Whether the stored fields are equal.
    bool SameSettings(const CSearchSettings& other) const;
};

// A settings file holds one cabinet in the host's stream form, nothing
// else. False for an empty path, a block that cannot be stored and a file
// that cannot be written; an existing file is then left as it was.
bool WriteSettingsFile(const CSearchSettings& settings, const std::string& path);
// The bytes WriteSettingsFile writes for the block; nothing when it cannot
// be stored.
[[nodiscard]] std::optional<std::string> SettingsBytes(const CSearchSettings& settings);
// Nothing when the file cannot be opened or does not hold a cabinet.
[[nodiscard]] std::optional<CCabinet> ReadSettingsFile(const std::string& path);

enum class CSettingsFileLoad {
    Missing,   // no such file: the block stays as it was
    Unusable,  // there, but not a block read whole: the block stays as it was
    Loaded,
};
// Loads the block from a settings file whose values are all of their keys'
// types, relative paths taken from the file's folder. A file that is there
// but Unusable holds what a person wrote: it is not to be written over.
// When Loaded and asWritten is given, it receives the file's cabinet in the
// bytes WriteSettingsFile would write for it: a file the block wrote gives
// the block's SettingsBytes, one written otherwise (by hand, by an older
// module) mostly does not.
[[nodiscard]] CSettingsFileLoad LoadSettingsFile(CSearchSettings& settings, const std::string& path,
                                                 std::optional<std::string>* asWritten = nullptr);

// Appends one rule per line of terms (empty lines give none), each a copy
// of the template with the three options and the line, trailing white space
// removed, as its expression. True when there was at least one line.
bool BuildRulesFromTerms(CSearchSettings& settings, std::u16string_view terms, bool useRegExp, bool matchCase,
                         bool wholeWords);

// Search terms files: a header line, then a record per rule of up to five
// fields (expression, first page, last page, description, script),
// separated by tabs when the name ends in ".txt" (any letter case) and by
// commas otherwise.
char16_t SearchTermsSeparator(std::string_view path);
// False when there are no rules or the file cannot be written.
bool ExportSearchTerms(const CSearchSettings& settings, const std::string& path);
// Appends a rule for every record with an expression; gives how many.
std::int32_t ImportSearchTerms(CSearchSettings& settings, const std::string& path);

}  // namespace lintel
