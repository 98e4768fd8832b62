// "Processing Rule" played by a user: the actions of the rule for documents
// without a match edited, and nothing else of that rule touched.
#include "plugin/ui/DlgProcessingRule.h"

#include <filesystem>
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
using ui_test::Enabled;
using ui_test::Retype;
using ui_test::Text;

class ProcessingRuleDialogTest : public ui_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // This is the one copy folder that exists. OK accepts it, while the path "gone" used below
        // is never created.
        std::filesystem::create_directory(folder_.path() / "unmatched");
    }

    QString Root() const { return QString::fromStdString(folder_.path().string()); }

    // A rule whose search part the dialog must leave alone, down to an
    // expression that would not compile.
    static CTextSearchRule NoMatchRule() {
        CTextSearchRule rule;
        // The bracket is never closed, so this is not a valid regular expression. A dialog that
        // checked it would refuse OK.
        rule.RegExp = u"x[";
        rule.UseRegExp = true;
        rule.MatchCase = true;
        rule.WholeWords = true;
        rule.Description = u"not edited here";
        rule.UseArea = true;
        rule.Area = {.left = HostDoubleToFixed(10),
                     .top = HostDoubleToFixed(10),
                     .right = HostDoubleToFixed(100),
                     .bottom = HostDoubleToFixed(100)};
        rule.FontFilter.MatchFontSize = true;
        rule.PageRange.PageSelection = kCurrentPage;
        // Running code is on, while copying keeps its default of off. The tests therefore open
        // with the script enabled and the copy fields disabled, although those fields already hold
        // text.
        rule.ExecuteCode = true;
        rule.ActionCode = u"console.println('no match');";
        rule.CopyFolder = u"/srv/none/";
        rule.Prefix = u"none-";
        return rule;
    }
};

TEST_F(ProcessingRuleDialogTest, OpensOnTheActionsWithTheirEnabling) {
    CDlgProcessingRule dialog(NoMatchRule(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Processing Rule");
    EXPECT_EQ(Child<QCheckBox>(dialog, "executeCodeCheck").text(), "Execute JavaScript code ");
    EXPECT_EQ(Child<QCheckBox>(dialog, "copyFileCheck").text(), "Copy PDF file to a folder");
    EXPECT_TRUE(Checked(dialog, "executeCodeCheck"));
    EXPECT_FALSE(Checked(dialog, "copyFileCheck"));
    EXPECT_EQ(Child<QPlainTextEdit>(dialog, "actionCodeEdit").toPlainText(), "console.println('no match');");
    EXPECT_EQ(Text(dialog, "folderEdit"), "/srv/none/");
    EXPECT_EQ(Text(dialog, "prefixEdit"), "none-");
    EXPECT_EQ(Text(dialog, "suffixEdit"), "");
    EXPECT_EQ(Child<CHyperLink>(dialog, "scriptingLink").LinkText(), "SearchActionScript.htm");
    EXPECT_TRUE(Enabled(dialog, "actionCodeEdit"));
    // The fields are disabled but not emptied: the folder and prefix were read from them just
    // above.
    for (const char* name : {"folderEdit", "prefixEdit", "suffixEdit"}) {
        EXPECT_FALSE(Enabled(dialog, name)) << name;
    }
    // Browse does not follow the copy check, so a folder can be picked before copying is turned
    // on.
    EXPECT_TRUE(Enabled(dialog, "browseButton"));
    // The script box settles its scroll bars once its size is known.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    Screenshot(dialog, "ProcessingRule");

    // Both checks are flipped at once, so the script and the copy fields must swap states
    // independently of each other.
    Click(dialog, "copyFileCheck");
    Click(dialog, "executeCodeCheck");
    EXPECT_FALSE(Enabled(dialog, "actionCodeEdit"));
    for (const char* name : {"folderEdit", "prefixEdit", "suffixEdit"}) {
        EXPECT_TRUE(Enabled(dialog, name)) << name;
    }
}

TEST_F(ProcessingRuleDialogTest, OkWritesTheActionsAndLeavesTheSearchAsItWas) {
    CDlgProcessingRule dialog(NoMatchRule(), nullptr);
    dialog.show();
    // The empty second entry stands for a line end after the first, which is why the expected
    // script ends in "\n".
    ui_test::TypeScript(dialog, {"this.info.Keywords = 'none';", ""});
    // The copy fields accept typing only once this is checked, so it has to come before the
    // retyping.
    Click(dialog, "copyFileCheck");
    // The folder is entered with a space at each end and no final slash. OK trims it and adds the
    // slash, giving a path that ends in "/unmatched/".
    Retype(dialog, "folderEdit", " " + Root() + "/unmatched ");
    Retype(dialog, "prefixEdit", "");
    // Unlike the folder, the suffix keeps its leading space, since that space becomes part of a
    // file name.
    Retype(dialog, "suffixEdit", " (no match)");
    Click(dialog, "okButton");

    EXPECT_TRUE(alerts_.empty()) << "the expression is not the business of this dialog";
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Starting from the original rule and changing only the actions makes the comparison cover the
    // search part too: expression, area, font filter and page range must be as they were.
    CTextSearchRule expected = NoMatchRule();
    expected.ActionCode = u"this.info.Keywords = 'none';\n";
    expected.CopyFile = true;
    expected.CopyFolder = (Root() + "/unmatched/").toStdU16String();
    expected.Prefix = u"";
    expected.Suffix = u" (no match)";
    EXPECT_TRUE(dialog.Rule().SameSettings(expected));
    // SameSettings answers only yes or no. Comparing these texts one by one shows which of them
    // differs when it fails.
    EXPECT_EQ(dialog.Rule().ActionCode, expected.ActionCode);
    EXPECT_EQ(dialog.Rule().CopyFolder, expected.CopyFolder);
    EXPECT_EQ(dialog.Rule().Suffix, expected.Suffix);
}

TEST_F(ProcessingRuleDialogTest, AMissingCopyFolderKeepsTheDialogOpen) {
    CDlgProcessingRule dialog(NoMatchRule(), nullptr);
    dialog.show();
    Click(dialog, "copyFileCheck");
    Retype(dialog, "folderEdit", Root() + "/gone");
    Click(dialog, "okButton");
    EXPECT_EQ(alerts_,
              std::vector<std::string>{"Copy-to folder does not exist. Please select a different folder."});
    EXPECT_TRUE(dialog.isVisible());
    // The slash is added even though the folder is refused, so the user sees the path in the form
    // that was looked up.
    EXPECT_EQ(Text(dialog, "folderEdit"), Root() + "/gone/");

    Click(dialog, "cancelButton");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // After Cancel the dialog hands back the rule it was opened with, despite the changed check
    // and folder.
    EXPECT_TRUE(dialog.Rule().SameSettings(NoMatchRule()));
}

TEST_F(ProcessingRuleDialogTest, BrowseAndHelp) {
    ui_test::ChoosingWindow window;
    window.chosen = Root().toStdString() + "/unmatched";
    // The installation lasts until the end of the test. `window` is declared before it and so is
    // destroyed after it.
    const host::ViewerWindowInstallation installed(window);
    const ui_test::UrlCatcher catcher;
    CDlgProcessingRule dialog(NoMatchRule(), nullptr);
    dialog.show();

    // The chooser starts from the folder shown in the field, and its answer replaces that text
    // with a slash added. Copying is still unchecked at this point.
    Click(dialog, "browseButton");
    EXPECT_EQ(window.titles, std::vector<std::string>{"Select Copy Folder"});
    EXPECT_EQ(window.starts, std::vector<std::string>{"/srv/none/"});
    EXPECT_EQ(Text(dialog, "folderEdit"), Root() + "/unmatched/");

    Click(dialog, "helpButton");
    // The first opened address is read next, which is valid only if there is one.
    ASSERT_EQ(catcher.opened().size(), 1);
    EXPECT_EQ(catcher.opened().front().fileName(), "NoMatchRule.htm");

    // Copying has to be on for the chosen folder to matter. It exists, so OK closes the dialog.
    Click(dialog, "copyFileCheck");
    Click(dialog, "okButton");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Rule().CopyFile);
    EXPECT_EQ(QString::fromStdU16String(dialog.Rule().CopyFolder), Root() + "/unmatched/");
}

}  // namespace
}  // namespace lintel
