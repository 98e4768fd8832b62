// Where the program finds its plug-ins: named in the environment, in the
// installed layout relative to the program (also after the installed tree is
// moved), or beside the program in the build tree.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/InstallLayout.h"
#include "platform/host/plugins/PlugInsFolder.h"
#include "platform/host/plugins/WindowModule.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/LintelRun.h"

namespace host {
namespace {

namespace fs = std::filesystem;

using testing::Outcome;

// Empty is kept apart from Unset because a program can be started with the variable set to
// nothing. The cases expect both to lead to the same folder.
enum class Variable { Unset, Empty, Named };
enum class Chosen { Named, Installed, Beside };

// One row of the table: what the environment says, which folders exist on disk, and which folder
// must come out.
struct FolderCase {
    // Becomes the last part of the test's name, so googletest needs it unique and made of letters,
    // digits and underscores.
    const char* name;
    Variable variable;
    bool installedFolder;  // the plug-ins folder of the installed layout exists
    bool besideFolder;     // plug_ins beside the program exists
    Chosen chosen;
};

class PlugInsFolderChoice : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PlugInsFolderChoice, FollowsTheEnvironmentThenTheLayout) {
    const FolderCase& test = GetParam();
    // Each case gets a prefix of its own, so folders created for one row cannot change the outcome
    // of another.
    const fixtures::TempFolder prefix;
    const fs::path bin = prefix.path() / "bin";
    // Normalising works on the text alone, so it also serves the rows where this folder does not
    // exist. Paths compare element by element, so a leftover ".." would make two names of the same
    // folder unequal.
    const fs::path installed = (bin / kPlugInsFromProgramFolder).lexically_normal();
    const fs::path beside = bin / "plug_ins";
    // Never created, not even in the rows that expect it: a folder named in the environment is
    // returned without a check that it exists.
    const fs::path named = prefix.path() / "named";
    fs::create_directories(bin);
    if (test.installedFolder) {
        fs::create_directories(installed);
    }
    if (test.besideFolder) {
        fs::create_directories(beside);
    }
    // Unset becomes nullopt, Empty an optional holding "", Named the path as text. The value is
    // handed over as an argument, so the test leaves the environment of its own process alone.
    const std::optional<std::string> variable = test.variable == Variable::Unset ? std::nullopt
                                                : test.variable == Variable::Empty
                                                    ? std::optional<std::string>("")
                                                    : std::optional<std::string>(named.string());
    const fs::path wanted = test.chosen == Chosen::Named       ? named
                            : test.chosen == Chosen::Installed ? installed
                                                               : beside;
    EXPECT_EQ(PlugInsFolderFor(bin, variable), wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlugInsFolderChoice,
    ::testing::Values(
        FolderCase{"VariableWinsOverAnInstalledTree", Variable::Named, true, true, Chosen::Named},
        FolderCase{"VariableNeedNotExist", Variable::Named, false, false, Chosen::Named},
        FolderCase{"EmptyVariableCountsAsUnset", Variable::Empty, true, false, Chosen::Installed},
        FolderCase{"InstalledTree", Variable::Unset, true, false, Chosen::Installed},
        FolderCase{"InstalledTreeWinsOverBuildTree", Variable::Unset, true, true, Chosen::Installed},
        FolderCase{"BuildTree", Variable::Unset, false, true, Chosen::Beside},
        // Nothing there: the build tree's folder, which the error then names.
        FolderCase{"NeitherFolder", Variable::Unset, false, false, Chosen::Beside}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// Links (or copies) a file of the build into the tree of a test.
void Place(const fs::path& from, const fs::path& to) {
    // Neither a hard link nor a copy creates missing parent folders, so this comes first.
    fs::create_directories(to.parent_path());
    std::error_code error;
    // The overload with an error code does not throw, which leaves room for the copy. Linking
    // fails, for example, when the build and the temporary folder are on different file systems.
    fs::create_hard_link(from, to, error);
    if (error) {
        // Throws if the target already exists, so a file can be placed only once at the same path.
        fs::copy_file(from, to);
    }
}

class InstalledProgramTest : public testing::ProgramTest {
protected:
    // An installed tree under prefix: the program in bin, its window module
    // and its plug-in (with the twin it hands over to) where the installed
    // layout keeps them; returns the program.
    std::string Install(const std::string& prefix) const {
        const fs::path bin = fs::path(Path(prefix)) / "bin";
        // The build keeps the window module beside the program and the plug-ins in plug_ins below
        // it. Install takes the files from there and spreads them over the installed layout.
        const fs::path buildBin = fs::path(LINTEL_PROGRAM).parent_path();
        Place(LINTEL_PROGRAM, bin / "lintel");
        Place(buildBin / kWindowModuleName,
              (bin / kModulesFromProgramFolder / kWindowModuleName).lexically_normal());
        for (const char* module : {"Lintel.api", "LintelDialogs.so"}) {
            Place(buildBin / "plug_ins" / module,
                  (bin / kPlugInsFromProgramFolder / module).lexically_normal());
        }
        return (bin / "lintel").string();
    }
};

TEST_F(InstalledProgramTest, FindsItsPlugInWhereverTheTreeIsMoved) {
    const std::string program = Install("usr");
    const Outcome installed = testing::RunProgram(program, folder_.path(), {"commands"});
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.out.find("Search Report"), std::string::npos) << installed.out;

    // After the rename nothing is left under usr, so a path remembered from the first run would
    // lead nowhere. The string in program is stale too, hence the new path below.
    fs::rename(Path("usr"), Path("moved"));
    const Outcome moved = testing::RunProgram(Path("moved/bin/lintel"), folder_.path(), {"commands"});
    EXPECT_EQ(moved.status, 0) << moved.err;
    EXPECT_NE(moved.out.find("Search Report"), std::string::npos) << moved.out;
}

TEST_F(InstalledProgramTest, TheEnvironmentNamesTheFolderAndTheCommandLineWins) {
    const std::string program = Install("usr");
    fs::create_directories(Path("empty"));
    // Stays set for both runs below. The first must fail although the installed tree has a
    // plug-in, which shows there is no fall back from an empty named folder.
    environment_.Set(kPlugInPathVariable, Path("empty"));
    const Outcome named = testing::RunProgram(program, folder_.path(), {"commands"});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.err, "lintel: no plug-in could be loaded from " + Path("empty") + "\n");

    // The option names the build's plug-ins, a folder that is neither the variable's nor the
    // installed one. Success therefore means the option beat the variable, which still names the
    // empty folder.
    const Outcome given = testing::RunProgram(
        program, folder_.path(),
        {"--plug-ins", (fs::path(LINTEL_PROGRAM).parent_path() / "plug_ins").string(), "commands"});
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_NE(given.out.find("Search Report"), std::string::npos) << given.out;
}

TEST_F(InstalledProgramTest, OpensItsWindowFromTheInstalledModuleOrSaysWhyNot) {
    const std::string program = Install("usr");
    const std::string noDisplay =
        "lintel: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); lintel batch works "
        "without one\n";
    // The module and the plug-in's twin loaded, the window got as far as the display.
    const Outcome installed = testing::RunProgram(program, folder_.path(), {"open"});
    EXPECT_EQ(installed.status, 1);
    // The whole error output is compared, so an extra message about a module that failed to load
    // would fail here. The text holds only if the program sees neither display variable.
    EXPECT_EQ(installed.err, noDisplay);

    // Must spell the same path as Install did: fs::remove reports a missing file by returning
    // false, not by throwing, and the run below would then still find the module.
    fs::remove(
        (fs::path(program).parent_path() / kModulesFromProgramFolder / kWindowModuleName).lexically_normal());
    const Outcome missing = testing::RunProgram(program, folder_.path(), {"open"});
    EXPECT_EQ(missing.status, 1);
    // Only the start of the message and the module's name are checked; the wording in between is
    // left open.
    EXPECT_TRUE(missing.err.starts_with("lintel: the window cannot be shown: ")) << missing.err;
    EXPECT_NE(missing.err.find(kWindowModuleName), std::string::npos) << missing.err;
    EXPECT_EQ(testing::RunProgram(program, folder_.path(), {"commands"}).status, 0)
        << "the other commands need no window";
}

TEST_F(InstalledProgramTest, APlugInWithoutItsDialogsIsRefusedByTheWindowAlone) {
    const std::string program = Install("usr");
    // Normalised because the paths are compared below as text within the program's messages.
    const fs::path plugIns = (fs::path(program).parent_path() / kPlugInsFromProgramFolder).lexically_normal();
    fs::remove(plugIns / "LintelDialogs.so");
    const Outcome opened = testing::RunProgram(program, folder_.path(), {"open"});
    EXPECT_EQ(opened.status, 1);
    // Two messages are expected from one run: first the path of the missing dialogs, then a line
    // saying that Lintel.api failed to start. Whatever follows the first path is left open.
    EXPECT_TRUE(opened.err.starts_with("Lintel: the dialogs cannot be loaded: " +
                                       (plugIns / "LintelDialogs.so").string()))
        << opened.err;
    EXPECT_NE(opened.err.find("lintel: " + (plugIns / "Lintel.api").string() + ": PlugInMain failed\n"),
              std::string::npos)
        << opened.err;
    EXPECT_EQ(testing::RunProgram(program, folder_.path(), {"commands"}).status, 0)
        << "the command line needs no dialogs";
}

}  // namespace
}  // namespace host
