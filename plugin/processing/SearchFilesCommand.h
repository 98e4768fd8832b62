// The command that runs its rules over all its input files in one run and
// writes one report for it, with the run's totals: what the rules command
// does behind its dialogs, for a host that names the files itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plugin/processing/BatchCommand.h"

namespace lintel {

class CBatchCommandSearchFiles final : public CBatchCommand {
public:
    CBatchCommandSearchFiles();
    // There is no dialog of its own: the parameters stay as they are.
    bool ShowSettingsDialog(const CCabinetRef& params) override;
    std::vector<std::string> ValidateParams(const CCabinetRef& params) override;
    // One document of a batch sequence, as "Search and Copy Files" does it.
    CDocumentOutcome ProcessDocumentWithParams(sdk::Document document, const CCabinetRef& params,
                                               const sdk::ProgressMonitor* monitor,
                                               const CCabinetRef& runState) override;
    // With records asked for, each input's results become a record and no
    // report is written; the outcome's totals are the run's all the same.
    std::optional<CDocumentOutcome> ProcessInputsWithParams(const std::vector<std::string>& inputs,
                                                            const CCabinetRef& params) override;
    std::optional<CDocumentOutcome> ReplayWithParams(const CCabinetRef& records, const CCabinetRef& params,
                                                     const CCabinetRef& runState) override;
    // The one report of the run the records came from, with its totals.
    std::optional<CDocumentOutcome> ReplayInputsWithParams(const CCabinetRef& records,
                                                           const CCabinetRef& params) override;
};

CBatchCommandSearchFiles& SearchFilesCommand();

}  // namespace lintel
