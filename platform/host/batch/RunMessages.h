// What the program's commands say on the terminal: the exit statuses, one
// line per failure on standard error, the summary line of a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/batch/BatchSequence.h"
#include "platform/host/batch/InputFiles.h"

namespace host {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// "lintel: message" on standard error; kExitFailure.
int Fail(const std::string& message);
// The same for what keeps a run from starting; kExitUsage.
int Refuse(const std::string& message);

std::string Plural(std::int64_t count, std::string_view one, std::string_view many);

// The line for an error of a document: "lintel: PATH: error", the document
// said once even when the error ends with ", document: PATH" for the report.
std::string DocumentErrorLine(const std::string& path, std::string_view error);
// The same for an error that names its document only at its end, if at all.
std::string ErrorLine(std::string_view error);

// Prepares the sequence's commands; false once every problem that keeps it
// from running is refused, each prefixed with "source: " when a file named
// the parameters.
[[nodiscard]] bool PrepareOrRefuse(BatchRunner& runner, const BatchSequence& sequence,
                                   const std::string& source);

// The PDF files of the inputs, each input that is missing said as a failure.
InputFiles ExpandInputsSayingMissing(const std::vector<std::string>& inputs);

// Documents, matches, failures, scripts not run and the reports, in one line.
std::string Summary(const BatchTotals& totals);

}  // namespace host
