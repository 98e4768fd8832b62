// "Process Files Based On Text Search Rules..." from its menu item to the
// report: the rules the user keeps, the input files, the run, and what is
// saved or said on the way.
#include "plugin/ui/RulesCommand.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "plugin/host/HostCabinet.h"
#include "plugin/model/SearchSettings.h"
#include "plugin/processing/BatchCommand.h"
#include "plugin/processing/LintelApp.h"
#include "plugin/ui/DlgSearchResultsAction.h"
#include "plugin/ui/ModuleDialogs.h"
#include "plugin/ui/ResultsDialogSlot.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/InputFilesStep.h"
#include "tests/ui/ModalPlayer.h"
#include "tests/ui/WidgetDriving.h"

namespace lintel {
namespace {

namespace fs = std::filesystem;
using ui_test::ModalPlayer;

using ui_test::Click;

// Runs the menu command against settings and a document on disk, with a ModalPlayer answering its
// modal dialogs in the order they open. A test first writes the settings file the command will
// read, then creates the player, then calls RunRulesCommand, which comes back once the dialogs are
// over. What happened is read from outside: the report file, the settings file loaded again, the
// alerts gathered in alerts_ and the results dialog. The last test takes another way in: it edits
// a batch command's parameters, which live in a cabinet instead of the settings file.
class RulesCommandTest : public ui_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        TheApp().SetUpPaths();
        TheApp().CreateSettingsFolder();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to write
        // settings to an empty path.
        ASSERT_FALSE(TheApp().RulesSettingsFile().empty());
        fs::create_directories(folder_.path() / "in");
        fixtures::PdfBuilder invoice;
        // One line serves all the rules used here: "invoice \d+" finds "invoice 42" and "total
        // \d+" finds "total 10".
        invoice.AddPage().AddText({.x = 72, .y = 700, .text = "invoice 42 total 10"});
        document_ = folder_.Write("in/invoice.pdf", invoice).string();
        report_ = (folder_.path() / "out" / "report.htm").string();
        // Only the folder is made, not the report. A report_ that exists after the command was
        // therefore written by that run, and one that is absent shows that nothing ran.
        fs::create_directories(folder_.path() / "out");
    }

    void TearDown() override {
        // The results dialog outlives the command that opened it, so a test can end with it still
        // on screen. It has to go before the base fixture is torn down.
        CloseResultsDialog();
        DialogTest::TearDown();
        TheApp().SetUpPaths();
    }

    // The rules the user kept from the last run.
    void KeepRules(const std::vector<std::u16string>& expressions) {
        CSearchSettings settings;
        for (const std::u16string& expression : expressions) {
            CTextSearchRule rule;
            rule.RegExp = expression;
            settings.Rules.push_back(rule);
        }
        // CreateReport is left at its default, and the tests that expect a report rely on that
        // default being on.
        settings.ReportFile = report_;
        settings.CreateCSV = false;
        settings.EnableLogging = false;
        ASSERT_TRUE(WriteSettingsFile(settings, TheApp().RulesSettingsFile()));
    }

    CSearchSettings KeptRules() const {
        CSearchSettings settings;
        // An EXPECT, since the fatal ASSERT forms can only be used in functions returning void.
        // After a failed load the caller still gets a settings object.
        EXPECT_EQ(LoadSettingsFile(settings, TheApp().RulesSettingsFile()), CSettingsFileLoad::Loaded);
        return settings;
    }

    std::string document_;
    std::string report_;
};

TEST_F(RulesCommandTest, TheKeptRulesRunOverTheChosenFilesIntoTheReport) {
    KeepRules({u"invoice \\d+", u"total"});
    const ModalPlayer player(
        {[](QWidget& rules) { Click(rules, "nextButton"); }, ui_test::AddTheDocument(document_)});
    RunRulesCommand(nullptr);
    // Two dialogs were answered: the rules, then the input files.
    EXPECT_EQ(player.played(), 2u);
    EXPECT_EQ(player.titles().front(), "Search and Copy PDF Files");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();
    ASSERT_TRUE(fs::exists(report_));
    const std::string report = lintel::testing::ReadBytes(report_);
    EXPECT_NE(report.find("invoice 42"), std::string::npos);
    EXPECT_EQ(KeptRules().Rules.size(), 2u);
    ASSERT_NE(CurrentResultsDialog(), nullptr) << "the run's results are shown";
    EXPECT_TRUE(CurrentResultsDialog()->isVisible());
}

TEST_F(RulesCommandTest, ResultsAreShownOnlyWithAReportAndEachCommandClosesTheLastOnes) {
    KeepRules({u"invoice"});
    {
        // The inner scope ends this player before the next one is created for the second command.
        const ModalPlayer player(
            {[](QWidget& rules) { Click(rules, "nextButton"); }, ui_test::AddTheDocument(document_)});
        RunRulesCommand(nullptr);
    }
    // A QPointer turns null when its object is destroyed, which a plain pointer could not show.
    // The dialog has to be alive here, or the check after the second command would prove nothing.
    const QPointer<CDlgSearchResultsAction> earlier = CurrentResultsDialog();
    ASSERT_FALSE(earlier.isNull());
    {
        // Even a command cancelled in its first dialog closes the earlier results, so closing them
        // does not depend on a new run.
        const ModalPlayer player({[](QWidget& rules) { Click(rules, "cancelButton"); }});
        RunRulesCommand(nullptr);
    }
    EXPECT_TRUE(earlier.isNull()) << "the next command destroys the results it finds";

    // Starting from the stored settings keeps the rule and the report path, so CreateReport is the
    // one thing that differs from the first run.
    CSearchSettings noReport = KeptRules();
    noReport.CreateReport = false;
    ASSERT_TRUE(WriteSettingsFile(noReport, TheApp().RulesSettingsFile()));
    const ModalPlayer player(
        {[](QWidget& rules) { Click(rules, "nextButton"); }, ui_test::AddTheDocument(document_)});
    RunRulesCommand(nullptr);
    EXPECT_EQ(player.played(), 2u);
    EXPECT_EQ(CurrentResultsDialog(), nullptr) << "no report written, no results shown";
}

TEST_F(RulesCommandTest, ARuleEnteredInTheDialogRunsAndIsKeptForTheNextRun) {
    ASSERT_TRUE(WriteSettingsFile(CSearchSettings(), TheApp().RulesSettingsFile()));
    // A lambda cannot capture a member by itself, so the path is copied to a local. The reference
    // to it stays good because the local outlives RunRulesCommand.
    const std::string report = report_;
    const ModalPlayer player({[&report](QWidget& rules) {
                                  // The rule editor opens on top of the rules dialog and is
                                  // answered here, outside the player's list. That is why played()
                                  // is 2 below although three dialogs appear.
                                  ui_test::ClickOpeningModal(rules, "addRuleButton", [](QWidget& editor) {
                                      ui_test::Retype(editor, "findEdit", "total \\d+");
                                      ui_test::Retype(editor, "descriptionEdit", "Totals");
                                      Click(editor, "okButton");
                                  });
                                  ui_test::Retype(rules, "reportEdit", QString::fromStdString(report));
                                  // Next comes last: with no rules in the list the button is
                                  // disabled, so the rule has to be added first.
                                  Click(rules, "nextButton");
                              },
                              ui_test::AddTheDocument(document_)});
    RunRulesCommand(nullptr);
    EXPECT_EQ(player.played(), 2u);
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();
    const std::string written = lintel::testing::ReadBytes(report_);
    EXPECT_NE(written.find("total 10"), std::string::npos) << "the match of the rule entered";

    const CSearchSettings kept = KeptRules();
    ASSERT_EQ(kept.Rules.size(), 1u);
    EXPECT_EQ(kept.Rules[0].RegExp, u"total \\d+");
    EXPECT_EQ(kept.Rules[0].Description, u"Totals");
    EXPECT_EQ(kept.ReportFile, report_);
}

TEST_F(RulesCommandTest, ACancelledRulesDialogStillKeepsTheEditedRulesAndRunsNothing) {
    KeepRules({u"invoice", u"total"});
    const ModalPlayer player({[](QWidget& rules) {
        auto* list = rules.findChild<QTreeWidget*>("rulesList");
        ASSERT_NE(list, nullptr);
        // Row 1 is "total", so after the deletion "invoice" alone should be in the settings file.
        list->setCurrentItem(list->topLevelItem(1));
        Click(rules, "deleteButton");
        Click(rules, "cancelButton");
    }});
    RunRulesCommand(nullptr);
    EXPECT_EQ(player.played(), 1u) << "no input files dialog";
    const CSearchSettings kept = KeptRules();
    ASSERT_EQ(kept.Rules.size(), 1u);
    EXPECT_EQ(kept.Rules[0].RegExp, u"invoice");
    EXPECT_FALSE(fs::exists(report_));
}

TEST_F(RulesCommandTest, ACancelledInputFilesDialogRunsNothing) {
    KeepRules({u"invoice"});
    const ModalPlayer player({[](QWidget& rules) { Click(rules, "nextButton"); },
                              [](QWidget& inputs) { ui_test::Cancel(inputs); }});
    RunRulesCommand(nullptr);
    EXPECT_EQ(player.played(), 2u);
    EXPECT_FALSE(fs::exists(report_));
}

TEST_F(RulesCommandTest, AReportThatCannotBeWrittenIsSaid) {
    KeepRules({u"invoice"});
    CSearchSettings settings = KeptRules();
    // Unlike "out", this folder is never created, so the report cannot be opened for writing
    // although the rule and the document are good.
    settings.ReportFile = (folder_.path() / "no-such-folder" / "report.htm").string();
    ASSERT_TRUE(WriteSettingsFile(settings, TheApp().RulesSettingsFile()));
    const ModalPlayer player(
        {[](QWidget& rules) { Click(rules, "nextButton"); }, ui_test::AddTheDocument(document_)});
    RunRulesCommand(nullptr);
    // The whole list is compared, so exactly one alert with exactly this wording must come up.
    EXPECT_EQ(alerts_, std::vector<std::string>{
                           "Cannot created output report file. Please verify file name and path selected."});
}

TEST_F(RulesCommandTest, TheBatchCommandsSettingsAreEditedInTheRulesDialogAndKeptOnlyOnOk) {
    // The command object is shared between calls, so the dialog function set here is still in
    // place for the later ShowSettingsDialog calls. The last line of the test takes it out again
    // for the tests that follow.
    SearchAndCopyCommand().SetSettingsDialog(EditRulesOfBatchCommand);
    CSearchSettings block;
    for (const char16_t* expression : {u"invoice", u"total"}) {
        CTextSearchRule rule;
        rule.RegExp = expression;
        block.Rules.push_back(rule);
    }
    const CCabinet params;
    ASSERT_TRUE(block.StoreToCabinet(params.Ref()));
    // Builds one dialog script per closing button. The button name is captured as a pointer, which
    // is fine for string literals.
    const auto deleteTheFirstRuleAnd = [](const char* button) {
        return [button](QWidget& rules) {
            auto* list = rules.findChild<QTreeWidget*>("rulesList");
            ASSERT_NE(list, nullptr);
            list->setCurrentItem(list->topLevelItem(0));
            Click(rules, "deleteButton");
            Click(rules, button);
        };
    };
    // Loads the cabinet afresh on each call, so it counts the rules that were stored and not those
    // the dialog held.
    const auto rulesIn = [&params] {
        CSearchSettings settings;
        settings.LoadFromCabinet(params.Ref());
        return settings.Rules.size();
    };
    {
        const ModalPlayer player({deleteTheFirstRuleAnd("cancelButton")});
        EXPECT_TRUE(SearchAndCopyCommand().ShowSettingsDialog(params.Ref())) << "a cancel is no failure";
        // The deletion is dropped with the cancel: 2 rules before, 2 after. The menu command
        // differs here, as it keeps edits made before a cancel.
        EXPECT_EQ(rulesIn(), 2u);
    }
    {
        const ModalPlayer player({deleteTheFirstRuleAnd("nextButton")});
        EXPECT_TRUE(SearchAndCopyCommand().ShowSettingsDialog(params.Ref()));
        // The same deletion confirmed with Next is stored, taking the 2 rules to 1.
        EXPECT_EQ(rulesIn(), 1u);
    }
    SearchAndCopyCommand().SetSettingsDialog(nullptr);
}

}  // namespace
}  // namespace lintel
