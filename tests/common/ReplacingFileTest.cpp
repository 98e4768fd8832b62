/*
 * Checks that a file written through a temporary beside its target either replaces the target
 * whole or leaves it as it was. The tests follow one object from creation through writes to
 * commit, abandonment or failure, then compare the target's text and often the names in the
 * folder, where a leftover temporary would show. They also cover permissions, links, the
 * temporary's name and a temporary whose name the caller chooses. Failures are expected as
 * std::system_error with a particular code.
 */
#include "common/ReplacingFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/common/ScratchFolder.h"
#include "tests/fixtures/FileSizeLimit.h"

namespace lintel::common {
namespace {

namespace fs = std::filesystem;
using Durability = ReplacingFile::Durability;

// The names in a folder, hidden ones included, so that a temporary left
// behind shows.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

fs::perms PermissionsOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
}

class ReplacingFileCommit : public testing::TestWithParam<Durability> {};

TEST_P(ReplacingFileCommit, TheTargetChangesOnlyAtCommitAndNothingIsLeftBeside) {
    const ScratchFolder scratch;
    const fs::path target = scratch.Make("report.htm", "old");
    ReplacingFile file = ReplacingFile::Beside(target);
    file.Write("new ");
    file.Write("text");
    EXPECT_EQ(scratch.Read("report.htm"), "old");
    // The temporary has to be in the target's folder: a rename replaces a file in one step only
    // within one file system.
    EXPECT_EQ(file.TemporaryPath().parent_path(), scratch.path());
    file.Commit(GetParam());
    EXPECT_EQ(scratch.Read("report.htm"), "new text");
    // The object is still alive here, so the commit itself, not the destructor, has to have
    // removed the temporary name.
    EXPECT_EQ(NamesIn(scratch.path()), std::vector<std::string>{"report.htm"});
    // A commit can be made once; a second one throws and leaves the committed text alone.
    EXPECT_THROW(file.Commit(GetParam()), std::system_error);
    EXPECT_EQ(scratch.Read("report.htm"), "new text");
}

// The two durabilities must not differ in anything these checks can see.
INSTANTIATE_TEST_SUITE_P(Durabilities, ReplacingFileCommit,
                         testing::Values(Durability::Disk, Durability::Visible));

TEST(ReplacingFile, OneNotCommittedLeavesTheTargetAndNoTemporary) {
    const ScratchFolder scratch;
    scratch.Make("kept.csv", "old");
    {
        // Ended by the destructor alone, with neither commit nor abandonment.
        ReplacingFile file = ReplacingFile::Beside(scratch.path() / "kept.csv");
        file.Write("half");
    }
    {
        ReplacingFile file = ReplacingFile::Beside(scratch.path() / "kept.csv");
        file.Write("half");
        // Ended by hand: after this there is nothing to commit, so Commit throws rather than
        // replace the target with half a text.
        file.Abandon();
        EXPECT_THROW(file.Commit(), std::system_error);
    }
    EXPECT_EQ(scratch.Read("kept.csv"), "old");
    EXPECT_EQ(NamesIn(scratch.path()), std::vector<std::string>{"kept.csv"});
}

TEST(ReplacingFile, AWriteThatFailsPartWayLeavesTheOldFile) {
    const ScratchFolder scratch;
    scratch.Make("big.htm", "old");
    {
        ReplacingFile file = ReplacingFile::Beside(scratch.path() / "big.htm");
        // Declared after the file, so it is destroyed first and the limit is lifted before the
        // file's own cleanup.
        const fixtures::FileSizeLimit limit(1024);
        try {
            // 4096 bytes against a limit of 1024: the failure has to come out of Write, not wait
            // for the commit.
            file.Write(std::string(4096, 'x'));
            ADD_FAILURE() << "a write past the size limit succeeded";
        } catch (const std::system_error& failure) {
            EXPECT_EQ(failure.code(), std::errc::file_too_large);
        }
    }
    EXPECT_EQ(scratch.Read("big.htm"), "old");
    EXPECT_EQ(NamesIn(scratch.path()), std::vector<std::string>{"big.htm"});
}

TEST(ReplacingFile, ACommitThatCannotRenameLeavesTheTargetAndNoTemporary) {
    const ScratchFolder scratch;
    // The target is a folder with something in it, which a file cannot be renamed over.
    scratch.Make("taken/inside", "kept");
    ReplacingFile file = ReplacingFile::Beside(scratch.path() / "taken");
    file.Write("new");
    try {
        file.Commit();
        ADD_FAILURE() << "a file was renamed over a folder";
    } catch (const std::system_error& failure) {
        EXPECT_EQ(failure.code(), std::errc::is_a_directory);
    }
    EXPECT_EQ(scratch.Read("taken/inside"), "kept");
    // The object has not been destroyed yet, so a failed commit must clear its temporary away by
    // itself.
    EXPECT_EQ(NamesIn(scratch.path()), std::vector<std::string>{"taken"});
}

TEST(ReplacingFile, NoTemporaryInAMissingFolder) {
    const ScratchFolder scratch;
    // Beside creates the temporary at once, so a missing folder is found before anything is
    // written.
    try {
        (void)ReplacingFile::Beside(scratch.path() / "missing" / "out.pdf");
        ADD_FAILURE() << "a file was made in a missing folder";
    } catch (const std::system_error& failure) {
        EXPECT_EQ(failure.code(), std::errc::no_such_file_or_directory);
    }
}

TEST(ReplacingFile, PermissionsOfTheTargetOrTheModeOfANewFile) {
    const ScratchFolder scratch;
    // The umask belongs to the whole process, so it is fixed for known results and put back at the
    // end. With 022, mode 0666 gives 0644 and 0600 stays 0600; the existing file keeps its 0640
    // although 0666 is passed.
    const mode_t savedMask = ::umask(022);
    const struct Case {
        const char* name;
        bool exists;
        fs::perms targetPermissions;
        mode_t newFileMode;
        fs::perms expected;
    } cases[] = {
        {"an existing file lends its own", true,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, 0666,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
        {"a new file gets the mode less the umask", false, fs::perms::none, 0666,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
        {"a private new file", false, fs::perms::none, 0600, fs::perms::owner_read | fs::perms::owner_write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name is also its file name, so the cases do not meet each other's files.
        const fs::path target = scratch.path() / c.name;
        if (c.exists) {
            scratch.Make(c.name, "old");
            fs::permissions(target, c.targetPermissions);
        }
        ReplacingFile file = ReplacingFile::Beside(target, c.newFileMode);
        // Nothing is written: committing an empty file is enough to settle the permissions.
        file.Commit();
        EXPECT_EQ(PermissionsOf(target), c.expected);
    }
    ::umask(savedMask);
}

// A chain is followed to its end: chain.pdf leads to link.pdf and on to real.pdf. When the end
// does not exist, the answer is the path that was asked for, not the missing name.
TEST(FileBehindLink, ALinkLeadsToItsFileAnythingElseIsItself) {
    const ScratchFolder scratch;
    const fs::path real = scratch.Make("real.pdf");
    fs::create_symlink("real.pdf", scratch.path() / "link.pdf");
    fs::create_symlink("link.pdf", scratch.path() / "chain.pdf");
    fs::create_symlink("nowhere.pdf", scratch.path() / "dangling.pdf");
    const struct Case {
        const char* path;
        fs::path expected;
    } cases[] = {
        {"link.pdf", real},
        {"chain.pdf", real},
        {"dangling.pdf", scratch.path() / "dangling.pdf"},
        {"real.pdf", real},
        {"missing.pdf", scratch.path() / "missing.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileBehindLink(scratch.path() / c.path), c.expected);
    }
}

TEST(ReplacingFile, ThroughALinkTheFileIsReplacedAndTheLinkKept) {
    const ScratchFolder scratch;
    scratch.Make("real.pdf", "old");
    fs::create_symlink("real.pdf", scratch.path() / "link.pdf");
    // The link is resolved first, because a rename onto link.pdf would replace the link and leave
    // real.pdf old.
    ReplacingFile file = ReplacingFile::Beside(FileBehindLink(scratch.path() / "link.pdf"));
    file.Write("new");
    file.Commit();
    EXPECT_TRUE(fs::is_symlink(scratch.path() / "link.pdf"));
    EXPECT_EQ(scratch.Read("real.pdf"), "new");
}

TEST(TemporaryNameFor, HiddenBesideTheTargetAndNeverTooLong) {
    const std::string process = std::to_string(::getpid());
    // The folder is dropped from the name; the process id and the number keep writers apart.
    EXPECT_EQ(TemporaryNameFor("out/r.htm", 7), ".r.htm." + process + ".7.tmp");
    // 255 bytes is the usual longest file name on Linux. Only the target's part is cut to fit:
    // with process id 4321 the ending .4321.12.tmp takes 12 bytes and the leading period one,
    // which leaves 242 of the n's.
    const std::string longest(255, 'n');
    const std::string name = TemporaryNameFor(longest, 12);
    EXPECT_EQ(name.size(), 255u);
    EXPECT_TRUE(name.starts_with(".nnn")) << name;
    EXPECT_TRUE(name.ends_with("." + process + ".12.tmp")) << name;
    const ScratchFolder scratch;
    // The name is also tried on a real file, where one byte too many would make the creation fail.
    scratch.Make(longest, "old");
    ReplacingFile file = ReplacingFile::Beside(scratch.path() / longest);
    file.Write("new");
    file.Commit();
    EXPECT_EQ(scratch.Read(longest), "new");
}

TEST(ReplacingFile, ThroughAChosenNameOverwritesWhatALostWriterLeft) {
    const ScratchFolder scratch;
    scratch.Make("journal", "whole");
    // Longer than "next" on purpose: if the old content were not dropped, its tail would show
    // after the commit.
    scratch.Make("journal.new", "left by a killed writer, longer than what follows");
    ReplacingFile file =
        ReplacingFile::Through(scratch.path() / "journal", scratch.path() / "journal.new", 0600);
    file.Write("next");
    EXPECT_EQ(scratch.Read("journal"), "whole");
    file.Commit(Durability::Visible);
    EXPECT_EQ(scratch.Read("journal"), "next");
    EXPECT_EQ(NamesIn(scratch.path()), std::vector<std::string>{"journal"});
}

TEST(ReplacingFile, ThroughAChosenNameNeverFollowsALinkThere) {
    const ScratchFolder scratch;
    scratch.Make("elsewhere", "someone's file");
    fs::create_symlink("elsewhere", scratch.path() / "journal.new");
    try {
        (void)ReplacingFile::Through(scratch.path() / "journal", scratch.path() / "journal.new", 0600);
        ADD_FAILURE() << "a link was written through";
    } catch (const std::system_error& failure) {
        // The code that open gives when it is told not to follow links and meets one.
        EXPECT_EQ(failure.code(), std::errc::too_many_symbolic_link_levels);
    }
    // The link's target must be untouched, neither emptied nor written, though the call failed.
    EXPECT_EQ(scratch.Read("elsewhere"), "someone's file");
}

}  // namespace
}  // namespace lintel::common
