// "Text Search Rule" played by a user: a rule shown, typed over, checked on
// OK, its search options edited in their own dialog, pattern pieces taken
// from the catalogue, and the copy folder chosen, typed and checked.
#include "plugin/ui/DlgTextSearchWithRule.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plugin/host/HostServices.h"
#include "plugin/ui/HyperLink.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/RuleDialogDriver.h"
#include "tests/ui/UrlCatcher.h"

namespace lintel {
namespace {

using ui_test::Checked;
using ui_test::Child;
using ui_test::Click;
using ui_test::ClickOpeningModal;
using ui_test::Enabled;
using ui_test::Retype;
using ui_test::Text;

// Drives the rule dialog through its named child widgets as a user would, and compares what it
// shows and what it hands back. A test builds a CTextSearchRule, opens the dialog on it, clicks
// and types, then reads the labels, the messages gathered in alerts_, the dialog's result and
// dialog.Rule(). That rule stays as it was given until OK is accepted, so it is read both before
// and after closing. Nested dialogs are played by callbacks that must close them before the outer
// click returns.
constexpr const char* kInvalidExpression =
    "Invalid search expression specified. Please check expression syntax.";
// Both messages are compared whole with what lands in alerts_, so a change of wording in the
// dialog needs the same change here.
constexpr const char* kMissingFolder = "Copy-to folder does not exist. Please select a different folder.";

QString Label(QWidget& dialog, const char* name) {
    return Child<QLabel>(dialog, name).text();
}

// A click toggles, so the box is clicked only when its state differs. Callers can therefore ask
// for a state without knowing which one the rule opened the dialog with.
void SetChecked(QWidget& dialog, const char* name, bool checked) {
    if (Checked(dialog, name) != checked) {
        Click(dialog, name);
    }
}

// Opens the catalogue with "Add Search Item..." and takes the item titled title.
void AddSearchItem(QWidget& dialog, const QString& title) {
    // The click does not return while the catalogue is open: its modal event loop runs inside the
    // click, and the callback runs from a timer in that loop. The callback therefore has to end by
    // closing the catalogue, here with OK.
    ClickOpeningModal(dialog, "addSearchItemButton", [&](QWidget& catalogue) {
        auto& tree = Child<QTreeWidget>(catalogue, "itemTree");
        const QList<QTreeWidgetItem*> found = tree.findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        // The search goes through all levels of the tree, so a title used in two groups would give
        // two matches and leave open which one the test means.
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        // An item in a collapsed group has no visible rectangle to click, so its group is opened
        // first and the item is then scrolled into view. Titles must name items inside a group,
        // since a top-level item has no parent.
        found.front()->parent()->setExpanded(true);
        tree.scrollToItem(found.front());
        // visualItemRect answers in the viewport's coordinates, which is why the click goes to the
        // viewport and not to the tree itself.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(found.front()).center());
        Click(catalogue, "okButton");
    });
}

// For the search options dialog, whose OK and Cancel are standard buttons of a button box. The
// catalogue and the font dialog have buttons with names of their own and are closed with Click.
void ClickOptionsButton(QWidget& options, QDialogButtonBox::StandardButton which) {
    QTest::mouseClick(Child<QDialogButtonBox>(options, "buttonBox").button(which), Qt::LeftButton);
}

// Sets $HOME while it lives.
class HomeFolder {
public:
    explicit HomeFolder(const std::string& home) {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid once the variable is changed.
        if (const char* before = std::getenv("HOME")) {
            before_ = before;
        }
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeFolder() {
        // A HOME that was not set is removed again rather than set to an empty string, which
        // programs could tell apart.
        if (before_) {
            ::setenv("HOME", before_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    // A copy would put the old value back a second time, possibly while another holder still needs
    // its own folder.
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

private:
    // Empty when HOME was not set at all; a HOME set to the empty string is held as an empty
    // string.
    std::optional<std::string> before_;
};

class TextSearchRuleDialogTest : public ui_test::DialogTest {
protected:
    // Makes "out", the folder that passes the copy check. The tests count on "missing" not being
    // there, so nothing should create it.
    void SetUp() override {
        DialogTest::SetUp();
        std::filesystem::create_directory(folder_.path() / "out");
    }

    // Has no slash at its end, so tests append "/out" for what is typed and "/out/" for what the
    // dialog should make of it.
    QString Root() const { return QString::fromStdString(folder_.path().string()); }

    // A rule with a value for nearly every control. The script is filled in while ExecuteCode is
    // left at its default, so the test can see a script that is shown but disabled. UseArea is
    // left alone too, which gives the whole-page label. The blank at the end of the expression
    // shows whether the dialog trims it.
    static CTextSearchRule FilledRule() {
        CTextSearchRule rule;
        rule.UseRegExp = false;
        rule.MatchCase = true;
        rule.StopSearchOnMatch = true;
        rule.RegExp = u"Invoice No. ";
        rule.Description = u"Invoices of the year";
        rule.ActionCode = u"app.alert(this.path);\nthis.info.Subject = 'invoice';";
        rule.CopyFile = true;
        rule.CopyFolder = u"/srv/invoices/";
        rule.Prefix = u"2020-";
        rule.Suffix = u"-copy";
        rule.FontFilter.MatchFontName = true;
        rule.FontFilter.FontName = "Times";
        rule.PageRange.PageSelection = kPagesFromFirstToLast;
        rule.PageRange.FirstPageExpression = "3";
        rule.PageRange.LastPageExpression = "last";
        return rule;
    }
};

TEST_F(TextSearchRuleDialogTest, OpensOnTheRuleWithTheActionBoxesEnabledByTheirCheckboxes) {
    CDlgTextSearchWithRule dialog(FilledRule(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Text Search Rule");
    EXPECT_FALSE(Checked(dialog, "useRegExpCheck"));
    EXPECT_TRUE(Checked(dialog, "matchCaseCheck"));
    EXPECT_FALSE(Checked(dialog, "wholeWordsCheck"));
    EXPECT_TRUE(Checked(dialog, "stopSearchCheck"));
    EXPECT_FALSE(Checked(dialog, "executeCodeCheck"));
    EXPECT_TRUE(Checked(dialog, "copyFileCheck"));
    EXPECT_EQ(Text(dialog, "findEdit"), "Invoice No. ");
    EXPECT_EQ(Text(dialog, "descriptionEdit"), "Invoices of the year");
    EXPECT_EQ(Child<QPlainTextEdit>(dialog, "actionCodeEdit").toPlainText(),
              "app.alert(this.path);\nthis.info.Subject = 'invoice';");
    EXPECT_EQ(Text(dialog, "folderEdit"), "/srv/invoices/");
    EXPECT_EQ(Text(dialog, "prefixEdit"), "2020-");
    EXPECT_EQ(Text(dialog, "suffixEdit"), "-copy");
    // Built from the two page expressions of the rule: "3" and "last" give "3 to last".
    EXPECT_EQ(Label(dialog, "pageRangeLabel"), "Process Pages: 3 to last");
    EXPECT_EQ(Label(dialog, "areaLabel"), "Search Whole Page For Text");
    EXPECT_EQ(Label(dialog, "fontFilterLabel"), "Font: Times");
    EXPECT_EQ(Label(dialog, "spareLabel"), "");
    // The link shows one text and carries another, the help topic it opens, so both are checked.
    auto& link = Child<CHyperLink>(dialog, "scriptingLink");
    EXPECT_EQ(link.text(), "What is scripting for?");
    EXPECT_EQ(link.LinkText(), "SearchActionScript.htm");
    EXPECT_EQ(link.toolTip(), "Learn more about using JavaScript actions with search results...");
    // The script box settles its scroll bars once its size is known.
    dialog.show();
    // The screenshot needs a window that is really laid out, so the test waits for it to be
    // exposed and then lets the pending events run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    Screenshot(dialog, "TextSearchRule");

    // Checks the whole enabling state after each step, so a checkbox that disturbs the wrong group
    // is noticed too. The message says after which click it failed.
    const auto expectEnabling = [&](bool code, bool copy, const char* when) {
        EXPECT_EQ(Enabled(dialog, "actionCodeEdit"), code) << when;
        for (const char* name : {"folderEdit", "prefixEdit", "suffixEdit"}) {
            EXPECT_EQ(Enabled(dialog, name), copy) << name << " " << when;
        }
        // The browse button does not follow the copy checkbox: it stays enabled even while the
        // folder line beside it is disabled.
        EXPECT_TRUE(Enabled(dialog, "browseButton")) << when;
    };
    // One checkbox changes per step. The pair for script and copy goes from off/on to on/on, then
    // on/off, stays there when the regular expression box is clicked, and ends at off/off.
    expectEnabling(false, true, "on opening");
    Click(dialog, "executeCodeCheck");
    expectEnabling(true, true, "script on");
    Click(dialog, "copyFileCheck");
    expectEnabling(true, false, "copy off");
    Click(dialog, "useRegExpCheck");
    expectEnabling(true, false, "regular expressions switched");
    Click(dialog, "executeCodeCheck");
    expectEnabling(false, false, "script off");
}

// The default rule opens with regular expressions on and the other boxes off, so one click turns
// each of the others on. UseRegExp is not clicked and must still come back true.
TEST_F(TextSearchRuleDialogTest, OkStoresTheTextsAsTypedAndKeepsWhatTheDialogDoesNotShow) {
    CTextSearchRule given;
    // Three settings that no control in this test edits. They get recognisable values so that a
    // dialog building a new rule on OK, instead of changing the given one, would lose them and
    // fail.
    given.Format = u"\\1";
    given.UserData = 7;
    given.CountLineEnds = true;
    CDlgTextSearchWithRule dialog(given, nullptr);
    dialog.show();

    // The blanks at both ends belong to the expression and must survive. The description, prefix
    // and second script line carry outer blanks for the same reason.
    Retype(dialog, "findEdit", R"( Total: (\d+) )");
    Retype(dialog, "descriptionEdit", "  totals  ");
    Click(dialog, "matchCaseCheck");
    Click(dialog, "wholeWordsCheck");
    Click(dialog, "stopSearchCheck");
    Click(dialog, "executeCodeCheck");
    ui_test::TypeScript(dialog, {"var n = this.numPages;", "  console.println(n);"});
    // The copy box goes on before the typing, since the folder, prefix and suffix lines are
    // disabled while it is off and would take no keys.
    Click(dialog, "copyFileCheck");
    Retype(dialog, "folderEdit", Root() + "/out");
    Retype(dialog, "prefixEdit", " a ");
    Retype(dialog, "suffixEdit", "b");
    Click(dialog, "okButton");

    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const CTextSearchRule& rule = dialog.Rule();
    EXPECT_EQ(rule.RegExp, u" Total: (\\d+) ");
    EXPECT_EQ(rule.Description, u"  totals  ");
    EXPECT_TRUE(rule.UseRegExp);
    EXPECT_TRUE(rule.MatchCase);
    EXPECT_TRUE(rule.WholeWords);
    EXPECT_TRUE(rule.StopSearchOnMatch);
    EXPECT_TRUE(rule.ExecuteCode);
    EXPECT_EQ(rule.ActionCode, u"var n = this.numPages;\n  console.println(n);");
    EXPECT_TRUE(rule.CopyFile);
    // The folder is the one text that does not come back as typed: "/out" gains a closing slash
    // and becomes "/out/".
    EXPECT_EQ(QString::fromStdU16String(rule.CopyFolder), Root() + "/out/");
    EXPECT_EQ(rule.Prefix, u" a ");
    EXPECT_EQ(rule.Suffix, u"b");
    EXPECT_EQ(rule.Format, u"\\1");
    EXPECT_EQ(rule.UserData, 7);
    EXPECT_TRUE(rule.CountLineEnds);
}

TEST_F(TextSearchRuleDialogTest, OkChecksTheExpressionOnlyAsARegularExpression) {
    // Pairs the same text as a pattern and as plain text: "x[i" has an unclosed bracket and is
    // refused as a pattern, yet accepted when searched literally. In "a{2,1}" the lower bound is
    // above the upper one, so it fails although its brackets match.
    const struct {
        QString expression;
        bool useRegExp;
        bool wholeWords;
        bool accepted;
    } cases[] = {
        // Patterns that do not compile.
        {"x[i", true, false, false},
        {"(", true, true, false},
        {"a{2,1}", true, false, false},
        // The same texts searched as they stand.
        {"x[i", false, false, true},
        {"(", false, true, true},
        // Nothing to search for is no error; whole words wrap an alternation as a whole.
        {"", true, false, true},
        {"a|b", true, true, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.expression.toStdString() + (test.useRegExp ? " as a pattern" : " as text"));
        // The messages pile up in the fixture, so those of the previous case must go before this
        // one expects none or exactly one.
        alerts_.clear();
        CTextSearchRule given;
        // A value that none of the cases types, so a refused OK that had already written into the
        // rule would show.
        given.RegExp = u"before";
        CDlgTextSearchWithRule dialog(given, nullptr);
        dialog.show();
        Retype(dialog, "findEdit", test.expression);
        SetChecked(dialog, "useRegExpCheck", test.useRegExp);
        SetChecked(dialog, "wholeWordsCheck", test.wholeWords);
        Click(dialog, "okButton");
        if (test.accepted) {
            EXPECT_TRUE(alerts_.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(QString::fromStdU16String(dialog.Rule().RegExp), test.expression);
            EXPECT_EQ(dialog.Rule().UseRegExp, test.useRegExp);
        } else {
            EXPECT_EQ(alerts_, std::vector<std::string>{kInvalidExpression});
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
            // A dialog that was never closed also reports a result, the one that equals Rejected,
            // so visibility is checked as well to tell an open dialog from a cancelled one.
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.Rule().RegExp, u"before");
            EXPECT_EQ(Text(dialog, "findEdit"), test.expression) << "what was typed stays to be put right";
        }
    }
}

TEST_F(TextSearchRuleDialogTest, CatalogueItemsAreAppendedWithoutTouchingTheOptions) {
    CTextSearchRule given;
    given.UseRegExp = false;
    CDlgTextSearchWithRule dialog(given, nullptr);
    dialog.show();
    Retype(dialog, "findEdit", "No. ");
    AddSearchItem(dialog, "Two Digits");
    // Taking the same item twice shows that each one is added behind what is there: "No. " becomes
    // "No. \d{2}" and then "No. \d{2}\d{2}".
    AddSearchItem(dialog, "Two Digits");
    EXPECT_EQ(Text(dialog, "findEdit"), R"(No. \d{2}\d{2})");
    // The pieces are regular expressions, but taking one does not switch the box on; the user's
    // choice stays off.
    EXPECT_FALSE(Checked(dialog, "useRegExpCheck"));

    ClickOpeningModal(dialog, "addSearchItemButton",
                      [](QWidget& catalogue) { Click(catalogue, "cancelButton"); });
    EXPECT_EQ(Text(dialog, "findEdit"), R"(No. \d{2}\d{2})");
}

TEST_F(TextSearchRuleDialogTest, SearchOptionsComeBackFromTheirDialogOnlyOnItsOk) {
    CTextSearchRule given;
    // An area is given while UseArea stays off, so the label speaks of the whole page although the
    // numbers are there. They must be kept for when the area is switched on.
    given.Area = {.left = HostDoubleToFixed(72),
                  .top = HostDoubleToFixed(72),
                  .right = HostDoubleToFixed(540),
                  .bottom = HostDoubleToFixed(720)};
    CDlgTextSearchWithRule dialog(given, nullptr);
    dialog.show();
    ASSERT_EQ(Label(dialog, "areaLabel"), "Search Whole Page For Text");
    ASSERT_EQ(Label(dialog, "fontFilterLabel"), "");

    ClickOpeningModal(dialog, "editOptionsButton", [](QWidget& options) {
        EXPECT_EQ(options.windowTitle(), "Search Options");
        // Ticked and then cancelled. The next opening finds the box off again, which shows that
        // the cancelled tick was not carried over.
        Click(options, "useAreaCheck");
        ClickOptionsButton(options, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(Label(dialog, "areaLabel"), "Search Whole Page For Text");

    ClickOpeningModal(dialog, "editOptionsButton", [](QWidget& options) {
        EXPECT_FALSE(Checked(options, "useAreaCheck"));
        Click(options, "useAreaCheck");
        // A third dialog on top of the second. The helper plays whichever modal window is active,
        // so the font dialog must be closed before the options dialog gets its OK.
        ClickOpeningModal(options, "fontFilterButton", [](QWidget& font) {
            Click(font, "nameCheck");
            QTest::keyClicks(&Child<QLineEdit>(font, "nameEdit"), "Times");
            Click(font, "okButton");
        });
        ClickOptionsButton(options, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(Label(dialog, "areaLabel").startsWith("Left: ")) << Label(dialog, "areaLabel").toStdString();
    EXPECT_EQ(Label(dialog, "fontFilterLabel"), "Font: Times");
    EXPECT_EQ(Label(dialog, "pageRangeLabel"), "Process All Pages");

    // The search options dialog opens on what the last one gave back.
    ClickOpeningModal(dialog, "editOptionsButton", [](QWidget& options) {
        EXPECT_TRUE(Checked(options, "useAreaCheck"));
        ClickOptionsButton(options, QDialogButtonBox::Cancel);
    });

    Click(dialog, "okButton");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Rule().UseArea);
    // The area went through the options dialog twice, once with OK, and its right edge must still
    // be exactly the fixed-point value given, with nothing lost to rounding.
    EXPECT_EQ(dialog.Rule().Area.right, given.Area.right);
    EXPECT_TRUE(dialog.Rule().FontFilter.MatchFontName);
    EXPECT_EQ(dialog.Rule().FontFilter.FontName, "Times");
}

TEST_F(TextSearchRuleDialogTest, CancelDropsSearchOptionsEditedOnTheWay) {
    CTextSearchRule given;
    given.Description = u"kept";
    CDlgTextSearchWithRule dialog(given, nullptr);
    dialog.show();
    ClickOpeningModal(dialog, "editOptionsButton", [](QWidget& options) {
        ClickOpeningModal(options, "fontFilterButton", [](QWidget& font) {
            Click(font, "nameCheck");
            QTest::keyClicks(&Child<QLineEdit>(font, "nameEdit"), "Arial");
            Click(font, "okButton");
        });
        ClickOptionsButton(options, QDialogButtonBox::Ok);
    });
    // Shows that the edit really reached the dialog. Without it, the unchanged rule at the end
    // could simply mean that nothing had been edited.
    ASSERT_EQ(Label(dialog, "fontFilterLabel"), "Font: Arial");
    Retype(dialog, "descriptionEdit", "changed");
    Click(dialog, "cancelButton");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Options confirmed in their own dialog are still held apart from the rule, so Cancel here
    // drops them along with the description typed over.
    EXPECT_TRUE(dialog.Rule().SameSettings(given));
}

TEST_F(TextSearchRuleDialogTest, TheCopyFolderIsNormalisedAndCheckedOnlyWithTheCopyActionOn) {
    // Must live through all the cases: "~/out" is resolved against HOME, which now points at the
    // test's folder.
    const HomeFolder home(folder_.path().string());
    const struct {
        QString typed;
        bool copy;
        bool accepted;
        QString stored;
    } cases[] = {
        {"  " + Root() + "/out  ", true, true, Root() + "/out/"},
        {"~/out", true, true, Root() + "/out/"},
        {Root() + "/missing", true, false, Root() + "/missing/"},
        {Root() + "/out?", true, false, Root() + "/out?/"},
        {"out", true, false, "out/"},
        {Root() + "/missing", false, true, Root() + "/missing/"},
        {"", false, true, ""},
    };
    // Outer blanks are trimmed, "~" is replaced and a slash is added, so "~/out" is stored as the
    // test folder followed by "/out/". A relative "out" is refused although the test folder has an
    // "out" in it. An empty folder stays empty and does not turn into "/".
    for (const auto& test : cases) {
        SCOPED_TRACE(test.typed.toStdString() + (test.copy ? " copying" : " not copying"));
        alerts_.clear();
        CTextSearchRule given;
        given.CopyFolder = u"/before/";
        CDlgTextSearchWithRule dialog(given, nullptr);
        dialog.show();
        // Copying is switched on first whatever the case wants, because the folder line takes
        // typing only then. SetChecked brings the box to the wanted state afterwards.
        Click(dialog, "copyFileCheck");
        Retype(dialog, "folderEdit", test.typed);
        SetChecked(dialog, "copyFileCheck", test.copy);
        Click(dialog, "okButton");
        // Holds for refused folders too: the field is rewritten in its normalised form before the
        // check decides.
        EXPECT_EQ(Text(dialog, "folderEdit"), test.stored);
        if (test.accepted) {
            EXPECT_TRUE(alerts_.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(QString::fromStdU16String(dialog.Rule().CopyFolder), test.stored);
            continue;
        }
        EXPECT_EQ(alerts_, std::vector<std::string>{kMissingFolder});
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        EXPECT_EQ(dialog.Rule().CopyFolder, u"/before/");
        // Without the copy action the same folder goes through.
        Click(dialog, "copyFileCheck");
        // The second OK starts from the text that the first one normalised, so this also shows
        // that a closing slash is not doubled.
        Click(dialog, "okButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.Rule().CopyFile);
        EXPECT_EQ(QString::fromStdU16String(dialog.Rule().CopyFolder), test.stored);
    }
}

TEST_F(TextSearchRuleDialogTest, BrowseStartsAtTheStoredFolderAndACancelledChooserChangesNothing) {
    ui_test::ChoosingWindow window;
    // Puts the recording window in place of the viewer's own for this test. It is declared after
    // the window, so it is taken down before the window goes.
    const host::ViewerWindowInstallation installed(window);
    CTextSearchRule given;
    given.CopyFolder = u"/srv/stored/";
    CDlgTextSearchWithRule dialog(given, nullptr);
    dialog.show();
    Click(dialog, "copyFileCheck");

    Retype(dialog, "folderEdit", "/srv/typed");
    // No folder has been set as chosen yet, so this first chooser counts as cancelled.
    Click(dialog, "browseButton");
    EXPECT_EQ(Text(dialog, "folderEdit"), "/srv/typed") << "a cancelled chooser leaves the field";

    window.chosen = "/srv/picked";
    Click(dialog, "browseButton");
    EXPECT_EQ(Text(dialog, "folderEdit"), "/srv/picked/");
    EXPECT_EQ(dialog.Rule().CopyFolder, u"/srv/stored/") << "nothing is handed back before OK";

    Retype(dialog, "folderEdit", "/srv/typed again");
    window.chosen.reset();
    Click(dialog, "browseButton");
    EXPECT_EQ(Text(dialog, "folderEdit"), "/srv/typed again");

    EXPECT_EQ(window.titles, std::vector<std::string>(3, "Select Copy Folder"));
    // The chooser starts at the folder last stored or picked, not at the text in the field. The
    // first two start at "/srv/stored/" in spite of "/srv/typed", and the third at "/srv/picked/"
    // in spite of "/srv/typed again".
    EXPECT_EQ(window.starts, (std::vector<std::string>{"/srv/stored/", "/srv/stored/", "/srv/picked/"}));

    // Copying goes off again so that OK does not ask whether the typed folder exists. The folder
    // is still stored, with its closing slash.
    Click(dialog, "copyFileCheck");
    Click(dialog, "okButton");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Rule().CopyFolder, u"/srv/typed again/");
}

TEST_F(TextSearchRuleDialogTest, HelpButtonsAndTheLinkOpenTheirTopics) {
    CDlgTextSearchWithRule dialog(CTextSearchRule(), nullptr);
    dialog.show();
    // Collects "file" addresses from here on. The three topics are expected in the order of the
    // clicks.
    const ui_test::UrlCatcher catcher;
    Click(dialog, "expressionHelpButton");
    Click(dialog, "helpButton");
    auto& link = Child<CHyperLink>(dialog, "scriptingLink");
    QTest::mouseClick(&link, Qt::LeftButton, {}, link.rect().center());
    ASSERT_EQ(catcher.opened().size(), 3);
    // Only the file name is compared, so the test does not depend on where the help folder lies.
    EXPECT_EQ(catcher.opened()[0].fileName(), "RegularExpressions.htm");
    EXPECT_EQ(catcher.opened()[1].fileName(), "TextSearchRule.htm");
    EXPECT_EQ(catcher.opened()[2].fileName(), "SearchActionScript.htm");
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
}  // namespace lintel
