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
#include "platform/host/batch/InputFiles.h"
#include "platform/host/batch/TerminalProgress.h"
#include "platform/host/batch/TerminalText.h"
#include "platform/host/plugins/Commands.h"
#include "platform/host/plugins/Menus.h"
#include "platform/host/plugins/PlugIns.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

constexpr std::string_view kHelp = R"(lintel: searches PDF files with rules and acts on what it finds.

Usage:
  lintel [open] [FILE...]  open the window, with the PDF files in it
  lintel batch [RUN OPTIONS] --sequence FILE INPUT...
  lintel batch [RUN OPTIONS] --command NAME --settings FILE [--report PATH]
               INPUT...
  lintel batch [RUN OPTIONS] --command NAME (--terms TEXT... | --terms-file FILE)
               [--regexp | --no-regexp] [--match-case] [--whole-words]
               [--report PATH] INPUT...
  lintel commands      list the batch commands the plug-ins offer
  lintel menus         show the menus, with the plug-ins' entries
  lintel --help | --version

INPUT is a PDF file or a folder; folders are searched recursively for PDF
files, in name order, leaving out names that begin with a dot.

batch runs a batch sequence over the documents, one document at a time:
  --sequence FILE    the commands and their parameters, as saved (JSON)
  --command NAME     one command, by title or name: "Search Report" or
                     "Search and Copy Files" (see lintel commands)
  --settings FILE    the command's parameters from a settings file
                     (.pdfsearch), rules, actions and report options included
  --terms TEXT       a search term; give it once per term
  --terms-file FILE  search terms, one per line
  --regexp           terms are regular expressions (the default)
  --no-regexp        terms are literal text
  --match-case       letter case must match
  --whole-words      terms match whole words only
  --report PATH      the HTML report (a CSV file is written beside it);
                     each document's results are appended to it; only a
                     report of lintel is appended to, never another file
RUN OPTIONS:
  --no-scripts       run no script of the rules or settings (they count as
                     done); scripts otherwise run with your rights
  --document-timeout SECONDS  the time one document may take (default 600,
                     0 for no limit); a document still searched then is
                     stopped with an error and the run goes on
  --save-sequence FILE  also save the one-command sequence, for --sequence
  --plug-ins DIR     load the plug-ins from DIR instead of the folder
                     plug_ins beside the program

A progress bar is shown on standard error when it is a terminal. At the end
one line sums up: documents, matches and the report.

Exit status: 0 when every document was searched and every action done,
1 when a document or an action failed (the run still goes on), 2 when
nothing was searched: a command line, settings file or sequence that cannot
be used, a pattern that does not compile, a report that cannot be written.

Examples:
  lintel batch --command "Search Report" --terms invoice --terms 'total\s+\d+'
        --report ~/report.htm ~/Documents/scans
  lintel batch --command "Search and Copy Files" --settings rules.pdfsearch
        ~/incoming
)";

int Fail(const std::string& message) {
    std::fprintf(stderr, "lintel: %s\n", TerminalSafe(message).c_str());
    return kFailure;
}

int UsageFailure(const std::string& message) {
    std::fprintf(stderr, "lintel: %s\nTry 'lintel --help'.\n", TerminalSafe(message).c_str());
    return kUsage;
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

std::string Plural(std::int64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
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
        const std::string ofDocument = ", document: " + result.path;
        for (std::string_view error : result.errors) {
            if (error.ends_with(ofDocument)) {
                error.remove_suffix(ofDocument.size());
            }
            progress_.PrintLine("lintel: " + OneLine(result.path) + ": " + std::string(error));
        }
    }

private:
    TerminalProgress& progress_;
    std::int64_t matches_ = 0;
};

std::string Summary(const BatchTotals& totals) {
    std::string line =
        Plural(totals.documents, "document", "documents") + ", " + Plural(totals.matches, "match", "matches");
    if (totals.failedDocuments > 0) {
        line += ", " + Plural(totals.failedDocuments, "document", "documents") + " with errors";
    }
    if (totals.cancelled) {
        line += ", cancelled";
    }
    if (ScriptState().skipped > 0) {
        line += ", " + Plural(ScriptState().skipped, "script", "scripts") + " not run";
    }
    if (totals.reports.empty()) {
        line += "; no report";
    } else {
        line += "; report: ";
        for (std::size_t index = 0; index < totals.reports.size(); ++index) {
            line += (index > 0 ? ", " : "") + OneLine(totals.reports[index]);
        }
    }
    return line;
}

// Settings or a sequence the run cannot start with: nothing is searched and
// nothing written, as for a command line that cannot be used.
int Refuse(const std::string& message) {
    std::fprintf(stderr, "lintel: %s\n", TerminalSafe(message).c_str());
    return kUsage;
}

int RunBatch(const BatchOptions& options) {
    BatchSequence sequence;
    try {
        sequence = SequenceFor(options);
    } catch (const Failure& failure) {
        return Refuse(failure.what());
    }
    BatchRunner runner;
    runner.SetDocumentTimeLimit(options.documentTimeout);
    if (const std::vector<std::string> problems = runner.Prepare(sequence); !problems.empty()) {
        const std::string source = !options.settingsFile.empty()   ? options.settingsFile + ": "
                                   : !options.sequenceFile.empty() ? options.sequenceFile + ": "
                                                                   : std::string();
        for (const std::string& problem : problems) {
            Refuse(source + problem);
        }
        return kUsage;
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

    const InputFiles inputs = ExpandInputs(options.inputs);
    for (const std::string& missing : inputs.errors) {
        Fail(missing);
    }
    if (inputs.files.empty()) {
        return Fail("there are no PDF files to search");
    }

    ScriptState().enabled = options.runScripts;
    TerminalProgress progress(stderr);
    ViewerState().alertNote = [&progress](const std::string& text) { progress.PrintLine(text); };
    ScriptState().console = [&progress](const std::string& text) { progress.PrintLine(text); };
    const sdk::ProgressMonitor* monitor = progress.active() ? &progress.Monitor() : nullptr;
    // The pages of the document at hand show beside the document's name.
    ViewerState().progressMonitor = monitor;
    CommandLineObserver observer(progress);
    std::signal(SIGINT, OnInterrupt);
    const BatchTotals totals = runner.Run(inputs.files, observer, monitor, &CancelRequested());
    std::signal(SIGINT, SIG_DFL);
    progress.Clear();
    ViewerState().progressMonitor = nullptr;
    ViewerState().alertNote = nullptr;
    ScriptState().console = nullptr;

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
    Arguments arguments(argc, argv);
    fs::path plugInsFolder = DefaultPlugInsFolder();
    try {
        while (!arguments.Done() && arguments.Peek() == "--plug-ins") {
            arguments.Take();
            plugInsFolder = arguments.Value("--plug-ins");
        }
        const std::string command = arguments.Done() ? std::string("open") : arguments.Take();
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(kHelp.data(), stdout);
            return kSuccess;
        }
        if (command == "--version") {
            std::printf("lintel host, plug-in interface %u.%u\n", kHostInterfaceVersion >> 16,
                        kHostInterfaceVersion & 0xFFFF);
            return kSuccess;
        }
        std::optional<BatchOptions> batch;
        std::vector<std::string> filesToOpen;
        if (command == "open") {
            while (!arguments.Done()) {
                filesToOpen.push_back(arguments.Take());
            }
        } else if (command == "batch") {
            if (!arguments.Done() && (arguments.Peek() == "--help" || arguments.Peek() == "-h")) {
                std::fputs(kHelp.data(), stdout);
                return kSuccess;
            }
            batch = ParseBatchOptions(arguments);
        } else if (command != "commands" && command != "menus") {
            throw UsageError("unknown command " + command);
        } else if (!arguments.Done()) {
            throw UsageError(command + " takes no arguments");
        }

        PlugIns plugIns;
        bool loadFailed = false;
        for (const std::string& failure : plugIns.LoadFolder(plugInsFolder, CoreTable())) {
            Fail(failure);
            loadFailed = true;
        }
        if (plugIns.size() == 0) {
            return Fail("no plug-in could be loaded from " + plugInsFolder.string());
        }
        int status = kSuccess;
        if (batch.has_value()) {
            status = RunBatch(*batch);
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
