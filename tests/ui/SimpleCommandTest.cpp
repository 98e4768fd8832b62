// "Search PDF Files..." from its menu item: the introduction and the user
// guide it offers, the terms dialog given the kept rules and options, and
// what is kept for the next search.
#include "plugin/ui/SimpleCommand.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QtTest/QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/viewer/OpenDocuments.h"
#include "plugin/processing/LintelApp.h"
#include "plugin/ui/DlgIntro.h"
#include "plugin/ui/DlgSearchFiles.h"
#include "plugin/ui/Profile.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/ModalPlayer.h"
#include "tests/ui/WidgetDriving.h"

namespace lintel {
namespace {

namespace fs = std::filesystem;
using ui_test::Click;
using ui_test::ModalPlayer;

// Runs CSimpleCommand against settings_ and checks which dialogs it opens and what it leaves
// behind. A ModalPlayer is created before Run with one step per expected dialog, since the dialogs
// are answered while Run is still going; its titles and count of played steps show the path taken.
// Afterwards the tests read the rules in settings_, the terms kept in the command object and the
// options in the profile, and a second Run shows what comes back.
class SimpleCommandTest : public ui_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The module's folder is the test's own: tests running at the same
        // time each have their own guide, or none.
        TheApp().SetUpPaths((folder_.path() / "lintel.so").string());
        settings_.ShowIntroduction = false;
    }

    // The module paths are shared through TheApp() and outlive the fixture, so they are set back
    // once the base fixture has finished.
    void TearDown() override {
        DialogTest::TearDown();
        TheApp().SetUpPaths();
    }

    // Puts a one-page guide where the module looks for it.
    void PlaceTheGuide() {
        guide_ = TheApp().UserGuide();
        ASSERT_FALSE(guide_.empty());
        fixtures::PdfBuilder guide;
        guide.AddPage().AddText({.x = 72, .y = 700, .text = "Getting started"});
        guide.Save(guide_);
    }

    static QString TermsShown(QWidget& dialog) {
        return ui_test::Child<QPlainTextEdit>(dialog, "termsEdit").toPlainText();
    }

    CSearchSettings settings_;
    std::string guide_;
};

TEST_F(SimpleCommandTest, TheIntroductionsUserGuideOpensTheGuideAndRunsNoSearch) {
    PlaceTheGuide();
    settings_.ShowIntroduction = true;
    // One step is enough because the guide button ends the command. The box is ticked first, so
    // its effect has to survive an ending other than the start button.
    const ModalPlayer player({[](QWidget& introduction) {
        Click(introduction, "doNotShowCheck");
        Click(introduction, "userGuideButton");
    }});
    CSimpleCommand().Run(settings_);
    EXPECT_EQ(player.titles(), std::vector<std::string>{"Lintel Introduction"}) << "no terms dialog";
    EXPECT_FALSE(settings_.ShowIntroduction) << "the box is taken whichever button ends the dialog";
    const host::DocumentView* shown = host::ViewerDocuments().active();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(fs::path(shown->path()), fs::path(guide_));
}

// PlaceTheGuide isn't called here, so no file is at the guide's path; the call answers false,
// raises no alert and opens no document.
TEST_F(SimpleCommandTest, WithoutTheGuideOpenUserGuideSaysNothing) {
    ASSERT_FALSE(fs::exists(TheApp().UserGuide()));
    EXPECT_FALSE(OpenUserGuide());
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(host::ViewerDocuments().size(), 0u);
}

TEST_F(SimpleCommandTest, StartingTheIntroductionGoesOnToTheTerms) {
    settings_.ShowIntroduction = true;
    const ModalPlayer player({[](QWidget& introduction) { Click(introduction, "startButton"); },
                              [](QWidget& terms) { Click(terms, "cancelButton"); }});
    CSimpleCommand().Run(settings_);
    EXPECT_EQ(player.titles(), (std::vector<std::string>{"Lintel Introduction", "Search PDF Files"}));
    EXPECT_TRUE(settings_.ShowIntroduction);
}

TEST_F(SimpleCommandTest, TheFirstSearchShowsTheKeptRulesAndLaterOnesTheLastTerms) {
    for (const char16_t* expression : {u"alpha", u"beta \\d+"}) {
        CTextSearchRule rule;
        rule.RegExp = expression;
        settings_.Rules.push_back(rule);
    }
    // One command object serves both runs, as it holds the text typed in the first.
    CSimpleCommand command;
    QString first;
    {
        const ModalPlayer player({[&first](QWidget& terms) {
                                      first = TermsShown(terms);
                                      auto& box = ui_test::Child<QPlainTextEdit>(terms, "termsEdit");
                                      box.setPlainText("gamma\n\n  delta  ");
                                      Click(terms, "nextButton");
                                  },
                                  [](QWidget& inputs) { ui_test::Cancel(inputs); }});
        command.Run(settings_);
        EXPECT_EQ(player.played(), 2u);
    }
    // The kept rules are shown one per line, with a newline after the last one too.
    EXPECT_EQ(first, "alpha\nbeta \\d+\n");
    // The typed text replaces the two old rules, although the input files step was cancelled. Its
    // three lines give two new rules: the blank line is dropped, and "  delta  " loses its
    // trailing spaces but keeps the leading ones. Terms() keeps the whole text, spaces included,
    // with CRLF line ends.
    ASSERT_EQ(settings_.Rules.size(), 2u);
    EXPECT_EQ(settings_.Rules[0].RegExp, u"gamma");
    EXPECT_EQ(settings_.Rules[1].RegExp, u"  delta");
    EXPECT_EQ(command.Terms(), u"gamma\r\n\r\n  delta  ");

    QString second;
    const ModalPlayer player({[&second](QWidget& terms) {
        second = TermsShown(terms);
        Click(terms, "cancelButton");
    }});
    command.Run(settings_);
    EXPECT_EQ(second, "gamma\n\n  delta  ") << "the terms as typed, not rebuilt from the rules";
}

TEST_F(SimpleCommandTest, TheThreeOptionsAreKeptInTheProfileForTheNextSearch) {
    CSimpleCommand command;
    bool shownTicked = true;
    // Three steps over two runs: the first run plays the terms and the input files dialogs, the
    // second just the terms. shownTicked starts as true, so the check after the first run fails if
    // the first step was not played.
    const ModalPlayer player({[&shownTicked](QWidget& terms) {
                                  shownTicked = ui_test::Checked(terms, "wholeWordsCheck");
                                  ui_test::Child<QPlainTextEdit>(terms, "termsEdit").setPlainText("word");
                                  Click(terms, "wholeWordsCheck");
                                  Click(terms, "useRegExpCheck");
                                  Click(terms, "nextButton");
                              },
                              [](QWidget& inputs) { ui_test::Cancel(inputs); },
                              [&shownTicked](QWidget& terms) {
                                  shownTicked = ui_test::Checked(terms, "wholeWordsCheck") &&
                                                !ui_test::Checked(terms, "useRegExpCheck");
                                  Click(terms, "cancelButton");
                              }});
    command.Run(settings_);
    EXPECT_FALSE(shownTicked) << "whole words starts off";
    // The default of -1 tells a stored 0 from a missing key, so UseCase is shown to be written
    // even though its box wasn't touched.
    const CProfile profile;
    EXPECT_EQ(profile.GetInt("Search", "WholeWords", -1), 1);
    EXPECT_EQ(profile.GetInt("Search", "UseRegexp", -1), 0);
    EXPECT_EQ(profile.GetInt("Search", "UseCase", -1), 0);
    command.Run(settings_);
    EXPECT_EQ(player.played(), 3u);
    EXPECT_TRUE(shownTicked);
    ASSERT_EQ(settings_.Rules.size(), 1u);
    EXPECT_TRUE(settings_.Rules[0].WholeWords);
    EXPECT_FALSE(settings_.Rules[0].UseRegExp);
}

}  // namespace
}  // namespace lintel
