// The matches of a run in two plain forms: a CSV file with one row per
// match, and a list of the found texts (plain text, XML or HTML).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plugin/model/SearchSettings.h"
#include "plugin/report/AppendJournal.h"
#include "plugin/report/FileLock.h"
#include "plugin/report/ReplacementFile.h"

namespace lintel {

// The CSV file for the report at reportPath: its name with the extension
// "csv", numbered when the block may neither append nor overwrite.
std::string CsvPathFor(const CSearchSettings& settings, const std::string& reportPath);

// The CSV rows of one block, added to a file whole or not at all. The file
// is locked from Open until the object goes. Appending writes at the end of
// the file (created when missing); otherwise a replacement takes the file's
// place at Commit.
class CCsvOutput {
public:
    // Nothing, with failure naming the path and the system's reason, when
    // the file cannot be opened (it is a folder, say).
    [[nodiscard]] static std::optional<CCsvOutput> Open(const std::string& path, bool append,
                                                        std::string& failure);

    // The entry a journal records before the rows are written; nothing for
    // a replacement, which leaves the file alone until Commit.
    std::optional<CAppendJournal::Entry> JournalEntry() const;

    // Writes the header (unless appending) and one row per match. Raises
    // CTextFileException after putting the file back as it was.
    void Write(const CSearchSettings& settings);
    // The error number, 0 for success.
    [[nodiscard]] int Commit();
    // Puts the file back as it was before Write: cut back to its old length
    // (removed when this object created it), or the replacement dropped.
    void Undo() noexcept;

    const std::string& Path() const { return path_; }

private:
    CCsvOutput(std::string path, CFileLock lock, bool append)
        : path_(std::move(path)), lock_(std::move(lock)), append_(append) {}

    std::string path_;
    CFileLock lock_;
    bool append_;
    off_t oldLength_ = 0;
    std::optional<CReplacementFile> replacement_;
};

// What went wrong with a file, in one line: the path and the system's reason.
std::string FileFailure(const std::string& path, int errorNumber);

// Writes the CSV file for path, whose extension becomes "csv". Appends when
// the block says so, else starts a new file (under a numbered name when
// neither appending nor overwriting is allowed). False only for an empty
// path; a file that cannot be opened gets nothing. Write errors raise
// CTextFileException, the file left as it was.
bool WriteCsv(const CSearchSettings& settings, const std::string& path);

// The head and tail of a list file, and whether its texts are markup, by
// the file's extension: "xml", "htm"/"html", or plain text otherwise.
struct ListForm {
    std::u16string head;
    std::u16string tail;
    bool markup = false;
};
ListForm ListFormFor(std::string_view path);

// Writes head, every found text followed by separator, then tail. In the
// XML and HTML forms the texts are escaped so that the file stays well
// formed. Appends when the block says so. False only for an empty path.
bool WriteList(const CSearchSettings& settings, const std::string& path, std::u16string_view separator);

// A value for a CSV field: quotes doubled, and the whole value quoted when it
// holds a quote, a line break or the separator.
std::u16string CsvQuote(std::u16string_view value, char16_t separator = u',');

}  // namespace lintel
