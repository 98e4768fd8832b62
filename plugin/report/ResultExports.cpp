/*
 * Writes the matches of a run as CSV rows or as a plain list. WriteCsv picks the path, then takes
 * a CCsvOutput through Open, Write and Commit; Open locks the file and notes its length, which is
 * what a later Undo goes by. Rows come from one CsvRows per rule. Write undoes its own failures,
 * while a failed Commit is left to the caller to undo. WriteList is the simpler way: it writes
 * straight to the named file.
 */
#include "plugin/report/ResultExports.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "plugin/base/FilePaths.h"
#include "plugin/base/TextFileException.h"
#include "plugin/base/TextFileWrite.h"
#include "plugin/base/TextUtilities.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

// The columns stand in the order in which CsvRows::Row appends its fields, so the two must change
// together.
constexpr std::u16string_view kCsvHeader =
    u"File,Page,Text,Left,Right,Top,Bottom,Rule Number,Rule Description";

// Appends value with one decimal, as "%3.1f" prints it: to_chars rounds
// the same way and is several times quicker, which shows on a file of
// tens of thousands of rows.
void AppendDecimal(std::u16string& row, double value) {
    std::array<char, 64> text{};
    const std::to_chars_result written =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 1);
    // to_chars adds no terminator, so the range up to written.ptr is appended. Each char widens to
    // one char16_t, which is right because the digits, sign and point are ASCII.
    row.append(text.data(), written.ptr);
}

void AppendInteger(std::u16string& row, std::intmax_t value) {
    // The longest 64-bit value takes 20 characters, a sign and 19 digits, so to_chars cannot run
    // out of room.
    std::array<char, 24> text{};
    const std::to_chars_result written = std::to_chars(text.data(), text.data() + text.size(), value);
    row.append(text.data(), written.ptr);
}

// The rows of one rule's records. The rule's description and, while the
// records stay in one file, the file's name are quoted once, not per row.
class CsvRows {
public:
    CsvRows(std::size_t ruleNumber, std::u16string_view description)
        : ruleNumber_(ruleNumber), description_(CsvQuote(description)) {}

    // The record's row, valid until the next call.
    std::u16string_view Row(const CFindTextEntryW& record) {
        // The name is quoted again only when it differs from the previous record's. Both members
        // start empty, which already fits a record with an empty file name.
        if (record.file != file_) {
            file_ = record.file;
            quotedFile_ = CsvQuote(record.file);
        }
        const sdk::FixedRect& rect = record.rect;
        row_ = quotedFile_;
        row_ += u',';
        // Pages count from 0 in the record and from 1 in the file. The value is widened before 1
        // is added, so the sum is not bound by the range of the field's own type.
        AppendInteger(row_, std::intmax_t{record.page} + 1);
        row_ += u',';
        row_ += CsvQuote(record.text);
        for (const sdk::Fixed edge : {rect.left, rect.right, rect.top, rect.bottom}) {
            row_ += u',';
            AppendDecimal(row_, HostFixedToDouble(edge));
        }
        row_ += u',';
        AppendInteger(row_, static_cast<std::intmax_t>(ruleNumber_));
        row_ += u',';
        row_ += description_;
        return row_;
    }

private:
    std::size_t ruleNumber_;
    std::u16string description_;
    std::u16string file_;
    std::u16string quotedFile_;
    std::u16string row_;
};

// Goes through the text once and appends to a separate string, so an ampersand brought in by one
// replacement is not escaped again.
std::u16string EscapeMarkup(std::u16string_view text) {
    std::u16string escaped;
    escaped.reserve(text.size());
    for (const char16_t c : text) {
        switch (c) {
            case u'&':
                escaped += u"&amp;";
                break;
            case u'<':
                escaped += u"&lt;";
                break;
            case u'>':
                escaped += u"&gt;";
                break;
            case u'"':
                escaped += u"&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::u16string CsvQuote(std::u16string_view value, char16_t separator) {
    const std::u16string doubled = ReplaceAll(value, u"\"", u"\"\"");
    // With the default separator a,b is put in quotes; with a semicolon as separator it stays
    // bare. A value holding a quote always gets the outer quotes, as the doubled ones can be read
    // back only inside them.
    const bool quote =
        value.find_first_of(std::u16string{u'"', u'\n', u'\r', separator}) != std::u16string_view::npos;
    return quote ? u"\"" + doubled + u"\"" : doubled;
}

std::string FileFailure(const std::string& path, int errorNumber) {
    return path + ": cannot be written (" + std::strerror(errorNumber) + ")";
}

std::string CsvPathFor(const CSearchSettings& settings, const std::string& reportPath) {
    std::string csvPath = WithExtension(reportPath, "csv");
    if (!settings.OverwriteReport && !settings.AppendReport) {
        csvPath = MakeUniquePath(csvPath);
    }
    return csvPath;
}

std::optional<CCsvOutput> CCsvOutput::Open(const std::string& path, bool append, std::string& failure) {
    int error = 0;
    std::optional<CFileLock> lock = CFileLock::Acquire(path, true, error);
    if (!lock) {
        failure = FileFailure(path, error);
        return std::nullopt;
    }
    CCsvOutput output(path, std::move(*lock), append);
    // Measured only once the lock is held, so that runs which respect the lock cannot change the
    // length before Undo needs it.
    output.oldLength_ = output.lock_.Size();
    if (!append) {
        output.replacement_ = CReplacementFile::Create(path, 0);
        if (!output.replacement_) {
            // EIO stands in when errno holds no reason, so that the message does not report the
            // text for error 0.
            failure = FileFailure(path, errno != 0 ? errno : EIO);
            // Drops the file again if taking the lock created it.
            output.Undo();
            return std::nullopt;
        }
    }
    return output;
}

std::optional<CAppendJournal::Entry> CCsvOutput::JournalEntry() const {
    CAppendJournal::Entry entry;
    if (!append_ || !CAppendJournal::Describe(path_, entry)) {
        return std::nullopt;
    }
    // Set after Describe, so that the journal carries the very length Undo would cut back to.
    entry.length = oldLength_;
    return entry;
}

void CCsvOutput::Write(const CSearchSettings& settings) {
    try {
        CTextFileWrite file;
        // Both arms yield a temporary string, which the reference keeps alive to the end of the
        // block.
        const std::string& target = replacement_ ? replacement_->Path().string() : path_;
        if (!file.Open(target, kEncodingUtf8, append_)) {
            // Raised inside the try, so a failed opening is undone just as a failed write is.
            throw CTextFileException(errno != 0 ? errno : EIO);
        }
        // A file begun by appending, with nothing in it yet, is new all the
        // same: its first line names the columns, as a replaced file's does.
        if (!append_ || oldLength_ == 0) {
            file.WriteLine(kCsvHeader);
        }
        for (std::size_t index = 0; index < settings.Rules.size(); ++index) {
            const CTextSearchRule& rule = settings.Rules[index];
            // The rule number is the rule's place in the settings, from 1. Rules without matches
            // count too: if only the third rule matched, its rows say 3.
            CsvRows rows(index + 1, rule.Description);
            for (const CFindTextEntryW& record : rule.Results) {
                file.WriteLine(rows.Row(record));
            }
        }
        file.Close();
    } catch (const CTextFileException&) {
        // The file object is destroyed before this handler runs, so the cut comes after the writer
        // has let go of the file.
        Undo();
        throw;
    }
}

int CCsvOutput::Commit() {
    // Appended rows are already in place, so there is nothing to move.
    if (!replacement_) {
        return 0;
    }
    const int error = replacement_->Commit();
    replacement_.reset();
    return error;
}

void CCsvOutput::Undo() noexcept {
    if (replacement_) {
        replacement_.reset();
    } else if (append_) {
        // A file of 1200 bytes that grew to 1500 is cut back to 1200.
        lock_.File().Truncate(oldLength_);
    }
    // A file that was there before but empty is kept, since Created is false for it.
    if (lock_.Created() && oldLength_ == 0) {
        // The empty file was made only to be locked; whoever waits on it
        // sees it gone and starts again.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

bool WriteCsv(const CSearchSettings& settings, const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::string failure;
    std::optional<CCsvOutput> output =
        CCsvOutput::Open(CsvPathFor(settings, path), settings.AppendReport, failure);
    if (!output) {
        return true;
    }
    output->Write(settings);
    if (const int error = output->Commit(); error != 0) {
        // Commit has already dropped the replacement, so all that can be left to undo is the empty
        // file made for the lock.
        output->Undo();
        throw CTextFileException(error);
    }
    return true;
}

ListForm ListFormFor(std::string_view path) {
    // Compared in lower case, so LIST.HTM gets the HTML form. For other extensions head and tail
    // stay empty, and WriteList writes just texts and separators.
    const std::string extension = AsciiLower(Extension(path));
    if (extension == "xml") {
        return {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>\r\n", u"</data>", true};
    }
    if (extension == "htm" || extension == "html") {
        return {u"<html><body>\r\n", u"\r\n</body></html>", true};
    }
    return {};
}

bool WriteList(const CSearchSettings& settings, const std::string& path, std::u16string_view separator) {
    if (path.empty()) {
        return false;
    }
    const ListForm form = ListFormFor(path);
    CTextFileWrite file;
    if (!file.Open(path, kEncodingUtf8, settings.AppendReport)) {
        return true;
    }
    file.WriteString(form.head);
    for (const CTextSearchRule& rule : settings.Rules) {
        for (const CFindTextEntryW& record : rule.Results) {
            file.WriteString(form.markup ? EscapeMarkup(record.text) : record.text);
            // Written as given even in the markup forms, so a caller can pass an element as
            // separator.
            file.WriteString(separator);
        }
    }
    file.WriteString(form.tail);
    file.Close();
    return true;
}

}  // namespace lintel
