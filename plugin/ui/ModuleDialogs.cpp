/*
 * Connects the module's commands and menu items to their dialogs. InstallDialogs hands the
 * functions here to the batch commands and the menu, which call them later. The two batch
 * functions edit the caller's settings in place and report whether the user accepted; when dialogs
 * cannot be shown they return false and leave the settings alone.
 */
#include "plugin/ui/ModuleDialogs.h"

#include "plugin/processing/BatchCommand.h"
#include "plugin/processing/PlugInEntry.h"
#include "plugin/ui/DialogHost.h"
#include "plugin/ui/DlgAbout.h"
#include "plugin/ui/DlgProgressMonitor.h"
#include "plugin/ui/DlgSearchFiles.h"
#include "plugin/ui/DlgSearchText.h"
#include "plugin/ui/DlgSelectReport.h"
#include "plugin/ui/HelpTopics.h"
#include "plugin/ui/ResultsDialogSlot.h"
#include "plugin/ui/RulesCommand.h"
#include "plugin/ui/SimpleCommand.h"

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

bool EditTermsOfBatchCommand(CSearchSettings& settings) {
    if (!DialogsCanBeShown()) {
        return false;
    }
    QString terms;
    for (const CTextSearchRule& rule : settings.Rules) {
        // One expression to a line: rules "foo" and "bar" become "foo\r\nbar\r\n".
        terms += QString::fromStdU16String(rule.RegExp) + "\r\n";
    }
    // A reference into the block, so the assignments after the dialog change the caller's settings
    // directly.
    CTextSearchRule& ruleTemplate = settings.RuleTemplate;
    CDlgSearchFiles termsDialog(settings, DialogParent());
    termsDialog.SetBatchMode(true);
    termsDialog.SetTerms(terms);
    termsDialog.SetRuleTemplate(ruleTemplate);
    termsDialog.SetOptions({.useRegExp = ruleTemplate.UseRegExp,
                            .matchCase = ruleTemplate.MatchCase,
                            .wholeWords = ruleTemplate.WholeWords});
    if (termsDialog.exec() != QDialog::Accepted) {
        return false;
    }
    const CTermOptions options = termsDialog.Options();
    // The whole template is replaced first; the three flags follow, because the dialog's options
    // decide them and the assignment would overwrite them.
    ruleTemplate = termsDialog.RuleTemplate();
    ruleTemplate.UseRegExp = options.useRegExp;
    ruleTemplate.MatchCase = options.matchCase;
    ruleTemplate.WholeWords = options.wholeWords;
    // Only the expressions went through the dialog as text, so anything else the old rules held
    // ends here.
    settings.Rules.clear();
    BuildRulesFromTerms(settings, termsDialog.Terms().toStdU16String(), options.useRegExp, options.matchCase,
                        options.wholeWords);

    if (settings.ReportFile.empty()) {
        settings.SetDefaultReportPath();
    }
    // Cancelling here keeps the path already in the block and still returns true, since the
    // accepted terms have been written by then.
    CDlgSelectReport report(settings.ReportFile, DialogParent());
    if (report.exec() == QDialog::Accepted) {
        settings.ReportFile = report.Path();
    }
    return true;
}

void CloseModuleWindows() {
    CloseResultsDialog();
}

void InstallDialogs() {
    ShowRunsInProgressDialog();
    SearchAndCopyCommand().SetSettingsDialog(EditRulesOfBatchCommand);
    SearchPDFCommand().SetSettingsDialog(EditTermsOfBatchCommand);
    SetMenuProcedures({.runSimpleCommand = RunSimpleCommand,
                       .runRulesCommand = RunRulesCommand,
                       .openUserGuide = OpenUserGuideItem,
                       .showHelp = ShowHelp,
                       .showAbout = ShowAbout,
                       .closeWindows = CloseModuleWindows});
}

}  // namespace lintel
