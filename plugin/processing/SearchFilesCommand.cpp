#include "plugin/processing/SearchFilesCommand.h"

#include "platform/sdk/CommandCabinets.h"
#include "plugin/host/HostProgressMonitor.h"
#include "plugin/processing/LintelApp.h"
#include "plugin/processing/ProcessingDriver.h"
#include "plugin/processing/ProcessingLog.h"
#include "plugin/processing/RunChecks.h"
#include "plugin/processing/RunMonitor.h"
#include "plugin/report/HtmlReport.h"

namespace lintel {
namespace {

// Counts the inputs that went wrong: not opened, or adding to the run's
// errors (pages not read, an action that failed).
class CInputTally final : public CInputListObserver {
public:
    explicit CInputTally(CSearchSettings& settings) : settings_(settings) {}

    void FileDone(const std::string& path, bool opened) override {
        if (!opened) {
            settings_.Errors.push_back("the file could not be opened as a PDF document, document: " + path);
        }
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

}  // namespace

CBatchCommandSearchFiles::CBatchCommandSearchFiles()
    : CBatchCommand(sdk::commands::kSearchFiles, "Search Files") {}

bool CBatchCommandSearchFiles::ShowSettingsDialog(const CCabinetRef&) {
    return true;
}

std::vector<std::string> CBatchCommandSearchFiles::ValidateParams(const CCabinetRef& params) {
    CSearchSettings settings;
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
    if (!settings) {
        return {};
    }
    return ProcessWithSettings(*settings, document, true, runState);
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
    CInputTally tally(settings);
    ProcessInputList(settings, inputs, *monitor, tally);

    CDocumentOutcome outcome;
    outcome.documents = settings.DocumentsProcessed;
    outcome.documentsWithErrors = tally.WithErrors();
    outcome.matches = static_cast<std::int32_t>(std::min<std::size_t>(settings.MatchCount(), INT32_MAX));
    const CReportResult written = WriteReportFiles(settings);
    outcome.errors = settings.Errors;
    outcome.reportPath = written.targets.report;
    if (!written.failure.empty()) {
        outcome.reportFailed = true;
        outcome.errors.push_back(written.failure);
    }
    StopProcessingLog();
    return outcome;
}

CBatchCommandSearchFiles& SearchFilesCommand() {
    static CBatchCommandSearchFiles command;
    return command;
}

}  // namespace lintel
