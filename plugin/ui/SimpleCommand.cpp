/*
 * Runs a search from typed terms: introduction, terms dialog, file choice, processing, results.
 * The command object outlives its runs and keeps the last accepted terms, while the rules and
 * their template stay in the settings block it is given and the term options in the profile. A
 * cancel ends the run at that step, but what earlier steps stored remains. Opening the user guide
 * is separate from the search, though the introduction can lead there instead.
 */
#include "plugin/ui/SimpleCommand.h"

#include <QString>

#include <filesystem>
#include <system_error>

#include "plugin/host/HostServices.h"
#include "plugin/host/HostViewer.h"
#include "plugin/processing/LintelApp.h"
#include "plugin/processing/ProcessingDriver.h"
#include "plugin/processing/ProcessingLog.h"
#include "plugin/ui/DialogHost.h"
#include "plugin/ui/DlgAddFiles.h"
#include "plugin/ui/DlgIntro.h"
#include "plugin/ui/DlgSearchFiles.h"
#include "plugin/ui/Profile.h"
#include "plugin/ui/ResultsDialogSlot.h"
#include "plugin/ui/RulesCommand.h"

namespace lintel {
namespace {

constexpr const char* kOptionsSection = "Search";

// The options of the terms, mirrored in the module's profile.
CTermOptions ReadTermOptions() {
    // Any nonzero number read counts as on.
    const CProfile profile;
    return {.useRegExp = profile.GetInt(kOptionsSection, "UseRegexp", 1) != 0,
            .matchCase = profile.GetInt(kOptionsSection, "UseCase", 0) != 0,
            .wholeWords = profile.GetInt(kOptionsSection, "WholeWords", 0) != 0};
}

void WriteTermOptions(const CTermOptions& options) {
    CProfile profile;
    // A profile that cannot be written (a protected host) only loses the options for next time.
    (void)profile.WriteInt(kOptionsSection, "UseRegexp", options.useRegExp ? 1 : 0);
    (void)profile.WriteInt(kOptionsSection, "UseCase", options.matchCase ? 1 : 0);
    (void)profile.WriteInt(kOptionsSection, "WholeWords", options.wholeWords ? 1 : 0);
}

// The last term is ended too: rules a and b give "a\r\nb\r\n", and no rules give an empty text.
std::u16string TermsOfRules(const CSearchSettings& settings) {
    std::u16string terms;
    for (const CTextSearchRule& rule : settings.Rules) {
        terms += rule.RegExp;
        terms += u"\r\n";
    }
    return terms;
}

// Whether the user went on past the introduction; false after "Open User Guide".
bool PassIntroduction(CSearchSettings& settings) {
    if (!settings.ShowIntroduction) {
        return true;
    }
    CDlgIntro introduction(DialogParent());
    const int ending = introduction.exec();
    // Stored before the ending is looked at, so the choice holds even when the user leaves for the
    // guide.
    settings.ShowIntroduction = !introduction.DoNotShow();
    // Any other ending, closing the window included, goes on to the search.
    if (ending == CDlgIntro::kOpenUserGuide) {
        OpenUserGuide();
        return false;
    }
    return true;
}

}  // namespace

void CSimpleCommand::Run(CSearchSettings& settings) {
    if (!PassIntroduction(settings)) {
        return;
    }
    // An earlier run handed its results dialog this same block, so the dialog goes before the
    // statistics and rules are changed.
    CloseResultsDialog();
    settings.ShowResults = true;
    settings.ResetRunStatistics();
    // Also true after an accepted empty text; the terms then come from the block's rules again.
    if (terms_.empty()) {
        terms_ = TermsOfRules(settings);
    }

    CDlgSearchFiles termsDialog(settings, DialogParent());
    termsDialog.SetTerms(QString::fromStdU16String(terms_));
    termsDialog.SetOptions(ReadTermOptions());
    termsDialog.SetRuleTemplate(settings.RuleTemplate);
    if (termsDialog.exec() != QDialog::Accepted) {
        return;
    }
    QString terms = termsDialog.Terms();
    // Relies on the dialog ending lines with a line feed alone: "a\nb" becomes "a\r\nb".
    terms_ = terms.replace("\n", "\r\n").toStdU16String();
    const CTermOptions options = termsDialog.Options();
    WriteTermOptions(options);
    // The old rules go first, so that the block holds just those of the new terms. This is done
    // before the files are chosen; a cancel there still keeps the terms, options and rules for the
    // next run.
    settings.Rules.clear();
    settings.RuleTemplate = termsDialog.RuleTemplate();
    BuildRulesFromTerms(settings, terms_, options.useRegExp, options.matchCase, options.wholeWords);

    CDlgAddFiles inputs(DialogParent());
    if (inputs.exec() != QDialog::Accepted) {
        return;
    }
    if (settings.EnableLogging) {
        StartProcessingLog(TheApp().LogFile(), true);
    }
    ProcessInputList(settings, inputs.Paths());
    if (settings.ShowResults) {
        OpenResultsDialog(settings, std::string(), std::string());
    }
    StopProcessingLog();
}

CSimpleCommand& TheSimpleCommand() {
    // Made at the first call and kept, which is what carries the terms from one run to the next.
    static CSimpleCommand command;
    return command;
}

void RunSimpleCommand(void*) {
    // The order matters: the preconditions may themselves show a dialog.
    if (DialogsCanBeShown() && CheckCommandPreconditions()) {
        TheSimpleCommand().Run(TheApp().SimpleSettings());
    }
}

bool OpenUserGuide() {
    const std::string& guide = TheApp().UserGuide();
    std::error_code error;
    // With the error code given, a path that cannot be examined answers false instead of throwing.
    if (guide.empty() || !std::filesystem::is_regular_file(guide, error)) {
        return false;
    }
    // A failure caught by HostTry leaves no value and so counts as not opened.
    return HostTry([&guide] { return HostOpenFileInViewer(CHostPath::FromText(guide)) != nullptr; })
        .value_or(false);
}

void OpenUserGuideItem(void*) {
    (void)OpenUserGuide();
}

}  // namespace lintel
