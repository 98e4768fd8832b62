// The cabinets a command keeps, by name, and what a batch command leaves in
// its "Results" cabinet for the host after its work on one document. Host
// and plug-in both name them from here.
#pragma once

namespace sdk {

// Set by whoever prepares the command.
inline constexpr const char* kConfigCabinet = "Config";
inline constexpr const char* kParamsCabinet = "Params";
inline constexpr const char* kInputsCabinet = "Inputs";
// Kept by a plug-in's command for itself.
inline constexpr const char* kParamsDescCabinet = "ParamsDesc";
inline constexpr const char* kCommandStateCabinet = "CommandState";

// Left by a batch command after each document; the host reads and removes it.
inline constexpr const char* kResultsCabinet = "Results";
// The keys of "Results".
namespace results {
// Integer: the matches found in the document.
inline constexpr const char* kMatches = "Matches";
// Text: the report written for the document; empty when none.
inline constexpr const char* kReportFile = "ReportFile";
// Boolean: the report was asked for and could not be written.
inline constexpr const char* kReportFailed = "ReportFailed";
// Cabinet of texts under "0", "1", …: what went wrong, one line each.
inline constexpr const char* kErrors = "Errors";
}  // namespace results

// A batch command's parameters may hold, in place of the command's own
// settings, search terms under "Terms": a person's terms and the options
// that go with them, as a host takes them outside the command's dialogs.
// The command makes them into its settings as its terms dialog would, and
// keeps those as its parameters.
inline constexpr const char* kTermsKey = "Terms";
// The keys of "Terms".
namespace terms {
// Cabinet of texts under "0", "1", …: the terms in order, one rule each.
inline constexpr const char* kList = "List";
// Booleans for every term: each is a regular expression (true when
// missing), letter case must match, only whole words match (both false
// when missing).
inline constexpr const char* kRegularExpressions = "RegularExpressions";
inline constexpr const char* kMatchCase = "MatchCase";
inline constexpr const char* kWholeWords = "WholeWords";
// Text: the report to write; missing for the command's own choice.
inline constexpr const char* kReportFile = "ReportFile";
}  // namespace terms

}  // namespace sdk
