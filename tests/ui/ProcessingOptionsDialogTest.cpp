// "Processing Options" and its "Execute JavaScript" played by a user: which
// options may be changed in which state, what OK writes into the settings
// block and what Cancel leaves alone, the no-match rule and the file script
// edited in their own dialogs, and the processing log viewed and cleared.
#include "plugin/ui/DlgProcessingOptions.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/processing/LintelApp.h"
#include "plugin/processing/ProcessingLog.h"
#include "plugin/ui/DlgJavaScriptCode.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/WidgetDriving.h"

namespace lintel {
namespace {

using ui_test::Cancel;
using ui_test::Child;
using ui_test::Click;
using ui_test::ClickOpeningModal;
using ui_test::Ok;

bool Checked(QWidget& dialog, const char* name) {
    return Child<QCheckBox>(dialog, name).isChecked();
}

// Looks the child up as a plain QWidget, so the same helper serves check boxes and push buttons.
// Qt also reports a widget as disabled when its parent is.
bool Enabled(QWidget& dialog, const char* name) {
    return Child<QWidget>(dialog, name).isEnabled();
}

// Splits at "\n" only and reads in binary, so a line written with "\r\n" keeps its "\r". A final
// line end adds no empty entry, which lets the tests count log entries by size. A file that cannot
// be opened gives no lines.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

class ProcessingOptionsDialogTest : public ui_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The log lives in the user's folder, here the scratch one.
        TheApp().SetUpPaths();
        // The settings folder has to exist before a test writes a log into it.
        TheApp().CreateSettingsFolder();
        // Without a path the log tests would have no file to write, view or clear.
        ASSERT_FALSE(TheApp().LogFile().empty());
    }

    void TearDown() override {
        // The log is shared by the whole process, and a test may end with it open, as the one that
        // clears it during a run does. It is closed before the base class tears down its own
        // set-up.
        StopProcessingLog();
        DialogTest::TearDown();
    }

    // Replaces whatever the file held. The stream is a temporary, so the text is flushed and the
    // file closed by the end of the statement, before a dialog looks at it. Binary mode keeps
    // "\r\n" as written.
    static void WriteLog(const std::string& text) {
        std::ofstream(TheApp().LogFile(), std::ios::binary) << text;
    }
};

TEST_F(ProcessingOptionsDialogTest, OptionsCanBeChangedOnlyWhereTheyMatter) {
    // The rows follow four rules. Append needs a report and no batch; overwrite needs the same and
    // append unchecked; CSV needs only a report, so it stays available in a batch; showing results
    // depends only on the batch flag.
    const struct {
        const char* state;
        bool createReport;
        bool append;
        bool batch;
        bool appendEnabled;
        bool overwriteEnabled;
        bool csvEnabled;
        bool showResultsEnabled;
    } cases[] = {
        {"no report", false, false, false, false, false, false, true},
        {"report, new file each time", true, false, false, true, true, true, true},
        {"report appended to", true, true, false, true, false, true, true},
        {"batch, no report", false, false, true, false, false, false, false},
        {"batch with report", true, false, true, false, false, true, false},
    };
    for (const auto& test : cases) {
        CSearchSettings settings;
        settings.CreateReport = test.createReport;
        settings.AppendReport = test.append;
        CDlgProcessingOptions dialog(settings, nullptr, {.batch = test.batch});
        EXPECT_EQ(Enabled(dialog, "appendCheck"), test.appendEnabled) << test.state;
        EXPECT_EQ(Enabled(dialog, "overwriteCheck"), test.overwriteEnabled) << test.state;
        EXPECT_EQ(Enabled(dialog, "csvCheck"), test.csvEnabled) << test.state;
        EXPECT_EQ(Enabled(dialog, "showResultsCheck"), test.showResultsEnabled) << test.state;
    }
}

TEST_F(ProcessingOptionsDialogTest, ChecksEnableWhatDependsOnThem) {
    CSearchSettings settings;
    // Append must start unchecked, since each case below first asserts that its check is off.
    settings.AppendReport = false;
    CDlgProcessingOptions dialog(settings, nullptr);
    dialog.show();
    Screenshot(dialog, "ProcessingOptions");

    // `enabledWhenChecked` is false for overwriting because appending rules it out, whereas the
    // two edit buttons need their check on. The state before the click and after the second one is
    // always the opposite.
    const struct {
        const char* check;
        const char* dependent;
        bool enabledWhenChecked;
    } cases[] = {
        {"appendCheck", "overwriteCheck", false},
        {"noMatchCheck", "editRuleButton", true},
        {"executeCodeCheck", "editScriptButton", true},
    };
    for (const auto& test : cases) {
        ASSERT_FALSE(Checked(dialog, test.check)) << test.check;
        EXPECT_EQ(Enabled(dialog, test.dependent), !test.enabledWhenChecked) << test.check;
        Click(dialog, test.check);
        EXPECT_EQ(Enabled(dialog, test.dependent), test.enabledWhenChecked) << test.check;
        // The second click shows that the dependency works in both directions, and it leaves the
        // dialog as it was for the next case.
        Click(dialog, test.check);
        EXPECT_EQ(Enabled(dialog, test.dependent), !test.enabledWhenChecked) << test.check;
    }
}

TEST_F(ProcessingOptionsDialogTest, BatchModeAppendsToOneReportAndShowsNoResults) {
    CSearchSettings settings;
    // The three settings are the opposite of what a batch requires, so the states below can only
    // come from the dialog overriding them.
    settings.AppendReport = false;
    settings.OverwriteReport = true;
    settings.ShowResults = true;
    CDlgProcessingOptions dialog(settings, nullptr, {.batch = true});
    dialog.show();
    EXPECT_TRUE(Checked(dialog, "appendCheck"));
    EXPECT_FALSE(Checked(dialog, "overwriteCheck"));
    EXPECT_FALSE(Checked(dialog, "showResultsCheck"));
    // Unchecking "Append" would otherwise enable "Overwrite".
    EXPECT_FALSE(Enabled(dialog, "overwriteCheck"));

    // Nothing was clicked, yet OK stores the values forced by batch mode over those the caller
    // passed in.
    Ok(dialog);
    EXPECT_TRUE(settings.AppendReport);
    EXPECT_FALSE(settings.OverwriteReport);
    EXPECT_FALSE(settings.ShowResults);
}

TEST_F(ProcessingOptionsDialogTest, OkWritesEveryOptionAndCancelNone) {
    // Every option with a check here gets an explicit value, so the expectations do not rest on
    // the defaults. Those starting false must equal `accepted` at the end, and those starting true
    // must equal its opposite.
    CSearchSettings original;
    original.AppendReport = false;
    original.OverwriteReport = false;
    original.CreateCSV = true;
    original.ShowResults = true;
    original.UseNoMatchRule = false;
    original.ExecuteFileCode = false;
    original.CountLineEnds = false;
    original.EnableLogging = true;
    // The order matters: "overwriteCheck" comes before "appendCheck", because checking append
    // disables overwrite and a click on a disabled box does nothing. Overwrite keeps its check
    // while disabled, so OK still stores both as true.
    const char* const everyCheck[] = {"overwriteCheck",      "appendCheck",  "csvCheck",
                                      "showResultsCheck",    "noMatchCheck", "executeCodeCheck",
                                      "ignoreNewLinesCheck", "loggingCheck"};

    // Each round works on a fresh copy and makes the same clicks, so only the closing button can
    // account for a difference.
    for (const bool accepted : {true, false}) {
        CSearchSettings settings = original;
        CDlgProcessingOptions dialog(settings, nullptr);
        dialog.show();
        // This check is the negation of its setting: CountLineEnds false shows as checked. The
        // click below unchecks it, and OK then stores true.
        EXPECT_TRUE(Checked(dialog, "ignoreNewLinesCheck")) << "line ends are not counted";
        for (const char* check : everyCheck) {
            Click(dialog, check);
        }
        accepted ? Ok(dialog) : Cancel(dialog);
        EXPECT_EQ(settings.AppendReport, accepted) << accepted;
        EXPECT_EQ(settings.OverwriteReport, accepted) << accepted;
        EXPECT_EQ(settings.CreateCSV, !accepted) << accepted;
        EXPECT_EQ(settings.ShowResults, !accepted) << accepted;
        EXPECT_EQ(settings.UseNoMatchRule, accepted) << accepted;
        EXPECT_EQ(settings.ExecuteFileCode, accepted) << accepted;
        EXPECT_EQ(settings.CountLineEnds, accepted) << accepted;
        EXPECT_EQ(settings.EnableLogging, !accepted) << accepted;
        // CreateReport has no check among those clicked, and it must come through both OK and
        // Cancel unchanged.
        EXPECT_TRUE(settings.CreateReport);
    }
}

TEST_F(ProcessingOptionsDialogTest, TheRulesDialogsPathLeavesLineEndsAlone) {
    CSearchSettings settings;
    settings.CountLineEnds = true;
    // With `editsLineEnds` off, OK must not write CountLineEnds. Otherwise checking
    // "ignoreNewLinesCheck" would store false over the true set above.
    CDlgProcessingOptions dialog(settings, nullptr, {.editsLineEnds = false});
    dialog.show();
    EXPECT_FALSE(Checked(dialog, "ignoreNewLinesCheck"));
    Click(dialog, "ignoreNewLinesCheck");
    Ok(dialog);
    EXPECT_TRUE(settings.CountLineEnds);
}

// Two confirmations are involved. OK in the script dialog changes only the copy behind
// `FileCode()`, and OK in the options dialog moves that copy into the settings.
TEST_F(ProcessingOptionsDialogTest, TheScriptIsEditedInItsOwnDialogAndKeptOnlyOnOk) {
    CSearchSettings settings;
    settings.ExecuteFileCode = true;
    settings.FileCode = u"app.alert(1);";
    CDlgProcessingOptions dialog(settings, nullptr);
    dialog.show();

    // The callback works on the script dialog while it is open, and it has to close it with OK or
    // Cancel for the test to go on.
    ClickOpeningModal(dialog, "editScriptButton", [](QWidget& script) {
        EXPECT_EQ(script.windowTitle(), "Execute JavaScript");
        auto& edit = Child<QPlainTextEdit>(script, "codeEdit");
        EXPECT_EQ(edit.toPlainText(), "app.alert(1);");
        // With everything selected, the first key typed replaces the old script instead of adding
        // to it.
        edit.selectAll();
        // Enter is a new line of the script, not the dialog's OK.
        QTest::keyClicks(&edit, "var n = 1;");
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClicks(&edit, "console.println(n);");
        EXPECT_TRUE(script.isVisible());
        Screenshot(script, "JavaScriptCode");
        Ok(script);
    });
    EXPECT_EQ(dialog.FileCode(), u"var n = 1;\nconsole.println(n);");

    // The second visit starts from the script accepted in the first. Its typed text must vanish on
    // Cancel without taking the earlier edit along.
    ClickOpeningModal(dialog, "editScriptButton", [](QWidget& script) {
        QTest::keyClicks(&Child<QPlainTextEdit>(script, "codeEdit"), "lost");
        Cancel(script);
    });
    EXPECT_EQ(dialog.FileCode(), u"var n = 1;\nconsole.println(n);");
    EXPECT_EQ(settings.FileCode, u"app.alert(1);") << "not before OK";

    Ok(dialog);
    EXPECT_EQ(settings.FileCode, u"var n = 1;\nconsole.println(n);");
}

TEST_F(ProcessingOptionsDialogTest, TheNoMatchRuleIsEditedAsACopyAndKeptOnlyOnOk) {
    CSearchSettings settings;
    settings.UseNoMatchRule = true;
    settings.NoMatchRule.Description = u"before";
    CDlgProcessingOptions dialog(settings, nullptr);
    std::vector<std::u16string> seen;
    bool acceptEdit = true;
    // The editor is replaced by a function that records the description it was given. It returns a
    // changed rule for an accepted edit, or nothing for a cancelled one. `acceptEdit` is captured
    // by reference, so changing it between clicks changes the next answer.
    dialog.SetRuleEditor([&](const CTextSearchRule& rule, QWidget* parent) -> std::optional<CTextSearchRule> {
        EXPECT_EQ(parent, &dialog);
        seen.push_back(rule.Description);
        if (!acceptEdit) {
            return std::nullopt;
        }
        CTextSearchRule edited = rule;
        edited.Description = u"after";
        // A second field is changed so that the final check sees the whole edited rule arrive, not
        // just its description.
        edited.ExecuteCode = true;
        return edited;
    });
    dialog.show();

    Click(dialog, "editRuleButton");
    acceptEdit = false;
    Click(dialog, "editRuleButton");
    // The second edit received "after", so it started from the dialog's working copy and not from
    // the settings, which still say "before". Its cancellation left that copy alone.
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"before", u"after"}));
    EXPECT_EQ(settings.NoMatchRule.Description, u"before") << "not before OK";

    Ok(dialog);
    EXPECT_EQ(settings.NoMatchRule.Description, u"after");
    EXPECT_TRUE(settings.NoMatchRule.ExecuteCode);
}

TEST_F(ProcessingOptionsDialogTest, ViewLogShowsTheLogFileOrSaysThereIsNone) {
    CSearchSettings settings;
    {
        CDlgProcessingOptions dialog(settings, nullptr);
        dialog.show();
        Click(dialog, "viewLogButton");
        EXPECT_EQ(alerts_, std::vector<std::string>{"Log file does not exist yet."});
    }
    // Alerts accumulate across clicks, so the first one is dropped before checking that an
    // existing log raises none.
    alerts_.clear();
    WriteLog("1: LOG STARTED: 1/1/2026 , TIME: 1:2:3\r\n");
    CDlgProcessingOptions dialog(settings, nullptr);
    std::vector<std::string> viewed;
    // Recording the path in place of opening the log lets the test see exactly which file would be
    // shown.
    dialog.SetLogViewer([&](const std::string& path) { viewed.push_back(path); });
    dialog.show();
    Click(dialog, "viewLogButton");
    EXPECT_EQ(viewed, std::vector<std::string>{TheApp().LogFile()});
    EXPECT_TRUE(alerts_.empty());
}

TEST_F(ProcessingOptionsDialogTest, ClearLogAsksFirstAndEmptiesTheLogOnYes) {
    constexpr const char* kQuestion =
        "This operation will clear current history log. Do you want to proceed?";
    CSearchSettings settings;
    CDlgProcessingOptions dialog(settings, nullptr);
    dialog.show();

    // With no file there is nothing to confirm: the user gets a plain message and not the
    // question.
    Click(dialog, "clearLogButton");
    EXPECT_EQ(alerts_, std::vector<std::string>{"Log file does not exist."});

    const std::string history =
        "1: LOG STARTED: 1/1/2026 , TIME: 1:2:3\r\n2: Processing document : /a.pdf\r\n";
    WriteLog(history);
    alerts_.clear();
    // The answer has to be set before the click, since the question is asked and answered within
    // it.
    confirmAnswer_ = false;
    Click(dialog, "clearLogButton");
    EXPECT_EQ(alerts_, std::vector<std::string>{kQuestion});
    std::ostringstream kept;
    kept << std::ifstream(TheApp().LogFile(), std::ios::binary).rdbuf();
    // The comparison covers the whole content, "\r\n" included, so a refused clearing may not even
    // rewrite the file differently.
    EXPECT_EQ(kept.str(), history);

    alerts_.clear();
    confirmAnswer_ = true;
    Click(dialog, "clearLogButton");
    EXPECT_EQ(alerts_, std::vector<std::string>{kQuestion});
    const std::vector<std::string> lines = Lines(TheApp().LogFile());
    // A cleared log is not an empty file: it holds a new start entry and a stop entry, numbered
    // again from 1. The rest of each line carries the time, so only its beginning is compared.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("1: LOG STARTED: ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("2: LOG STOPPED: ")) << lines[1];
    // No log was open before the click, so none may stay open after it.
    EXPECT_FALSE(IsLogOpen());
}

// Here clearing must restart the log without ending it. The entry for "/a.pdf" goes, a new start
// line takes its place, and no stop line follows, so the run can keep logging.
TEST_F(ProcessingOptionsDialogTest, ClearLogDuringALoggedRunKeepsTheLogOpen) {
    ASSERT_TRUE(StartProcessingLog(TheApp().LogFile(), true));
    LogEntry("Processing document", "/a.pdf");
    CSearchSettings settings;
    CDlgProcessingOptions dialog(settings, nullptr);
    dialog.show();
    confirmAnswer_ = true;
    Click(dialog, "clearLogButton");
    EXPECT_TRUE(IsLogOpen());
    // The file is read while the log is still open, so the start line must already have reached
    // the disk.
    const std::vector<std::string> lines = Lines(TheApp().LogFile());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("1: LOG STARTED: ")) << lines[0];
}

}  // namespace
}  // namespace lintel
