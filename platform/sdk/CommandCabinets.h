// The cabinets a command keeps, by name, and what a batch command leaves in
// its "Results" cabinet for the host after its work on one document. Host
// and plug-in both name them from here.
#pragma once

namespace sdk {

// Set by whoever prepares the command.
inline constexpr const char* kConfigCabinet = "Config";
inline constexpr const char* kParamsCabinet = "Params";
// Texts under "0", "1", …: the files a command that runs over all its
// inputs at once works on, in order. Such a command is executed with no
// document.
inline constexpr const char* kInputsCabinet = "Inputs";
// Cabinets under "0", "1", …: records a command left in its "Results"
// (results::kRecords) before, handed back in order in place of a document.
// The command writes its report from them as if it had searched the
// documents they came from, and leaves its "Results" as it did then: as one
// document of a sequence, or, with "Inputs" beside (the documents' paths),
// as a run over all its inputs at once.
inline constexpr const char* kReplayCabinet = "Replay";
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
// Integers, left by a command that ran over its inputs: the documents it
// searched, and how many of the inputs went wrong (could not be opened or
// searched whole, or an action failed).
inline constexpr const char* kDocuments = "Documents";
inline constexpr const char* kDocumentsWithErrors = "DocumentsWithErrors";
// Cabinet of cabinets under "0", "1", …, left when "Config" holds
// kRecordOnly: what each document added to the run's results, one record a
// document in the order searched. The host keeps them as they are and
// hands them back in "Replay"; what a record holds is the command's own.
inline constexpr const char* kRecords = "Records";
}  // namespace results

// Boolean in "Config" of a command that writes a report: write none, and
// leave each document's results in "Results" as records instead, so that
// runs over parts of the inputs can be joined into one report later.
inline constexpr const char* kRecordOnly = "RecordOnly";

// The plug-in's commands a host runs without their dialogs.
namespace commands {
// Searches all the files of its "Inputs" in one run with its rules (from a
// settings block or search terms) and writes one report for the run.
inline constexpr const char* kSearchFiles = "ZOLT_LintelSearchFiles";
// Searches one document at a time with its rules and writes what it found
// to the output its "Config" cabinet names, as the keys of printing say.
inline constexpr const char* kPrintMatches = "ZOLT_LintelPrintMatches";
}  // namespace commands

// The keys of the "Config" cabinet of kPrintMatches.
namespace printing {
// Pointer tagged kOutputType: the sdk::OutputSink the lines go to.
inline constexpr const char* kOutput = "Output";
inline constexpr const char* kOutputType = "OutputSink";
// Integer, one of Mode: what is written for each document.
inline constexpr const char* kMode = "Mode";
enum class Mode : int {
    // Each line with a match (with context lines around it when asked).
    Lines = 0,
    // Each match alone.
    OnlyMatching = 1,
    // The number of matches of the document.
    Count = 2,
    // The number of matches of each page with one.
    PageCount = 3,
    // The document's name when it has a match / when it has none.
    FilesWithMatches = 4,
    FilesWithoutMatch = 5,
    // Nothing at all.
    Quiet = 6,
    // One JSON object a line per match: file, page, page label, text, rectangle.
    Json = 7,
};
// Booleans: the document's name, the page number before each line; colour
// (terminal escape sequences); a NUL byte in place of the separator after
// the name. All false when missing.
inline constexpr const char* kFileNames = "FileNames";
inline constexpr const char* kPageNumbers = "PageNumbers";
inline constexpr const char* kColor = "Color";
inline constexpr const char* kNullAfterName = "NullAfterName";
// Integers: the matches after which a document is left (0: no limit); the
// lines of context before and after each line with a match.
inline constexpr const char* kMaxCount = "MaxCount";
inline constexpr const char* kLinesBefore = "LinesBefore";
inline constexpr const char* kLinesAfter = "LinesAfter";
// Cabinet of integers under "0", "1", …: pairs of first and last page
// (from 1; a last of 0 for the document's last page) of the only pages
// whose matches count; every page when missing.
inline constexpr const char* kPageRanges = "PageRanges";
// Cabinet of texts: the name to write for a document, under the document's
// path as the host opened it; the path itself when missing.
inline constexpr const char* kNames = "Names";
}  // namespace printing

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
// Booleans: the report is appended to (true when missing) or, when not,
// overwritten (false when missing) or else written under a new name.
inline constexpr const char* kAppendReport = "AppendReport";
inline constexpr const char* kOverwriteReport = "OverwriteReport";
}  // namespace terms

}  // namespace sdk
