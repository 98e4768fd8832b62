// The command behind grep: searches one document with its rules, as every
// other command does, and writes what it found, formatted by CMatchPrinter,
// to the output the host named in the command's "Config" cabinet.
#pragma once

#include <string>
#include <vector>

#include "plugin/processing/BatchCommand.h"

namespace lintel {

class CBatchCommandPrintMatches final : public CBatchCommand {
public:
    CBatchCommandPrintMatches();
    bool ShowSettingsDialog(const CCabinetRef& params) override;
    std::vector<std::string> ValidateParams(const CCabinetRef& params) override;
    void TakeConfig(const CCabinetRef& config) override { config_ = config; }
    // Runs no rule action, script or report: it only prints.
    CDocumentOutcome ProcessDocumentWithParams(sdk::Document document, const CCabinetRef& params,
                                               const sdk::ProgressMonitor* monitor,
                                               const CCabinetRef& runState) override;

private:
    // The host's, for the length of one Work.
    CCabinetRef config_;
};

CBatchCommandPrintMatches& PrintMatchesCommand();

}  // namespace lintel
