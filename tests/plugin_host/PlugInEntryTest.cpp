// The module's entry as a host meets it: the handshake, the tables it
// insists on, the menus it adds and the settings it keeps between sessions.

#include "plugin/processing/PlugInEntry.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "platform/host/plugins/Menus.h"
#include "plugin/processing/LintelApp.h"
#include "tests/fixtures/PlugInSession.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/ScopedEnvironment.h"

namespace lintel {
namespace {

namespace fs = std::filesystem;

// The version answered is the smaller of the one offered and 0x20000: an offer of 0x30000 comes
// back as 0x20000, while 0x10000 comes back as it is. PlugInMain hands out a setup procedure even
// for the 1.0 offer. That version is turned down one step later, by the setup procedure itself, as
// SetupSpeaksOnlyHandshakeTwo shows.
TEST(PlugInEntryTest, AnswersTheHandshakeVersionItSpeaksAtMost) {
    const struct {
        std::uint32_t offered;
        std::uint32_t answered;
    } cases[] = {{0x30000, 0x20000}, {0x20000, 0x20000}, {0x10000, 0x10000}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.offered);
        std::uint32_t answered = 0;
        sdk::SetupProc setup = nullptr;
        EXPECT_TRUE(PlugInMain(test.offered, &answered, &setup));
        EXPECT_EQ(answered, test.answered);
        EXPECT_NE(setup, nullptr);
    }
}

// Performs the first handshake step for the tests that start at the second. The result of
// PlugInMain is not looked at here, so callers rely on what the test above establishes: that an
// offer the module accepts yields a setup procedure that is not null.
sdk::SetupProc SetupProcedure() {
    std::uint32_t version = 0;
    sdk::SetupProc setup = nullptr;
    PlugInMain(sdk::kHandshakeVersion, &version, &setup);
    return setup;
}

// The version reaches the setup procedure twice, as its argument and inside the data block, and a
// mismatch in either one refuses the load. So does a data block without a Core table. The first
// case is the control that shows the other values are acceptable.
TEST(PlugInEntryTest, SetupSpeaksOnlyHandshakeTwo) {
    const sdk::SetupProc setup = SetupProcedure();
    const struct {
        const char* what;
        std::uint32_t called;
        std::uint32_t inData;
        bool withCore;
        bool accepted;
    } cases[] = {
        {"both 2.0", 0x20000, 0x20000, true, true},
        {"called with 3.0", 0x30000, 0x20000, true, false},
        {"data says 1.0", 0x20000, 0x10000, true, false},
        {"no Core table", 0x20000, 0x20000, false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The data block is built anew for each case with a null handshake, so a handshake that is
        // set afterwards can only have come from this call. A refused setup must leave it null.
        sdk::HandshakeData data{test.inData, nullptr, test.withCore ? &host::CoreTable() : nullptr, nullptr};
        EXPECT_EQ(setup(test.called, &data), test.accepted);
        EXPECT_EQ(data.handshake != nullptr, test.accepted);
    }
}

// A host offering every table but one.
const char* withheldTable = nullptr;

// The tables hold plain function pointers, which cannot carry a capture, so the name to withhold
// travels through withheldTable. That pointer must be set before the setup procedure runs, because
// strcmp may not be given null.
const void* GetTableWithholding(const char* name, std::uint32_t version) {
    return std::strcmp(name, withheldTable) == 0 ? nullptr : host::CoreTable().GetTable(name, version);
}

// Answers 0 for the withheld table, to agree with GetTableWithholding. The table then looks absent
// whether the module asks for its version or for the table itself.
std::uint32_t GetTableVersionWithholding(const char* name) {
    return std::strcmp(name, withheldTable) == 0 ? 0 : host::CoreTable().GetTableVersion(name);
}

// Withholds one table at a time and leaves the others available, so each refusal can be put down
// to the single name in the trace. A table that the module starts to insist on belongs in this
// list as well.
TEST(PlugInEntryTest, AMissingTableRefusesTheLoad) {
    const sdk::SetupProc setup = SetupProcedure();
    for (const char* name :
         {"Core", "AcroSupport", "Cos", "PDModel", "PDFEditWrite", "PDFEditRead", "PDSysFont",
          "PagePDEContent", "AcroView", "PDSWrite", "PDSRead", "Win", "ASExtra", "PDMetadata"}) {
        SCOPED_TRACE(name);
        withheldTable = name;
        // This is a copy of the host's Core table. The two lookups are replaced in the copy, so
        // the host's own table keeps working for the withholding functions, which forward to it,
        // and for the tests that follow.
        sdk::CoreTable core = host::CoreTable();
        core.GetTable = GetTableWithholding;
        core.GetTableVersion = GetTableVersionWithholding;
        sdk::HandshakeData data{sdk::kHandshakeVersion, nullptr, &core, nullptr};
        EXPECT_FALSE(setup(sdk::kHandshakeVersion, &data));
        EXPECT_EQ(data.handshake, nullptr);
    }
}

// Follows the load one step further: the setup procedure fills in data.handshake, and calling that
// callback fills in the registration with the extension's name and its procedures.
TEST(PlugInEntryTest, HandshakeRegistersTheExtensionAndItsCallbacks) {
    const sdk::SetupProc setup = SetupProcedure();
    sdk::HandshakeData data{sdk::kHandshakeVersion, nullptr, &host::CoreTable(), nullptr};
    ASSERT_TRUE(setup(sdk::kHandshakeVersion, &data));

    // The handshake callback checks the version again by itself. The refused call gets a
    // registration of its own, so nothing it might leave behind can satisfy the checks on the
    // accepted one.
    sdk::PlugInRegistration refused{};
    EXPECT_FALSE(data.handshake(0x30000, &refused));

    sdk::PlugInRegistration registration{};
    ASSERT_TRUE(data.handshake(sdk::kHandshakeVersion, &registration));
    // The name is registered as an atom, so it has to be turned back into text through the Core
    // table before it can be compared.
    EXPECT_STREQ(host::CoreTable().AtomGetString(registration.extensionName), "ZOLT:Lintel");
    EXPECT_NE(registration.ExportTables, nullptr);
    EXPECT_NE(registration.ImportReplaceAndRegister, nullptr);
    EXPECT_NE(registration.Initialize, nullptr);
    EXPECT_NE(registration.Unload, nullptr);
}

// Every item of a menu as "title [name]", a separator as "-".
std::vector<std::string> Items(const host::MenuNode& menu) {
    std::vector<std::string> items;
    for (const auto& item : menu.items) {
        items.push_back(item->IsSeparator() ? "-" : item->title + " [" + item->name + "]");
    }
    return items;
}

// Points the configuration and home folders into a temporary folder. The tests create their
// sessions in their bodies, after SetUp has run, so the module already sees these variables when
// it loads.
class PlugInSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment_.Set("XDG_CONFIG_HOME", (folder_.path() / "config").string());
        environment_.Set("HOME", folder_.path().string());
    }

    // The path the module is expected to build below XDG_CONFIG_HOME. It is only computed here:
    // creating the folder is left to the module, which the tests check.
    fs::path SettingsFolder() const { return folder_.path() / "config/Orrery/Lintel"; }

    // Members are destroyed in reverse order, so the folder outlives environment_, whose variables
    // name paths inside it.
    fixtures::TempFolder folder_;
    host::testing::ScopedEnvironment environment_;
};

TEST_F(PlugInSessionTest, AddsItsMenusInOrder) {
    const fixtures::PlugInSession session;
    ASSERT_TRUE(session.loaded());
    const host::MenuBar& menubar = host::Menubar();

    const auto extensions = menubar.FindMenu("Extensions");
    ASSERT_NE(extensions, nullptr);
    ASSERT_FALSE(extensions->items.empty());
    // The module's entry is looked for at the end of the Extensions menu, so a menu item appended
    // after it would make this test fail.
    const auto& root = extensions->items.back();
    EXPECT_EQ(root->title, "Lintel Plug-in");
    EXPECT_EQ(root->name, "ZOLT:LintelMenuRoot");
    ASSERT_NE(root->submenu, nullptr);
    EXPECT_EQ(root->submenu->name, "ZOLT:LintelMenu");
    EXPECT_EQ(root->submenu->title, "Lintel Plug-in");
    // The whole list is compared, so the order, the separator and the absence of further items are
    // checked along with the titles and names.
    EXPECT_EQ(
        Items(*root->submenu),
        (std::vector<std::string>{"Search PDF Files... [ZOLT:LintelSearchOnly]",
                                  "Process Files Based On Text Search Rules... [ZOLT:LintelSearchAndCopy]",
                                  "-", "Documentation and Getting Started [ZOLT:LintelMenuDocRoot]"}));

    // The menu is looked up under its own name, ZOLT:LintelDocumentation, which differs from
    // ZOLT:LintelMenuDocRoot, the name of the item listed above.
    const auto documentation = menubar.FindMenu("ZOLT:LintelDocumentation");
    ASSERT_NE(documentation, nullptr);
    EXPECT_EQ(documentation->title, "Documentation");
    EXPECT_EQ(Items(*documentation),
              (std::vector<std::string>{"Getting Started Manual [ZOLT:LintelGettingStarted]",
                                        "Read Help Documentation [ZOLT:LintelHelpDoc]"}));

    EXPECT_EQ(Items(*menubar.FindMenu("UsingExtensions")),
              std::vector<std::string>{"Lintel... [ZOLT:LintelHelp]"});
    EXPECT_EQ(Items(*menubar.FindMenu("AboutExtensions")),
              std::vector<std::string>{"Lintel Plug-in... [ZOLT:AboutLintel]"});
    // Every entry that does something can be chosen without harm.
    for (const char* item : {"ZOLT:LintelSearchOnly", "ZOLT:LintelSearchAndCopy", "ZOLT:LintelGettingStarted",
                             "ZOLT:LintelHelpDoc", "ZOLT:LintelHelp", "ZOLT:AboutLintel"}) {
        EXPECT_TRUE(menubar.Execute(item)) << item;
    }
}

TEST_F(PlugInSessionTest, SetsUpItsFilesInTheUsersConfigurationFolder) {
    const fixtures::PlugInSession session;
    ASSERT_TRUE(session.loaded());
    const CLintelApp& app = TheApp();
    EXPECT_EQ(app.SimpleSettingsFile(), (SettingsFolder() / "Lintel.cfs").string());
    EXPECT_EQ(app.RulesSettingsFile(), (SettingsFolder() / "QuilletReport.cfs").string());
    EXPECT_EQ(app.LogFile(), (SettingsFolder() / "Lintel.txt").string());
    EXPECT_TRUE(fs::is_directory(SettingsFolder()));
}

TEST_F(PlugInSessionTest, SimpleSettingsSurviveASessionAndADeletedFileGivesDefaults) {
    {
        fixtures::PlugInSession session;
        ASSERT_TRUE(session.loaded());
        TheApp().SimpleSettings().ReportFile = "/tmp/kept-report.htm";
        TheApp().SimpleSettings().CreateCSV = false;
        // Unloading is what writes the settings, so it is done explicitly here, ahead of the check
        // that the file exists.
        session.Unload();
        EXPECT_TRUE(fs::exists(SettingsFolder() / "Lintel.cfs"));
    }
    // The settings block belongs to TheApp() and outlives a session. Without this reset the values
    // checked next could simply be left over in memory instead of having been read from the file.
    TheApp().SimpleSettings().ResetSettings();
    {
        const fixtures::PlugInSession session;
        ASSERT_TRUE(session.loaded());
        EXPECT_EQ(TheApp().SimpleSettings().ReportFile, "/tmp/kept-report.htm");
        EXPECT_FALSE(TheApp().SimpleSettings().CreateCSV);
    }

    // The folder goes while the host is down; the next session starts from
    // defaults, recreates the folder, and writes the file again at its end.
    fs::remove_all(SettingsFolder());
    TheApp().SimpleSettings().ResetSettings();
    {
        fixtures::PlugInSession session;
        ASSERT_TRUE(session.loaded());
        EXPECT_TRUE(fs::is_directory(SettingsFolder()));
        EXPECT_TRUE(TheApp().SimpleSettings().SameSettings(CSearchSettings()));
        // Loading recreates the folder but not the file. The file appears at Unload, although the
        // block still holds plain defaults, because a missing file does not hold the block.
        EXPECT_FALSE(fs::exists(SettingsFolder() / "Lintel.cfs"));
        session.Unload();
    }
    EXPECT_TRUE(fs::exists(SettingsFolder() / "Lintel.cfs"));
}

// The settings file is put in place by renaming a new file over it: a file
// written again is another file.
ino_t FileNumber(const fs::path& path) {
    struct stat status {};
    // Zero stands for a file that cannot be examined, which is why the test below first makes sure
    // that the number it remembers is not zero.
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST_F(PlugInSessionTest, TheSimpleSettingsFileIsWrittenOnlyWhenItNoLongerHoldsTheBlock) {
    const fs::path file = SettingsFolder() / "Lintel.cfs";
    // Runs one whole session, with the given action between load and unload. A failed ASSERT
    // inside the lambda leaves only the lambda, so the test itself goes on to its later checks.
    const auto session = [](const std::function<void()>& during) {
        fixtures::PlugInSession running;
        ASSERT_TRUE(running.loaded());
        during();
        running.Unload();
    };
    session([] { TheApp().SimpleSettings().ReportFile = "/tmp/first.htm"; });
    const ino_t written = FileNumber(file);
    ASSERT_NE(written, 0U);

    session([] {});
    EXPECT_EQ(FileNumber(file), written) << "a session that changed nothing wrote the file";

    session([] { TheApp().SimpleSettings().ReportFile = "/tmp/second.htm"; });
    // The comparison is reliable because the new file is created while the old one still exists,
    // so the two cannot share a number.
    EXPECT_NE(FileNumber(file), written) << "a changed block was not written";

    // Removed while the session runs, the file comes back at its end.
    session([&file] { fs::remove(file); });
    EXPECT_TRUE(fs::exists(file));

    // Clears the block in memory, so the value checked at the end has to come from the file that
    // was written again after its removal.
    TheApp().SimpleSettings().ResetSettings();
    session([] {});
    EXPECT_EQ(TheApp().SimpleSettings().ReportFile, "/tmp/second.htm");
}

}  // namespace
}  // namespace lintel
