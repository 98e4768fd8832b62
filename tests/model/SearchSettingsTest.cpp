/*
 * Checks how a block of search settings is stored, loaded, reset and filled with rules. Settings
 * go from the block into a host cabinet and from there to a JSON file; loading runs the same path
 * backwards, and the tests disturb it at different points with missing keys, wrong types, damaged
 * text and failing writes. Other tests build rules from typed terms or from tab- and
 * comma-separated files, and export them again. The fixture imports the host tables, which
 * cabinets need, and gives each test a folder of its own.
 */
#include "plugin/model/SearchSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/base/Host.h"
#include "plugin/base/TextUtilities.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostServices.h"
#include "plugin/model/SettingsCheck.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/FileSizeLimit.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/ScopedEnvironment.h"

namespace lintel {
namespace {

using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;

namespace fs = std::filesystem;
using fixtures::FileSizeLimit;
using host::testing::ScopedEnvironment;
using lintel::testing::FileNames;

CTextSearchRule Rule(std::u16string expression) {
    CTextSearchRule rule;
    rule.RegExp = std::move(expression);
    return rule;
}

CTextSearchRule RuleOnPages(std::u16string expression, std::string first, std::string last) {
    CTextSearchRule rule = Rule(std::move(expression));
    rule.PageRange.PageSelection = kPagesFromFirstToLast;
    rule.PageRange.FirstPageExpression = std::move(first);
    rule.PageRange.LastPageExpression = std::move(last);
    return rule;
}

std::vector<std::u16string> Expressions(const CSearchSettings& settings) {
    std::vector<std::u16string> expressions;
    for (const CTextSearchRule& rule : settings.Rules) {
        expressions.push_back(rule.RegExp);
    }
    return expressions;
}

// A block in which every stored field differs from a new block's, with run
// statistics that no file may carry.
CSearchSettings FilledBlock() {
    CSearchSettings settings;
    // The backslash, the quotes, the accented letter and, below, the line break need escaping or
    // encoding on the way to the file, so a slip there shows up as a difference.
    settings.Rules = {RuleOnPages(u"Invoice \\d+", "b:Totals", "last"), Rule(u"caf\u00E9, \"quoted\"")};
    settings.Rules[1].MatchCase = true;
    settings.Rules[1].ActionCode = u"app.alert('<done>');";
    settings.Rules[1].ExecuteCode = true;
    settings.RuleTemplate.WholeWords = true;
    settings.RuleTemplate.Description = u"template";
    settings.NoMatchRule.CopyFile = true;
    settings.NoMatchRule.CopyFolder = u"/srv/unmatched";
    settings.AppendReport = false;
    settings.OverwriteReport = true;
    settings.CreateReport = false;
    settings.EnableLogging = false;
    settings.CreateCSV = false;
    settings.ShowResults = false;
    settings.ReportFile = "/srv/reports/R\u00E9sum\u00E9.htm";
    settings.UseNoMatchRule = true;
    settings.ExecuteFileCode = true;
    settings.FileCode = u"console.println(this.path);\n// \u2713";
    settings.ShowIntroduction = false;
    settings.CountLineEnds = true;
    // From here on the fields belong to a run rather than to the settings; SameSettings leaves
    // them out of its comparison.
    settings.Errors = {"an error"};
    settings.ActionMessages = {"File copied (a) -> (b)"};
    settings.DocumentsProcessed = 7;
    settings.FilesWithoutMatches = {"/srv/a.pdf"};
    return settings;
}

// What loading a cabinet without any key makes of a block.
CSearchSettings LoadedFromNothing(CSearchSettings settings) {
    // An empty cabinet still loads successfully, since a missing key is not an error. The block
    // comes in by value, so the caller's copy is untouched.
    const CCabinet empty;
    EXPECT_TRUE(settings.LoadFromCabinet(empty.Ref()));
    return settings;
}

// Holds a temporary folder per test, so tests may reuse file names and may compare the complete
// list of files in it.
class SearchSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ImportHostTables(host::CoreTable())); }

    std::string PathOf(const std::string& name) const { return (temp_.path() / name).string(); }
    const fs::path& folder() const { return temp_.path(); }

    // The block a settings file gives when loaded into target; nothing when
    // the file holds no cabinet.
    static std::optional<CSearchSettings> LoadFile(const std::string& path, CSearchSettings target) {
        // Unreadable text ends here, before the target is touched; a cabinet with odd contents
        // still loads and is judged field by field.
        const std::optional<CCabinet> cabinet = ReadSettingsFile(path);
        if (!cabinet.has_value()) {
            return std::nullopt;
        }
        EXPECT_TRUE(target.LoadFromCabinet(cabinet->Ref()));
        return target;
    }

    fixtures::TempFolder temp_;
};

// ---- Cabinets and settings files ----

TEST_F(SearchSettingsTest, StoredFieldsSurviveASettingsFile) {
    const struct {
        const char* name;
        CSearchSettings block;
    } cases[] = {{"new block", CSearchSettings()}, {"every field set", FilledBlock()}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = PathOf("settings.pdfsearch");
        ASSERT_TRUE(WriteSettingsFile(test.block, path));
        CSearchSettings target;
        // Values set before loading show that run statistics are left as they are, neither read
        // nor cleared.
        target.Errors = {"kept"};
        target.DocumentsProcessed = 3;
        const std::optional<CSearchSettings> loaded = LoadFile(path, target);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_TRUE(loaded->SameSettings(test.block));
        EXPECT_EQ(loaded->Errors, std::vector<std::string>{"kept"}) << "run statistics are not loaded";
        EXPECT_EQ(loaded->DocumentsProcessed, 3);
    }
}

TEST_F(SearchSettingsTest, TheFileIsExactlyTheHostsCabinetStream) {
    const CSearchSettings settings = FilledBlock();
    const std::string path = PathOf("settings.cfs");
    ASSERT_TRUE(WriteSettingsFile(settings, path));

    CCabinet cabinet;
    ASSERT_TRUE(settings.StoreToCabinet(cabinet.Ref()));
    const sdk::ExtraTable& extra = *Host().extra;
    // Builds the expected bytes straight from the host, without the code that writes the file, so
    // a header, line end or re-encoding added on the way would be noticed.
    const sdk::Stream stream = extra.MemoryStreamNew(nullptr, 0);
    extra.CabinetWriteToStream(cabinet.Handle(), stream);
    const char* bytes = nullptr;
    const std::size_t size = extra.MemoryStreamGetData(stream, &bytes);
    // Copied before the stream is closed, because the pointer refers to data held by the stream.
    const std::string expected(bytes, size);
    extra.StreamClose(stream);
    EXPECT_EQ(ReadBytes(path), expected);
    // A temporary file left beside the result would appear in this list.
    EXPECT_EQ(FileNames(folder()), std::set<std::string>{"settings.cfs"});
}

TEST_F(SearchSettingsTest, APersonCanReadAndEditTheFile) {
    const std::string path = PathOf("edited.pdfsearch");
    CSearchSettings settings;
    settings.Rules = {Rule(u"alpha")};
    settings.ReportFile = "/srv/old.htm";
    ASSERT_TRUE(WriteSettingsFile(settings, path));
    std::string text = ReadBytes(path);
    // The edits rely on the exact layout, with one space after the colon. Each text is looked up
    // first, since replace throws when given npos.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\"AppendReport\": true", "\"AppendReport\": false"},
          {"\"/srv/old.htm\"", "\"/srv/new.htm\""},
          {"\"RegExp\": \"alpha\"", "\"RegExp\": \"beta\""}}) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in\n" << text;
        text.replace(at, from.size(), to);
    }
    WriteBytes(path, text);
    const std::optional<CSearchSettings> loaded = LoadFile(path, CSearchSettings());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_FALSE(loaded->AppendReport);
    EXPECT_EQ(loaded->ReportFile, "/srv/new.htm");
    EXPECT_EQ(Expressions(*loaded), std::vector<std::u16string>{u"beta"});

    WriteBytes(path,
               "{\n  \"NumItems\": 1,\n  \"0\": {\"RegExp\": \"typed by hand\", \"MatchCase\": true},\n"
               "  \"CreateCSV\": false\n}\n");
    const std::optional<CSearchSettings> typed = LoadFile(path, CSearchSettings());
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(Expressions(*typed), std::vector<std::u16string>{u"typed by hand"});
    EXPECT_TRUE(typed->Rules[0].MatchCase);
    EXPECT_FALSE(typed->CreateCSV);
    EXPECT_FALSE(typed->AppendReport) << "a missing AppendReport loads as false";
}

TEST_F(SearchSettingsTest, MissingKeysGiveTheMissingValues) {
    // AppendReport is the one option whose value for a missing key, false, differs from the value
    // in a new block.
    const CSearchSettings fromNew = LoadedFromNothing(CSearchSettings());
    CSearchSettings expected;
    expected.AppendReport = false;
    EXPECT_TRUE(fromNew.SameSettings(expected));

    // Missing rule sub-cabinets leave the template and the no-match rule;
    // every option takes its missing value.
    const CSearchSettings filled = FilledBlock();
    // Starting from a filled block tells missing values apart from values merely left alone: the
    // rules disappear and the options are reset, yet the two special rules stay.
    const CSearchSettings fromFilled = LoadedFromNothing(filled);
    expected.RuleTemplate = filled.RuleTemplate;
    expected.NoMatchRule = filled.NoMatchRule;
    EXPECT_TRUE(fromFilled.SameSettings(expected));
}

TEST_F(SearchSettingsTest, RulesFollowNumItemsAndTheKeysPresent) {
    // Rules come in order of their number, not of insertion, and gaps are skipped: keys 2 and 0
    // give rule 0, then rule 2. A number must be below the count, so with two items key 2 is
    // ignored. 2147483646 is the highest number below INT_MAX; trying each number up to it would
    // be very slow for three keys. The key must match the plain decimal spelling, so 01 or +1
    // names no rule.
    const struct {
        const char* name;
        std::optional<std::int32_t> numItems;
        std::vector<std::string> keys;  // in the order they are put
        std::vector<std::u16string> expected;
    } cases[] = {
        {"a gap", 3, {"2", "0"}, {u"rule 0", u"rule 2"}},
        {"more keys than items", 2, {"0", "1", "2"}, {u"rule 0", u"rule 1"}},
        {"no items", 0, {"0"}, {}},
        {"negative count", -1, {"0"}, {}},
        {"no count", std::nullopt, {"0"}, {}},
        {"a huge count", INT_MAX, {"5", "0", "2147483646"}, {u"rule 0", u"rule 5", u"rule 2147483646"}},
        {"keys that are not \"%d\"", 3, {"01", "+1", "1 ", " 2", "-0"}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CCabinet cabinet;
        if (test.numItems.has_value()) {
            cabinet.Ref().PutInteger("NumItems", *test.numItems);
        }
        for (const std::string& key : test.keys) {
            CCabinet sub;
            Rule(u"rule " + DecodeUtf8(key)).Write(sub.Ref());
            cabinet.Ref().PutCabinet(key.c_str(), std::move(sub));
        }
        CSearchSettings settings;
        // Five rules are there beforehand, so a load that appended, or overwrote some in place,
        // would leave extra ones behind.
        settings.Rules = {Rule(u"one"), Rule(u"two"), Rule(u"three"), Rule(u"four"), Rule(u"five")};
        ASSERT_TRUE(settings.LoadFromCabinet(cabinet.Ref()));
        EXPECT_EQ(Expressions(settings), test.expected);
    }
}

TEST_F(SearchSettingsTest, NoCabinetChangesNothing) {
    const CSearchSettings filled = FilledBlock();
    CSearchSettings settings = filled;
    // A reference without a cabinet is refused both ways, and loading from it must not reset
    // fields first.
    EXPECT_FALSE(settings.LoadFromCabinet(CCabinetRef()));
    EXPECT_TRUE(settings.SameSettings(filled));
    EXPECT_FALSE(settings.StoreToCabinet(CCabinetRef()));
}

TEST_F(SearchSettingsTest, ResettingSettingsAndRunStatistics) {
    CSearchSettings settings = FilledBlock();
    settings.Rules[0].Results.push_back(CFindTextEntryW{});
    settings.Rules[0].FilesApplied.insert("/srv/a.pdf");
    settings.Rules[0].FilesCopied = {"/srv/a.pdf", "/srv/out/a.pdf"};

    CSearchSettings run = settings;
    // These two are set again after the copy, so the checks below hold whether or not copying a
    // rule carries them.
    run.Rules[0].FilesApplied = settings.Rules[0].FilesApplied;
    run.Rules[0].FilesCopied = settings.Rules[0].FilesCopied;
    run.ResetRunStatistics();
    EXPECT_TRUE(run.SameSettings(settings));
    EXPECT_TRUE(run.Rules[0].Results.empty());
    // The reset drops a rule's results but keeps its lists of files applied and copied.
    EXPECT_EQ(run.Rules[0].FilesApplied.size(), 1u);
    EXPECT_EQ(run.Rules[0].FilesCopied.size(), 2u);
    EXPECT_TRUE(run.Errors.empty() && run.ActionMessages.empty() && run.FilesWithoutMatches.empty());
    EXPECT_EQ(run.DocumentsProcessed, 0);

    settings.ResetSettings();
    EXPECT_TRUE(settings.SameSettings(CSearchSettings()));
    EXPECT_TRUE(settings.Errors.empty() && settings.FilesWithoutMatches.empty());
    EXPECT_EQ(settings.DocumentsProcessed, 0);
}

// ---- Settings files that are not what they should be ----

std::string Nested(std::size_t depth) {
    // Nested(2) gives {"RuleTemplate":{"a":{"a":1}}}, so the depth counts the levels below the
    // template key.
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += "{\"a\":";
    }
    text += "1";
    text.append(depth, '}');
    return "{\"RuleTemplate\":" + text + "}";
}

TEST_F(SearchSettingsTest, BadSettingsFilesGiveNoCabinetOrMissingKeys) {
    // A real settings file to cut in half: its text is well formed up to the cut, so the parser
    // has to notice that the object is never closed.
    std::string valid;
    {
        const std::string path = PathOf("valid");
        ASSERT_TRUE(WriteSettingsFile(FilledBlock(), path));
        valid = ReadBytes(path);
    }
    // Two outcomes are told apart. Text that is not exactly one JSON object gives no cabinet; an
    // object with values of the wrong type does, and such values then count as missing. A hundred
    // thousand nested levels are refused as well, rather than followed down.
    const struct {
        const char* name;
        std::string bytes;
        bool cabinet;
    } cases[] = {
        {"empty", "", false},
        {"not JSON", "AppendReport = true", false},
        {"an array", "[{\"AppendReport\": true}]", false},
        {"a string", "\"text\"", false},
        {"truncated", valid.substr(0, valid.size() / 2), false},
        {"two objects", "{}{}", false},
        {"nested 100,000 levels", Nested(100000), false},
        {"a string where sub-cabinets belong",
         "{\"NumItems\": 2, \"0\": \"rule\", \"1\": [1], \"RuleTemplate\": \"x\", \"NoMatchRule\": 5}", true},
        {"wrong types for options",
         "{\"NumItems\": true, \"AppendReport\": 1, \"CreateReport\": \"no\", \"ShowResults\": null,"
         " \"CountLineEnds\": 1.0, \"ReportFile\": 7, \"FileCode\": false, \"ShowIntroduction\": {}}",
         true},
        // Dropped, it would quietly become the key's default.
        {"a number beyond a double", "{\"NumItems\": 1e999, \"ExecuteFileCode\": 1e999}", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = PathOf("bad.pdfsearch");
        WriteBytes(path, test.bytes);
        // Loading into a filled block shows that a wrong type resets an option just as an absent
        // key would.
        const CSearchSettings filled = FilledBlock();
        const std::optional<CSearchSettings> loaded = LoadFile(path, filled);
        ASSERT_EQ(loaded.has_value(), test.cabinet);
        if (loaded.has_value()) {
            EXPECT_TRUE(loaded->SameSettings(LoadedFromNothing(filled)));
        }
        // The block stays usable: it stores and its rules grow.
        CSearchSettings used = loaded.value_or(filled);
        EXPECT_TRUE(BuildRulesFromTerms(used, u"after", true, false, false));
        EXPECT_TRUE(WriteSettingsFile(used, PathOf("after.pdfsearch")));
        EXPECT_EQ(LoadFile(PathOf("after.pdfsearch"), CSearchSettings())->Rules.size(), used.Rules.size());
    }
}

TEST_F(SearchSettingsTest, AHundredMegabyteStringLoads) {
    const std::string path = PathOf("huge.pdfsearch");
    {
        std::ofstream out(path, std::ios::binary);
        out << "{\"ReportFile\": \"";
        // 100 MB of text in one value; CreateCSV comes after it, so reading it as false shows that
        // parsing went on past the long string.
        out << std::string(100 * 1024 * 1024, 'r');
        out << "\", \"CreateCSV\": false}";
    }
    const std::optional<CSearchSettings> loaded = LoadFile(path, CSearchSettings());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->ReportFile.size(), 100u * 1024 * 1024);
    EXPECT_FALSE(loaded->CreateCSV);
}

TEST_F(SearchSettingsTest, ReadingAFileThatIsNotThereGivesNoCabinet) {
    fs::create_directories(folder() / "sub");
    const std::string existing = PathOf("existing");
    ASSERT_TRUE(WriteSettingsFile(CSearchSettings(), existing));
    // Text with a null character inside: passed on as a C string it would end at the name of the
    // existing file, and the read would wrongly succeed.
    const std::string cut = existing + std::string(1, '\0') + "/missing";
    for (const std::string& path : {PathOf("missing"), PathOf("sub"), std::string(), cut}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReadSettingsFile(path).has_value());
    }
}

TEST_F(SearchSettingsTest, AFailedWriteIsReportedAndKeepsAnExistingFile) {
    const std::string existing = PathOf("existing.cfs");
    // The old content must come through every failing case unchanged, so writing may not truncate
    // the file before the new content is complete.
    WriteBytes(existing, "{\"CreateCSV\": false}\n");
    fs::create_directories(folder() / "sub");
    const struct {
        const char* name;
        std::string path;
        bool result;
    } cases[] = {
        {"empty path", "", false},
        {"folder missing", PathOf("missing/settings.cfs"), false},
        {"a folder has the name", PathOf("sub"), false},
        {"writing fails part-way", existing, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::optional<FileSizeLimit> limit;
        if (test.path == existing) {
            // With 16 bytes allowed, the write starts and then fails part-way, as on a full disk.
            // The limit is set for this case alone and lifted before the checks.
            limit.emplace(16);
        }
        EXPECT_EQ(WriteSettingsFile(FilledBlock(), test.path), test.result);
        limit.reset();
        // Neither a partly written file nor a temporary one may be left behind, in the folder or
        // in sub.
        EXPECT_EQ(FileNames(folder()), (std::set<std::string>{"existing.cfs", "sub"}));
        EXPECT_EQ(ReadBytes(existing), "{\"CreateCSV\": false}\n");
        EXPECT_TRUE(fs::is_empty(folder() / "sub"));
    }
}

TEST_F(SearchSettingsTest, WritingWithoutPermissionKeepsAnExistingFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root is not held back by permissions";
    }
    const fs::path locked = folder() / "locked";
    fs::create_directories(locked);
    WriteBytes(locked / "settings.cfs", "old");
    // Without write permission on the folder, no file can be created or renamed in it, although
    // the old file can still be found and read.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WriteSettingsFile(FilledBlock(), (locked / "settings.cfs").string()));
    EXPECT_FALSE(WriteSettingsFile(FilledBlock(), (locked / "new.cfs").string()));
    // Write access returns before the checks, so that the temporary folder can be removed at the
    // end even if one of them fails.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(locked / "settings.cfs"), "old");
    EXPECT_EQ(FileNames(locked), std::set<std::string>{"settings.cfs"});
}

// ---- Search terms ----

TEST_F(SearchSettingsTest, RulesFromTerms) {
    // Line ends in every style separate the terms, and blank lines between them vanish. White
    // space alone still counts as one term, trimmed to an empty expression, whereas line ends
    // alone count as none and give false.
    const struct {
        const char* name;
        std::u16string terms;
        bool found;
        std::vector<std::u16string> expected;
    } cases[] = {
        {"trailing white space goes, leading stays",
         u"first\r\n\r\n  second  ",
         true,
         {u"first", u"  second"}},
        {"every kind of line end", u"a\rb\nc\r\n\n\rd", true, {u"a", u"b", u"c", u"d"}},
        {"only white space", u" \t ", true, {u""}},
        {"only line ends", u"\r\n\n\r", false, {}},
        {"nothing", u"", false, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CSearchSettings settings;
        settings.Rules = {Rule(u"existing")};
        settings.RuleTemplate.Description = u"from the template";
        // Set to the opposite of the flags passed in, so the checks show that the flags override
        // the template while the description is taken over from it.
        settings.RuleTemplate.MatchCase = true;
        settings.RuleTemplate.UseRegExp = true;
        EXPECT_EQ(BuildRulesFromTerms(settings, test.terms, false, false, true), test.found);
        std::vector<std::u16string> expected{u"existing"};
        expected.insert(expected.end(), test.expected.begin(), test.expected.end());
        EXPECT_EQ(Expressions(settings), expected);
        for (std::size_t i = 1; i < settings.Rules.size(); ++i) {
            const CTextSearchRule& rule = settings.Rules[i];
            EXPECT_EQ(rule.Description, u"from the template");
            EXPECT_FALSE(rule.UseRegExp);
            EXPECT_FALSE(rule.MatchCase);
            EXPECT_TRUE(rule.WholeWords);
        }
    }
}

TEST_F(SearchSettingsTest, SeparatorFollowsTheExtension) {
    // The text after the last dot of the file name decides, in either case of letters. A dot in a
    // folder name does not count, nor does one followed by another extension; a name that is
    // nothing but .txt does.
    const struct {
        const char* path;
        char16_t separator;
    } cases[] = {
        {"terms.txt", u'\t'}, {"terms.TXT", u'\t'},   {"/a.b/terms.Txt", u'\t'}, {"terms.csv", u','},
        {"terms", u','},      {"/x.txt/terms", u','}, {"terms.txt.bak", u','},   {".txt", u'\t'},
        {"terms.", u','},     {"terms.text", u','},   {"dir.txt\\x", u','},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        EXPECT_EQ(SearchTermsSeparator(test.path), test.separator);
    }
}

// What an imported line should produce. Bounds are compared as expressions, because import keeps
// them as text and does not turn them into indices.
struct ImportedRule {
    std::u16string expression;
    std::int32_t selection;
    std::string first, last;
    std::u16string description, script;
    bool execute;
};

void ExpectRules(const CSearchSettings& settings, const std::vector<ImportedRule>& expected) {
    // Stops here on a different count, as the loop below indexes both lists; the return ends this
    // helper, not the calling test.
    ASSERT_EQ(settings.Rules.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const CTextSearchRule& rule = settings.Rules[i];
        EXPECT_EQ(rule.RegExp, expected[i].expression);
        EXPECT_EQ(rule.PageRange.PageSelection, expected[i].selection);
        EXPECT_EQ(rule.PageRange.FirstPageExpression, expected[i].first);
        EXPECT_EQ(rule.PageRange.LastPageExpression, expected[i].last);
        EXPECT_EQ(rule.Description, expected[i].description);
        EXPECT_EQ(rule.ActionCode, expected[i].script);
        EXPECT_EQ(rule.ExecuteCode, expected[i].execute);
    }
}

TEST_F(SearchSettingsTest, ImportingSearchTerms) {
    // The first line is a header and gives no rule. Two page fields, even empty ones, select a
    // page range, while a single one, as in only two,3, is ignored and leaves all pages. A line
    // whose first field is empty, like the one with gamma, is dropped. A script is trimmed, and it
    // is marked for execution when something remains.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<ImportedRule> expected;
    } cases[] = {
        {"terms.TXT",
         "Header\r\nalpha\r\nbeta\t1\tlast\r\n\r\n\tgamma\r\n",
         {{u"alpha", kAllPages, "", "", u"", u"", false},
          {u"beta", kPagesFromFirstToLast, "1", "last", u"", u"", false}}},
        {"terms.csv",
         "Header\nx,\"\",\"\",desc\n",
         {{u"x", kPagesFromFirstToLast, "", "", u"desc", u"", false}}},
        {"scripts.csv",
         "\xEF\xBB\xBFHeader\ny,2,5,d,  app.alert(1);\t \nz,2,5,d,  \nonly two,3\n",
         {{u"y", kPagesFromFirstToLast, "2", "5", u"d", u"app.alert(1);", true},
          {u"z", kPagesFromFirstToLast, "2", "5", u"d", u"", false},
          {u"only two", kAllPages, "", "", u"", u"", false}}},
        {"header only.txt", "Lintel Search Terms:\r\n", {}},
        {"empty.txt", "", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        WriteBytes(PathOf(test.name), test.bytes);
        CSearchSettings settings;
        EXPECT_EQ(ImportSearchTerms(settings, PathOf(test.name)),
                  static_cast<std::int32_t>(test.expected.size()));
        ExpectRules(settings, test.expected);
    }
}

TEST_F(SearchSettingsTest, ImportAppendsAndAMissingFileAddsNothing) {
    WriteBytes(PathOf("terms.txt"), "Header\r\nnew\r\n");
    CSearchSettings settings;
    settings.Rules = {Rule(u"existing")};
    EXPECT_EQ(ImportSearchTerms(settings, PathOf("terms.txt")), 1);
    EXPECT_EQ(ImportSearchTerms(settings, PathOf("missing.txt")), 0);
    EXPECT_EQ(ImportSearchTerms(settings, folder().string()), 0);
    EXPECT_EQ(Expressions(settings), (std::vector<std::u16string>{u"existing", u"new"}));
}

TEST_F(SearchSettingsTest, ExportingSearchTerms) {
    CSearchSettings settings;
    settings.Rules = {Rule(u"alpha"), RuleOnPages(u"beta", "2", "5")};
    // The separator follows the file name, and in both files the rule without a page range is
    // written without page fields. The header takes the first line, which import skips.
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"terms.txt", "\xEF\xBB\xBFLintel Search Terms:\r\nalpha\r\nbeta\t2\t5\r\n"},
        {"terms.csv", "\xEF\xBB\xBFLintel Search Terms:\r\nalpha\r\nbeta,2,5\r\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(ExportSearchTerms(settings, PathOf(test.name)));
        EXPECT_EQ(ReadBytes(PathOf(test.name)), test.expected);
    }
    // With no rules there is nothing to export: the call fails and must not leave a file that
    // holds a header alone.
    EXPECT_FALSE(ExportSearchTerms(CSearchSettings(), PathOf("none.txt")));
    EXPECT_FALSE(fs::exists(PathOf("none.txt")));
    EXPECT_FALSE(ExportSearchTerms(settings, PathOf("missing/terms.txt")));
    // A path cut at the null character would create a file named cut, which the next line rules
    // out.
    EXPECT_FALSE(ExportSearchTerms(settings, PathOf("cut") + std::string(1, '\0') + ".txt"));
    EXPECT_FALSE(fs::exists(PathOf("cut")));
}

TEST_F(SearchSettingsTest, ExportedTermsImportAsTheyWere) {
    // A rule with numeric bounds: index 2 is written as 3 and -1 as Last, so it comes back with
    // those texts as expressions instead of the numbers.
    CTextSearchRule numbered = Rule(u"numbered");
    numbered.PageRange.PageSelection = kPagesFromFirstToLast;
    numbered.PageRange.FirstPage = 2;
    numbered.PageRange.LastPage = -1;
    CSearchSettings settings;
    // The first four expressions hold something the format itself uses: a comma, a tab, quotes
    // inside or a quote at the start. Without quoting on export such a line could split into other
    // fields or lose characters on import.
    settings.Rules = {
        Rule(u"\\d{1,3}(,\\d{3})*"),
        RuleOnPages(u"tab\there", "b:Chapter, One", "last"),
        Rule(u"say \"hello\""),
        Rule(u"\"starts quoted"),
        RuleOnPages(u"caf\u00E9 \u6587", "l:iv", "-1"),
        numbered,
    };
    const std::vector<ImportedRule> expected = {
        {u"\\d{1,3}(,\\d{3})*", kAllPages, "", "", u"", u"", false},
        {u"tab\there", kPagesFromFirstToLast, "b:Chapter, One", "last", u"", u"", false},
        {u"say \"hello\"", kAllPages, "", "", u"", u"", false},
        {u"\"starts quoted", kAllPages, "", "", u"", u"", false},
        {u"caf\u00E9 \u6587", kPagesFromFirstToLast, "l:iv", "-1", u"", u"", false},
        {u"numbered", kPagesFromFirstToLast, "3", "Last", u"", u"", false},
    };
    for (const char* name : {"terms.txt", "terms.csv", "terms"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ExportSearchTerms(settings, PathOf(name)));
        CSearchSettings imported;
        EXPECT_EQ(ImportSearchTerms(imported, PathOf(name)), static_cast<std::int32_t>(expected.size()));
        ExpectRules(imported, expected);
    }
}

// ---- Default report path ----

TEST_F(SearchSettingsTest, DefaultReportPath) {
    const std::string documents = PathOf("home/Papers");
    // A plain file in the way, so that file/Documents cannot be created as a folder.
    WriteBytes(folder() / "file", "x");
    const struct {
        const char* name;
        std::optional<std::string> home, documents;
        std::string expected;
    } cases[] = {
        {"documents folder, created", PathOf("home"), documents, documents + "/LintelReport.htm"},
        // A bare name would put the report wherever the program runs (as
        // root, into "/"): without a documents folder there is no default.
        {"no home and no XDG variables", std::nullopt, std::nullopt, ""},
        {"documents folder cannot be created", PathOf("home"), PathOf("file/Documents"), ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedEnvironment environment;
        environment.Set("HOME", test.home);
        // Cleared so that the configuration of whoever runs the tests cannot supply a documents
        // folder.
        environment.Set("XDG_CONFIG_HOME", std::nullopt);
        environment.Set("XDG_DOCUMENTS_DIR", test.documents);
        CSearchSettings settings;
        // An earlier path shows that a failed default empties the field instead of leaving the old
        // value.
        settings.ReportFile = "/previous.htm";
        settings.SetDefaultReportPath();
        EXPECT_EQ(settings.ReportFile, test.expected);
    }
    // The folder did not exist beforehand; asking for the default path created it, with its
    // parent.
    EXPECT_TRUE(fs::is_directory(documents));
}

// ---- Typed values ----

TEST_F(SearchSettingsTest, AnIntegerWhereADoubleBelongsIsThatNumber) {
    // JSON written by hand often has 72 where the settings hold a double. Such integers must load
    // as the number and not fall back to the missing value, and the check must accept them too.
    WriteBytes(
        PathOf("area.pdfsearch"),
        R"({"NumItems": 1, "0": {"UseArea": true, "Area": {"Left": 72, "Top": 36.5, "Right": 612, "Bottom": 792},
                   "FontFilter": {"MatchFontSize": true, "FontSize": 12, "FontSizeTolerance": 0}}})");
    const std::optional<CCabinet> cabinet = ReadSettingsFile(PathOf("area.pdfsearch"));
    ASSERT_TRUE(cabinet.has_value());
    EXPECT_EQ(CheckSettingsCabinet(cabinet->Ref()), std::vector<std::string>());
    CSearchSettings settings;
    ASSERT_TRUE(settings.LoadFromCabinet(cabinet->Ref()));
    ASSERT_EQ(settings.Rules.size(), 1u);
    const CTextSearchRule& rule = settings.Rules[0];
    EXPECT_EQ(rule.Area.left, HostDoubleToFixed(72));
    EXPECT_EQ(rule.Area.top, HostDoubleToFixed(36.5));
    EXPECT_EQ(rule.Area.right, HostDoubleToFixed(612));
    EXPECT_EQ(rule.Area.bottom, HostDoubleToFixed(792));
    EXPECT_EQ(rule.FontFilter.FontSize, 12.0);
    EXPECT_EQ(rule.FontFilter.FontSizeTolerance, 0.0);

    // Written back, the doubles keep their fraction.
    ASSERT_TRUE(WriteSettingsFile(settings, PathOf("again.pdfsearch")));
    // The fraction keeps the value a double in the file; 612 alone would be read as an integer.
    EXPECT_NE(ReadBytes(PathOf("again.pdfsearch")).find("\"Right\": 612.0"), std::string::npos);
}

TEST_F(SearchSettingsTest, ValuesOfTheWrongTypeAndBadCountsAreNamed) {
    // The check lists problems without stopping at the first one. 3000000000 is above the largest
    // 32-bit integer, 2147483647, and so is no whole number here; 1.0 is a double and refused
    // where an integer belongs, although the message prints it as 1. The twenty nines do not fit a
    // 64-bit integer and appear as the nearest double, 100000000000000000000. A gap such as the
    // absent rule 1 is not a problem.
    const struct {
        const char* json;
        std::vector<std::string> problems;
    } cases[] = {
        {R"({"NumItems": -5})", {R"("NumItems" is not a count of rules: -5)"}},
        {R"({"NumItems": 99999999999999999999})",
         {R"("NumItems" is not a count of rules: 100000000000000000000)"}},
        {R"({"NumItems": "1", "0": {}})", {R"("NumItems" is not a count of rules: the text "1")"}},
        {R"({"NumItems": 1.5})", {R"("NumItems" is not a count of rules: 1.5)"}},
        {R"({"NumItems": 3, "0": {}, "2": {"MatchCase": "yes"}})",
         {R"(rule 2: "MatchCase" should be true or false, not the text "yes")"}},
        {R"({"NumItems": 1, "0": "alpha"})", {"rule 0: the rule should be an object, not a text"}},
        {R"({"NumItems": 1, "0": {"UserData": 3000000000, "Area": {"Right": "x"}}})",
         {R"(rule 0: "UserData" should be a whole number, not 3000000000)",
          R"(rule 0: "Right" in "Area" should be a number, not the text "x")"}},
        {R"({"NumItems": 1, "0": {"PageRange": {"PageSelection": 7, "FirstPage": 1.0}}})",
         {R"(rule 0: "FirstPage" in "PageRange" should be a whole number, not 1)",
          R"(rule 0: "PageSelection" in "PageRange" should be a number from 0 to 2, not 7)"}},
        {R"({"AppendReport": 1, "ReportFile": true, "NoMatchRule": {"CopyFolder": {}}})",
         {R"("AppendReport" should be true or false, not 1)",
          R"("NoMatchRule": "CopyFolder" should be a text, not an object)",
          R"("ReportFile" should be a text, not true)"}},
        // What is not a rule below the count, and keys nobody reads, are left alone.
        {R"({"NumItems": 1, "0": {}, "1": "beyond the count", "Extra": "x"})", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        WriteBytes(PathOf("typed.pdfsearch"), test.json);
        const std::optional<CCabinet> cabinet = ReadSettingsFile(PathOf("typed.pdfsearch"));
        ASSERT_TRUE(cabinet.has_value());
        EXPECT_EQ(CheckSettingsCabinet(cabinet->Ref()), test.problems);
    }
}

TEST_F(SearchSettingsTest, LoadingASettingsFileTellsWhetherItWasReadWhole) {
    fs::create_directories(folder() / "conf");
    WriteBytes(PathOf("conf/good.pdfsearch"),
               R"({"NumItems": 1, "0": {"CopyFolder": "copies/../matched"}, "ReportFile": "out/r.htm",
                   "NoMatchRule": {"CopyFolder": "/srv/none"}})");
    WriteBytes(PathOf("conf/typed.pdfsearch"), R"({"NumItems": 1, "0": {"MatchCase": "yes"}})");
    WriteBytes(PathOf("conf/broken.pdfsearch"), R"({"NumItems": 1,)");
    // Text that does not parse and a value of the wrong type lead to the same result, Unusable; a
    // file that is not there is told apart as Missing.
    const struct {
        const char* name;
        CSettingsFileLoad expected;
    } cases[] = {
        {"conf/good.pdfsearch", CSettingsFileLoad::Loaded},
        {"conf/typed.pdfsearch", CSettingsFileLoad::Unusable},
        {"conf/broken.pdfsearch", CSettingsFileLoad::Unusable},
        {"conf/missing.pdfsearch", CSettingsFileLoad::Missing},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CSearchSettings settings;
        settings.ReportFile = "/before.htm";
        EXPECT_EQ(LoadSettingsFile(settings, PathOf(test.name)), test.expected);
        if (test.expected != CSettingsFileLoad::Loaded) {
            // The report path stays as it was unless the file was good as a whole, so a rejected
            // file cannot mix its value with the earlier one.
            EXPECT_EQ(settings.ReportFile, "/before.htm");
            continue;
        }
        // Relative paths are read from the file's folder.
        EXPECT_EQ(settings.ReportFile, PathOf("conf/out/r.htm"));
        ASSERT_EQ(settings.Rules.size(), 1u);
        // The .. step is resolved as well: copies/../matched becomes matched inside conf. An
        // absolute path is kept.
        EXPECT_EQ(EncodeUtf8(settings.Rules[0].CopyFolder), PathOf("conf/matched"));
        EXPECT_EQ(settings.NoMatchRule.CopyFolder, u"/srv/none");
    }
}

}  // namespace
}  // namespace lintel
