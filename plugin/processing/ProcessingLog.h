// The processing log: numbered lines in a text file recording what a run
// did. One log per loaded module; its line counter lives as long as the
// module, so line numbers continue from one run to the next.
#pragma once

#include <cstdint>
#include <string>

namespace lintel {

// Logs above this size are set aside when a new log starts in append mode.
inline constexpr std::int64_t kLogSizeLimit = 2'000'000;

// Opens the log at path (stopping one already open), creating the file when
// missing (telling the user once when it cannot). With append the contents stay and a log larger than the
// size limit is first renamed to "<path without extension>-d-m-y-s-min-h.log". True when the log is open
// afterwards.
bool StartProcessingLog(const std::string& path, bool append);
// Writes the stop line and closes the log, if one is open.
bool StopProcessingLog();
bool IsLogOpen();

// These do nothing while no log is open. A log that cannot be opened or
// written never ends the run: the user is told once (a host alert note)
// that the run is not logged. A line break or other control character in
// a text is written escaped (\n, \r, \xNN): one entry is always one line.
// Runs sharing the log take turns line by line.
void LogEntry(const std::string& name, const std::string& text);
void LogNumberEntry(const std::string& name, std::int32_t number);
void WriteLogLine(const std::string& text);
void FlushLog();

// The processing options' "View Log": opens the log file at path with the
// desktop's default application, or tells the user it does not exist yet.
void ViewLog(const std::string& path);
// The processing options' "Clear Log": after the user confirms, empties the
// log file at path, leaving its start line (and a stop line when no run is logging).
void ClearLog(const std::string& path);

// The number the next line gets.
std::int32_t NextLogLineNumber();

}  // namespace lintel
