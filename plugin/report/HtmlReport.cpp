/*
 * Writes the results of a run as an HTML report and, when asked, a CSV file beside it.
 * WriteReportFiles chooses the paths and hands them to a CReportFilesWrite, which locks the
 * report, recovers from an interrupted append, checks the target, records the journal and then
 * writes. The body goes through one CHtmlReportWriter, from the summaries and the details of each
 * rule to the closing lists. The CSV rows are committed before the report is closed, so a report
 * that fails can still take them back. A numbered name lost to another run is chosen again.
 */
#include "plugin/report/HtmlReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <string_view>
#include <vector>

#include "plugin/base/FilePaths.h"
#include "plugin/base/TextFileException.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/report/AppendJournal.h"
#include "plugin/report/FileLock.h"
#include "plugin/report/HtmlEscape.h"
#include "plugin/report/HtmlReportWriter.h"
#include "plugin/report/ResultExports.h"

namespace lintel {
namespace {

constexpr std::u16string_view kReportTitle = u"Lintel Text Search Report";

std::u16string Number(long long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Paths: their bytes come back as they were, UTF-8 or not.
std::u16string Escaped(std::string_view path) {
    return HtmlEscape(DecodePath(path));
}

// The texts are decoded but not escaped, because the writer's list methods escape each item.
// Escaped here as well, a "<" would reach the reader as the characters &#60; instead of the sign.
std::vector<std::u16string> Texts(const std::vector<std::string>& lines) {
    std::vector<std::u16string> texts;
    texts.reserve(lines.size());
    for (const std::string& line : lines) {
        texts.push_back(DecodeUtf8(line));
    }
    return texts;
}

// Expects the extension without its dot and ignores ASCII letter case: HTM matches, html does not.
// The sizes are compared first because std::equal takes the length of its first range and would
// read past kHtm.
bool IsHtmExtension(std::string_view extension) {
    constexpr std::string_view kHtm = "htm";
    return extension.size() == kHtm.size() &&
           std::equal(extension.begin(), extension.end(), kHtm.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// A link to a file, to which the page is added. Paths on this system
// begin with the separator, which the link's "file:///" already holds. The
// URL escape keeps double quotes, which would end the attribute the link
// stands in, so they are escaped here.
std::u16string FileLinkWithoutPage(std::u16string_view file) {
    if (file.starts_with(u'/')) {
        file.remove_prefix(1);
    }
    std::u16string link = u"file:///";
    for (const char16_t unit : UrlEscape(file)) {
        if (unit == u'"') {
            link += u"%22";
        } else {
            link += unit;
        }
    }
    return link + u"#page=";
}

// FilesCopied is a flat list in which each source is followed by its copy, so four entries are two
// copied files.
std::size_t CopiedPairs(const CTextSearchRule& rule) {
    return rule.FilesCopied.size() / 2;
}

void WriteCopiedPairs(CHtmlReportWriter& writer, const std::vector<std::string>& copied,
                      std::u16string_view lineEnd) {
    // Testing i + 1 keeps a last entry without a partner from being read as a pair, in step with
    // the rounding down in CopiedPairs.
    for (std::size_t i = 0; i + 1 < copied.size(); i += 2) {
        writer.Write(u"<li><strong>File:</strong> " + Escaped(copied[i]) + u" <strong>Copied To:</strong> " +
                     Escaped(copied[i + 1]) + u"</li>");
        writer.Write(lineEnd);
    }
}

void WriteProcessingSummary(CHtmlReportWriter& writer, const CSearchSettings& settings) {
    std::size_t matches = 0;
    std::size_t rulesApplied = 0;
    std::size_t timesApplied = 0;
    // Rules applied to 3, 0 and 2 files add 2 to rulesApplied and 5 to timesApplied: the first
    // counts rules with at least one file, the second counts the files of each rule, so a file two
    // rules were applied to counts twice.
    for (const CTextSearchRule& rule : settings.Rules) {
        matches += rule.Results.size();
        rulesApplied += rule.FilesApplied.empty() ? 0 : 1;
        timesApplied += rule.FilesApplied.size();
    }
    writer.SectionHeading(u"Processing Summary");
    writer.BulletList({
        u"Total number of rules used for searching: " + Number(settings.Rules.size()),
        u"Total number of text matches found: " + Number(matches),
        u"Total number of input files searched: " + Number(settings.DocumentsProcessed),
        u"Total number of files without any text matches: " + Number(settings.FilesWithoutMatches.size()),
        u"Total number of rules applied to files: " + Number(rulesApplied),
        u"Total number of times rules have been applied to files: " + Number(timesApplied),
        u"Total number of files copied by the rules: " + Number(settings.ActionMessages.size()),
    });
}

// Each link must carry the number WriteRuleDetails puts in the anchor of the same rule,
// firstAnchor plus the rule's index. With firstAnchor 5120, the second rule is linked as #5121
// although the reader sees it as Rule 2.
void WriteRulesSummary(CHtmlReportWriter& writer, const CSearchSettings& settings,
                       std::uintmax_t firstAnchor) {
    writer.Write(u"<h2>Rules Summary</h2>");
    writer.Write(u"<ul>");
    for (std::size_t i = 0; i < settings.Rules.size(); ++i) {
        const CTextSearchRule& rule = settings.Rules[i];
        writer.Write(u"<li><a href=\"#" + Number(firstAnchor + i) + u"\">Rule " + Number(i + 1) + u": (" +
                     HtmlEscape(rule.Description) + u")</a>, Search text: " + HtmlEscape(rule.RegExp) +
                     u", Number of matches: " + Number(rule.Results.size()) + u", Files applied to: " +
                     Number(rule.FilesApplied.size()) + u", Files copied: " + Number(CopiedPairs(rule)) +
                     u"</li>");
    }
    writer.Write(u"</ul>");
}

// Writes one list item per match, built from the cached link and name with the page number put in
// twice: once to end the link's address and once as visible text.
void WriteMatches(CHtmlReportWriter& writer, const CTextSearchRule& rule) {
    writer.Write(u"<span>Text matches:</span>\n");
    writer.Write(u"<ol>\n");
    // A rule's matches come a document at a time: its link and name are
    // escaped once for all of them.
    const std::u16string* file = nullptr;
    std::u16string link;
    std::u16string name;
    std::u16string line;
    for (const CFindTextEntryW& entry : rule.Results) {
        // The pointer refers to an entry in rule.Results, which stays unchanged during the loop.
        // Entries of one file that are not adjacent still come out right; the link and name are
        // just built again.
        if (file == nullptr || *file != entry.file) {
            file = &entry.file;
            link = u"<li>File: <a href=\"" + FileLinkWithoutPage(entry.file);
            name = u"\">" + HtmlEscape(entry.file) + u"</a>, Page: ";
        }
        // Pages are stored from zero, so page 0 is shown as 1 and linked as #page=1. The LL suffix
        // makes the addition a long long one.
        const std::u16string page = Number(entry.page + 1LL);
        // Assigning to the same string for every match lets it reuse its memory, which counts when
        // a rule has very many matches.
        line = link;
        line += page;
        line += name;
        line += page;
        line += u", Text found: ";
        line += HtmlEscape(entry.text);
        line += u"</li>\n";
        writer.Write(line);
    }
    writer.Write(u"</ol>\n");
}

void WriteFrequencies(CHtmlReportWriter& writer, const CTextSearchRule& rule) {
    // std::u16string orders by UTF-16 code units, letter case significant.
    std::map<std::u16string, std::uintmax_t> counts;
    for (const CFindTextEntryW& entry : rule.Results) {
        // A text met for the first time starts from zero. The matches Cat, cat, Cat are listed as
        // Cat with 2, then cat with 1.
        ++counts[entry.text];
    }
    writer.Write(u"<span>Text Frequences:</span>\n");
    writer.Write(u"<ol>\n");
    for (const auto& [text, count] : counts) {
        writer.Write(u"<li>Text: " + HtmlEscape(text) + u", Count: " + Number(count) + u"</li>\n");
    }
    writer.Write(u"</ol>\n");
}

// The anchor and the heading are written for a rule without matches too, so that its link in the
// rules summary has somewhere to go.
void WriteRuleDetails(CHtmlReportWriter& writer, const CTextSearchRule& rule, std::size_t index,
                      std::uintmax_t anchor) {
    // The attribute value needs no quotes because it consists of digits only.
    writer.Write(u"<a name=" + Number(anchor) + u"></a>\n");
    // Description and RegExp go in as they are, since SectionHeading escapes its whole text;
    // WriteRulesSummary uses plain Write and has to escape them itself.
    writer.SectionHeading(u"Rule " + Number(index + 1) + u" (" + rule.Description + u"), Search text: " +
                          rule.RegExp + u", Number of matches: " + Number(rule.Results.size()));
    if (rule.StopSearchOnMatch) {
        writer.Write(
            u"<br/><span>This rule has the option set to stop processing/searching the file by other rules "
            u"if a "
            u"file matches its search conditions.</span><br/>");
    }
    // Without matches, the lists of processed and copied files are left out as well, not just the
    // matches and their counts.
    if (rule.Results.empty()) {
        return;
    }
    if (!rule.FilesApplied.empty()) {
        writer.Write(u"<br/><span>Files processed by the rule:</span>");
        writer.Write(u"<ol>");
        for (const std::string& path : rule.FilesApplied) {
            writer.Write(u"<li>" + Escaped(path) + u"</li>");
        }
        writer.Write(u"</ol>");
    }
    WriteMatches(writer, rule);
    WriteFrequencies(writer, rule);
    if (rule.FilesCopied.empty()) {
        writer.Write(u"<span>No files have been copied by this rule.</span><br/>\n");
    } else {
        writer.Write(u"<br/><span>Files copied:</span>\n");
        writer.Write(u"<ol>\n");
        WriteCopiedPairs(writer, rule.FilesCopied, u"\n");
        writer.Write(u"</ol>\n");
    }
}

// Each section appears only when it has something to list. The files copied by NoMatchRule belong
// to the section on files without matches and are left out along with it.
void WriteClosingSections(CHtmlReportWriter& writer, const CSearchSettings& settings) {
    if (!settings.ActionMessages.empty()) {
        writer.SectionHeading(u"Files Copied");
        writer.NumberedList(Texts(settings.ActionMessages));
    }
    if (!settings.FilesWithoutMatches.empty()) {
        writer.SectionHeading(u"List of files without any text matches:");
        writer.NumberedList(Texts(settings.FilesWithoutMatches));
        if (!settings.NoMatchRule.FilesCopied.empty()) {
            writer.Write(u"<span>Files copied:</span>");
            writer.Write(u"<ol>");
            WriteCopiedPairs(writer, settings.NoMatchRule.FilesCopied, u"");
            writer.Write(u"</ol>");
        }
    }
    if (!settings.Errors.empty()) {
        writer.SectionHeading(u"Errors and Warnings:");
        writer.NumberedList(Texts(settings.Errors));
    }
}

void WriteBody(CHtmlReportWriter& writer, const CSearchSettings& settings) {
    WriteProcessingSummary(writer, settings);
    // Size reads the length of the file on disk, and the text written so far may still be in a
    // buffer. Without the flush the anchors could start from too small a number and meet those of
    // an earlier section.
    writer.Flush();
    // Anchors count from the report's size here, so that every section
    // appended to one report has anchors of its own.
    const std::uintmax_t firstAnchor = writer.Size();
    WriteRulesSummary(writer, settings, firstAnchor);
    writer.Write(u"<h2>Processing Details</h2>");
    // Three rules and a size of 40000 give the anchors 40000 to 40002. Every rule writes many more
    // bytes than the one number it takes, so a section appended later starts above them.
    for (std::size_t i = 0; i < settings.Rules.size(); ++i) {
        WriteRuleDetails(writer, settings.Rules[i], i, firstAnchor + i);
    }
    WriteClosingSections(writer, settings);
}

}  // namespace

// In numbered mode the answer depends on which files exist at the moment, so a second call may
// give another name. Callers should keep the path they got, as WriteReportFiles does in its
// result.
std::string ReportPathFor(const CSearchSettings& settings) {
    if (!settings.CreateReport || settings.ReportFile.empty()) {
        return {};
    }
    std::string path = settings.ReportFile;
    // The extension is added before a free name is looked for, so that the search is made with the
    // name that will really be used.
    if (!IsHtmExtension(Extension(path))) {
        path += ".htm";
    }
    // Only a report that may neither be appended to nor overwritten needs a free name; the other
    // two modes want the existing file.
    if (!settings.AppendReport && !settings.OverwriteReport) {
        path = MakeUniquePath(path);
    }
    return path;
}

std::optional<std::string> WhyReportCannotBeAppended(const std::string& reportPath) {
    struct stat status {};
    if (::stat(reportPath.c_str(), &status) != 0) {
        // A missing file is no obstacle, as the append begins a new report. Other errors, such as
        // a folder that may not be searched, are passed on with their reason.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return reportPath + ": cannot be read (" + std::strerror(errno) + ")";
    }
    if (S_ISDIR(status.st_mode)) {
        return reportPath + ": is a folder, not a report";
    }
    // Turned away before the check below opens the file: opening a named pipe for reading, for
    // example, would wait for a writer.
    if (!S_ISREG(status.st_mode)) {
        return reportPath + ": is not a regular file, not a report";
    }
    // An empty file is begun in place. A report guarded by a journal is accepted before its end is
    // looked at, because an append that was cut short may lack the closing text; a write calls
    // Recover before it asks here.
    if (status.st_size == 0 || CAppendJournal::GuardsInterruptedAppend(reportPath)) {
        return std::nullopt;
    }
    // Reading is needed to compare the end of the file, writing to add the section.
    if (::access(reportPath.c_str(), R_OK | W_OK) != 0) {
        return reportPath + ": cannot be appended to (" + std::strerror(errno) + ")";
    }
    if (CHtmlReportWriter::EndsWithClosingText(reportPath)) {
        return std::nullopt;
    }
    return reportPath +
           ": not a report of this program (it does not end as its reports do); it is left unchanged";
}

std::optional<std::string> WhyLockedReportCannotBeAppended(const std::string& reportPath) {
    int error = 0;
    // A report that cannot be locked (missing, a folder, not to be opened)
    // is checked as it stands: the check says what is wrong with it.
    const std::optional<CFileLock> lock = CFileLock::Acquire(reportPath, false, error);
    // The lock is a local variable, so it is held until this check has returned its answer.
    return WhyReportCannotBeAppended(reportPath);
}

namespace {

// The report's lock, the journal and the CSV output for one write; puts
// everything back as it was unless the write is done.
class CReportFilesWrite {
public:
    explicit CReportFilesWrite(CReportTargets targets) : targets_(std::move(targets)) {}

    // numbered: the report's name was chosen as a free one, and must still
    // be free once locked.
    std::string Write(const CSearchSettings& settings, bool append, bool continuing, bool numbered) {
        int error = 0;
        // The lock comes before every other step: recovery, the checks and the journal all rely on
        // no other run changing the report in between.
        lock_ = CFileLock::Acquire(targets_.report, true, error);
        if (!lock_) {
            return FileFailure(targets_.report, error);
        }
        // Has to come before the check and before RecordJournal, which would otherwise take the
        // half-written state a killed run left for the state to go back to.
        CAppendJournal::Recover(targets_.report);
        // When continuing, an earlier document of this run has already written to the same files.
        if (!continuing) {
            CAppendJournal::RemoveLeftoverReplacements(targets_.report);
            if (!targets_.csv.empty()) {
                CAppendJournal::RemoveLeftoverReplacements(targets_.csv);
            }
        }
        if (append) {
            // Asked again although a run may have checked before it started, since the file can
            // have changed before the lock was obtained.
            if (std::optional<std::string> why = WhyReportCannotBeAppended(targets_.report)) {
                return *why;
            }
        } else if (numbered && !lock_->Created()) {
            // Another run chose the same free name first.
            taken_ = true;
            return {};
        }
        std::string failure;
        if (!targets_.csv.empty()) {
            // Opened before the journal is recorded, because the journal needs the CSV file's
            // entry too.
            csv_ = CCsvOutput::Open(targets_.csv, append, failure);
            if (!csv_) {
                return failure;
            }
        }
        // The journal must be in place before the first change to either file. After a kill no
        // destructor runs, and the journal is all the next run has to restore the files from.
        if (const int journalError = RecordJournal(append); journalError != 0) {
            return FileFailure(CAppendJournal::PathFor(targets_.report).string(), journalError);
        }
        try {
            if (csv_) {
                csv_->Write(settings);
            }
            // Declared inside the try block, so that an exception destroys the writer, and with it
            // puts the report back, before the handler undoes the CSV rows. The lock is still held
            // during both.
            CHtmlReportWriter writer;
            // Appending writes in the locked file even when it is new and
            // empty: were it replaced, a run opening the replacement could
            // lock it while this one still has its journal, and take that
            // journal for one a killed run left.
            const bool opened = append ? writer.OpenAppend(targets_.report, kReportTitle, kReportTitle)
                                       : writer.OpenNew(targets_.report, kReportTitle, kReportTitle);
            // The openers may return false without a reason in errno; EIO then stands in, so that
            // the failure does not read as error 0.
            if (!opened) {
                throw CTextFileException(errno != 0 ? errno : EIO);
            }
            WriteBody(writer, settings);
            if (csv_) {
                // Committed while the report is still open: if this fails, the exception drops the
                // unfinished report. Closed first, the report would already be in place without
                // its rows.
                if (const int committed = csv_->Commit(); committed != 0) {
                    throw CTextFileException(committed);
                }
            }
            // Called here and not left to the destructor, which swallows exceptions and would let
            // a failed close pass as a success.
            writer.Close();
        } catch (const CTextFileException& exception) {
            if (csv_) {
                csv_->Undo();
            }
            return FileFailure(targets_.report, exception.ErrorCode());
        }
        done_ = true;
        return {};
    }

    // The body runs before the members are destroyed, so the file is examined and removed under
    // the lock. A file that has content by now is kept, and so is one that existed before this run
    // locked it.
    ~CReportFilesWrite() {
        if (!done_ && lock_ && lock_->Created()) {
            // The empty file was made only to be locked.
            std::error_code ignored;
            if (std::filesystem::is_empty(targets_.report, ignored) && !ignored) {
                std::filesystem::remove(targets_.report, ignored);
            }
        }
    }
    CReportFilesWrite(const CReportFilesWrite&) = delete;
    CReportFilesWrite& operator=(const CReportFilesWrite&) = delete;

    // Whether the numbered name was taken by another run meanwhile.
    bool Taken() const { return taken_; }

private:
    // The report gets an entry only when it is changed in place. A replacement leaves the old file
    // untouched until it is committed, so there is nothing to cut back.
    int RecordJournal(bool appendInPlace) {
        std::vector<CAppendJournal::Entry> entries;
        CAppendJournal::Entry report;
        if (appendInPlace && CAppendJournal::Describe(targets_.report, report)) {
            // A report begun in place is cut back to nothing; an earlier one
            // to its sections, with its closing text put back.
            if (report.length > 0) {
                // If the closing text had 20 bytes, a report of 10000 bytes would be recorded with
                // length 9980 and those 20 bytes as its tail.
                const std::string closing = CHtmlReportWriter::ClosingBytes();
                report.length -= static_cast<off_t>(closing.size());
                report.tail = closing;
            }
            entries.push_back(std::move(report));
        }
        if (csv_) {
            if (std::optional<CAppendJournal::Entry> entry = csv_->JournalEntry()) {
                entries.push_back(std::move(*entry));
            }
        }
        // With nothing to restore no journal is made, and zero counts as success.
        return entries.empty() ? 0 : journal_.Record(entries);
    }

    // Has to stay ahead of journal_, whose initializer reads targets_.report.
    CReportTargets targets_;
    // Declared in the order they are taken; they go in the reverse order,
    // the lock last.
    std::optional<CFileLock> lock_;
    CAppendJournal journal_{targets_.report};
    std::optional<CCsvOutput> csv_;
    bool done_ = false;
    bool taken_ = false;
};

}  // namespace

CReportResult WriteReportFiles(const CSearchSettings& settings,
                               const std::optional<CReportTargets>& continuing) {
    // Continuing appends even when the block asks for overwriting or a numbered name; otherwise
    // the second document would replace or leave the file the first one chose.
    const bool append = continuing.has_value() || settings.AppendReport;
    const bool numbered = !append && !settings.OverwriteReport;
    // Runs that start together may pick one free name; all but the first
    // then pick again.
    constexpr int kAttempts = 100;
    CReportResult result;
    // Only a lost numbered name leads to another pass. When appending or overwriting, numbered is
    // false, Taken() stays false and the loop ends after its first pass.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (continuing) {
            result.targets = *continuing;
        } else {
            // Both paths are worked out again on every pass, the CSV path from the new report
            // path, so that the two stay together.
            result.targets.report = ReportPathFor(settings);
            result.targets.csv = settings.CreateCSV && !result.targets.report.empty()
                                     ? CsvPathFor(settings, result.targets.report)
                                     : std::string();
        }
        if (result.targets.report.empty()) {
            return result;
        }
        CReportFilesWrite write(result.targets);
        result.failure = write.Write(settings, append, continuing.has_value(), numbered);
        if (!write.Taken()) {
            return result;
        }
    }
    // Reached after a hundred lost names; the message names the last one tried.
    result.failure = FileFailure(result.targets.report, EEXIST);
    return result;
}

// True also when no report was asked for; the empty reportPath tells that case from a written
// report.
bool WriteReport(const CSearchSettings& settings, std::string& reportPath) {
    const CReportResult result = WriteReportFiles(settings);
    reportPath = result.targets.report;
    return result.failure.empty();
}

}  // namespace lintel
