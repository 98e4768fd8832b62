/*
 * Turns the program's command line into one run and its exit status. RunCommandLine first takes
 * the leading plug-in options, then the command word, and hands the rest to that command's parser.
 * Parsing comes before any plug-in is loaded, so a mistyped option, a help request or a version
 * request ends early. After that the plug-ins are loaded, and the parsed options, at most one set
 * of them, decide which run is started. The run's status is finally combined with whether a
 * plug-in failed to load. Errors in usage travel as UsageError to the single handler at the end.
 */
#include "platform/host/batch/CommandLine.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/base/Failure.h"
#include "platform/host/base/Host.h"
#include "platform/host/base/RunMemory.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/batch/BatchOptions.h"
#include "platform/host/batch/BatchRun.h"
#include "platform/host/batch/BatchSequence.h"
#include "platform/host/batch/GrepRun.h"
#include "platform/host/batch/LocalShards.h"
#include "platform/host/batch/MergeRun.h"
#include "platform/host/batch/RunMessages.h"
#include "platform/host/batch/SearchRun.h"
#include "platform/host/batch/TerminalText.h"
#include "platform/host/pdf/PageTextSource.h"
#include "platform/host/plugins/Commands.h"
#include "platform/host/plugins/Menus.h"
#include "platform/host/plugins/PlugIns.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Scripts tell three outcomes apart: these two, and kExitUsage for a command line that cannot be
// used. Compare with these names rather than with bare numbers.
constexpr int kSuccess = kExitSuccess;
constexpr int kFailure = kExitFailure;

// Printed through data() with fputs, which needs a terminating null: the whole literal has one, a
// shortened view of it might not. The text starts right after the opening parenthesis so that no
// blank line comes first, and it must not contain a closing parenthesis directly followed by a
// double quote, which would end the raw string.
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
  lintel merge [--report PATH] RESULTS...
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

Shards, for search and batch: a run split into parts that run anywhere and
merge into exactly the report and CSV file one run writes.
  -j, --jobs N       run N shards on this machine at once and merge them
                     (default: the number of processors; -j 1 runs alone)
  --shard K/N        search only the K-th of N shares of the inputs (the
                     inputs whose place in the expanded list, counted from 0,
                     leaves K-1 divided by N), alone whatever -j says;
                     rule actions run, no report is written
  --results FILE     where --shard writes what it found (JSON lines, see
                     lintel(1)), for lintel merge
  --no-read-ahead    read each document on one thread (-j gives it to its
                     shards, which fill the processors between them)
merge replays the results files of all N shards of one run, in any order,
into the report and CSV file that run writes, and sums up as it does:
  -o, --report PATH  the report (default: the one the run names)
  Exit status: the run's, or 2 when the files are not all the shards of
  one run, are damaged, or were not finished.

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
  lintel search -s rules.pdfsearch --shard 2/3 --results part2.jsonl /archive
  lintel merge -o report.htm part1.jsonl part2.jsonl part3.jsonl
  lintel batch --command "Search and Copy Files" --settings rules.pdfsearch
        ~/incoming
)";

// The message may quote words from the command line, as in "unknown option --x", so it passes
// through TerminalSafe before it is printed. It goes to standard error, which keeps standard
// output for results.
int UsageFailure(const std::string& message) {
    std::fprintf(stderr, "lintel: %s\nTry 'lintel --help'.\n", TerminalSafe(message).c_str());
    return kExitUsage;
}

int ShowVersion() {
    // The interface version packs two numbers into one: the high 16 bits come before the dot and
    // the low 16 after it. 0x00020003, for example, prints as 2.3.
    std::printf("lintel %s, plug-in interface %u.%u\n", LINTEL_VERSION, kHostInterfaceVersion >> 16,
                kHostInterfaceVersion & 0xFFFF);
    return kSuccess;
}

// Needs the plug-ins loaded, since the list is read from the registered global commands.
int ListCommands() {
    for (const sdk::Command command : Commands().Globals()) {
        // A new cabinet for each command, so that a group title left by one command cannot show up
        // beside the next.
        Cabinet props;
        command->behaviour->GetProps(command, props);
        // Null when the command gives no group; the last column is then printed empty.
        const std::u16string* group = props.Get<std::u16string>("GroupTitle");
        // The widths are minimums: a title longer than 28 bytes is printed whole and pushes the
        // later columns to the right. The command's name is the middle column because --command
        // accepts either title or name.
        std::printf("%-28s %-30s %s\n", CommandTitle(command).c_str(), command->name.c_str(),
                    group != nullptr ? Utf16ToUtf8(*group).c_str() : "");
    }
    return kSuccess;
}

int ShowMenus() {
    // fputs adds no line end, so the description has to bring its own.
    std::fputs(Menubar().Describe().c_str(), stdout);
    return kSuccess;
}

}  // namespace

// Precondition: argc is at least 1, with the program's name in argv[0]. loadWindow may be empty,
// and then only the open command is refused. UsageError is turned into a status here; an exception
// of another type that reaches the end of the try block goes on to the caller.
int RunCommandLine(int argc, char** argv, const WindowLoader& loadWindow) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::size_t next = 0;
    fs::path plugInsFolder = DefaultPlugInsFolder();
    try {
        // Options of the program itself come before the command.
        while (next < arguments.size() && arguments[next].starts_with("--plug-ins")) {
            // next moves past the option at once, so the checks below see the position of its
            // value. The reference stays valid because arguments is not changed after it is built.
            const std::string& option = arguments[next++];
            // Both spellings are accepted and the last one given wins: "--plug-ins A --plug-ins=B
            // grep" leaves B as the folder and next at grep.
            if (option.starts_with("--plug-ins=")) {
                plugInsFolder = option.substr(std::string_view("--plug-ins=").size());
            } else if (option != "--plug-ins") {
                // The loop lets in anything that begins with --plug-ins, so a longer word such as
                // --plug-insX ends here instead of being taken for the option.
                throw UsageError("unknown option " + option);
            } else if (next == arguments.size()) {
                throw UsageError("--plug-ins needs a value");
            } else {
                plugInsFolder = arguments[next++];
            }
        }
        // With no words left the command is open with an empty file list.
        const std::string command = next < arguments.size() ? arguments[next++] : std::string("open");
        const std::vector<std::string> rest(arguments.begin() + static_cast<std::ptrdiff_t>(next),
                                            arguments.end());
        // Only the first word after the command counts as a request for help; later ones are left
        // to the command's parser.
        const bool askedForHelp = !rest.empty() && (rest.front() == "--help" || rest.front() == "-h");
        // grep is left out of this test because -h means --no-filename there; its own parser
        // decides what asks for help.
        if (command == "--help" || command == "-h" || command == "help" ||
            ((command == "batch" || command == "search" || command == "merge") && askedForHelp)) {
            std::fputs(kHelp.data(), stdout);
            return kSuccess;
        }
        if (command == "--version" || command == "-V") {
            return ShowVersion();
        }
        // At most one of these is filled, and the dispatch after loading relies on that. For open,
        // commands and menus all four stay empty and the command word decides.
        std::optional<BatchOptions> batch;
        std::optional<SearchOptions> search;
        std::optional<GrepOptions> grep;
        std::optional<MergeOptions> merge;
        std::vector<std::string> filesToOpen;
        if (command == "open") {
            filesToOpen = rest;
        } else if (command == "batch") {
            batch = ParseBatchOptions(rest);
        } else if (command == "search") {
            search = ParseSearchOptions(rest);
        } else if (command == "merge") {
            merge = ParseMergeOptions(rest);
        } else if (command == "grep") {
            grep = ParseGrepOptions(rest);
            // The parser only notes these requests. They are answered here, before the plug-ins
            // are loaded.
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
            // Past this test only commands and menus remain, so the next branch can refuse extra
            // words for both.
            throw UsageError("unknown command " + command);
        } else if (!rest.empty()) {
            throw UsageError(command + " takes no arguments");
        }

        // Filled only for open, the one command that calls it further down.
        WindowRunner runWindow;
        if (command == "open") {
            if (!loadWindow) {
                return Fail("this program has no window; see lintel --help");
            }
            try {
                // The window is loaded before the plug-ins, so a window that cannot be loaded ends
                // the program without loading any of them.
                runWindow = loadWindow();
            } catch (const Failure& failure) {
                return Fail(failure.what());
            }
        } else {
            // Asked for ahead of the plug-ins and the run, so that it covers what they allocate.
            KeepFreedMemoryForReuse();
        }
        // Lives until this function returns, so the plug-ins' commands are there for the whole
        // run.
        PlugIns plugIns;
        bool loadFailed = false;
        for (const std::string& failure : plugIns.LoadFolder(plugInsFolder, CoreTable())) {
            // Loading problems are reported one by one and do not end the program while at least
            // one plug-in is there. The flag remembers them for the exit status.
            Fail(failure);
            loadFailed = true;
        }
        if (plugIns.size() == 0) {
            // grep takes another path than the rest because its failure status already means that
            // nothing matched.
            return grep ? Refuse("no plug-in could be loaded from " + plugInsFolder.string())
                        : Fail("no plug-in could be loaded from " + plugInsFolder.string());
        }
        int status = kSuccess;
        // What a local shard repeats of this command line.
        const ShardLaunch launch{plugInsFolder, command, rest};
        // The plug-in folder is handed on separately in launch because its option was consumed
        // above and is no longer in rest.
        if (batch.has_value()) {
            ApplyCacheOptions(batch->cache);
            // Shared state that page reading consults, so it is set before the run starts.
            TextExtractionState().readAhead = batch->shards.readAhead;
            status = RunBatch(*batch, launch);
        } else if (search.has_value()) {
            ApplyCacheOptions(search->cache);
            TextExtractionState().readAhead = search->shards.readAhead;
            status = RunSearch(*search, launch);
        } else if (merge.has_value()) {
            // Merging replays results files instead of searching documents, so neither cache nor
            // read-ahead options are applied.
            status = MergeResults(*merge, true);
        } else if (grep.has_value()) {
            ApplyCacheOptions(grep->cache);
            // grep's statuses say whether something matched: a module that
            // did not load is an error only when nothing matched.
            const int found = RunGrep(*grep);
            // With a plug-in missing, a match still gives success and an error status passes
            // through unchanged; only the nothing-matched status is replaced.
            return loadFailed && found == kFailure ? kExitUsage : found;
        } else if (command == "open") {
            status = runWindow(argc, argv, filesToOpen);
        } else if (command == "commands") {
            status = ListCommands();
        } else {
            status = ShowMenus();
        }
        // A failed load only turns success into failure. A status that already reports a problem
        // is kept, so 2 is not lowered to 1.
        return status == kSuccess && loadFailed ? kFailure : status;
    } catch (const UsageError& error) {
        return UsageFailure(error.what());
    }
}

}  // namespace host
