#include "platform/host/batch/CommandLine.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/base/Host.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/batch/BatchOptions.h"
#include "platform/host/batch/BatchSequence.h"
#include "platform/host/batch/GrepRun.h"
#include "platform/host/batch/InputFiles.h"
#include "platform/host/batch/RunMessages.h"
#include "platform/host/batch/SearchRun.h"
#include "platform/host/batch/TerminalProgress.h"
#include "platform/host/batch/TerminalRun.h"
#include "platform/host/batch/TerminalText.h"
#include "platform/host/plugins/Commands.h"
#include "platform/host/plugins/Menus.h"
#include "platform/host/plugins/PlugIns.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr int kSuccess = kExitSuccess;
constexpr int kFailure = kExitFailure;

constexpr std::string_view kHelp = R"(lintel: searches PDF files with rules and acts on what it finds.

Usage:
  lintel [open] [FILE...]  open the window, with the PDF files in it
  lintel search [OPTIONS] (--settings FILE | TERMS) INPUT...
  lintel grep [OPTIONS] PATTERN FILE...
  lintel grep [OPTIONS] (-e PATTERN | -f FILE | --settings FILE)... FILE...
  lintel batch [RUN OPTIONS] --sequence FILE INPUT...
  lintel batch [RUN OPTIONS] --command NAME --settings FILE [--report PATH]
               INPUT...
  lintel batch [RUN OPTIONS] --command NAME TERMS [--report PATH] INPUT...
  lintel commands      list the batch commands the plug-ins offer
  lintel menus         show the menus, with the plug-ins' entries
  lintel --help | --version

INPUT is a PDF file or a folder; folders are searched recursively for PDF
files, in natural order (doc2.pdf before doc10.pdf), leaving out names that
begin with a dot. An option's value follows it (--report r.htm) or is joined
to it (--report=r.htm, -or.htm).

TERMS, for search and batch:
  -e, --terms TEXT   a search term; give it once per term
  -f, --terms-file FILE  search terms, one per line
  --regexp           terms are regular expressions (the default)
  -F, --no-regexp    terms are literal text
  --match-case       letter case must match
  -i, --ignore-case  letter case does not matter (the default)
  -w, --whole-words  terms match whole words only

search runs the rules over all the inputs in one run and writes one report
with the run's totals and a CSV file beside it:
  -s, --settings FILE  the rules, actions and report options from a
                     settings file (.pdfsearch)
  -o, --report PATH  the HTML report (default: LintelReport.htm in your
                     documents folder)
  -a, --append       append to the report (only a report of lintel)
  --overwrite        replace the report
                     (neither: the settings file's choice; for terms a new
                     report, numbered when the name is taken)
  --no-scripts       run no script of the rules or settings

grep prints what matches, as pdfgrep does; lines are the page text's lines:
  -i, --ignore-case  -F, --fixed-strings  -P, --perl-regexp (always PCRE2)
  -w, --word-regexp  -e, --regexp PATTERN  -f, --file FILE
  --settings FILE    the rules of a settings file as the patterns
  -H, --with-filename  -h, --no-filename  -n, --page-number
  -c, --count        matches per file    -p, --page-count  matches per page
  -l, --files-with-matches  -L, --files-without-match
  -o, --only-matching  -m, --max-count NUM  -q, --quiet
  -A, -B, -C NUM     lines of context after, before, around matching lines
  -r, -R, --recursive  search folders; --include GLOB, --exclude GLOB
                     choose their files by name (default *.pdf)
  --page-range 1-3,7,9-  only these pages
  --color auto|always|never  -Z, --null  --json (one object per match)
  --password PASSWORD  tried on encrypted documents (may be repeated; other
                     users of this machine can see a command line)
  -V, --version
  Exit status: 0 something matched, 1 nothing did, 2 an error.

batch runs a batch sequence over the documents, one document at a time:
  --sequence FILE    the commands and their parameters, as saved (JSON)
  --command NAME     one command, by title or name: "Search Report" or
                     "Search and Copy Files" (see lintel commands)
  --settings FILE    the command's parameters from a settings file
                     (.pdfsearch), rules, actions and report options included
  -o, --report PATH  the HTML report (a CSV file is written beside it);
                     each document's results are appended to it; only a
                     report of lintel is appended to, never another file
RUN OPTIONS:
  --no-scripts       run no script of the rules or settings (they count as
                     done); scripts otherwise run with your rights
  --document-timeout SECONDS  the time one document may take (default 600,
                     0 for no limit); a document still searched then is
                     stopped with an error and the run goes on
  --save-sequence FILE  also save the one-command sequence, for --sequence
  --plug-ins DIR     load the plug-ins from DIR instead of $LINTEL_PLUGIN_PATH
                     or the folder installed with the program

The page-text cache, for search, grep and batch: the text read from each
page is kept in $XDG_CACHE_HOME/lintel (default ~/.cache/lintel), found by
each file's content, so that searching the same files again is much faster.
The results are the same with it and without it.
  --no-cache         neither use nor fill the cache
  --cache-dir DIR    keep the cache in DIR

A progress bar is shown on standard error when it is a terminal. At the end
of search and batch one line sums up: documents, matches and the report.

Exit status of search and batch: 0 when every document was searched and
every action done, 1 when a document or an action failed (the run still goes
on), 2 when nothing was searched: a command line, settings file or sequence
that cannot be used, a pattern that does not compile, a report that cannot
be written.

Examples:
  lintel search -e invoice -e 'total\s+\d+' -o ~/report.htm ~/Documents/scans
  lintel grep -n -i 'data frame' manual.pdf
  lintel batch --command "Search and Copy Files" --settings rules.pdfsearch
        ~/incoming
)";

int UsageFailure(const std::string& message) {
    std::fprintf(stderr, "lintel: %s\nTry 'lintel --help'.\n", TerminalSafe(message).c_str());
    return kExitUsage;
}

int ShowVersion() {
    std::printf("lintel %s, plug-in interface %u.%u\n", LINTEL_VERSION, kHostInterfaceVersion >> 16,
                kHostInterfaceVersion & 0xFFFF);
    return kSuccess;
}

std::atomic<bool>& CancelRequested() {
    static std::atomic<bool> requested{false};
    return requested;
}

// The first Ctrl-C lets the document at hand finish; a second one ends the program.
extern "C" void OnInterrupt(int) {
    CancelRequested().store(true);
    std::signal(SIGINT, SIG_DFL);
}

class CommandLineObserver final : public BatchObserver {
public:
    explicit CommandLineObserver(TerminalProgress& progress) : progress_(progress) {}

    void DocumentStarted(std::size_t index, std::size_t total, const std::string& path) override {
        progress_.Show(static_cast<std::int64_t>(index), static_cast<std::int64_t>(total),
                       fs::path(path).filename().string(), Plural(matches_, "match", "matches"));
    }

    void DocumentFinished(const DocumentResult& result) override {
        matches_ += result.matches;
        // The line begins with the document, so the name that a message
        // ends with for the report is not said twice.
        for (const std::string& error : result.errors) {
            progress_.PrintLine(DocumentErrorLine(result.path, error));
        }
    }

private:
    TerminalProgress& progress_;
    std::int64_t matches_ = 0;
};

int RunBatch(const BatchOptions& options) {
    BatchSequence sequence;
    try {
        sequence = SequenceFor(options);
    } catch (const Failure& failure) {
        return Refuse(failure.what());
    }
    BatchRunner runner;
    runner.SetDocumentTimeLimit(options.documentTimeout);
    if (!PrepareOrRefuse(runner, sequence,
                         !options.settingsFile.empty() ? options.settingsFile : options.sequenceFile)) {
        return kExitUsage;
    }
    // Saved as the commands keep their parameters, so that the sequence
    // runs the same however they were given here.
    if (!options.saveSequence.empty()) {
        try {
            WriteSequenceFile(runner.Prepared(sequence.title), options.saveSequence);
        } catch (const sdk::HostError& error) {
            return Fail(options.saveSequence + ": cannot be written (" + error.what() + ")");
        }
        if (options.inputs.empty()) {
            return kSuccess;
        }
    }

    const InputFiles inputs = ExpandInputsSayingMissing(options.inputs);
    if (inputs.files.empty()) {
        return Fail("there are no PDF files to search");
    }

    BatchTotals totals;
    {
        TerminalRun terminal(options.runScripts);
        // The pages of the document at hand show beside the document's name.
        CommandLineObserver observer(terminal.progress());
        std::signal(SIGINT, OnInterrupt);
        totals = runner.Run(inputs.files, observer, terminal.monitor(), &CancelRequested());
        std::signal(SIGINT, SIG_DFL);
    }

    std::printf("%s\n", TerminalSafe(Summary(totals)).c_str());
    const bool failed = !inputs.errors.empty() || totals.failedDocuments > 0 || totals.cancelled;
    return failed ? kFailure : kSuccess;
}

int ListCommands() {
    for (const sdk::Command command : Commands().Globals()) {
        Cabinet props;
        command->behaviour->GetProps(command, props);
        const std::u16string* group = props.Get<std::u16string>("GroupTitle");
        std::printf("%-28s %-30s %s\n", CommandTitle(command).c_str(), command->name.c_str(),
                    group != nullptr ? Utf16ToUtf8(*group).c_str() : "");
    }
    return kSuccess;
}

int ShowMenus() {
    std::fputs(Menubar().Describe().c_str(), stdout);
    return kSuccess;
}

}  // namespace

int RunCommandLine(int argc, char** argv, const WindowRunner& runWindow) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::size_t next = 0;
    fs::path plugInsFolder = DefaultPlugInsFolder();
    try {
        // Options of the program itself come before the command.
        while (next < arguments.size() && arguments[next].starts_with("--plug-ins")) {
            const std::string& option = arguments[next++];
            if (option.starts_with("--plug-ins=")) {
                plugInsFolder = option.substr(std::string_view("--plug-ins=").size());
            } else if (option != "--plug-ins") {
                throw UsageError("unknown option " + option);
            } else if (next == arguments.size()) {
                throw UsageError("--plug-ins needs a value");
            } else {
                plugInsFolder = arguments[next++];
            }
        }
        const std::string command = next < arguments.size() ? arguments[next++] : std::string("open");
        const std::vector<std::string> rest(arguments.begin() + static_cast<std::ptrdiff_t>(next),
                                            arguments.end());
        const bool askedForHelp = !rest.empty() && (rest.front() == "--help" || rest.front() == "-h");
        if (command == "--help" || command == "-h" || command == "help" ||
            ((command == "batch" || command == "search") && askedForHelp)) {
            std::fputs(kHelp.data(), stdout);
            return kSuccess;
        }
        if (command == "--version" || command == "-V") {
            return ShowVersion();
        }
        std::optional<BatchOptions> batch;
        std::optional<SearchOptions> search;
        std::optional<GrepOptions> grep;
        std::vector<std::string> filesToOpen;
        if (command == "open") {
            filesToOpen = rest;
        } else if (command == "batch") {
            batch = ParseBatchOptions(rest);
        } else if (command == "search") {
            search = ParseSearchOptions(rest);
        } else if (command == "grep") {
            grep = ParseGrepOptions(rest);
            if (grep->help) {
                std::fputs(kHelp.data(), stdout);
                return kSuccess;
            }
            if (grep->version) {
                return ShowVersion();
            }
        } else if (command.starts_with("-")) {
            throw UsageError("unknown option " + command);
        } else if (command != "commands" && command != "menus") {
            throw UsageError("unknown command " + command);
        } else if (!rest.empty()) {
            throw UsageError(command + " takes no arguments");
        }

        PlugIns plugIns;
        bool loadFailed = false;
        for (const std::string& failure : plugIns.LoadFolder(plugInsFolder, CoreTable())) {
            Fail(failure);
            loadFailed = true;
        }
        if (plugIns.size() == 0) {
            return grep ? Refuse("no plug-in could be loaded from " + plugInsFolder.string())
                        : Fail("no plug-in could be loaded from " + plugInsFolder.string());
        }
        int status = kSuccess;
        if (batch.has_value()) {
            ApplyCacheOptions(batch->cache);
            status = RunBatch(*batch);
        } else if (search.has_value()) {
            ApplyCacheOptions(search->cache);
            status = RunSearch(*search);
        } else if (grep.has_value()) {
            ApplyCacheOptions(grep->cache);
            // grep's statuses say whether something matched: a module that
            // did not load is an error only when nothing matched.
            const int found = RunGrep(*grep);
            return loadFailed && found == kFailure ? kExitUsage : found;
        } else if (command == "open") {
            if (!runWindow) {
                return Fail("this program has no window; see lintel --help");
            }
            status = runWindow(argc, argv, filesToOpen);
        } else if (command == "commands") {
            status = ListCommands();
        } else {
            status = ShowMenus();
        }
        return status == kSuccess && loadFailed ? kFailure : status;
    } catch (const UsageError& error) {
        return UsageFailure(error.what());
    }
}

}  // namespace host
