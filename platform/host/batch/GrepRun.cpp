/*
 * Searches PDF files for patterns and prints what matches on standard output, by running a single
 * print command over them as a batch. The arguments are first parsed into options. The run then
 * turns the patterns into the command's parameters and prepares the runner before it looks at any
 * input. Next it resolves the inputs into files and the names they are printed with, and hands
 * these to the runner together with the output settings. The output sink and the stop flag are
 * locals of the run, used through pointers, so they have to outlive it.
 */
#include "platform/host/batch/GrepRun.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/FolderWalk.h"
#include "platform/host/base/Files.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/batch/RunMessages.h"
#include "platform/host/batch/TerminalText.h"
#include "platform/host/pdf/Documents.h"
#include "platform/sdk/OutputSink.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using Mode = sdk::printing::Mode;

// Reads an option's value as a whole number from 0 up. The end pointer has to reach the end of the
// text, so "12x" is refused and not read as 12; an empty or overflowing value sets the error, and
// "-1" parses but fails the sign test.
std::int32_t Count(const GivenOption& option) {
    std::int32_t value = 0;
    const std::string& text = option.value;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        throw UsageError(option.name + " needs a number, not \"" + text + "\"");
    }
    return value;
}

// Reads one page number from a part of the range text; whole is there just for the message, so
// that the user sees the option as typed. Zero is refused, which leaves 0 free to mean "to the
// last page" in a span.
std::int32_t PageNumber(std::string_view text, const std::string& whole) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) {
        throw UsageError("--page-range needs pages such as 1-3,7,9-, not \"" + whole + "\"");
    }
    return value;
}

// Splits the text at its commas and turns each part into a span: "1-3,7,9-" gives {1,3}, {7,7} and
// {9,0}.
std::vector<PageSpan> PageSpans(const std::string& text) {
    std::vector<PageSpan> spans;
    std::size_t start = 0;
    // The test is <= so that a trailing comma leads to one more, empty part, which PageNumber
    // refuses: "1," is an error. The loop ends because a part without a comma after it moves start
    // to one past the size.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view part = std::string_view(text).substr(start, comma - start);
        const std::size_t dash = part.find('-');
        PageSpan span;
        if (dash == std::string_view::npos) {
            span.first = span.last = PageNumber(part, text);
        } else {
            // An open side takes its default: "-5" starts at page 1 and "9-" ends at 0, the last
            // page. A second dash, as in "1-3-5", stays in the right-hand part and is refused
            // there.
            span.first = dash == 0 ? 1 : PageNumber(part.substr(0, dash), text);
            span.last = dash + 1 == part.size() ? 0 : PageNumber(part.substr(dash + 1), text);
        }
        spans.push_back(span);
        start = comma + 1;
    }
    return spans;
}

// The files to search and the name each is printed with: files as given,
// folders (with -r) walked in natural order for the files --include and
// --exclude let through.
class GrepInputs final : public lintel::common::FolderWalk::Visitor {
public:
    explicit GrepInputs(const GrepOptions& options) : options_(options) {}

    // Sorts one input by its kind. A file named outright skips the --include, --exclude and
    // extension tests, so it is searched whatever it is called. What cannot be searched becomes an
    // error line, and the other inputs are still taken.
    void Add(const std::string& input) {
        std::error_code error;
        const fs::file_status status = fs::status(input, error);
        if (fs::is_directory(status)) {
            if (!options_.recursive) {
                errors.push_back(input + ": is a folder (search it with -r)");
                return;
            }
            lintel::common::FolderWalk(*this).Walk(input);
        } else if (fs::is_regular_file(status)) {
            Take(input);
        } else if (fs::exists(status)) {
            errors.push_back(input + ": not a regular file");
        } else {
            errors.push_back(input + ": no such file or folder");
        }
    }

    // Takes the selected files of a folder at once and returns its subfolders for the walk to
    // enter. A listing that broke off is reported, but the names it did give are still used.
    std::vector<fs::path> Listed(const fs::path& folder,
                                 const lintel::common::FolderListing& listing) override {
        if (listing.error) {
            errors.push_back(folder.string() + ": cannot be read (" + listing.error.message() + ")");
        }
        std::vector<fs::path> subfolders;
        for (const std::string& name : listing.names) {
            const fs::path path = folder / name;
            std::error_code error;
            const fs::file_status status = fs::status(path, error);
            // The globs are tested on files alone, so an --exclude that matches a folder's name
            // does not keep the walk out of it.
            if (fs::is_directory(status)) {
                subfolders.push_back(path);
            } else if (fs::is_regular_file(status) && Selected(name)) {
                Take(path.string());
            }
        }
        return subfolders;
    }

    void NotEntered(const fs::path& folder, std::error_code error) override {
        errors.push_back(folder.string() + ": cannot be read (" + error.message() + ")");
    }

    // files and names run in parallel: the path to open and the name to print share an index,
    // which PrintConfig relies on. Take is the one place that adds to them.
    std::vector<std::string> files;
    std::vector<std::string> names;
    std::vector<std::string> errors;

private:
    // Decides by the bare name, without its folder. An --exclude match wins over any --include.
    bool Selected(const std::string& name) const {
        auto matches = [&name](const std::string& glob) {
            return ::fnmatch(glob.c_str(), name.c_str(), 0) == 0;
        };
        if (std::any_of(options_.excludes.begin(), options_.excludes.end(), matches)) {
            return false;
        }
        // The "*.pdf" default, in any letter case, holds just while no --include is given. With
        // --include 'a*' the file "a.txt" is taken, while "A.pdf" is not, since the user's globs
        // respect case.
        if (options_.includes.empty()) {
            return ::fnmatch("*.pdf", name.c_str(), FNM_CASEFOLD) == 0;
        }
        return std::any_of(options_.includes.begin(), options_.includes.end(), matches);
    }

    void Take(const std::string& path) {
        files.push_back(AbsolutePath(path));
        names.push_back(path);
    }

    const GrepOptions& options_;
};

// Standard output as the plug-in's sink.
sdk::OutputSink StandardOutput() {
    sdk::OutputSink sink{};
    // Writes through the C stream and its buffer, the same one that the observer and RunGrep
    // flush, so all flushes act on the lines written here.
    sink.Write = [](void*, const char* bytes, std::size_t size) { std::fwrite(bytes, 1, size, stdout); };
    sink.Flush = [](void*) { std::fflush(stdout); };
    sink.data = nullptr;
    return sink;
}

// The patterns as search terms for the plug-in, or the settings file's rules.
Cabinet GrepParameters(const GrepOptions& options) {
    if (!options.settingsFile.empty()) {
        // The settings file brings complete parameters of its own, so the term options below are
        // not consulted; the report is switched off because the matches go to standard output.
        Cabinet params = SettingsFileParameters(options.settingsFile);
        params.Put("CreateReport", false);
        return params;
    }
    // Gathers all terms in one list. One pattern may split into several terms, and those from -e
    // or the operand come before those from -f, whatever their order on the command line.
    TermsSource source;
    for (const std::string& pattern : options.patterns) {
        for (std::string& term : SplitTerms(pattern)) {
            source.terms.push_back(std::move(term));
        }
    }
    for (const std::string& file : options.patternFiles) {
        TermsSource fromFile;
        fromFile.termsFile = file;
        for (std::string& term : TermsOf(fromFile)) {
            source.terms.push_back(std::move(term));
        }
    }
    // Two of the flags are turned round: the options record what the user switched off, the terms
    // what is on. With no option given, patterns are regular expressions and case counts.
    const TermOptions termOptions{
        .regularExpressions = !options.fixedStrings,
        .matchCase = !options.ignoreCase,
        .wholeWords = options.wholeWords,
    };
    return TermsParameters(TermsOf(source), termOptions, std::string());
}

// Builds the output settings for the plug-in. The sink goes in as a pointer, so the caller has to
// keep it alive until the run is over.
Cabinet PrintConfig(const GrepOptions& options, const GrepInputs& inputs, sdk::OutputSink& sink) {
    Cabinet config;
    config.Put(sdk::printing::kOutput, PointerValue(sdk::printing::kOutputType, &sink, nullptr));
    config.Put(sdk::printing::kMode, static_cast<std::int32_t>(options.mode));
    // -H or -h decides if given. Otherwise names are printed for more than one input or with -r,
    // even if the folder turns out to hold a single file.
    config.Put(sdk::printing::kFileNames,
               options.fileNames.value_or(options.inputs.size() > 1 || options.recursive));
    config.Put(sdk::printing::kPageNumbers, options.pageNumbers);
    // With "auto", colour depends on standard output being a terminal, so output sent to a pipe or
    // file stays plain.
    const bool color = options.color == "always" || (options.color == "auto" && ::isatty(STDOUT_FILENO) != 0);
    config.Put(sdk::printing::kColor, color);
    config.Put(sdk::printing::kNullAfterName, options.nullAfterName);
    config.Put(sdk::printing::kMaxCount, options.maxCount);
    config.Put(sdk::printing::kLinesBefore, options.linesBefore);
    config.Put(sdk::printing::kLinesAfter, options.linesAfter);
    if (!options.pages.empty()) {
        auto ranges = std::make_unique<Cabinet>();
        // The spans are laid out flat under running number keys, first then last: "1-3,9-" becomes
        // "0"=1, "1"=3, "2"=9, "3"=0. Both entries are needed for each span, or later pairs would
        // shift.
        for (const PageSpan& span : options.pages) {
            ranges->Put(std::to_string(ranges->size()), span.first);
            ranges->Put(std::to_string(ranges->size()), span.last);
        }
        config.Put(sdk::printing::kPageRanges, std::move(ranges));
    }
    // Maps the absolute path that the runner works with to the name as the user typed it or the
    // walk built it.
    auto names = std::make_unique<Cabinet>();
    for (std::size_t index = 0; index < inputs.files.size(); ++index) {
        names->Put(inputs.files[index], Utf8ToUtf16(inputs.names[index]));
    }
    config.Put(sdk::printing::kNames, std::move(names));
    return config;
}

// Prints each document's errors as it is done and, with -q, stops the run
// at the first match.
class GrepObserver final : public BatchObserver {
public:
    GrepObserver(bool stopAtMatch, std::atomic<bool>& stop) : stopAtMatch_(stopAtMatch), stop_(stop) {}

    void DocumentStarted(std::size_t, std::size_t, const std::string&) override {}

    void DocumentFinished(const DocumentResult& result) override {
        // Matches are buffered on standard output. Flushing first puts a document's lines ahead of
        // its errors when both streams go to the same terminal.
        std::fflush(stdout);
        for (const std::string& error : result.errors) {
            std::fprintf(stderr, "%s\n", TerminalSafe(DocumentErrorLine(result.path, error)).c_str());
        }
        // Without -q the flag is never raised here.
        if (stopAtMatch_ && result.matches > 0) {
            stop_.store(true);
        }
    }

private:
    bool stopAtMatch_;
    std::atomic<bool>& stop_;
};

}  // namespace

GrepOptions ParseGrepOptions(const std::vector<std::string>& arguments) {
    // Indexes into kSpecs, because the switch below tells options apart by their position there. A
    // new option needs its entry at the same place in both lists. The two cache options stay
    // together in this order, since their offset from kNoCache is passed on.
    enum Spec : std::size_t {
        kIgnoreCase,
        kPerl,
        kFixed,
        kRegexp,
        kFile,
        kWord,
        kWithName,
        kNoName,
        kPageNumber,
        kCount,
        kPageCount,
        kFilesWith,
        kFilesWithout,
        kOnly,
        kMaxCount,
        kQuiet,
        kRecursive,
        kDereference,
        kInclude,
        kExclude,
        kPageRange,
        kColor,
        kColour,
        kNull,
        kAfter,
        kBefore,
        kContext,
        kVersion,
        kJson,
        kSettings,
        kPassword,
        kHelp,
        kNoCache,
        kCacheDir,
    };
    static constexpr OptionSpec kSpecs[] = {
        {"ignore-case", 'i', false},
        {"perl-regexp", 'P', false},
        {"fixed-strings", 'F', false},
        {"regexp", 'e', true},
        {"file", 'f', true},
        {"word-regexp", 'w', false},
        {"with-filename", 'H', false},
        {"no-filename", 'h', false},
        {"page-number", 'n', false},
        {"count", 'c', false},
        {"page-count", 'p', false},
        {"files-with-matches", 'l', false},
        {"files-without-match", 'L', false},
        {"only-matching", 'o', false},
        {"max-count", 'm', true},
        {"quiet", 'q', false},
        {"recursive", 'r', false},
        {"dereference-recursive", 'R', false},
        {"include", 0, true},
        {"exclude", 0, true},
        {"page-range", 0, true},
        {"color", 0, true},
        {"colour", 0, true},
        {"null", 'Z', false},
        {"after-context", 'A', true},
        {"before-context", 'B', true},
        {"context", 'C', true},
        {"version", 'V', false},
        {"json", 0, false},
        {"settings", 0, true},
        {"password", 0, true},
        {"help", 0, false},
        kCacheOptionSpecs[0],
        kCacheOptionSpecs[1],
    };
    const ParsedArguments parsed = ParseOptions(arguments, kSpecs);
    GrepOptions options;
    // There is one mode, so the last such option wins: "-c -l" lists files and "-l -c" counts.
    auto setMode = [&](Mode mode) { options.mode = mode; };
    for (const GivenOption& option : parsed.options) {
        switch (option.spec) {
            case kIgnoreCase:
                options.ignoreCase = true;
                break;
            // Accepted without effect, since patterns are regular expressions unless -F is given;
            // "-F -P" therefore still searches for fixed strings.
            case kPerl:
                break;
            case kFixed:
                options.fixedStrings = true;
                break;
            case kRegexp:
                options.patterns.push_back(option.value);
                break;
            case kFile:
                options.patternFiles.push_back(option.value);
                break;
            case kWord:
                options.wholeWords = true;
                break;
            case kWithName:
                options.fileNames = true;
                break;
            case kNoName:
                options.fileNames = false;
                break;
            case kPageNumber:
                options.pageNumbers = true;
                break;
            case kCount:
                setMode(Mode::Count);
                break;
            case kPageCount:
                setMode(Mode::PageCount);
                break;
            case kFilesWith:
                setMode(Mode::FilesWithMatches);
                break;
            case kFilesWithout:
                setMode(Mode::FilesWithoutMatch);
                break;
            case kOnly:
                setMode(Mode::OnlyMatching);
                break;
            case kMaxCount:
                options.maxCount = Count(option);
                break;
            case kQuiet:
                setMode(Mode::Quiet);
                break;
            case kRecursive:
            case kDereference:
                options.recursive = true;
                break;
            case kInclude:
                options.includes.push_back(option.value);
                break;
            case kExclude:
                options.excludes.push_back(option.value);
                break;
            case kPageRange: {
                // Repeated --page-range options add up instead of replacing each other.
                const std::vector<PageSpan> spans = PageSpans(option.value);
                options.pages.insert(options.pages.end(), spans.begin(), spans.end());
                break;
            }
            case kColor:
            case kColour:
                // Checked here because PrintConfig compares with "always" and "auto" alone; any
                // other word would quietly mean no colour.
                if (option.value != "auto" && option.value != "always" && option.value != "never") {
                    throw UsageError(option.name + " needs auto, always or never, not \"" + option.value +
                                     "\"");
                }
                options.color = option.value;
                break;
            case kNull:
                options.nullAfterName = true;
                break;
            case kAfter:
                options.linesAfter = Count(option);
                break;
            case kBefore:
                options.linesBefore = Count(option);
                break;
            case kContext:
                // Sets both sides, so order matters: "-C 2 -A 5" gives 2 lines before and 5 after,
                // while "-A 5 -C 2" gives 2 and 2.
                options.linesBefore = options.linesAfter = Count(option);
                break;
            case kVersion:
                options.version = true;
                break;
            case kJson:
                setMode(Mode::Json);
                break;
            case kSettings:
                if (!options.settingsFile.empty()) {
                    throw UsageError(option.name + " is given twice");
                }
                options.settingsFile = option.value;
                break;
            case kPassword:
                options.passwords.push_back(option.value);
                break;
            case kHelp:
                options.help = true;
                break;
            case kNoCache:
            case kCacheDir:
                TakeCacheOption(option.spec - kNoCache, option, options.cache);
                break;
            default:
                break;
        }
    }
    // Returns before the checks below, so that --help and --version work without a pattern or a
    // file.
    if (options.help || options.version) {
        return options;
    }
    CheckCacheOptions(options.cache);
    options.inputs = parsed.operands;
    const bool patternsGiven = !options.patterns.empty() || !options.patternFiles.empty();
    if (!options.settingsFile.empty()) {
        // These options shape terms, and GrepParameters builds no terms when it has a settings
        // file. Refusing them keeps them from being ignored silently.
        if (patternsGiven || options.fixedStrings || options.ignoreCase || options.wholeWords) {
            throw UsageError("--settings gives the rules: -e, -f, -F, -i and -w do not go with it");
        }
    } else if (!patternsGiven) {
        if (options.inputs.empty()) {
            throw UsageError("grep needs a pattern");
        }
        // With no -e or -f the first operand is the pattern: "total a.pdf b.pdf" searches two
        // files for "total". With "-e total" every operand is an input.
        options.patterns.push_back(options.inputs.front());
        options.inputs.erase(options.inputs.begin());
    }
    // Tested after the pattern has been taken off, so a lone "a.pdf" counts as the pattern and is
    // refused for want of a file.
    if (options.inputs.empty()) {
        throw UsageError("grep needs at least one PDF file" +
                         std::string(options.recursive ? " or folder" : ""));
    }
    return options;
}

int RunGrep(const GrepOptions& options) {
    // Has to be set before the run starts to open documents.
    DocumentPasswords() = options.passwords;
    BatchSequence sequence;
    sequence.title = "grep";
    try {
        sequence.commands.push_back({sdk::commands::kPrintMatches, GrepParameters(options)});
    } catch (const Failure& failure) {
        return Refuse(failure.what());
    }
    BatchRunner runner;
    // A bad pattern or settings file ends the run here, before any folder is walked or anything
    // printed.
    if (!PrepareOrRefuse(runner, sequence, options.settingsFile)) {
        return kExitUsage;
    }
    GrepInputs inputs(options);
    for (const std::string& input : options.inputs) {
        inputs.Add(input);
    }
    // Unusable inputs are reported first and the rest are still searched; they count again in the
    // exit status.
    for (const std::string& error : inputs.errors) {
        Fail(error);
    }
    sdk::OutputSink sink = StandardOutput();
    runner.Configure(PrintConfig(options, inputs, sink));

    std::atomic<bool> stop{false};
    GrepObserver observer(options.mode == Mode::Quiet, stop);
    const BatchTotals totals = runner.Run(inputs.files, observer, nullptr, &stop);
    std::fflush(stdout);
    const bool matched = totals.matches > 0;
    // With -q a match is the whole answer, so it outranks errors. In the other modes an error
    // gives 2 even if something matched.
    if (matched && options.mode == Mode::Quiet) {
        return kExitSuccess;
    }
    if (!inputs.errors.empty() || totals.failedDocuments > 0) {
        return kExitUsage;
    }
    return matched ? kExitSuccess : kExitFailure;
}

}  // namespace host
