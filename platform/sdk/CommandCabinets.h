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

}  // namespace sdk
