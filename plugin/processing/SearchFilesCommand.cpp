/*
 * Runs one set of rules over a whole list of input files, and either writes the run's report
 * straight away or gives back one record per input for a later replay. ProcessInputsWithParams
 * makes the settings block and hands ProcessInputList an observer, whose FileDone reads the shared
 * block after an input. CInputTally leaves the results there for WriteRunOutcome, while
 * CInputRecorder empties the block each time. ReplayInputsWithParams fills a new block from such
 * records and ends in the same WriteRunOutcome. The entry points for single documents pass their
 * work to ProcessWithSettings and ReplayWithSettings.
 */
#include "plugin/processing/SearchFilesCommand.h"

#include "platform/sdk/CommandCabinets.h"
#include "plugin/host/HostProgressMonitor.h"
#include "plugin/processing/LintelApp.h"
#include "plugin/processing/ProcessingDriver.h"
#include "plugin/processing/ProcessingLog.h"
#include "plugin/processing/RunChecks.h"
#include "plugin/processing/RunMonitor.h"
#include "plugin/processing/RunRecord.h"
#include "plugin/report/HtmlReport.h"

namespace lintel {
namespace {

// Counts the inputs that went wrong: not opened, or adding to the run's
// errors (pages not read, an action that failed).
class CInputTally final : public CInputListObserver {
public:
    explicit CInputTally(CSearchSettings& settings) : settings_(settings) {}

    void FileDone(const std::string& path, bool opened) override {
        // An unopened input gets its error before the comparison below, so it counts as gone wrong
        // even when nothing else was noted for it.
        if (!opened) {
            settings_.Errors.push_back("the file could not be opened as a PDF document, document: " + path);
        }
        // Counts inputs, not errors: with 2 errors seen before and 5 now, withErrors_ goes up by
        // 1, not 3.
        if (settings_.Errors.size() > errorsSeen_) {
            ++withErrors_;
        }
        errorsSeen_ = settings_.Errors.size();
    }

    std::int32_t WithErrors() const { return withErrors_; }

private:
    CSearchSettings& settings_;
    std::size_t errorsSeen_ = 0;
    std::int32_t withErrors_ = 0;
};

// Takes each input's results out of the block into a record of its own, so
// that the block never holds more than one document's; keeps the totals.
class CInputRecorder final : public CInputListObserver {
public:
    explicit CInputRecorder(CSearchSettings& settings) : settings_(settings) {}

    void FileDone(const std::string& path, bool opened) override {
        // A new tally for each input starts from zero errors seen, which fits a block emptied
        // after the input before. One kept across inputs would compare with a stale count: after
        // an input with 3 errors, one with 2 would go uncounted.
        CInputTally tally(settings_);
        tally.FileDone(path, opened);
        withErrors_ += tally.WithErrors();
        // The totals must be read before MoveResultsIntoRecord takes the results away. As the
        // block starts the next input empty, adding its numbers up counts nothing twice.
        documents_ += settings_.DocumentsProcessed;
        matches_ += settings_.MatchCount();
        errors_.insert(errors_.end(), settings_.Errors.begin(), settings_.Errors.end());
        CCabinet record;
        MoveResultsIntoRecord(settings_, record.Ref());
        records_.Ref().PutCabinet(std::to_string(count_++).c_str(), std::move(record));
    }

    // Moves the errors and records out, so it is to be called once, after the last input.
    CDocumentOutcome Outcome() {
        CDocumentOutcome outcome;
        outcome.documents = documents_;
        outcome.documentsWithErrors = withErrors_;
        // The sum is kept as size_t and capped before the cast, so a larger count stays at
        // 2147483647 instead of turning negative.
        outcome.matches = static_cast<std::int32_t>(std::min<std::size_t>(matches_, INT32_MAX));
        outcome.errors = std::move(errors_);
        outcome.records = std::move(records_);
        return outcome;
    }

private:
    CSearchSettings& settings_;
    CCabinet records_;
    std::size_t count_ = 0;
    std::int32_t documents_ = 0;
    std::int32_t withErrors_ = 0;
    std::size_t matches_ = 0;
    std::vector<std::string> errors_;
};

// The run's report and CSV written from everything the run found, and what
// it comes to: the same whether the documents were searched here or their
// records replayed.
CDocumentOutcome WriteRunOutcome(CSearchSettings& settings, std::int32_t documentsWithErrors) {
    CDocumentOutcome outcome;
    outcome.documents = settings.DocumentsProcessed;
    outcome.documentsWithErrors = documentsWithErrors;
    outcome.matches = static_cast<std::int32_t>(std::min<std::size_t>(settings.MatchCount(), INT32_MAX));
    const CReportResult written = WriteReportFiles(settings);
    outcome.errors = settings.Errors;
    outcome.reportPath = written.targets.report;
    // A report that could not be written adds to the outcome's errors but not to
    // documentsWithErrors; reportFailed tells it apart from a document that went wrong.
    if (!written.failure.empty()) {
        outcome.reportFailed = true;
        outcome.errors.push_back(written.failure);
    }
    return outcome;
}

}  // namespace

CBatchCommandSearchFiles::CBatchCommandSearchFiles()
    : CBatchCommand(sdk::commands::kSearchFiles, "Search Files") {}

bool CBatchCommandSearchFiles::ShowSettingsDialog(const CCabinetRef&) {
    return true;
}

std::vector<std::string> CBatchCommandSearchFiles::ValidateParams(const CCabinetRef& params) {
    CSearchSettings settings;
    // The later checks work on the block filled here, so they run only when this one finds
    // nothing. The first check with problems ends the validation and its list alone is returned.
    if (std::vector<std::string> problems = ProblemsOfParams(params, settings); !problems.empty()) {
        return problems;
    }
    if (settings.CreateReport) {
        if (std::vector<std::string> problems = ProblemsOfDefaultReport(settings); !problems.empty()) {
            return problems;
        }
    }
    return ProblemsBeforeRun(settings, CTermsCheck::RulesOnly);
}

CDocumentOutcome CBatchCommandSearchFiles::ProcessDocumentWithParams(sdk::Document document,
                                                                     const CCabinetRef& params,
                                                                     const sdk::ProgressMonitor*,
                                                                     const CCabinetRef& runState) {
    std::optional<CSearchSettings> settings = SettingsOfParams(params);
    // Without settings this gives an empty outcome, whereas ProcessInputsWithParams gives nullopt
    // for the same case.
    if (!settings) {
        return {};
    }
    return ProcessWithSettings(*settings, document, true, runState, RecordOnly());
}

std::optional<CDocumentOutcome> CBatchCommandSearchFiles::ReplayWithParams(const CCabinetRef& records,
                                                                           const CCabinetRef& params,
                                                                           const CCabinetRef& runState) {
    std::optional<CSearchSettings> settings = SettingsOfParams(params);
    if (!settings) {
        return CDocumentOutcome{};
    }
    return ReplayWithSettings(*settings, records, true, runState);
}

std::optional<CDocumentOutcome> CBatchCommandSearchFiles::ProcessInputsWithParams(
    const std::vector<std::string>& inputs, const CCabinetRef& params) {
    std::optional<CSearchSettings> loaded = SettingsOfParams(params);
    if (!loaded) {
        return std::nullopt;
    }
    CSearchSettings& settings = *loaded;
    if (settings.EnableLogging) {
        StartProcessingLog(TheApp().LogFile(), true);
    }
    const std::unique_ptr<CProgressMonitorWrapper> monitor = MakeRunMonitor();
    if (RecordOnly()) {
        // The recorder has to outlive ProcessInputList, which reports to it, and its outcome is
        // taken only after the whole list is done.
        CInputRecorder recorder(settings);
        ProcessInputList(settings, inputs, *monitor, recorder);
        StopProcessingLog();
        return recorder.Outcome();
    }
    CInputTally tally(settings);
    ProcessInputList(settings, inputs, *monitor, tally);
    // The log stops only after the report is written, so the writing still falls within the logged
    // run.
    CDocumentOutcome outcome = WriteRunOutcome(settings, tally.WithErrors());
    StopProcessingLog();
    return outcome;
}

std::optional<CDocumentOutcome> CBatchCommandSearchFiles::ReplayInputsWithParams(const CCabinetRef& records,
                                                                                 const CCabinetRef& params) {
    std::optional<CSearchSettings> loaded = SettingsOfParams(params);
    if (!loaded) {
        return std::nullopt;
    }
    CSearchSettings& settings = *loaded;
    std::int32_t withErrors = 0;
    for (std::int32_t index = 0; index < records.NumKeys(); ++index) {
        const CCabinetRef record = records.GetCabinet(records.KeyAt(index).c_str());
        // One record that does not fit gives up the whole replay. The report is written only after
        // the loop, so no report of part of the run is left behind.
        if (!AddRecordedResults(record, settings)) {
            return std::nullopt;
        }
        // Adds one per record however many errors it holds, which matches how CInputTally counts
        // inputs.
        withErrors += RecordHasErrors(record) ? 1 : 0;
    }
    return WriteRunOutcome(settings, withErrors);
}

CBatchCommandSearchFiles& SearchFilesCommand() {
    // Built on the first call and shared by later ones, so callers get a reference to the same
    // command for the life of the program.
    static CBatchCommandSearchFiles command;
    return command;
}

}  // namespace lintel
