#include "plugin/ui/RulesCommand.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugin/host/HostServices.h"
#include "plugin/host/HostViewer.h"
#include "plugin/model/SearchSettings.h"
#include "plugin/processing/LintelApp.h"
#include "plugin/processing/ProcessingDriver.h"
#include "plugin/processing/ProcessingLog.h"
#include "plugin/report/HtmlReport.h"
#include "plugin/ui/DialogHost.h"
#include "plugin/ui/DlgAddFiles.h"
#include "plugin/ui/DlgProtectedMode.h"
#include "plugin/ui/DlgSearchText.h"
#include "plugin/ui/ResultsDialogSlot.h"

namespace lintel {
namespace {

// The oldest host the commands run in.
constexpr std::uint32_t kOldestHostMajor = 6;

}  // namespace

bool CheckCommandPreconditions() {
    if (HostModalWindowIsOpen()) {
        return false;
    }
    if ((Host().core->GetHostVersion() >> 16) < kOldestHostMajor) {
        HostAlertNote("Can't execute in the lintel host version prior 6.0.");
        return false;
    }
    if (IsProtectedModeOn()) {
        CDlgProtectedMode warning(DialogParent());
        warning.exec();
    }
    return true;
}

void RunRulesCommand(void*) {
    if (!DialogsCanBeShown() || !CheckCommandPreconditions()) {
        return;
    }
    CloseResultsDialog();
    // Made for this run, and kept with its results dialog for as long as that is open.
    auto settings = std::make_unique<CSearchSettings>();
    const std::string& settingsFile = TheApp().RulesSettingsFile();
    if (!settingsFile.empty()) {
        // A missing or unreadable file leaves the block as a new one.
        (void)LoadSettingsFile(*settings, settingsFile);
    }
    settings->ResetRunStatistics();

    CDlgSearchText rules(*settings, DialogParent());
    const bool accepted = rules.exec() == QDialog::Accepted;
    // Saved whatever the dialog ended with, so that edits outlive a cancel.
    if (!WriteSettingsFile(*settings, settingsFile)) {
        HostAlertNote("Cannot save application settings.");
    }
    if (!accepted) {
        return;
    }
    CDlgAddFiles inputs(DialogParent());
    if (inputs.exec() != QDialog::Accepted) {
        return;
    }
    if (settings->EnableLogging) {
        StartProcessingLog(TheApp().LogFile(), true);
    }
    ProcessInputList(*settings, inputs.Paths());
    const CReportResult report = WriteReportFiles(*settings);
    if (!report.failure.empty()) {
        HostAlertNote("Cannot created output report file. Please verify file name and path selected.");
    } else if (!report.targets.report.empty() && settings->ShowResults) {
        OpenResultsDialog(std::move(settings), report.targets.report, std::string());
    }
    StopProcessingLog();
}

}  // namespace lintel
