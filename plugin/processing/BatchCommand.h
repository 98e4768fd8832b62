// The module's commands for the host's batch sequences. The host keeps each
// command's settings as a parameters cabinet holding a whole settings block;
// for every document of a sequence the command loads a fresh block from it,
// runs the per-document step of the processing driver and writes the report.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/CommandCabinets.h"
#include "platform/sdk/CommandHandler.h"
#include "platform/sdk/ProgressMonitor.h"
#include "plugin/host/HostCabinet.h"
#include "plugin/model/SearchSettings.h"

namespace lintel {

// What one document's step produced, for the host to show.
struct CDocumentOutcome {
    std::int32_t matches = 0;
    // The report written for the document; empty when none was asked for.
    std::string reportPath;
    bool reportFailed = false;
    std::vector<std::string> errors;
    // Set by a run over a command's inputs: the documents searched and the
    // inputs that went wrong.
    std::optional<std::int32_t> documents;
    std::int32_t documentsWithErrors = 0;
    // Set when the host asked for records in place of a report: what each
    // document added to the results, in the order searched.
    std::optional<CCabinet> records;
};

// Frees a block of host memory.
struct CHostMemoryRelease {
    void operator()(void* block) const noexcept;
};

class CBatchCommand {
public:
    CBatchCommand(std::string name, std::string title);
    virtual ~CBatchCommand();
    CBatchCommand(const CBatchCommand&) = delete;
    CBatchCommand& operator=(const CBatchCommand&) = delete;

    // Makes a fresh handler record for this command and registers it with
    // the host under the command's name (may raise).
    void Register();

    const std::string& Name() const { return name_; }
    const std::string& Title() const { return title_; }
    const sdk::CommandHandler* Handler() const { return handler_.get(); }

    // Edits a settings block; true when the user accepted the edit.
    using SettingsDialog = std::function<bool(CSearchSettings& settings)>;
    // The dialog the command's settings are edited in, given by the
    // dialogs' layer; without one the parameters stay as they are.
    void SetSettingsDialog(SettingsDialog dialog) { settingsDialog_ = std::move(dialog); }

    // The operations the handler record reaches, the same for every command.
    void ReleaseResources();
    bool Terminate();
    void StoreClassParams(const CCabinetRef& params);
    void GetParams(sdk::Command command, const CCabinetRef& params);
    sdk::CommandStatus SetParams(sdk::Command command, const CCabinetRef& params);
    void GetProps(sdk::Command command, const CCabinetRef& props);
    void Created(sdk::Command command);
    void RegisterCommands();
    sdk::CommandStatus ShowDialog(sdk::Command command);
    sdk::CommandStatus Work(sdk::Command command);
    sdk::CommandStatus Stop(sdk::Command command, sdk::CommandStatus status);
    bool Initialize();
    void DescribeParams(const CCabinetRef& description);

    // What each command supplies for itself.
    // What makes the parameters unusable, one line each; empty when they
    // may be set. A refusal is told to the command's error-report procedure.
    virtual std::vector<std::string> ValidateParams(const CCabinetRef& params);
    // Edits a parameters cabinet; true when the parameters are to be set.
    virtual bool ShowSettingsDialog(const CCabinetRef& params) = 0;
    // Processes one open document with the settings of params. runState is
    // the command's "CommandState" cabinet, which lives for one run: in it
    // the first document leaves the report it chose, for the rest to append to.
    virtual CDocumentOutcome ProcessDocumentWithParams(sdk::Document document, const CCabinetRef& params,
                                                       const sdk::ProgressMonitor* monitor,
                                                       const CCabinetRef& runState) = 0;
    // The host's "Config" cabinet of the command, handed over before each
    // document (null when there is none); valid until the work is done.
    virtual void TakeConfig(const CCabinetRef& /*config*/) {}
    // Processes every file of inputs in one run with the settings of params,
    // when the host gives the command its inputs in place of a document.
    // Nothing for a command that works one document at a time.
    virtual std::optional<CDocumentOutcome> ProcessInputsWithParams(const std::vector<std::string>& inputs,
                                                                    const CCabinetRef& params);
    // Writes the report from records this command left before (records
    // under "0", "1", …) as its step for one document of a sequence would
    // have from the document they came from (runState, as above). Nothing
    // when a record does not fit the parameters' rules, or for a command
    // that leaves no records.
    virtual std::optional<CDocumentOutcome> ReplayWithParams(const CCabinetRef& records,
                                                             const CCabinetRef& params,
                                                             const CCabinetRef& runState);
    // The same for records of a run over the command's inputs at once.
    virtual std::optional<CDocumentOutcome> ReplayInputsWithParams(const CCabinetRef& records,
                                                                   const CCabinetRef& params);

    // The command whose handler record that is; null for any other.
    static CBatchCommand* ForHandler(const sdk::CommandHandler* handler);

protected:
    // Whether the host asked, in the command's "Config", for each
    // document's results as a record in place of a report.
    bool RecordOnly() const { return recordOnly_; }

    // Shows the settings dialog on settings; false without one.
    bool EditSettings(CSearchSettings& settings) const {
        return settingsDialog_ && settingsDialog_(settings);
    }

private:
    void FillHandler();
    sdk::CommandStatus WorkOnInputs(sdk::Command command, const CCabinetRef& inputs);
    sdk::CommandStatus WorkOnReplay(sdk::Command command, const CCabinetRef& records, bool inputs);
    void ReadRecordOnly(sdk::Command command);

    bool canDescribeParams_ = true;
    bool canBatch_ = true;
    bool canShowDialog_ = true;
    std::string groupTitle_ = "Lintel Plug-in";
    std::string genericTitle_;
    std::string title_;
    std::string name_;
    std::unique_ptr<sdk::CommandHandler, CHostMemoryRelease> handler_;
    std::optional<CCabinet> classParams_;
    SettingsDialog settingsDialog_;
    bool recordOnly_ = false;
};

// Runs the rules of its parameters (scripts and copies) and writes the report.
class CBatchCommandSearchAndCopy final : public CBatchCommand {
public:
    CBatchCommandSearchAndCopy();
    // The settings dialog (the rules dialog) on the parameters; what was
    // accepted is stored back.
    bool ShowSettingsDialog(const CCabinetRef& params) override;
    std::vector<std::string> ValidateParams(const CCabinetRef& params) override;
    CDocumentOutcome ProcessDocumentWithParams(sdk::Document document, const CCabinetRef& params,
                                               const sdk::ProgressMonitor* monitor,
                                               const CCabinetRef& runState) override;
    std::optional<CDocumentOutcome> ReplayWithParams(const CCabinetRef& records, const CCabinetRef& params,
                                                     const CCabinetRef& runState) override;
};

// Searches for the terms of its parameters and writes the report.
class CBatchCommandSearchPDF final : public CBatchCommand {
public:
    CBatchCommandSearchPDF();
    // The settings dialog (the terms and the report file) on the
    // parameters, whose runs always append to one report; false when the
    // terms were cancelled.
    bool ShowSettingsDialog(const CCabinetRef& params) override;
    std::vector<std::string> ValidateParams(const CCabinetRef& params) override;
    CDocumentOutcome ProcessDocumentWithParams(sdk::Document document, const CCabinetRef& params,
                                               const sdk::ProgressMonitor* monitor,
                                               const CCabinetRef& runState) override;
    std::optional<CDocumentOutcome> ReplayWithParams(const CCabinetRef& records, const CCabinetRef& params,
                                                     const CCabinetRef& runState) override;
};

// The module's one object of each command.
CBatchCommandSearchAndCopy& SearchAndCopyCommand();
CBatchCommandSearchPDF& SearchPDFCommand();

// Registers every batch command with the host; false when the host refused one.
bool RegisterBatchCommands();

// The per-document step of the commands that run rules: searches the open
// document, applies the rule actions and, when writeReport, writes the
// section for the document to the run's report (runState, as above).
// With record, the document's results become the outcome's one record and
// no report is written.
CDocumentOutcome ProcessWithSettings(CSearchSettings& settings, sdk::Document document, bool writeReport,
                                     const CCabinetRef& runState, bool record = false);
// The same step from records left by it: their results are added to the
// block and, when writeReport, written as that step writes them. Nothing
// when a record does not fit the block's rules.
std::optional<CDocumentOutcome> ReplayWithSettings(CSearchSettings& settings, const CCabinetRef& records,
                                                   bool writeReport, const CCabinetRef& runState);
// Problems of the stored settings (read into settings when there are none).
std::vector<std::string> ProblemsOfParams(const CCabinetRef& params, CSearchSettings& settings);
// The settings block of a command's parameters, with the default report
// when it names none; nothing without parameters or a block in them.
std::optional<CSearchSettings> SettingsOfParams(const CCabinetRef& params);
// Gives settings without a report file the default report; the problem
// when there is no documents folder to put it in.
std::vector<std::string> ProblemsOfDefaultReport(CSearchSettings& settings);

// Names of the cabinets and keys the commands use.
inline constexpr const char* kCommandParams = sdk::kParamsCabinet;
inline constexpr const char* kCommandParamsDesc = sdk::kParamsDescCabinet;
inline constexpr const char* kCommandState = sdk::kCommandStateCabinet;
inline constexpr const char* kCommandResults = sdk::kResultsCabinet;
inline constexpr const char* kCursorKey = "AVCursor";
// The report and CSV file the run's first document chose, in CommandState.
inline constexpr const char* kRunReportKey = "RunReportFile";
inline constexpr const char* kRunCsvKey = "RunCsvFile";

}  // namespace lintel
