// The matches of a run in two plain forms: a CSV file with one row per
// match, and a list of the found texts (plain text, XML or HTML).
#pragma once

#include <string>
#include <string_view>

#include "plugin/model/SearchSettings.h"

namespace lintel {

// Writes the CSV file for path, whose extension becomes "csv". Appends when
// the block says so, else starts a new file (under a numbered name when
// neither appending nor overwriting is allowed). False only for an empty
// path; a file that cannot be opened gets nothing. Write errors raise
// CTextFileException.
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
