// What the results dialog saves from the run it shows: the HTML report
// again, and the matches as a spreadsheet (CSV) or as a list of the found
// texts. Each flow asks for the file, writes it, says when that failed, and
// opens the file written when asked to.
#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "plugin/model/SearchSettings.h"
#include "plugin/ui/FileQuestions.h"

namespace lintel {

inline constexpr const char* kReportNotSaved = "Error saving the report file.";
inline constexpr const char* kResultsNotSaved = "Error saving the search results.";

// Whether an exported file is opened once written: the user's last choice
// in "Select Output Format", kept while the module is loaded.
bool OpenExportedFiles();
void SetOpenExportedFiles(bool open);

// Opens a file in the desktop's application for it; false when nothing could.
bool OpenInDesktop(const std::string& path);

// "Save Search Report...": proposes the block's report file, makes the
// chosen one the block's ReportFile, writes the report (and its CSV file
// when the block asks for one) and opens it. The file written; nothing when
// the user cancelled or the report could not be written (said in a message).
std::optional<std::string> SaveSearchReport(CSearchSettings& settings, QWidget* parent,
                                            const CFileQuestions& files);

// The matches as a spreadsheet: one CSV row per match under the file the
// user chose, given the extension "csv" (and a numbered name when the block
// may neither append nor overwrite). The file written, opened when
// openAfterwards; nothing when cancelled or not written.
std::optional<std::string> ExportCsvFromResults(const CSearchSettings& settings, bool openAfterwards,
                                                QWidget* parent, const CFileQuestions& files);

// The found texts one per line, as plain text, XML or HTML by the chosen
// file's extension. The file written, opened when openAfterwards; nothing
// when cancelled or not written.
std::optional<std::string> ExportListFromResults(const CSearchSettings& settings, bool openAfterwards,
                                                 QWidget* parent, const CFileQuestions& files);

// Asks for the form of the export, then runs its flow with the kept choice
// of opening the file.
void ExportSearchResults(const CSearchSettings& settings, QWidget* parent, const CFileQuestions& files);

}  // namespace lintel
