/*
 * Turns the arguments of a batch run into BatchOptions, and those into the sequence of commands to
 * run. ParseBatchOptions lines up its own options, then those for terms, cache and shards, in one
 * array, so that an option's index tells its group; each Take function gets the index counted from
 * the start of its group. Combinations are checked after all options are read, so their order on
 * the command line does not matter. SequenceFor then reads the sequence file, the settings file or
 * the terms, and is where file problems surface as Failure rather than UsageError.
 */
#include "platform/host/batch/BatchOptions.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <utility>

#include "platform/host/base/Files.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/cabinet/CabinetJson.h"
#include "platform/host/pdf/PageTextSource.h"
#include "platform/host/plugins/Commands.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// An empty field is the mark for "not given", here and in the later checks. That is why an empty
// value is refused: it would pass for an absent option, and a second use would go unnoticed.
void SetOnce(std::string& field, const std::string& value, std::string_view option) {
    if (!field.empty()) {
        throw UsageError(std::string(option) + " is given twice");
    }
    if (value.empty()) {
        throw UsageError(std::string(option) + " needs a value that is not empty");
    }
    field = value;
}

// What reading a file a person named raises, with the file named first.
template <typename Read>
auto ReadNamedFile(const std::string& file, Read&& read) {
    // Failure alone gets the file's name in front; an exception of an unrelated type passes
    // through unchanged.
    try {
        return read(file);
    } catch (const Failure& failure) {
        throw Failure(file + ": " + failure.what());
    }
}

// The read stays outside the try block, so that a file that cannot be read is not reported as one
// that is not JSON.
Cabinet ReadSettingsFile(const std::string& file) {
    const std::string text = ReadCabinetFileText(file);
    try {
        return ReadCabinetJson(text);
    } catch (const Failure& where) {
        throw Failure(std::string("not a settings file (not a JSON object): ") + where.what());
    }
}

// A relative path in a settings file means a place beside that file, not
// beside wherever the program happens to be started.
void ResolveTextPath(Cabinet& cabinet, std::string_view key, const fs::path& folder) {
    std::u16string* text = cabinet.Get<std::u16string>(key);
    // A missing or empty path stays as it is: joined to the folder, an empty one would turn into
    // the folder itself.
    if (text == nullptr || text->empty()) {
        return;
    }
    const fs::path path(Utf16ToUtf8(*text));
    // With the folder /work/sets, "../out/report.csv" becomes "/work/out/report.csv". The dots are
    // resolved in the text alone, without looking at the disk; an absolute path is left alone.
    if (path.is_relative()) {
        *text = Utf8ToUtf16((folder / path).lexically_normal().string());
    }
}

// Null both when the key holds no cabinet and when the pointer stored there is empty, so callers
// need one test.
Cabinet* SubCabinet(Cabinet& cabinet, std::string_view key) {
    std::unique_ptr<Cabinet>* sub = cabinet.Get<std::unique_ptr<Cabinet>>(key);
    return sub != nullptr ? sub->get() : nullptr;
}

// The report and every rule's copy folder (numbered rules, the template and
// the no-match rule alike).
void ResolveSettingsPaths(Cabinet& settings, const fs::path& folder) {
    ResolveTextPath(settings, "ReportFile", folder);
    // Each entry that holds a cabinet is taken for a rule, whatever its key; one without a
    // CopyFolder comes through unchanged. Only this one level is searched, not cabinets inside a
    // rule.
    for (std::size_t index = 0; index < settings.size(); ++index) {
        const Cabinet::Entry& entry = settings.at(index);
        if (Cabinet* rule = SubCabinet(settings, entry.key)) {
            ResolveTextPath(*rule, "CopyFolder", folder);
        }
    }
}

// Made absolute first, because a bare name such as "rules.json" has an empty parent path, which
// would leave the paths joined to it relative.
fs::path FolderOf(const std::string& file) {
    return fs::path(AbsolutePath(file)).parent_path();
}

// Text of a terms file, in UTF-8 as the terms are split: a UTF-8 byte-order
// mark is dropped, UTF-16 with its mark (either byte order) is converted.
// Anything else is taken as UTF-8, as the plug-in's text files read it.
std::string ReadTermsFile(const std::string& file) {
    return TermsFileText(ReadCabinetFileText(file));
}

// Seconds, a fraction allowed; 0 for no limit.
DocumentDeadline::Seconds DocumentTimeout(const std::string& text) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text has to be the number: "2.5" passes, while "10s" stops before its end and is
    // refused. The finite check is needed because from_chars also accepts "inf" and "nan".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0) {
        throw UsageError("--document-timeout needs a number of seconds (0 for no limit), not \"" + text +
                         "\"");
    }
    return DocumentDeadline::Seconds(seconds);
}

}  // namespace

// The case numbers are positions in kTermsOptionSpecs, so a change of order there has to be made
// here too. Terms and the terms file return early; only the options that say how to match reach
// the end and set termOptionGiven, which the parser uses to refuse them where there are no terms.
bool TakeTermsOption(std::size_t spec, const GivenOption& option, TermsSource& source) {
    switch (spec) {
        case 0:
            // Terms add up over repeated options, unlike the terms file, which may be given once.
            for (std::string& term : SplitTerms(option.value)) {
                source.terms.push_back(std::move(term));
            }
            return true;
        case 1:
            SetOnce(source.termsFile, option.value, option.name);
            return true;
        case 2:
        case 3:
            // Two specs share one flag, so of --regexp and --no-regexp the later one on the
            // command line wins; the same goes for the pair on letter case.
            source.termOptions.regularExpressions = spec == 2;
            break;
        case 4:
        case 5:
            source.termOptions.matchCase = spec == 4;
            break;
        case 6:
            source.termOptions.wholeWords = true;
            break;
        default:
            return false;
    }
    source.termOptionGiven = true;
    return true;
}

// When a terms file is named, its terms take the place of those in source.terms; the two are not
// joined. The check for no terms comes last, so that it also covers a file that yields none.
std::vector<std::string> TermsOf(const TermsSource& source) {
    std::vector<std::string> terms = source.terms;
    if (!source.termsFile.empty()) {
        terms = SplitTerms(ReadNamedFile(source.termsFile, ReadTermsFile));
    }
    if (terms.empty()) {
        throw Failure("there are no search terms");
    }
    return terms;
}

void TakeSearchOption(std::size_t spec, const GivenOption& option, TermsSource& terms, CacheOptions& cache,
                      ShardOptions& shards) {
    if (TakeTermsOption(spec, option, terms)) {
        return;
    }
    // Worked through for --cache-dir: it is at 15 in the batch array, arrives here as 8 after the
    // 7 own options, is no terms option, and becomes 1 after the 7 terms specs, which is its case
    // in TakeCacheOption. What is past the 2 cache specs goes to the shards, counted from 0.
    spec -= std::size(kTermsOptionSpecs);
    if (TakeCacheOption(spec, option, cache)) {
        return;
    }
    TakeShardOption(spec - std::size(kCacheOptionSpecs), option, shards);
}

bool TakeCacheOption(std::size_t spec, const GivenOption& option, CacheOptions& cache) {
    switch (spec) {
        case 0:
            cache.use = false;
            return true;
        case 1:
            SetOnce(cache.folder, option.value, option.name);
            return true;
        default:
            return false;
    }
}

void CheckCacheOptions(const CacheOptions& cache) {
    if (!cache.use && !cache.folder.empty()) {
        throw UsageError("--no-cache and --cache-dir do not go together");
    }
}

void ApplyCacheOptions(const CacheOptions& cache) {
    PageTextCacheSettings& settings = TextExtractionState().cache;
    settings.enabled = cache.use;
    // An empty folder is passed on as empty, not made absolute, since empty is what stands for the
    // user's cache folder.
    settings.folder = cache.folder.empty() ? std::string() : AbsolutePath(cache.folder);
}

Cabinet SettingsFileParameters(const std::string& file) {
    Cabinet params = ReadNamedFile(file, ReadSettingsFile);
    ResolveSettingsPaths(params, FolderOf(file));
    return params;
}

BatchOptions ParseBatchOptions(const std::vector<std::string>& arguments) {
    // These values are compared with option.spec, an index into the array passed to ParseOptions,
    // so they must keep the order of kOwn. kOwnCount is where the shared options begin.
    enum Own : std::size_t {
        kSequence,
        kCommand,
        kSettings,
        kReport,
        kNoScripts,
        kDocumentTimeout,
        kSaveSequence,
        kOwnCount
    };
    static constexpr OptionSpec kOwn[] = {
        {"sequence", 0, true},      {"command", 0, true},     {"settings", 0, true},
        {"report", 'o', true},      {"no-scripts", 0, false}, {"document-timeout", 0, true},
        {"save-sequence", 0, true},
    };
    // The order of these groups is what TakeSearchOption subtracts its way through; a group put
    // elsewhere would send options to the wrong handler.
    std::vector<OptionSpec> specs(std::begin(kOwn), std::end(kOwn));
    specs.insert(specs.end(), std::begin(kTermsOptionSpecs), std::end(kTermsOptionSpecs));
    specs.insert(specs.end(), std::begin(kCacheOptionSpecs), std::end(kCacheOptionSpecs));
    specs.insert(specs.end(), std::begin(kShardOptionSpecs), std::end(kShardOptionSpecs));
    const ParsedArguments parsed = ParseOptions(arguments, specs);

    BatchOptions options;
    TermsSource source;
    for (const GivenOption& option : parsed.options) {
        switch (option.spec) {
            case kSequence:
                SetOnce(options.sequenceFile, option.value, option.name);
                break;
            case kCommand:
                SetOnce(options.command, option.value, option.name);
                break;
            case kSettings:
                SetOnce(options.settingsFile, option.value, option.name);
                break;
            case kReport:
                SetOnce(options.report, option.value, option.name);
                break;
            case kNoScripts:
                options.runScripts = false;
                break;
            case kDocumentTimeout:
                options.documentTimeout = DocumentTimeout(option.value);
                break;
            case kSaveSequence:
                SetOnce(options.saveSequence, option.value, option.name);
                break;
            default:
                TakeSearchOption(option.spec - kOwnCount, option, source, options.cache, options.shards);
        }
    }
    CheckCacheOptions(options.cache);
    CheckShardOptions(options.shards);
    options.terms = source.terms;
    options.termsFile = source.termsFile;
    options.termOptionGiven = source.termOptionGiven;
    options.termOptions = source.termOptions;
    options.inputs = parsed.operands;

    const bool termsGiven = source.Given();
    // Equal here means both empty or both given, so one test refuses neither and both.
    if (options.sequenceFile.empty() == options.command.empty()) {
        throw UsageError("batch needs either --sequence or --command");
    }
    // Options about the run itself, such as the cache, the shards, the time limit and
    // --no-scripts, are still accepted with a sequence.
    if (!options.sequenceFile.empty() &&
        (!options.settingsFile.empty() || termsGiven || options.termOptionGiven || !options.report.empty() ||
         !options.saveSequence.empty())) {
        throw UsageError("--sequence takes no other options: its commands carry their parameters");
    }
    if (!options.command.empty()) {
        // Counts kinds of source, not values: two --terms options are one source, but --terms with
        // --terms-file makes two and is refused.
        const int sources = (options.settingsFile.empty() ? 0 : 1) + (options.terms.empty() ? 0 : 1) +
                            (options.termsFile.empty() ? 0 : 1);
        if (sources != 1) {
            throw UsageError("--command needs exactly one of --settings, --terms and --terms-file");
        }
        if (options.termOptionGiven && !termsGiven) {
            throw UsageError("--regexp, --no-regexp, --match-case and --whole-words go with search terms");
        }
    }
    // Without inputs the run can still be useful when it only has to save its sequence.
    if (options.inputs.empty() && options.saveSequence.empty()) {
        throw UsageError("batch needs at least one PDF file or folder");
    }
    return options;
}

BatchSequence SequenceFor(const BatchOptions& options) {
    if (!options.sequenceFile.empty()) {
        BatchSequence sequence = ReadNamedFile(
            options.sequenceFile, [](const std::string& file) { return ReadSequenceFile(file); });
        // A sequence file's relative paths are resolved for each step, against the folder of the
        // sequence file.
        for (SequenceCommand& step : sequence.commands) {
            ResolveSettingsPaths(step.params, FolderOf(options.sequenceFile));
        }
        return sequence;
    }
    const sdk::Command command = FindCommandByNameOrTitle(options.command);
    if (command == nullptr) {
        throw Failure("no batch command is called \"" + options.command + "\" (see lintel commands)");
    }
    const std::string report = options.report.empty() ? std::string() : AbsolutePath(options.report);
    SequenceCommand step;
    step.name = command->name;
    if (!options.settingsFile.empty()) {
        step.params = SettingsFileParameters(options.settingsFile);
        // Comes after SettingsFileParameters has resolved the file's own ReportFile, so that the
        // command line has the last word.
        if (!report.empty()) {
            step.params.Put("ReportFile", Utf8ToUtf16(report));
        }
        // The file stands in for what the command's settings dialog would
        // have stored, and that dialog always stores these two on.
        if (command->name == kTermsCommandName) {
            step.params.Put("AppendReport", true);
            step.params.Put("CreateReport", true);
        }
    } else {
        TermsSource source;
        source.terms = options.terms;
        source.termsFile = options.termsFile;
        // With no --report the text passed here is empty, not a path.
        step.params = TermsParameters(TermsOf(source), options.termOptions, report);
    }
    BatchSequence sequence;
    sequence.title = CommandTitle(command);
    sequence.commands.push_back(std::move(step));
    return sequence;
}

}  // namespace host
