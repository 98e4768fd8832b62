#include "plugin/ui/ModuleDialogs.h"

#include "plugin/processing/BatchCommand.h"
#include "plugin/processing/PlugInEntry.h"
#include "plugin/ui/DialogHost.h"
#include "plugin/ui/DlgAbout.h"
#include "plugin/ui/DlgProgressMonitor.h"
#include "plugin/ui/DlgSearchText.h"
#include "plugin/ui/HelpTopics.h"
#include "plugin/ui/RulesCommand.h"

namespace lintel {

void ShowHelp(void*) {
    OpenHelpTopic("");
}

void ShowAbout(void*) {
    if (DialogsCanBeShown()) {
        CDlgAbout about(DialogParent());
        about.exec();
    }
}

bool EditRulesOfBatchCommand(CSearchSettings& settings) {
    if (!DialogsCanBeShown()) {
        return false;
    }
    CDlgSearchText rules(settings, DialogParent());
    return rules.exec() == QDialog::Accepted;
}

void InstallDialogs() {
    ShowRunsInProgressDialog();
    SearchAndCopyCommand().SetRulesDialog(EditRulesOfBatchCommand);
    SetMenuProcedures({.runRulesCommand = RunRulesCommand, .showHelp = ShowHelp, .showAbout = ShowAbout});
}

}  // namespace lintel
