// The manual page keeps up with the program: every command and option that
// `lintel --help` (or a command's own --help) names has an entry in lintel.1.

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/FileBytes.h"
#include "tests/platform/LintelRun.h"

namespace host {
namespace {

using testing::Outcome;

// The options a text names: "-x" and "--long-name", standing alone or after
// a bracket, bar, comma or slash, so "whole-word" or "a-b" are not taken,
// nor a short option with its value joined ("-or.htm").
std::set<std::string> OptionsIn(const std::string& text) {
    static const std::regex option(R"((?:^|[\s\[(|,/])(--[A-Za-z][A-Za-z0-9-]*|-[A-Za-z](?![A-Za-z0-9])))");
    std::set<std::string> options;
    for (std::sregex_iterator match(text.begin(), text.end(), option), end; match != end; ++match) {
        options.insert((*match)[1].str());
    }
    return options;
}

// The commands of the help's usage lines: "lintel batch ...", "lintel [open] ...".
std::set<std::string> CommandsIn(const std::string& help) {
    static const std::regex command(R"(^\s*lintel \[?([a-z]+))");
    std::set<std::string> commands;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, command)) {
            commands.insert(match[1].str());
        }
    }
    return commands;
}

// A roff line as it reads: no macro name, no font changes, no quotes, "\-" a dash.
std::string Plain(std::string line) {
    static const std::regex macro(R"(^\.[A-Za-z]+\s*)");
    static const std::regex escape(R"(\\f[BIRP]|\\c|")");
    line = std::regex_replace(line, macro, "");
    line = std::regex_replace(line, escape, "");
    return std::regex_replace(line, std::regex(R"(\\-)"), "-");
}

// The terms of the page's entries: the line after each ".TP", as it reads.
std::vector<std::string> EntryTerms(const std::string& page) {
    std::vector<std::string> terms;
    std::istringstream lines(page);
    bool termNext = false;
    for (std::string line; std::getline(lines, line);) {
        if (termNext) {
            terms.push_back(Plain(line));
        }
        termNext = line.starts_with(".TP");
    }
    return terms;
}

class ManPageTest : public testing::ProgramTest {};

TEST_F(ManPageTest, EveryCommandAndOptionOfTheHelpHasAnEntry) {
    const Outcome help = Run({"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    const std::set<std::string> commands = CommandsIn(help.out);
    ASSERT_FALSE(commands.empty()) << "no usage line in:\n" << help.out;
    std::set<std::string> options = OptionsIn(help.out);
    // A command's own help, where it has one, names options too. open takes
    // files, which the window would try to show.
    for (const std::string& command : commands) {
        if (command == "open") {
            continue;
        }
        const Outcome own = Run({command, "--help"});
        if (own.status == 0) {
            options.merge(OptionsIn(own.out));
        }
    }

    const std::vector<std::string> terms = EntryTerms(lintel::testing::ReadBytes(LINTEL_MAN_PAGE));
    std::set<std::string> termOptions;
    std::set<std::string> termCommands;
    static const std::regex firstWord(R"(^\s*\[?\s*([a-z]+))");
    for (const std::string& term : terms) {
        termOptions.merge(OptionsIn(term));
        std::smatch match;
        if (std::regex_search(term, match, firstWord)) {
            termCommands.insert(match[1].str());
        }
    }
    for (const std::string& command : commands) {
        EXPECT_TRUE(termCommands.contains(command)) << "lintel.1 has no entry for the command " << command;
    }
    for (const std::string& option : options) {
        EXPECT_TRUE(termOptions.contains(option)) << "lintel.1 has no entry for the option " << option;
    }
}

}  // namespace
}  // namespace host
