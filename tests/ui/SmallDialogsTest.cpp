// The small dialogs played by a user: the report file of a batch run, the
// format of an export, the introduction, the about box, and the warning
// that the module's settings cannot be saved.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "plugin/ui/DlgAbout.h"
#include "plugin/ui/DlgIntro.h"
#include "plugin/ui/DlgProtectedMode.h"
#include "plugin/ui/DlgSelectOutputFormat.h"
#include "plugin/ui/DlgSelectReport.h"
#include "plugin/ui/Profile.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/UrlCatcher.h"
#include "tests/ui/WidgetDriving.h"

namespace lintel {
namespace {

using ui_test::Cancel;
using ui_test::Child;
using ui_test::Click;
using ui_test::Ok;

using SmallDialogsTest = ui_test::DialogTest;

// Plays the module's small dialogs one at a time and checks what they report once they are ended.
// Widgets are found by name and clicked, and the answer is read from the dialog's result code and
// getters; the table loops build a fresh dialog per case, so no choice carries over. Two of the
// tests leave the dialogs aside and call IsProtectedModeOn directly, which reports whether the
// profile is kept from being written, and the last one checks the warning that names the profile's
// path.
TEST_F(SmallDialogsTest, TheReportPathIsChosenByBrowsingAndShownWhole) {
    CDlgSelectReport dialog("/home/u/Documents/LintelReport.htm", nullptr);
    QStringList proposed;
    QString answer = "/srv/reports/weekly.htm";
    // The chooser captures answer by reference, so changing that variable changes what the next
    // browse returns. An empty answer stands for a cancelled choice.
    dialog.SetFileChooser([&](QWidget* parent, const QString& path) {
        EXPECT_EQ(parent, &dialog);
        proposed.push_back(path);
        return answer;
    });
    dialog.show();
    QLabel& shown = Child<QLabel>(dialog, "pathLabel");
    EXPECT_EQ(shown.text(), "/home/u/Documents/LintelReport.htm");
    Screenshot(dialog, "SelectReport");

    Click(dialog, "browseButton");
    EXPECT_EQ(dialog.Path(), "/srv/reports/weekly.htm");
    EXPECT_EQ(shown.text(), "/srv/reports/weekly.htm");
    answer.clear();
    Click(dialog, "browseButton");
    EXPECT_EQ(dialog.Path(), "/srv/reports/weekly.htm") << "cancelled";
    // The second browse starts from the path chosen in the first, and cancelling it leaves that
    // path in place.
    EXPECT_EQ(proposed, (QStringList{"/home/u/Documents/LintelReport.htm", "/srv/reports/weekly.htm"}));
}

// The label shortens the middle of a long path so that both the root and the file name can be
// read. The whole path is still in the tool tip and in Path(), so code must take it from there and
// not from the label.
TEST_F(SmallDialogsTest, AReportPathLongerThanTheDialogKeepsBothEndsInSight) {
    const std::string deep = "/srv/" + std::string(400, 'x') + "/end-of-path.htm";
    CDlgSelectReport dialog(deep, nullptr);
    dialog.show();
    const QLabel& shown = Child<QLabel>(dialog, "pathLabel");
    EXPECT_TRUE(shown.text().startsWith("/srv/x")) << shown.text().toStdString();
    EXPECT_TRUE(shown.text().endsWith("end-of-path.htm")) << shown.text().toStdString();
    EXPECT_LT(shown.text().size(), static_cast<qsizetype>(deep.size()));
    EXPECT_EQ(shown.toolTip().toStdString(), deep);
    EXPECT_EQ(dialog.Path(), deep);
}

TEST_F(SmallDialogsTest, TheOutputFormatAndTheOpenFlagAreTakenOnOk) {
    // A null formatClicked leaves the format at its default, the spreadsheet. The third case
    // starts with the flag off and doesn't touch it, so it must come back off; the fourth turns it
    // on.
    const struct {
        bool openBefore;
        const char* formatClicked;
        bool toggleOpen;
        COutputFormat format;
        bool openAfter;
    } cases[] = {
        {true, nullptr, false, COutputFormat::Spreadsheet, true},
        {true, "plainTextRadio", true, COutputFormat::PlainText, false},
        {false, "plainTextRadio", false, COutputFormat::PlainText, false},
        {false, "spreadsheetRadio", true, COutputFormat::Spreadsheet, true},
    };
    for (const auto& test : cases) {
        CDlgSelectOutputFormat dialog(test.openBefore, nullptr);
        dialog.show();
        EXPECT_TRUE(Child<QRadioButton>(dialog, "spreadsheetRadio").isChecked());
        EXPECT_EQ(Child<QCheckBox>(dialog, "openAfterCheck").isChecked(), test.openBefore);
        if (test.formatClicked != nullptr) {
            Click(dialog, test.formatClicked);
        }
        if (test.toggleOpen) {
            Click(dialog, "openAfterCheck");
        }
        Ok(dialog);
        EXPECT_EQ(dialog.Format(), test.format) << test.openBefore << test.formatClicked;
        EXPECT_EQ(dialog.OpenAfterSaving(), test.openAfter) << test.openBefore << test.formatClicked;
    }
}

TEST_F(SmallDialogsTest, ACancelledOutputFormatKeepsTheOpenFlag) {
    CDlgSelectOutputFormat dialog(true, nullptr);
    dialog.show();
    EXPECT_TRUE(Child<QRadioButton>(dialog, "spreadsheetRadio").font().bold());
    EXPECT_FALSE(Child<QLabel>(dialog, "spreadsheetHint").font().bold());
    Screenshot(dialog, "SelectOutputFormat");
    // The box is changed before Cancel, so a getter that read the widget directly would give false
    // here. The dialog has to answer with the flag it was opened with.
    Click(dialog, "openAfterCheck");
    Cancel(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.OpenAfterSaving());
}

TEST_F(SmallDialogsTest, TheIntroductionEndsThreeWaysAndEachKeepsTheCheckBox) {
    // The guide button ends the dialog with its own result code, apart from Accepted and Rejected,
    // so a caller can tell the three endings apart. "Escape" is a key and not a widget name.
    const struct {
        const char* ending;
        bool doNotShow;
        int result;
    } cases[] = {
        {"startButton", true, QDialog::Accepted},
        {"startButton", false, QDialog::Accepted},
        {"userGuideButton", true, CDlgIntro::kOpenUserGuide},
        {"Escape", true, QDialog::Rejected},
    };
    for (const auto& test : cases) {
        CDlgIntro dialog(nullptr);
        dialog.show();
        QCheckBox& check = Child<QCheckBox>(dialog, "doNotShowCheck");
        EXPECT_FALSE(check.isChecked());
        if (test.doNotShow) {
            Click(dialog, "doNotShowCheck");
        }
        // Made a std::string because == on two char pointers would compare addresses, not text.
        if (std::string(test.ending) == "Escape") {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            Click(dialog, test.ending);
        }
        EXPECT_FALSE(dialog.isVisible()) << test.ending;
        EXPECT_EQ(dialog.result(), test.result) << test.ending;
        EXPECT_EQ(dialog.DoNotShow(), test.doNotShow) << test.ending;
    }
}

TEST_F(SmallDialogsTest, TheIntroductionsHelpLeavesItOpen) {
    const ui_test::UrlCatcher catcher;
    CDlgIntro dialog(nullptr);
    dialog.show();
    Screenshot(dialog, "Intro");
    Click(dialog, "helpButton");
    ASSERT_EQ(catcher.opened().size(), 1);
    EXPECT_EQ(catcher.opened().front().fileName(), "SearchFiles.htm");
    EXPECT_TRUE(dialog.isVisible());
    // Enter takes the default button.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SmallDialogsTest, TheAboutBoxNamesTheHostAndThisBuildsVersion) {
    CDlgAbout dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "About Lintel");
    EXPECT_EQ(Child<QLabel>(dialog, "productLabel").text(), "Lintel Plug-in for lintel");
    const QString version = Child<QLabel>(dialog, "versionLabel").text();
    // The version is escaped so that a dot in it matches literally. The day is two characters
    // wide, so " 5" fits as well as "15", and the anchors reject extra text at either end.
    const QRegularExpression expected(
        QStringLiteral("^Version %1, Build date: [A-Z][a-z]{2} [ 123][0-9] [0-9]{4}, 64-bit$")
            .arg(QRegularExpression::escape(LINTEL_VERSION)));
    EXPECT_TRUE(expected.match(version).hasMatch()) << version.toStdString();
    Screenshot(dialog, "About");
    Ok(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The question is answered by writing a probe value, so the order counts: after the call the key
// holds 0, and the default of -1 would show that nothing was stored.
TEST_F(SmallDialogsTest, AWritableProfileIsNoProtectedModeAndKeepsTheProbe) {
    EXPECT_FALSE(IsProtectedModeOn());
    EXPECT_EQ(CProfile().GetInt("License", "ProtectedView", -1), 0);
}

TEST_F(SmallDialogsTest, AProfileThatCannotBeWrittenIsProtectedMode) {
    namespace fs = std::filesystem;
    // Each entry spoils a fresh configuration folder in its own way. The first puts a file where
    // the Orrery folder belongs, the second a folder where Lintel.ini belongs. The lambdas capture
    // nothing, which lets them convert to plain function pointers.
    const struct {
        const char* why;
        void (*make)(const fs::path& config);
        bool needsPermissions;
    } cases[] = {
        {"the profile's folder is a file",
         [](const fs::path& config) { std::ofstream(config / "Orrery") << "x"; }, false},
        {"the profile is a folder",
         [](const fs::path& config) { fs::create_directories(config / "Orrery" / "Lintel.ini"); }, false},
        {"the configuration folder is read-only",
         [](const fs::path& config) {
             // Read and execute remain, so the folder can be entered but nothing can be created in
             // it.
             fs::permissions(config, fs::perms::owner_read | fs::perms::owner_exec);
         },
         true},
    };
    for (const auto& test : cases) {
        // Permissions do not stop the superuser.
        if (test.needsPermissions && ::geteuid() == 0) {
            continue;
        }
        const fixtures::TempFolder config;
        test.make(config.path());
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        EXPECT_TRUE(IsProtectedModeOn()) << test.why;
        // Gives the owner write access back before the temporary folder goes out of scope, so that
        // a read-only mode doesn't hinder its removal.
        fs::permissions(config.path(), fs::perms::owner_all);
    }
}

TEST_F(SmallDialogsTest, TheProtectedModeWarningSaysWhichFileCannotBeWritten) {
    CDlgProtectedMode dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Protected Mode");
    const auto& message = Child<QPlainTextEdit>(dialog, "messageEdit");
    EXPECT_TRUE(message.isReadOnly());
    const QString text = message.toPlainText();
    EXPECT_TRUE(text.startsWith("IMPORTANT:\n\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(CProfile::Path())) << text.toStdString();
    Screenshot(dialog, "ProtectedMode");
}

}  // namespace
}  // namespace lintel
