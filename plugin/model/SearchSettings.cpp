/*
 * Keeps the settings of a search and moves them between memory, host cabinets, settings files and
 * plain lists of search terms. Saving goes from the settings through StoreToCabinet into a cabinet
 * and then through a host stream; loading goes the other way, with a check of the cabinet before
 * LoadFromCabinet and the resolving of relative paths after it. Rules can also be appended from
 * typed lines or from a delimited text file, which the export writes in a form the import can
 * split again. Host errors and text file errors are turned into return values.
 */
#include "plugin/model/SearchSettings.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <utility>

#include "plugin/base/DelimitedFileReader.h"
#include "plugin/base/TextFileException.h"
#include "plugin/base/TextFileWrite.h"
#include "plugin/base/TextUtilities.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostFiles.h"
#include "plugin/host/HostServices.h"
#include "plugin/model/SettingsCheck.h"

namespace lintel {
namespace {

// Starts with a slash because SetDefaultReportPath appends it directly to the folder.
constexpr const char* kReportFileName = "/LintelReport.htm";
constexpr std::u16string_view kTermsHeader = u"Lintel Search Terms:";

// Rule i lives under the key "%d" of i.
std::string RuleKey(std::size_t index) {
    return std::to_string(index);
}

// The index a key names when it is exactly "%d" of an index below count.
std::optional<std::int32_t> RuleIndexOf(const std::string& key, std::int32_t count) {
    std::int32_t index = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    // Formatting the index again and comparing refuses other spellings of the same number. "01"
    // and "-0" both parse, but they differ from "1" and "0", so one index can't be reached through
    // two keys.
    if (error != std::errc() || end != key.data() + key.size() || index < 0 || index >= count ||
        RuleKey(static_cast<std::size_t>(index)) != key) {
        return std::nullopt;
    }
    return index;
}

// The indices below count whose rule sub-cabinet is present, in order.
// Walking the cabinet's keys rather than every index up to count keeps a
// file claiming two billion rules from costing two billion lookups.
std::vector<std::int32_t> PresentRuleIndices(const CCabinetRef& cabinet, std::int32_t count) {
    std::vector<std::int32_t> indices;
    if (count <= 0) {
        return indices;
    }
    const std::int32_t keys = cabinet.NumKeys();
    for (std::int32_t position = 0; position < keys; ++position) {
        const std::string key = cabinet.KeyAt(position);
        const std::optional<std::int32_t> index = RuleIndexOf(key, count);
        // A key can look like an index and still hold no sub-cabinet, so that is checked as well.
        if (index.has_value() && cabinet.GetCabinet(key.c_str())) {
            indices.push_back(*index);
        }
    }
    // Restores the order of the rules by number, whatever order the cabinet lists its keys in; as
    // text, "10" would come before "2".
    std::sort(indices.begin(), indices.end());
    return indices;
}

// Has no error frame of its own, so it has to be called inside one, as StoreToCabinet does.
void PutRule(const CCabinetRef& cabinet, const char* key, const CTextSearchRule& rule) {
    CCabinet sub;
    rule.Write(sub.Ref());
    cabinet.PutCabinet(key, std::move(sub));
}

}  // namespace

void CSearchSettings::ResetSettings() {
    *this = CSearchSettings();
}

// Clears what a run gathered and leaves the settings alone, so the same rules can run again.
// MatchCount adds up the Results emptied here and gives 0 afterwards.
void CSearchSettings::ResetRunStatistics() {
    for (CTextSearchRule& rule : Rules) {
        rule.Results.clear();
    }
    DocumentsProcessed = 0;
    Errors.clear();
    ActionMessages.clear();
    FilesWithoutMatches.clear();
}

bool CSearchSettings::StoreToCabinet(const CCabinetRef& cabinet) const {
    if (!cabinet) {
        return false;
    }
    // An error part-way leaves the cabinet half filled. The callers in this file pass a new
    // cabinet and drop it when the result is false.
    return HostErrorFrame([&] {
        for (std::size_t index = 0; index < Rules.size(); ++index) {
            PutRule(cabinet, RuleKey(index).c_str(), Rules[index]);
        }
        cabinet.PutBool("CountLineEnds", CountLineEnds);
        // Limits which rule keys count on loading. Nothing is removed here, so storing 3 rules
        // over a cabinet that held 5 leaves the keys "3" and "4" behind, and LoadFromCabinet
        // ignores them because they aren't below 3.
        cabinet.PutInteger("NumItems", static_cast<std::int32_t>(Rules.size()));
        cabinet.PutBool("AppendReport", AppendReport);
        cabinet.PutBool("OverwriteReport", OverwriteReport);
        cabinet.PutBool("CreateReport", CreateReport);
        cabinet.PutBool("UseNoMatchRule", UseNoMatchRule);
        cabinet.PutBool("EnableLogging", EnableLogging);
        cabinet.PutBool("CreateCSV", CreateCSV);
        cabinet.PutBool("ShowResults", ShowResults);
        cabinet.PutBool("ShowIntroduction", ShowIntroduction);
        PutRule(cabinet, "NoMatchRule", NoMatchRule);
        PutRule(cabinet, "RuleTemplate", RuleTemplate);
        cabinet.PutHostText("ReportFile", ReportFile);
        cabinet.PutText("FileCode", FileCode);
        cabinet.PutBool("ExecuteFileCode", ExecuteFileCode);
    });
}

bool CSearchSettings::LoadFromCabinet(const CCabinetRef& cabinet) {
    if (!cabinet) {
        return false;
    }
    // Everything is read into a block of its own first, so that a host
    // failure half-way leaves this block as it was. A missing template or
    // no-match rule keeps the one this block has.
    CSearchSettings loaded;
    loaded.RuleTemplate = RuleTemplate;
    loaded.NoMatchRule = NoMatchRule;
    const bool read = HostErrorFrame([&] {
        const std::int32_t count = cabinet.GetInteger("NumItems", 0);
        loaded.CountLineEnds = cabinet.GetBool("CountLineEnds", false);
        loaded.AppendReport = cabinet.GetBool("AppendReport", false);
        loaded.OverwriteReport = cabinet.GetBool("OverwriteReport", false);
        loaded.CreateReport = cabinet.GetBool("CreateReport", true);
        loaded.CreateCSV = cabinet.GetBool("CreateCSV", true);
        loaded.ReportFile = cabinet.GetHostText("ReportFile");
        loaded.UseNoMatchRule = cabinet.GetBool("UseNoMatchRule", false);
        loaded.EnableLogging = cabinet.GetBool("EnableLogging", true);
        loaded.ShowResults = cabinet.GetBool("ShowResults", true);
        loaded.ExecuteFileCode = cabinet.GetBool("ExecuteFileCode", false);
        // Without the entry, FileCode keeps the default of a new settings block instead of
        // whatever GetText gives for a missing key.
        if (cabinet.Has("FileCode")) {
            loaded.FileCode = cabinet.GetText("FileCode");
        }
        loaded.ShowIntroduction = cabinet.GetBool("ShowIntroduction", true);
        if (const CCabinetRef sub = cabinet.GetCabinet("RuleTemplate")) {
            loaded.RuleTemplate.Read(sub);
        }
        if (const CCabinetRef sub = cabinet.GetCabinet("NoMatchRule")) {
            loaded.NoMatchRule.Read(sub);
        }
        // Gaps in the numbering close up: NumItems 4 with just the keys "0" and "3" gives two
        // rules, at positions 0 and 1. Each starts from the defaults of a new rule, not from the
        // template.
        for (const std::int32_t index : PresentRuleIndices(cabinet, count)) {
            CTextSearchRule rule;
            rule.Read(cabinet.GetCabinet(RuleKey(static_cast<std::size_t>(index)).c_str()));
            loaded.Rules.push_back(std::move(rule));
        }
    });
    if (!read) {
        return false;
    }
    // Assignment keeps the two rules' own record of files applied and copied.
    RuleTemplate = loaded.RuleTemplate;
    NoMatchRule = loaded.NoMatchRule;
    // The settings are copied one by one, not as a whole block, so run data such as
    // DocumentsProcessed and Errors stays. A new setting needs a line here as well as in
    // StoreToCabinet, in the reading above and in SameSettings.
    Rules = std::move(loaded.Rules);
    AppendReport = loaded.AppendReport;
    OverwriteReport = loaded.OverwriteReport;
    CreateReport = loaded.CreateReport;
    EnableLogging = loaded.EnableLogging;
    CreateCSV = loaded.CreateCSV;
    ShowResults = loaded.ShowResults;
    ReportFile = std::move(loaded.ReportFile);
    UseNoMatchRule = loaded.UseNoMatchRule;
    ExecuteFileCode = loaded.ExecuteFileCode;
    FileCode = std::move(loaded.FileCode);
    ShowIntroduction = loaded.ShowIntroduction;
    CountLineEnds = loaded.CountLineEnds;
    return true;
}

void CSearchSettings::SetDefaultReportPath() {
    const std::string folder =
        HostTry([] { return HostUserFolder(sdk::UserFolder::Documents, true); }).value_or(std::string());
    // Without a folder the path stays empty, as the bare file name would otherwise point to the
    // root directory.
    ReportFile = folder.empty() ? std::string() : folder + kReportFileName;
}

namespace {

// A path as it reads from folder: relative paths are joined to it; empty and
// absolute ones stay. Bytes are kept: nothing is decoded on the way.
std::string PathFrom(const std::string& folder, const std::string& path) {
    if (path.empty() || path.front() == '/' || folder.empty()) {
        return path;
    }
    // Works on the text alone and doesn't touch the disk: folder "/work/a" with path "../out"
    // gives "/work/out".
    return (std::filesystem::path(folder) / path).lexically_normal().string();
}

// CopyFolder is UTF-16 text while PathFrom works on bytes, hence the way through UTF-8 and back.
// An empty folder stays empty and doesn't turn into the settings folder.
void ResolveCopyFolder(CTextSearchRule& rule, const std::string& folder) {
    if (!rule.CopyFolder.empty()) {
        rule.CopyFolder = DecodeUtf8(PathFrom(folder, EncodeUtf8(rule.CopyFolder)));
    }
}

}  // namespace

// Covers the report and the copy folders of the template, the no-match rule and the listed rules.
// With an absolute folder a second call changes nothing, since the joined paths then start with a
// slash.
void CSearchSettings::ResolveRelativePaths(const std::string& folder) {
    ReportFile = PathFrom(folder, ReportFile);
    ResolveCopyFolder(RuleTemplate, folder);
    ResolveCopyFolder(NoMatchRule, folder);
    for (CTextSearchRule& rule : Rules) {
        ResolveCopyFolder(rule, folder);
    }
}

std::size_t CSearchSettings::MatchCount() const {
    std::size_t count = 0;
    for (const CTextSearchRule& rule : Rules) {
        count += rule.Results.size();
    }
    return count;
}

// Compares settings and leaves out run data such as DocumentsProcessed and Errors. The form of
// std::equal with both end iterators gives false for lists of different length, and the order of
// the rules counts.
bool CSearchSettings::SameSettings(const CSearchSettings& other) const {
    const auto sameRule = [](const CTextSearchRule& a, const CTextSearchRule& b) {
        return a.SameSettings(b);
    };
    return RuleTemplate.SameSettings(other.RuleTemplate) &&
           std::equal(Rules.begin(), Rules.end(), other.Rules.begin(), other.Rules.end(), sameRule) &&
           AppendReport == other.AppendReport && OverwriteReport == other.OverwriteReport &&
           CreateReport == other.CreateReport && EnableLogging == other.EnableLogging &&
           CreateCSV == other.CreateCSV && ShowResults == other.ShowResults &&
           ReportFile == other.ReportFile && UseNoMatchRule == other.UseNoMatchRule &&
           NoMatchRule.SameSettings(other.NoMatchRule) && ExecuteFileCode == other.ExecuteFileCode &&
           FileCode == other.FileCode && ShowIntroduction == other.ShowIntroduction &&
           CountLineEnds == other.CountLineEnds;
}

// ---- Settings files ----

bool WriteSettingsFile(const CSearchSettings& settings, const std::string& path) {
    if (path.empty()) {
        return false;
    }
    CCabinet cabinet;
    // Storing comes before opening, so settings that can't be stored don't cause the file to be
    // opened for writing.
    if (!settings.StoreToCabinet(cabinet.Ref())) {
        return false;
    }
    return HostErrorFrame([&] {
        const CHostPath file = CHostPath::FromTextPath(DecodeUtf8(path));
        CHostFile output = CHostFile::Open(file, sdk::FileMode::Write);
        {
            // The inner block ends the stream's life before the file under it is closed.
            const CHostFileStream stream(output);
            Host().extra->CabinetWriteToStream(cabinet.Handle(), stream.Handle());
        }
        // Closing inside the frame makes an error raised by Close turn the result into false.
        output.Close();
    });
}

namespace {

// SettingsBytes and LoadSettingsFile both use this one writer, so their bytes come about in the
// same way and can be compared.
std::optional<std::string> StreamBytes(const CCabinet& cabinet) {
    return HostTry([&] {
        const CHostMemoryStream stream;
        Host().extra->CabinetWriteToStream(cabinet.Handle(), stream.Handle());
        return stream.Data();
    });
}

}  // namespace

std::optional<std::string> SettingsBytes(const CSearchSettings& settings) {
    CCabinet cabinet;
    if (!settings.StoreToCabinet(cabinet.Ref())) {
        return std::nullopt;
    }
    return StreamBytes(cabinet);
}

std::optional<CCabinet> ReadSettingsFile(const std::string& path) {
    return HostTry([&]() -> std::optional<CCabinet> {
               const CHostPath file = CHostPath::FromText(path);
               CHostFile input = CHostFile::Open(file, sdk::FileMode::Read);
               // Declared outside the inner block because the cabinet has to outlive the stream it
               // is read from.
               std::optional<CCabinet> cabinet;
               {
                   const CHostFileStream stream(input);
                   cabinet.emplace(Host().extra->CabinetReadFromStream(stream.Handle()));
               }
               input.Close();
               // A null handle means that the stream yielded no cabinet; callers get an empty
               // optional, the same as for a host error.
               if (cabinet->Handle() == nullptr) {
                   return std::nullopt;
               }
               return cabinet;
           })
        .value_or(std::nullopt);
}

CSettingsFileLoad LoadSettingsFile(CSearchSettings& settings, const std::string& path,
                                   std::optional<std::string>* asWritten) {
    // Failing to ask is kept apart from a clear no: Missing is returned just when the host says
    // the file doesn't exist, and a host error here gives Unusable.
    const std::optional<bool> exists =
        HostTry([&] { return HostGetItemProperties(CHostPath::FromText(path)).exists; });
    if (!exists) {
        return CSettingsFileLoad::Unusable;
    }
    if (!*exists) {
        return CSettingsFileLoad::Missing;
    }
    const std::optional<CCabinet> cabinet = ReadSettingsFile(path);
    // The check runs before settings is touched, and LoadFromCabinet changes nothing when it
    // fails, so the caller's settings stay as they were unless the result is Loaded.
    if (!cabinet.has_value() || !CheckSettingsCabinet(cabinet->Ref()).empty()) {
        return CSettingsFileLoad::Unusable;
    }
    if (!settings.LoadFromCabinet(cabinet->Ref())) {
        return CSettingsFileLoad::Unusable;
    }
    // Relative paths are taken from the folder of the settings file, not from the working
    // directory: "out.htm" in a file under "/work/a" becomes "/work/a/out.htm".
    settings.ResolveRelativePaths(std::filesystem::path(path).parent_path().string());
    // Taken from the cabinet as it was read, not from settings, whose paths have just been made
    // absolute. If writing the bytes fails, asWritten becomes empty and the load still counts as
    // Loaded.
    if (asWritten != nullptr) {
        *asWritten = StreamBytes(*cabinet);
    }
    return CSettingsFileLoad::Loaded;
}

// ---- Search terms ----

bool BuildRulesFromTerms(CSearchSettings& settings, std::u16string_view terms, bool useRegExp, bool matchCase,
                         bool wholeWords) {
    constexpr std::u16string_view kLineEnds = u"\r\n";
    bool found = false;
    // Skips whole runs of line ends, so empty lines and the two characters of "\r\n" make no
    // rules. For "cat\r\ndog" the lines run from 0 to 3 and from 5 to 8.
    for (std::size_t start = terms.find_first_not_of(kLineEnds); start != std::u16string_view::npos;
         start = terms.find_first_not_of(kLineEnds, start)) {
        // The last line may have no line end; find_first_of then gives npos, and the minimum turns
        // it into the length of the text.
        const std::size_t end = std::min(terms.size(), terms.find_first_of(kLineEnds, start));
        // Copying the template carries its other options into the new rule. The new rules go after
        // those already in the list.
        CTextSearchRule rule(settings.RuleTemplate);
        rule.UseRegExp = useRegExp;
        rule.MatchCase = matchCase;
        rule.WholeWords = wholeWords;
        // Blanks at the start of a line are kept, because they can be part of what is searched
        // for.
        rule.RegExp = TrimTrailingWhiteSpace(terms.substr(start, end - start));
        settings.Rules.push_back(std::move(rule));
        found = true;
        start = end;
    }
    return found;
}

char16_t SearchTermsSeparator(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot counts only after the last slash, so "a.txt/terms" has no extension and gets the
    // comma, while "a/terms.TXT" gets the tab.
    const bool hasExtension =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    return hasExtension && AsciiLower(path.substr(dot + 1)) == "txt" ? u'\t' : u',';
}

namespace {

// A field that holds the separator, a quote or a line break is quoted, with
// its quotes doubled, so that the import reads back what was written.
std::u16string TermsField(std::u16string_view text, char16_t separator) {
    const char16_t special[] = {separator, u'"', u'\r', u'\n'};
    // The length is passed because the array has no terminating zero. With a comma as separator,
    // a,b is written as "a,b" and a"b as "a""b".
    if (text.find_first_of(special, 0, std::size(special)) == std::u16string_view::npos) {
        return std::u16string(text);
    }
    std::u16string quoted(1, u'"');
    quoted += ReplaceAll(text, u"\"", u"\"\"");
    quoted += u'"';
    return quoted;
}

// The text files take their names as file-system paths, which end at a
// byte 0; a name holding one would lead them to another file.
bool UsablePath(std::string_view path) {
    return !path.empty() && path.find('\0') == std::string_view::npos;
}

// Takes the fields by position: text, first page, last page, description, action code. There must
// be at least one field, which ImportSearchTerms checks. The rule starts from defaults and not
// from the template, unlike in BuildRulesFromTerms.
CTextSearchRule RuleFromTermsRecord(const std::vector<std::u16string>& fields) {
    CTextSearchRule rule;
    rule.RegExp = fields[0];
    // The pages count only as a pair; in a record of two fields the second is ignored and the rule
    // searches all pages.
    if (fields.size() >= 3) {
        rule.PageRange.FirstPageExpression = EncodeUtf8(fields[1]);
        rule.PageRange.LastPageExpression = EncodeUtf8(fields[2]);
        rule.PageRange.PageSelection = kPagesFromFirstToLast;
    }
    if (fields.size() >= 4) {
        rule.Description = fields[3];
    }
    if (fields.size() >= 5) {
        rule.ActionCode = TrimWhiteSpace(std::u16string_view(fields[4]));
        // A code field of blanks alone is empty after trimming and so doesn't switch execution on.
        rule.ExecuteCode = !rule.ActionCode.empty();
    }
    return rule;
}

}  // namespace

bool ExportSearchTerms(const CSearchSettings& settings, const std::string& path) {
    if (settings.Rules.empty() || !UsablePath(path)) {
        return false;
    }
    const char16_t separator = SearchTermsSeparator(path);
    try {
        CTextFileWrite file(std::filesystem::path(path), kEncodingUtf8, false);
        if (!file.IsOpen()) {
            return false;
        }
        file.WriteLine(kTermsHeader);
        for (const CTextSearchRule& rule : settings.Rules) {
            std::u16string line = TermsField(rule.RegExp, separator);
            // The page texts rather than the bare expressions, so that a range
            // kept as page numbers alone is exported too.
            if (rule.PageRange.PageSelection != kAllPages) {
                // A range with FirstPage 0, LastPage -1 and no references gives "cat,1,Last". The
                // import stores "1" and "Last" as references, and ResolveReference understands
                // both.
                line += separator;
                line += TermsField(DecodeUtf8(rule.PageRange.FirstPageText()), separator);
                line += separator;
                line += TermsField(DecodeUtf8(rule.PageRange.LastPageText()), separator);
            }
            file.WriteLine(line);
        }
        // Closing inside the try block lets a text file error at this point turn the result into
        // false.
        file.Close();
        return true;
    } catch (const CTextFileException&) {
        return false;
    }
}

std::int32_t ImportSearchTerms(CSearchSettings& settings, const std::string& path) {
    // Declared outside the try block so that the count is still right when reading stops part-way.
    // A result of 0 means either that the file couldn't be opened or that it held no usable
    // record.
    std::int32_t added = 0;
    if (!UsablePath(path)) {
        return 0;
    }
    try {
        CDelimitedFileReader reader;
        if (!reader.Open(std::filesystem::path(path), SearchTermsSeparator(path))) {
            return 0;
        }
        std::vector<std::u16string> fields;
        while (reader.ReadRecord(fields)) {
            // Records without a search text are skipped and not counted, whatever their other
            // fields hold.
            if (!fields.empty() && !fields[0].empty()) {
                settings.Rules.push_back(RuleFromTermsRecord(fields));
                ++added;
            }
        }
    } catch (const CTextFileException&) {
        // What was read before the failure stays imported.
    }
    return added;
}

}  // namespace lintel
