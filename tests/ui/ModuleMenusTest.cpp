// The module's menu items, chosen in the host's menu bar with the dialogs
// installed as the module is shipped: each opens what its title says.
#include <QDialog>
#include <QUrl>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/plugins/Menus.h"
#include "platform/host/viewer/OpenDocuments.h"
#include "plugin/processing/LintelApp.h"
#include "plugin/ui/ModuleDialogs.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/PlugInSession.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/ModalPlayer.h"
#include "tests/ui/UrlCatcher.h"

namespace lintel {
namespace {

namespace fs = std::filesystem;
using ui_test::ModalPlayer;

class ModuleMenusTest : public ui_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        InstallDialogs();
        plugIn_ = std::make_unique<fixtures::PlugInSession>();
        ASSERT_TRUE(plugIn_->loaded());
    }

    void TearDown() override {
        plugIn_.reset();
        DialogTest::TearDown();
        TheApp().SetUpPaths();
    }

    // Chooses the item of the host's menu bar, playing the dialogs it opens.
    std::vector<std::string> Choose(const std::string& item, std::vector<ModalPlayer::Step> steps = {}) {
        const ModalPlayer player(std::move(steps));
        EXPECT_TRUE(host::Menubar().Execute(item)) << item;
        return player.titles();
    }

    std::unique_ptr<fixtures::PlugInSession> plugIn_;
};

TEST_F(ModuleMenusTest, EachItemOpensItsDialogOrDocument) {
    const auto close = [](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); };
    TheApp().SimpleSettings().ShowIntroduction = false;
    EXPECT_EQ(Choose("ZOLT:LintelSearchOnly", {close}), std::vector<std::string>{"Search PDF Files"});
    EXPECT_EQ(Choose("ZOLT:LintelSearchAndCopy", {close}),
              std::vector<std::string>{"Search and Copy PDF Files"});
    EXPECT_EQ(Choose("ZOLT:AboutLintel", {close}), std::vector<std::string>{"About Lintel"});
    TheApp().SimpleSettings().ShowIntroduction = true;
    // Esc in the introduction goes on to the terms.
    EXPECT_EQ(Choose("ZOLT:LintelSearchOnly", {close, close}),
              (std::vector<std::string>{"Lintel Introduction", "Search PDF Files"}));
    EXPECT_TRUE(alerts_.empty());
}

TEST_F(ModuleMenusTest, HelpItemsOpenTheHelpsContents) {
    for (const char* item : {"ZOLT:LintelHelpDoc", "ZOLT:LintelHelp"}) {
        SCOPED_TRACE(item);
        const ui_test::UrlCatcher browser;
        Choose(item);
        ASSERT_EQ(browser.opened().size(), 1);
        EXPECT_EQ(fs::path(browser.opened().front().toLocalFile().toStdString()).filename(), "index.htm");
    }
}

TEST_F(ModuleMenusTest, TheGettingStartedManualIsTheGuideBesideTheModule) {
    // A module of the test's own, so the guide placed does not show in tests running beside it.
    TheApp().SetUpPaths((folder_.path() / "lintel.so").string());
    const std::string& placed = TheApp().UserGuide();
    fixtures::PdfBuilder guide;
    guide.AddPage().AddText({.x = 72, .y = 700, .text = "Getting started"});
    guide.Save(placed);
    Choose("ZOLT:LintelGettingStarted");
    const host::DocumentView* shown = host::ViewerDocuments().active();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(fs::path(shown->path()), fs::path(placed));
}

}  // namespace
}  // namespace lintel
