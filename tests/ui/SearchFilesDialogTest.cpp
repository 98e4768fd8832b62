// "Search PDF Files" played by a user: terms typed one per line become the
// block's rules, a term that does not compile is refused by name, search
// lists are saved and loaded, the catalogue's pattern goes in at the caret,
// and the window's placement is kept.
#include "plugin/ui/DlgSearchFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "plugin/host/HostCabinet.h"
#include "plugin/processing/BatchCommand.h"
#include "plugin/ui/DlgSelectReport.h"
#include "plugin/ui/ModuleDialogs.h"
#include "plugin/ui/Profile.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/ModalPlayer.h"
#include "tests/ui/WidgetDriving.h"

namespace lintel {
namespace {

using ui_test::Child;
using ui_test::Click;
using ui_test::ModalPlayer;

// Follows search terms from the keyboard into rules and back: text typed into the terms box is
// split into lines, checked, and stored in settings_.Rules when Next is clicked. Open() shows a
// new dialog on the fixture's settings_ and routes both file choosers to Answer(), which logs the
// question and returns answer_. The tests then compare the rules, reduced to their expressions by
// Expressions(), with what was typed or loaded. The last test reaches the same dialog through a
// batch command, whose parameters are kept in a cabinet instead of settings_.
std::vector<std::u16string> Expressions(const CSearchSettings& settings) {
    std::vector<std::u16string> expressions;
    for (const CTextSearchRule& rule : settings.Rules) {
        expressions.push_back(rule.RegExp);
    }
    return expressions;
}

class SearchFilesDialogTest : public ui_test::DialogTest {
protected:
    CDlgSearchFiles& Open() {
        dialog_ = std::make_unique<CDlgSearchFiles>(settings_, nullptr);
        // Save and load share one log, so asked_ holds their questions in the order they were
        // asked.
        dialog_->SetFileQuestions({
            .saveFile = [this](QWidget*, const CFileQuestion& question) { return Answer(question); },
            .openFile = [this](QWidget*, const CFileQuestion& question) { return Answer(question); },
        });
        dialog_->show();
        return *dialog_;
    }

    QPlainTextEdit& TermsBox() { return Child<QPlainTextEdit>(*dialog_, "termsEdit"); }

    // Types text key by key, a line break as the Return key.
    void Type(const QString& text) {
        TermsBox().setFocus();
        // Empty parts are kept by split: "a\n\nb" gives three lines and so two Return keys, and a
        // trailing break gives a last empty line whose Return is still pressed.
        const QStringList lines = text.split('\n');
        for (qsizetype line = 0; line < lines.size(); ++line) {
            if (line > 0) {
                QTest::keyClick(&TermsBox(), Qt::Key_Return);
            }
            QTest::keyClicks(&TermsBox(), lines[line]);
        }
    }

    QString Answer(const CFileQuestion& question) {
        asked_.push_back(question);
        return answer_;
    }

    // Gives a path in the test's own folder and creates nothing there, so a file exists only if a
    // test saved it.
    std::string Scratch(const char* name) const { return (folder_.path() / name).string(); }

    CSearchSettings settings_;
    // Comes after settings_, so the dialog is destroyed before the block it was opened on.
    std::unique_ptr<CDlgSearchFiles> dialog_;
    std::vector<CFileQuestion> asked_;
    QString answer_;
};

TEST_F(SearchFilesDialogTest, EachLineOfTheTermsBecomesARuleWithTheOptions) {
    struct Case {
        const char* typed;
        std::vector<std::u16string> rules;
    };
    const Case cases[] = {
        {"invoice\n\ntotal\n\n\nsum", {u"invoice", u"total", u"sum"}},
        // Leading spaces may be part of what is sought; trailing ones are dropped.
        {"first\n\n  second  ", {u"first", u"  second"}},
        {"\nonly\n", {u"only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Two blank rules stand in the block beforehand. The expected lists contain neither, so
        // the terms must replace the rules and not be added to them.
        settings_.Rules.assign(2, CTextSearchRule());
        Open();
        // The options are set on the dialog, not on the rules, so the checks below show that Next
        // copies them into every rule it makes.
        dialog_->SetOptions({.useRegExp = false, .matchCase = true, .wholeWords = true});
        Type(c.typed);
        Click(*dialog_, "nextButton");
        EXPECT_EQ(dialog_->result(), QDialog::Accepted);
        EXPECT_EQ(Expressions(settings_), c.rules);
        for (const CTextSearchRule& rule : settings_.Rules) {
            EXPECT_FALSE(rule.UseRegExp);
            EXPECT_TRUE(rule.MatchCase);
            EXPECT_TRUE(rule.WholeWords);
        }
    }
    EXPECT_TRUE(alerts_.empty());
}

TEST_F(SearchFilesDialogTest, TermsThatCannotBeSearchedAreRefusedAndTheDialogStays) {
    struct Case {
        const char* typed;
        bool useRegExp;
        std::string alert;
    };
    const Case cases[] = {
        {"", true, "Please enter at least one search term."},
        {"\n\n\n", true, "Please enter at least one search term."},
        {"invoice\n(total", true, "Invalid search pattern: (total"},
        // Checked as a pattern even while terms are literal text.
        {"*.pdf", false, "Invalid search pattern: *.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        alerts_.clear();
        // A known rule is put in first, so a refusal that had already cleared or changed the block
        // would show. It does not fill the terms box, or the case with nothing typed would not be
        // refused.
        settings_.Rules.assign(1, CTextSearchRule());
        settings_.Rules[0].RegExp = u"kept";
        Open();
        dialog_->SetOptions({.useRegExp = c.useRegExp});
        Type(c.typed);
        Click(*dialog_, "nextButton");
        // The alert names the line at fault and not the whole text: for "invoice" followed by
        // "(total" it is the second line.
        EXPECT_EQ(alerts_, std::vector<std::string>{c.alert});
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_EQ(Expressions(settings_), std::vector<std::u16string>{u"kept"}) << "the rules are left alone";
    }
    alerts_.clear();
    Open();
    // "a+b" compiles as a pattern, so it is accepted and stored just as typed.
    Type("a+b");
    Click(*dialog_, "nextButton");
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(Expressions(settings_), std::vector<std::u16string>{u"a+b"});
}

TEST_F(SearchFilesDialogTest, TheCataloguesPatternReplacesTheSelectionAndCanBeUndone) {
    Open();
    Type("total ");
    ui_test::ClickOpeningModal(*dialog_, "addPatternButton", [](QWidget& catalogue) {
        auto* tree = catalogue.findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        // The search is recursive because the entry may sit below a group, where a search of the
        // top level would miss it.
        const QList<QTreeWidgetItem*> letters =
            tree->findItems("Letters", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(letters.isEmpty());
        tree->setCurrentItem(letters.constFirst());
        Click(catalogue, "okButton");
    });
    // Nothing was selected and the caret stood after "total ", so the pattern "\w+" of the chosen
    // entry is put in at the end.
    EXPECT_EQ(dialog_->Terms(), "total \\w+");
    // One undo takes out the pattern and leaves the typed text. This needs the insertion to be an
    // edit of its own; replacing the box's whole text with setPlainText would lose the undo
    // history.
    TermsBox().undo();
    EXPECT_EQ(dialog_->Terms(), "total ");
}

TEST_F(SearchFilesDialogTest, SearchListsAreSavedFromTheTermsAndLoadedIntoThem) {
    Open();
    dialog_->SetOptions({.useRegExp = true, .matchCase = true});
    Type("x\ny");
    answer_ = QString::fromStdString(Scratch("list.search"));
    dialog_->findChild<QAction*>("saveListAction")->trigger();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].proposed, "Search List");
    EXPECT_EQ(asked_[0].defaultSuffix, "search");
    EXPECT_TRUE(alerts_.empty());

    // The block is reset and given three blank rules, so the two rules found after loading can
    // come only from the file.
    settings_ = CSearchSettings();
    settings_.Rules.assign(3, CTextSearchRule());
    Open();
    dialog_->SetOptions({.useRegExp = false});
    // answer_ still holds the path of the save, so the same list is read back.
    dialog_->findChild<QAction*>("loadListAction")->trigger();
    // Loading ends every term with a line break, so "x\ny" comes back with one more at the end.
    EXPECT_EQ(dialog_->Terms(), "x\ny\n");
    EXPECT_EQ(Expressions(settings_), (std::vector<std::u16string>{u"x", u"y"}));
    EXPECT_TRUE(settings_.Rules[0].MatchCase) << "the rules as the list kept them";
    // The list was saved with regular expressions on, yet the box stays off as set after opening.
    // A load changes the rules and the terms but not the options on screen.
    EXPECT_FALSE(dialog_->Options().useRegExp) << "the check boxes are not the list's";
    EXPECT_TRUE(alerts_.empty());
}

TEST_F(SearchFilesDialogTest, SearchListsThatCannotBeWrittenOrReadAreSaid) {
    Open();
    Type("x");
    // The folder does not exist, so the list cannot be written.
    answer_ = QString::fromStdString(Scratch("no-such-folder/list.search"));
    dialog_->findChild<QAction*>("saveListAction")->trigger();
    EXPECT_EQ(alerts_, std::vector<std::string>{"Error saving the search list to file."});

    alerts_.clear();
    answer_ = QString::fromStdString(Scratch("missing.search"));
    dialog_->findChild<QAction*>("loadListAction")->trigger();
    EXPECT_EQ(alerts_,
              std::vector<std::string>{"An error occured while trying to read settings from selected file."});
    EXPECT_EQ(dialog_->Terms(), "x") << "the terms are left as typed";

    alerts_.clear();
    // Emptied so that the last check counts only questions asked for the bad term. The terms are
    // checked before the file chooser opens.
    asked_.clear();
    Open();
    Type("(x");
    dialog_->findChild<QAction*>("saveListAction")->trigger();
    EXPECT_EQ(alerts_, std::vector<std::string>{"Invalid search pattern: (x"});
    EXPECT_TRUE(asked_.empty()) << "no file is asked for terms that cannot be searched";
}

TEST_F(SearchFilesDialogTest, SearchOptionsEditTheTemplateRuleOnlyOnOk) {
    CTextSearchRule start;
    // The box starts unchecked, so the one click below turns it on. The template should then say
    // true after OK and still false after Cancel.
    start.UseArea = false;
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Open();
        dialog_->SetRuleTemplate(start);
        ui_test::ClickOpeningModal(*dialog_, "optionsButton", [ok](QWidget& options) {
            Click(options, "useAreaCheck");
            ok ? ui_test::Ok(options) : ui_test::Cancel(options);
        });
        EXPECT_EQ(dialog_->RuleTemplate().UseArea, ok);
    }
}

TEST_F(SearchFilesDialogTest, ABatchCommandsProcessingOptionsKeepTheirFixedReport) {
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "menu");
        Open();
        dialog_->SetBatchMode(batch);
        bool appendEnabled = false;
        // Opening the options blocks in trigger() until they are closed, so the answer is queued
        // beforehand and runs inside the modal dialog's event loop.
        QTimer::singleShot(0, [&] {
            QWidget* options = QApplication::activeModalWidget();
            ASSERT_NE(options, nullptr);
            appendEnabled = ui_test::Enabled(*options, "appendCheck");
            // Has to be reached, as trigger() returns only when the options are closed. The state
            // is taken out through appendEnabled and checked afterwards.
            ui_test::Cancel(*options);
        });
        dialog_->findChild<QAction*>("processingOptionsAction")->trigger();
        // Appending is a choice for the menu command only; in batch mode the box is disabled.
        EXPECT_EQ(appendEnabled, !batch);
    }
}

TEST_F(SearchFilesDialogTest, TheWindowComesBackWhereItWasLeft) {
    Open();
    dialog_->resize(700, 500);
    dialog_->move(40, 60);
    // The placement is stored on Cancel as well, not just when a search is started.
    Click(*dialog_, "cancelButton");
    EXPECT_FALSE(CProfile().GetBytes("DlgSearchFiles", "WP").isEmpty());
    Open();
    // Only the size is compared, not the position set by move().
    EXPECT_EQ(dialog_->size(), QSize(700, 500));

    Type("invoice\ntotal \\d+");
    Screenshot(*dialog_, "SearchFiles");
}

// The batch command "Search Report" edits its parameters in the terms
// dialog and then the report file; its runs always append to one report.
TEST_F(SearchFilesDialogTest, SearchReportsSettingsAreTheTermsThenTheReportFile) {
    // The setting stays with the shared command object, so the end of the test removes it again.
    SearchPDFCommand().SetSettingsDialog(EditTermsOfBatchCommand);
    CSearchSettings block;
    block.RuleTemplate.MatchCase = true;
    block.RuleTemplate.UseRegExp = false;
    // Stored as off on purpose: the check at the end then shows that editing the settings turned
    // appending on.
    block.AppendReport = false;
    block.ReportFile.clear();
    ASSERT_TRUE(BuildRulesFromTerms(block, u"x\ny", false, true, false));
    const CCabinet params;
    ASSERT_TRUE(block.StoreToCabinet(params.Ref()));
    // Reads the cabinet anew each time, so the checks see what was stored and not the local block.
    const auto kept = [&params] {
        CSearchSettings settings;
        settings.LoadFromCabinet(params.Ref());
        return settings;
    };

    // The dialog is gone once ShowSettingsDialog returns, so its contents are noted here while it
    // is open and checked afterwards.
    QString shown;
    bool caseShown = false;
    {
        const ModalPlayer player({[&](QWidget& terms) {
            shown = Child<QPlainTextEdit>(terms, "termsEdit").toPlainText();
            caseShown =
                ui_test::Checked(terms, "matchCaseCheck") && !ui_test::Checked(terms, "useRegExpCheck");
            // Changed before the cancel, so that a cancel which stored the terms would be noticed.
            Child<QPlainTextEdit>(terms, "termsEdit").setPlainText("changed");
            Click(terms, "cancelButton");
        }});
        // Cancelling the terms makes the call return false, unlike the rules dialog of the other
        // batch command, which returns true on a cancel.
        EXPECT_FALSE(SearchPDFCommand().ShowSettingsDialog(params.Ref()));
    }
    EXPECT_EQ(shown, "x\ny\n");
    EXPECT_TRUE(caseShown) << "the options are the template rule's";
    EXPECT_EQ(Expressions(kept()), (std::vector<std::u16string>{u"x", u"y"})) << "a cancel keeps them";

    const std::string report = Scratch("runs.htm");
    {
        const ModalPlayer player(
            {[](QWidget& terms) {
                 Child<QPlainTextEdit>(terms, "termsEdit").setPlainText("total\ninvoice");
                 // Turns whole words on. Match case is not touched, so finding it set at the end
                 // shows that the dialog took it over from the template rule.
                 Click(terms, "wholeWordsCheck");
                 Click(terms, "nextButton");
             },
             [&report](QWidget& reportDialog) {
                 auto* chooser = qobject_cast<CDlgSelectReport*>(&reportDialog);
                 ASSERT_NE(chooser, nullptr);
                 // The chooser is replaced before Browse is clicked, so the click gets the
                 // prepared path at once and no real file dialog opens.
                 chooser->SetFileChooser(
                     [&report](QWidget*, const QString&) { return QString::fromStdString(report); });
                 Click(reportDialog, "browseButton");
                 ui_test::Ok(reportDialog);
             }});
        EXPECT_TRUE(SearchPDFCommand().ShowSettingsDialog(params.Ref()));
        // The titles prove the order: the report file is asked for only after the terms have been
        // accepted.
        EXPECT_EQ(player.titles(), (std::vector<std::string>{"Search PDF Files", "Select Report File"}));
    }
    const CSearchSettings edited = kept();
    EXPECT_EQ(Expressions(edited), (std::vector<std::u16string>{u"total", u"invoice"}));
    // The options chosen go into the template rule as well as into the rules made from the terms,
    // so the next edit starts with the same boxes checked.
    EXPECT_TRUE(edited.RuleTemplate.WholeWords && edited.RuleTemplate.MatchCase);
    EXPECT_TRUE(edited.Rules[0].WholeWords && edited.Rules[0].MatchCase && !edited.Rules[0].UseRegExp);
    EXPECT_TRUE(edited.AppendReport && edited.CreateReport);
    EXPECT_EQ(edited.ReportFile, report);
    SearchPDFCommand().SetSettingsDialog(nullptr);
}

}  // namespace
}  // namespace lintel
