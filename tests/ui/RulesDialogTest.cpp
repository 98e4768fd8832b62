// "Search and Copy PDF Files" played by a user: the rules list kept in step
// with the settings block through every list operation, the report
// settings, and the block saved, loaded and reset.
#include "plugin/ui/DlgSearchText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "plugin/host/HostServices.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/WidgetDriving.h"

namespace lintel {
namespace {

using ui_test::Child;

// Plays the rules dialog on a settings block that the fixture owns, so a test can compare the rows
// of the list with settings_ after each step. A test fills settings_ first and then calls Open(),
// which shows a new dialog on it. Buttons and fields are found by object name. The file choosers
// are replaced by functions that log the question in asked_ and return answer_, so answer_ has to
// be set before the click that asks. Messages and confirmation questions end up in alerts_, and
// confirmAnswer_ decides the reply to a confirmation.
CTextSearchRule Rule(const char16_t* expression) {
    CTextSearchRule rule;
    rule.RegExp = expression;
    return rule;
}

class RulesDialogTest : public ui_test::DialogTest {
protected:
    // A dialog on settings_, its file choosers answered by answer_.
    CDlgSearchText& Open() {
        // A second Open() in a test builds the new dialog before the assignment destroys the old
        // one. Both work on the same settings_, so the new dialog starts from what the old one
        // stored.
        dialog_ = std::make_unique<CDlgSearchText>(settings_, nullptr);
        // The choosers are replaced before the dialog is shown, so no click can bring up a real
        // file dialog that would wait for a user.
        dialog_->SetFileQuestions({
            .saveFile =
                [this](QWidget*, const CFileQuestion& question) {
                    asked_.push_back(question);
                    return answer_;
                },
            .openFile =
                [this](QWidget*, const CFileQuestion& question) {
                    asked_.push_back(question);
                    return answer_;
                },
        });
        dialog_->show();
        return *dialog_;
    }

    QTreeWidget& List() { return Child<QTreeWidget>(*dialog_, "rulesList"); }
    QString Cell(int row, int column) { return List().topLevelItem(row)->text(column); }
    int Selected() {
        // Asks for the selected items and not for the current one: clearSelection() leaves the
        // current item in place, and only the selection shows that no row is chosen. The result is
        // then -1.
        const QList<QTreeWidgetItem*> items = List().selectedItems();
        return items.isEmpty() ? -1 : List().indexOfTopLevelItem(items.constFirst());
    }
    void Select(int row) { List().setCurrentItem(List().topLevelItem(row)); }
    void Click(const char* name) { ui_test::Click(*dialog_, name); }
    bool Enabled(const char* name) { return ui_test::Enabled(*dialog_, name); }
    // Gives the rules in block order, so one comparison covers both which rules are there and how
    // they are sorted.
    std::vector<std::u16string> Expressions() const {
        std::vector<std::u16string> expressions;
        for (const CTextSearchRule& rule : settings_.Rules) {
            expressions.push_back(rule.RegExp);
        }
        return expressions;
    }
    // Types text over the first column of row, as renaming in the list does.
    void Rename(int row, const QString& text) {
        // Between two edits a user's event loop runs: the editor closed
        // before is gone only then.
        QApplication::processEvents();
        // processEvents() alone does not deliver deferred deletions here, so they are sent
        // explicitly. Otherwise findChild below could return the closed editor of the previous
        // renaming and the keys would go to the wrong widget.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Select(row);
        List().setFocus();
        // F2 opens the in-place editor on the current row, which is why the row is selected and
        // the list focused first.
        QTest::keyClick(&List(), Qt::Key_F2);
        auto* editor = List().findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // With the old text selected, the first key typed replaces it instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The list takes the text once the key is handled.
        QApplication::processEvents();
    }

    CSearchSettings settings_;
    // Declared after settings_, so it is destroyed first and the block it works on is still there
    // at that moment.
    std::unique_ptr<CDlgSearchText> dialog_;
    QString answer_;
    std::vector<CFileQuestion> asked_;
};

TEST_F(RulesDialogTest, AnEmptyListLeavesOnlyAddingAndTheFilesOpen) {
    settings_.ReportFile.clear();
    CDlgSearchText& dialog = Open();
    EXPECT_EQ(dialog.windowTitle(), "Search and Copy PDF Files");
    for (const char* name : {"nextButton", "findNextButton", "deleteAllButton", "deleteButton", "editButton",
                             "moveUpButton", "moveDownButton", "sortAscendingButton"}) {
        EXPECT_FALSE(Enabled(name)) << name;
    }
    EXPECT_TRUE(Enabled("addRuleButton"));
    // Only the end of the path is compared, because the documents folder differs between machines
    // and users.
    EXPECT_TRUE(Child<QLineEdit>(dialog, "reportEdit").text().endsWith("/Lintel Search Report.html"))
        << "a report in the documents folder is proposed";
    // Open() has shown the dialog, so a button that is not visible was hidden on purpose and is
    // not merely waiting for its window.
    EXPECT_FALSE(Child<QPushButton>(dialog, "exportButton").isVisible());
    EXPECT_FALSE(Child<QPushButton>(dialog, "importButton").isVisible());
    // Next is disabled with an empty list, so accept() is called directly to reach the check the
    // dialog makes itself.
    dialog.accept();
    EXPECT_EQ(alerts_, std::vector<std::string>{"Please enter at least one search term."});
    EXPECT_TRUE(dialog.isVisible()) << "stays open";
}

TEST_F(RulesDialogTest, EachRuleIsARowOfSixColumns) {
    CTextSearchRule area = Rule(u"total\\s+\\d+");
    area.UseArea = true;
    // The area column shows these as "72.0, 540.0, 720.0, 72.0": one decimal each, with 540 and
    // 720 in the middle. That is not the order of the fields here.
    area.Area = {.left = HostDoubleToFixed(72),
                 .top = HostDoubleToFixed(72),
                 .right = HostDoubleToFixed(540),
                 .bottom = HostDoubleToFixed(720)};
    area.Description = u"Totals";
    // A script and a folder are given, but ExecuteCode and CopyFile are not switched on for this
    // rule. Its last two columns are therefore expected empty, while the second rule, with both
    // switched on, shows them.
    area.ActionCode = u"app.alert(1);";
    area.CopyFolder = u"/srv/out";
    CTextSearchRule actions = Rule(u"invoice");
    actions.ExecuteCode = true;
    actions.ActionCode = u"console.println(path);";
    actions.CopyFile = true;
    actions.CopyFolder = u"/srv/invoices";
    settings_.Rules = {area, actions};
    Open();
    ASSERT_EQ(List().topLevelItemCount(), 2);
    const QStringList first = {
        "total\\s+\\d+", "Process All Pages", "72.0, 540.0, 720.0, 72.0", "Totals", "", ""};
    const QStringList second = {"invoice", "Process All Pages",      "Whole page",
                                "",        "console.println(path);", "/srv/invoices"};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(Cell(0, column), first[column]) << column;
        EXPECT_EQ(Cell(1, column), second[column]) << column;
    }
    // Opening selects the first row without any click.
    EXPECT_EQ(Selected(), 0);
    Screenshot(*dialog_, "SearchAndCopy");
}

TEST_F(RulesDialogTest, TheButtonsFollowTheRulesAndTheSelection) {
    // Enabled: edit, delete, sort, move down (a selection); move up (not the
    // first row); find, Next, delete all (any rule).
    const struct {
        const char* what;
        int rules;
        // The row to select, or -1 to clear the selection.
        int selected;
        bool selection;
        bool up;
        bool any;
    } cases[] = {
        {"no rules", 0, -1, false, false, false},
        {"one rule, selected", 1, 0, true, false, true},
        {"one rule, none selected", 1, -1, false, false, true},
        {"several, the first selected", 3, 0, true, false, true},
        {"several, the last selected", 3, 2, true, true, true},
        {"several, one between", 3, 1, true, true, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Identical rules are enough, since the buttons depend on how many there are and which row
        // is selected, not on their text.
        settings_.Rules.assign(static_cast<std::size_t>(test.rules), Rule(u"rule"));
        Open();
        if (test.selected >= 0) {
            Select(test.selected);
        } else {
            // Needed because opening a dialog that has rules selects the first of them.
            List().clearSelection();
        }
        for (const char* name : {"editButton", "deleteButton", "sortAscendingButton", "sortDescendingButton",
                                 "moveDownButton"}) {
            // Move down belongs to this group even on the last row: with 3 rules and row 2
            // selected it is expected enabled. Move up is stricter and is checked by itself.
            EXPECT_EQ(Enabled(name), test.selection) << name;
        }
        EXPECT_EQ(Enabled("moveUpButton"), test.up);
        for (const char* name : {"findNextButton", "nextButton", "deleteAllButton"}) {
            EXPECT_EQ(Enabled(name), test.any) << name;
        }
    }
}

TEST_F(RulesDialogTest, MovingSortingAndDeletingKeepTheListAndTheBlockInStep) {
    settings_.Rules = {Rule(u"doc10"), Rule(u"Doc2"), Rule(u"alpha")};
    Open();
    Select(0);
    EXPECT_FALSE(Enabled("moveUpButton"));
    Click("moveDownButton");
    EXPECT_EQ(Expressions(), (std::vector<std::u16string>{u"Doc2", u"doc10", u"alpha"}));
    // The selection travels with the moved rule: "doc10" goes from row 0 to row 1 and stays
    // selected, so the next click moves the same rule back.
    EXPECT_EQ(Selected(), 1);
    Click("moveUpButton");
    EXPECT_EQ(Expressions(), (std::vector<std::u16string>{u"doc10", u"Doc2", u"alpha"}));
    EXPECT_EQ(Selected(), 0);

    Click("sortAscendingButton");
    // Letter case is ignored too. By character codes "Doc2" would come before "alpha", and "doc10"
    // before "doc2"; here 2 sorts before 10.
    EXPECT_EQ(Expressions(), (std::vector<std::u16string>{u"alpha", u"Doc2", u"doc10"})) << "digits by value";
    Click("sortDescendingButton");
    EXPECT_EQ(Expressions(), (std::vector<std::u16string>{u"doc10", u"Doc2", u"alpha"}));
    EXPECT_EQ(Cell(0, 0), "doc10");

    Select(2);
    // The button is enabled on the last row, so the click does reach the dialog, which has to
    // leave the order alone.
    Click("moveDownButton");
    EXPECT_EQ(Expressions(), (std::vector<std::u16string>{u"doc10", u"Doc2", u"alpha"}))
        << "the last row stays";
    Click("deleteButton");
    EXPECT_EQ(Expressions(), (std::vector<std::u16string>{u"doc10", u"Doc2"}));
    // Row 2 of 3 was deleted, so the selection falls back to row 1.
    EXPECT_EQ(Selected(), 1) << "the new last row";

    List().clearSelection();
    // Without a selection the button is disabled and a click would do nothing. Enabling it by hand
    // reaches the dialog's own check for a missing selection.
    dialog_->findChild<QToolButton*>("deleteButton")->setEnabled(true);
    Click("deleteButton");
    EXPECT_EQ(alerts_, std::vector<std::string>{"Please select a search item from the list."});

    confirmAnswer_ = false;
    Click("deleteAllButton");
    EXPECT_EQ(settings_.Rules.size(), 2u) << "answered no";
    confirmAnswer_ = true;
    Click("deleteAllButton");
    EXPECT_TRUE(settings_.Rules.empty());
    EXPECT_EQ(List().topLevelItemCount(), 0);
    EXPECT_FALSE(Enabled("nextButton"));
}

TEST_F(RulesDialogTest, RenamingInTheListStoresTheTextAsTyped) {
    settings_.Rules = {Rule(u"first"), Rule(u"second")};
    Open();
    // Text made only of spaces is refused, and both the row and the rule keep "second".
    Rename(1, "   ");
    EXPECT_EQ(settings_.Rules[1].RegExp, u"second") << "only spaces change nothing";
    EXPECT_EQ(Cell(1, 0), "second");
    // Spaces around real text are kept, as they can be part of an expression.
    Rename(0, " abc ");
    EXPECT_EQ(settings_.Rules[0].RegExp, u" abc ");
    EXPECT_EQ(Cell(0, 0), " abc ");
    EXPECT_TRUE(dialog_->isVisible()) << "Enter ends the renaming, not the dialog";
}

TEST_F(RulesDialogTest, FindWrapsAroundFromTheSelectedRow) {
    settings_.Rules = {Rule(u"Invoice number"), Rule(u"total"), Rule(u"INVOICE date")};
    Open();
    Select(0);
    QTest::keyClicks(&Child<QLineEdit>(*dialog_, "findEdit"), "invoice");
    // The search begins below the selected row 0: row 1, "total", does not match and row 2,
    // "INVOICE date", does. The next click starts after row 2 and comes round to row 0.
    Click("findNextButton");
    EXPECT_EQ(Selected(), 2) << "after the selection, in any letter case";
    Click("findNextButton");
    EXPECT_EQ(Selected(), 0) << "round from the top";

    Child<QLineEdit>(*dialog_, "findEdit").setText("total");
    Select(1);
    Click("findNextButton");
    // The round ends with the row it started from, so a rule that is the sole match is found again
    // and no alert comes up.
    EXPECT_EQ(Selected(), 1) << "the only match is the selected rule itself";
    EXPECT_TRUE(alerts_.empty());

    Child<QLineEdit>(*dialog_, "findEdit").setText("zebra");
    Click("findNextButton");
    EXPECT_EQ(alerts_, std::vector<std::string>{"No match is found."});

    // Only row 2 contains "date", so the selection shows whether Enter started the search.
    Child<QLineEdit>(*dialog_, "findEdit").setText("date");
    QTest::keyClick(&Child<QLineEdit>(*dialog_, "findEdit"), Qt::Key_Return);
    EXPECT_EQ(Selected(), 2) << "Enter in the find field finds";
    EXPECT_TRUE(dialog_->isVisible());
}

TEST_F(RulesDialogTest, TheReportSettingsAreWrittenBackByEitherButton) {
    settings_.Rules = {Rule(u"invoice")};
    settings_.CreateReport = true;
    settings_.ReportFile = "/tmp/report.htm";
    Open();
    EXPECT_TRUE(Enabled("reportEdit"));
    Click("createReportCheck");
    EXPECT_FALSE(Enabled("reportEdit"));
    EXPECT_FALSE(Enabled("browseButton"));
    Click("cancelButton");
    EXPECT_FALSE(settings_.CreateReport) << "Cancel stores the report settings too";
    EXPECT_EQ(settings_.Rules.size(), 1u);

    // The first dialog stored the unchecked box in the block, so it is switched on again to make
    // the report field and Browse usable.
    settings_.CreateReport = true;
    Open();
    answer_ = "/srv/reports/monthly.htm";
    Click("browseButton");
    ASSERT_EQ(asked_.size(), 1u);
    // The chooser starts from the path now in the field, which the first dialog left unchanged.
    EXPECT_EQ(asked_[0].proposed, "/tmp/report.htm");
    EXPECT_EQ(asked_[0].filter, "Search Report (*.htm)");
    EXPECT_EQ(Child<QLineEdit>(*dialog_, "reportEdit").text(), "/srv/reports/monthly.htm");
    Click("nextButton");
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_EQ(settings_.ReportFile, "/srv/reports/monthly.htm");
    EXPECT_TRUE(settings_.CreateReport);
}

TEST_F(RulesDialogTest, SettingsFilesAreSavedLoadedAndResetWithTheirMessages) {
    settings_.Rules = {Rule(u"invoice"), Rule(u"total")};
    Open();
    const std::string saved = (folder_.path() / "rules.pdfsearch").string();
    answer_ = QString::fromStdString(saved);
    Click("saveButton");
    // A save that works says nothing.
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(asked_.back().defaultSuffix, "pdfsearch");

    // The folder "missing" is never created, so writing there fails.
    answer_ = QString::fromStdString((folder_.path() / "missing" / "rules.pdfsearch").string());
    Click("saveButton");
    EXPECT_EQ(alerts_, std::vector<std::string>{"Error saving file to disk."})
        << "a file that cannot be written";
    alerts_.clear();

    confirmAnswer_ = true;
    Click("resetButton");
    // The confirmation question is recorded in alerts_ like a message, so the list is cleared
    // before and after this step.
    EXPECT_EQ(
        alerts_,
        std::vector<std::string>{
            "This operation will reset all currently loaded rules and options?\nDo you want to proceed?"});
    alerts_.clear();
    EXPECT_TRUE(settings_.Rules.empty());
    EXPECT_FALSE(settings_.ShowIntroduction);
    EXPECT_EQ(List().topLevelItemCount(), 0);

    // The file was saved before the reset, so both rules come back from disk although the block
    // was emptied in between.
    answer_ = QString::fromStdString(saved);
    Click("loadButton");
    EXPECT_EQ(Expressions(), (std::vector<std::u16string>{u"invoice", u"total"}));
    EXPECT_EQ(List().topLevelItemCount(), 2);

    answer_ = QString::fromStdString((folder_.path() / "nothing-here.pdfsearch").string());
    Click("loadButton");
    EXPECT_EQ(alerts_,
              std::vector<std::string>{"An error occured while trying to read settings from selected file."});
    // A load that fails must not empty or half fill the block: the 2 rules loaded just before are
    // still listed.
    EXPECT_EQ(List().topLevelItemCount(), 2) << "the block as it was";

    answer_.clear();
    const std::size_t asked = asked_.size();
    Click("saveButton");
    EXPECT_EQ(asked_.size(), asked + 1);
    // This is the name from the save that failed, so a name is remembered whether or not writing
    // worked. The two loads since then used other names and did not change it.
    EXPECT_EQ(asked_.back().proposed,
              QString::fromStdString((folder_.path() / "missing" / "rules.pdfsearch").string()))
        << "the last name chosen is proposed again";
}

}  // namespace
}  // namespace lintel
