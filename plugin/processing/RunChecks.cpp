#include "plugin/processing/RunChecks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "plugin/base/RegularExpression.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/report/HtmlReport.h"
#include "plugin/report/ResultExports.h"

namespace lintel {
namespace {

// Named by its key in the settings file, where a person would fix it.
std::string RuleName(std::size_t index) {
    return "rule " + std::to_string(index);
}

// "Invalid search pattern: %s" is what a person editing the terms is told;
// the command line adds the matcher's reason and where it stopped.
std::string InvalidPattern(std::u16string_view expression, const std::string& reason) {
    return "Invalid search pattern: " + EncodeUtf8(expression) + " (" + reason + ")";
}

void CheckPatterns(const CSearchSettings& settings, CTermsCheck terms, std::vector<std::string>& problems) {
    for (const CTextSearchRule& rule : settings.Rules) {
        CRegularExpression pattern;
        if (terms == CTermsCheck::TermsAsRegularExpressions && !pattern.Compile(rule.RegExp)) {
            problems.push_back(InvalidPattern(rule.RegExp, pattern.error()));
        } else if (!pattern.CompileRule(rule.RegExp, rule.UseRegExp, rule.MatchCase, rule.WholeWords)) {
            problems.push_back(InvalidPattern(rule.RegExp, pattern.error()));
        }
    }
}

bool HoldsNul(std::u16string_view text) {
    return text.find(u'\0') != std::u16string_view::npos;
}

std::string SystemReason(int error) {
    return std::strerror(error);
}

// The folder part of a path: "/" for a file at the root, "." for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Why no file can be made in folder; empty when one can, as far as the file
// system tells before trying.
std::string WhyFolderNotWritable(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return SystemReason(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return "it is not a folder";
    }
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? std::string() : SystemReason(errno);
}

// Why a file cannot be written at path; empty when it can.
std::string WhyNotWritable(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return "it is a folder";
        }
        return ::access(path.c_str(), W_OK) == 0 ? std::string() : SystemReason(errno);
    }
    const std::string folder = FolderOf(path);
    if (const std::string why = WhyFolderNotWritable(folder); !why.empty()) {
        return "its folder " + folder + ": " + why;
    }
    return std::string();
}

// A rule copies into a folder of the user's; a folder that is not there is a
// mistake in the settings, better told once than once per document.
void CheckCopyFolders(const CSearchSettings& settings, std::vector<std::string>& problems) {
    auto check = [&](const CTextSearchRule& rule, const std::string& name) {
        if (!rule.CopyFile || rule.CopyFolder.empty() || HoldsNul(rule.CopyFolder)) {
            return;
        }
        const std::string folder = EncodeUtf8(rule.CopyFolder);
        if (const std::string why = WhyFolderNotWritable(folder); !why.empty()) {
            problems.push_back(name + ": the copy folder " + folder + " cannot be written to (" + why + ")");
        }
    };
    for (std::size_t index = 0; index < settings.Rules.size(); ++index) {
        check(settings.Rules[index], RuleName(index));
    }
    if (settings.UseNoMatchRule) {
        check(settings.NoMatchRule, "the no-match rule");
    }
}

void CheckOutputs(const CSearchSettings& settings, std::vector<std::string>& problems) {
    const std::string report = ReportPathFor(settings);
    if (report.empty()) {
        return;
    }
    if (const std::string why = WhyNotWritable(report); !why.empty()) {
        problems.push_back(report + ": the report cannot be written (" + why + ")");
        return;
    }
    if (settings.AppendReport) {
        if (std::optional<std::string> why = WhyLockedReportCannotBeAppended(report)) {
            problems.push_back(std::move(*why));
            return;
        }
    }
    if (settings.CreateCSV) {
        const std::string csv = CsvPathFor(settings, report);
        if (const std::string why = WhyNotWritable(csv); !why.empty()) {
            problems.push_back(csv + ": the CSV file cannot be written (" + why + ")");
        }
    }
}

// Names that become parts of file names: a NUL cannot be in a file name,
// and a "/" would put the copy into another folder than the rule's.
void CheckNames(const CSearchSettings& settings, std::vector<std::string>& problems) {
    if (settings.ReportFile.find('\0') != std::string::npos) {
        problems.push_back("\"ReportFile\" holds a NUL character");
    }
    auto checkRule = [&](const CTextSearchRule& rule, const std::string& name) {
        if (!rule.CopyFile) {
            return;
        }
        for (const auto& [key, text] : {std::pair<const char*, const std::u16string*>{"Prefix", &rule.Prefix},
                                        {"Suffix", &rule.Suffix}}) {
            if (HoldsNul(*text)) {
                problems.push_back(name + ": \"" + key + "\" holds a NUL character");
            } else if (text->find(u'/') != std::u16string::npos) {
                problems.push_back(name + ": \"" + key +
                                   "\" holds a \"/\"; a copy's name cannot name a folder");
            }
        }
        if (HoldsNul(rule.CopyFolder)) {
            problems.push_back(name + ": \"CopyFolder\" holds a NUL character");
        }
    };
    for (std::size_t index = 0; index < settings.Rules.size(); ++index) {
        checkRule(settings.Rules[index], RuleName(index));
    }
    if (settings.UseNoMatchRule) {
        checkRule(settings.NoMatchRule, "the no-match rule");
    }
}

}  // namespace

std::vector<std::string> ProblemsBeforeRun(const CSearchSettings& settings, CTermsCheck terms) {
    std::vector<std::string> problems;
    CheckPatterns(settings, terms, problems);
    CheckNames(settings, problems);
    CheckOutputs(settings, problems);
    CheckCopyFolders(settings, problems);
    return problems;
}

}  // namespace lintel
