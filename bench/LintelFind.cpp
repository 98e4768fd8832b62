// Searches PDF files with rules through the host and prints every match
// (file, page, text, rectangle), or with --count the number of matches per
// file and rule. The demo and the benchmark both drive the search this way.
//
//   lintel-find [--count] [--match-case] [--line-ends] PATTERN [PATH...]
//   lintel-find [--count] [--match-case] [--line-ends] (-e REGEXP | -l TEXT | -w WORD)... [PATH...]
//
// PATH is a PDF file or a folder searched recursively (names starting with a dot left out).

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/base/Host.h"
#include "platform/host/batch/InputFiles.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/engine/AcrobatDoc.h"
#include "plugin/engine/DocumentSearch.h"
#include "plugin/host/HostServices.h"
#include "plugin/model/TextSearchRule.h"

namespace {

using lintel::CTextSearchRule;

// Filled by ParseArguments and read by main. The rules do double duty: the search appends its
// matches to each rule's Results.
struct Options {
    bool countOnly = false;
    bool matchCase = false;
    bool lineEnds = false;
    std::vector<CTextSearchRule> rules;
    std::vector<std::string> paths;
};

// Gives back the exit status for a bad command line, 2, so that main can return the call itself;
// an invalid pattern ends with 2 as well.
int Usage() {
    std::cerr
        << "usage: lintel-find [--count] [--match-case] [--line-ends] PATTERN [PATH...]\n"
           "       lintel-find [--count] [--match-case] [--line-ends] (-e REGEXP | -l TEXT | -w WORD)... "
           "[PATH...]\n";
    return 2;
}

// The kind is the option as typed. "-l" sets neither flag, which leaves the expression as plain
// text. MatchCase is not set here, because --match-case may still follow on the command line.
CTextSearchRule MakeRule(std::string_view kind, const std::string& expression) {
    CTextSearchRule rule;
    rule.RegExp = lintel::DecodeUtf8(expression);
    rule.UseRegExp = kind == "-e";
    rule.WholeWords = kind == "-w";
    return rule;
}

// Returns false when the usage should be shown; options may be half filled by then. Positional
// arguments are gathered first and sorted out after the loop, since only then is it known whether
// the first one is the pattern.
bool ParseArguments(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--count") {
            options.countOnly = true;
        } else if (argument == "--match-case") {
            options.matchCase = true;
        } else if (argument == "--line-ends") {
            options.lineEnds = true;
        } else if (argument == "-e" || argument == "-l" || argument == "-w") {
            // Steps on to the option's value, and fails if there is none. The value is taken
            // whatever it looks like, so "-e --count" searches for the text "--count".
            if (++index == argc) {
                return false;
            }
            options.rules.push_back(MakeRule(argument, argv[index]));
        } else if (argument.starts_with("-") && argument.size() > 1) {
            // An unknown option ends the parse, so a path that begins with a dash has to be
            // written as "./-name.pdf". A lone "-" passes as a positional argument.
            return false;
        } else {
            positional.emplace_back(argument);
        }
    }
    // Without -e, -l or -w the first positional argument is a regular expression: "foo a.pdf"
    // gives the rule foo and the path a.pdf, while "-e foo a.pdf" keeps a.pdf as the path it is.
    if (options.rules.empty()) {
        if (positional.empty()) {
            return false;
        }
        options.rules.push_back(MakeRule("-e", positional.front()));
        positional.erase(positional.begin());
    }
    // Done after the loop so that --match-case holds for every rule, including those that stand
    // before it.
    for (CTextSearchRule& rule : options.rules) {
        rule.MatchCase = options.matchCase;
    }
    options.paths = std::move(positional);
    return !options.paths.empty();
}

// before holds, for each rule in the same order, how many records it had before this file was
// searched; printing starts there. Lines come out rule by rule, not in page order across rules.
void PrintMatches(const std::vector<CTextSearchRule>& rules, const std::vector<std::size_t>& before) {
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const auto& results = rules[index].Results;
        for (std::size_t record = before[index]; record < results.size(); ++record) {
            const lintel::CFindTextEntryW& entry = results[record];
            const sdk::FixedRect& rect = entry.rect;
            // Pages are counted from 0 in the record and from 1 in the output, so entry.page 0
            // prints as "page 1".
            std::printf("%s\tpage %d\t%s\t[%.1f %.1f %.1f %.1f]\n", lintel::EncodeUtf8(entry.file).c_str(),
                        entry.page + 1, lintel::EncodeUtf8(entry.text).c_str(),
                        lintel::HostFixedToDouble(rect.left), lintel::HostFixedToDouble(rect.top),
                        lintel::HostFixedToDouble(rect.right), lintel::HostFixedToDouble(rect.bottom));
        }
    }
}

// One line per file with a column for each rule, in command-line order: two rules with 3 and 0
// matches give the file name, 3 and 0, separated by tabs.
void PrintCounts(const std::string& file, const std::vector<CTextSearchRule>& rules,
                 const std::vector<std::size_t>& before) {
    std::printf("%s", file.c_str());
    for (std::size_t index = 0; index < rules.size(); ++index) {
        std::printf("\t%zu", rules[index].Results.size() - before[index]);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        return Usage();
    }
    // Comes before any document is opened, since the search reaches the host through these tables.
    if (!lintel::ImportHostTables(host::CoreTable())) {
        std::cerr << "lintel-find: the host lacks a function table\n";
        return 1;
    }
    // Each pattern is compiled once just for the verdict and the result dropped, so that a bad one
    // ends the run before any file has been opened or any match printed.
    for (const CTextSearchRule& rule : options.rules) {
        lintel::CRegularExpression check;
        if (!check.CompileRule(rule.RegExp, rule.UseRegExp, rule.MatchCase, rule.WholeWords)) {
            std::cerr << "lintel-find: invalid pattern " << lintel::EncodeUtf8(rule.RegExp) << ": "
                      << check.error() << "\n";
            return 2;
        }
    }

    int failures = 0;
    std::size_t total = 0;
    const host::InputFiles inputs = host::ExpandInputs(options.paths);
    // A path that could not be expanded does not stop the run: the files that were found are still
    // searched, and the exit status tells of the error.
    for (const std::string& error : inputs.errors) {
        std::cerr << "lintel-find: " << error << "\n";
    }
    for (const std::string& file : inputs.files) {
        lintel::CAcrobatDoc document;
        if (!document.Open(file)) {
            std::cerr << "lintel-find: cannot open " << file << "\n";
            ++failures;
            continue;
        }
        // The sizes have to be taken before the search, which adds to the same Results.
        std::vector<std::size_t> before;
        for (const CTextSearchRule& rule : options.rules) {
            before.push_back(rule.Results.size());
        }
        lintel::SearchDocument(document, options.rules, options.lineEnds);
        if (options.countOnly) {
            PrintCounts(file, options.rules, before);
        } else {
            PrintMatches(options.rules, before);
        }
        // Only this file's records are needed; a long run must not keep them all.
        for (std::size_t index = 0; index < options.rules.size(); ++index) {
            total += options.rules[index].Results.size() - before[index];
            options.rules[index].Results.clear();
        }
    }
    // Matches are flushed first so that the total follows them where both streams share a
    // terminal. The total goes to stderr, leaving only results in piped output.
    std::fflush(stdout);
    std::fprintf(stderr, "%zu matches\n", total);
    // Finding nothing is still a success; only a file that did not open or a path error gives 1.
    return failures == 0 && inputs.errors.empty() ? 0 : 1;
}
