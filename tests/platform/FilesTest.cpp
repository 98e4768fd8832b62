/*
 * Checks how the host opens, writes, closes and discards files for a plug-in, and where it places
 * the user's folders, all through the support table. Writing goes to a new version beside the
 * target; closing puts it in the target's place and discarding drops it, so tests compare both the
 * target's bytes and the names in its folder. Contents are cabinets, sent through a stream opened
 * on the file. A file left to its handle is discarded, so a test that wants the new contents kept
 * has to call Close.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/host/base/Host.h"
#include "platform/sdk/HostError.h"
#include "platform/sdk/SupportTable.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/FileSizeLimit.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/ExtraTableFixture.h"
#include "tests/platform/ScopedEnvironment.h"

namespace host::testing {
namespace {

using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;

namespace fs = std::filesystem;
using lintel::testing::FileNames;

const sdk::SupportTable& Support() {
    static const auto* table = static_cast<const sdk::SupportTable*>(
        CoreTable().GetTable(sdk::SupportTable::kName, sdk::MakeVersion(8, 1)));
    return *table;
}

struct PathReleaser {
    void operator()(sdk::Path path) const { Support().PathRelease(path); }
};
// Letting a file handle go out of scope gives the file up; it does not commit what was written.
struct FileDiscarder {
    void operator()(sdk::File file) const { Support().FileDiscard(file); }
};
using PathHandle = std::unique_ptr<sdk::PathRecord, PathReleaser>;
using FileHandle = std::unique_ptr<sdk::FileRecord, FileDiscarder>;

PathHandle MakePath(const fs::path& path) {
    return PathHandle(Support().PathFromText(path.c_str()));
}

// The path handle is a temporary that is released as soon as FileOpen returns, so the open file
// has to manage without it.
FileHandle Open(const fs::path& path, sdk::FileMode mode) {
    return FileHandle(Support().FileOpen(MakePath(path).get(), mode));
}

// The handle gives up the file before FileClose runs. If closing raises, the handle is already
// empty and its deleter does not pass the same file to FileDiscard.
void Close(FileHandle& file) {
    Support().FileClose(file.release());
}

StreamHandle StreamOn(const FileHandle& file) {
    return StreamHandle(Support().FileStreamOpen(file.get()));
}

CabinetHandle CabinetWithText(const std::string& text) {
    CabinetHandle cabinet = NewCabinet();
    Extra().CabinetPutHostText(cabinet.get(), "Text", text.c_str());
    return cabinet;
}

// The stream is closed on return, so it is gone before the caller closes or discards the file.
void WriteCabinetTo(const FileHandle& file, sdk::Cabinet cabinet) {
    const StreamHandle stream = StreamOn(file);
    Extra().CabinetWriteToStream(cabinet, stream.get());
}

// The effective user is asked for because that is the one the system checks permissions against.
bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// GoogleTest builds a new fixture for each test, so each starts with a folder of its own. Handles
// local to a test are destroyed before temp_ is.
class FilesTest : public ::testing::Test {
protected:
    fixtures::TempFolder temp_;
    const fs::path& folder() const { return temp_.path(); }
};

TEST_F(FilesTest, WritingReplacesTheFileOnlyWhenItIsClosed) {
    const fs::path target = folder() / "settings.pdfsearch";
    WriteBytes(target, "old");
    // Mode 0640 is set before writing so that the check after Close can tell that the replacement
    // took over the permissions of the file it replaced.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    FileHandle file = Open(target, sdk::FileMode::Write);
    WriteCabinetTo(file, CabinetWithText("new").get());
    // The stream is already closed here, yet readers of the target still get the old bytes:
    // closing the stream commits nothing.
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(FileNames(folder()).size(), 2u) << "the new version waits beside the file";

    Close(file);
    // One name left means that the waiting version was moved into place, not copied and left
    // behind.
    EXPECT_EQ(FileNames(folder()), std::set<std::string>{"settings.pdfsearch"});
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    FileHandle input = Open(target, sdk::FileMode::Read);
    const StreamHandle stream = StreamOn(input);
    const CabinetHandle read(Extra().CabinetReadFromStream(stream.get()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(HostText(read.get(), "Text"), "new");
}

TEST_F(FilesTest, AFileThatIsNotCommittedLeavesTheOldOneAndNoTemporary) {
    // Each way of finishing must leave the same state. The two that give up both end in
    // FileDiscard, once through the handle's deleter and once directly; release() in the direct
    // one keeps the deleter from discarding the file again.
    const struct {
        const char* name;
        std::function<void(FileHandle&)> finish;
    } cases[] = {
        {"writing fails part-way",
         [](FileHandle& file) {
             {
                 // The text is 1,048,576 characters long against a limit of 4096 bytes, so the
                 // write must break off. The limit lives only inside the braces, and Close runs
                 // after it is gone: the file has to remember that an earlier write failed.
                 const fixtures::FileSizeLimit limit(4096);
                 EXPECT_THROW(WriteCabinetTo(file, CabinetWithText(std::string(1 << 20, 'x')).get()),
                              sdk::HostError);
             }
             EXPECT_THROW(Close(file), sdk::HostError) << "a spoiled file must not be committed";
         }},
        {"the writer gives up", [](FileHandle& file) { file.reset(); }},
        {"the writer gives up before writing",
         [](FileHandle& file) { Support().FileDiscard(file.release()); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path target = folder() / "kept.cfs";
        WriteBytes(target, "old contents");
        FileHandle file = Open(target, sdk::FileMode::Write);
        test.finish(file);
        EXPECT_EQ(ReadBytes(target), "old contents");
        EXPECT_EQ(FileNames(folder()), std::set<std::string>{"kept.cfs"});
    }
}

TEST_F(FilesTest, CloseRaisesWhenTheNewVersionCannotTakeTheFilesPlace) {
    const fs::path target = folder() / "taken";
    FileHandle file = Open(target, sdk::FileMode::Write);
    WriteCabinetTo(file, CabinetWithText("new").get());
    // The name was free when the file was opened. This makes a folder called taken, with another
    // inside it, so at closing time a plain file can no longer be moved to that name.
    fs::create_directories(target / "inside");
    EXPECT_THROW(Close(file), sdk::HostError);
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    // The version that could not be placed is removed too, though Close raised.
    EXPECT_EQ(FileNames(folder()), std::set<std::string>{"taken"});
}

TEST_F(FilesTest, OpeningFailsWithAHostErrorAndLeavesNothingBehind) {
    fs::create_directories(folder() / "sub");
    WriteBytes(folder() / "plain", "x");
    // Reading needs an existing file that is not a folder. Writing may create the file but not its
    // parent, so no-such-folder/new fails, and so does plain/new, whose parent is a regular file.
    // A folder is refused as a target with or without the trailing slash.
    const struct {
        const char* path;
        sdk::FileMode mode;
    } cases[] = {
        {"missing", sdk::FileMode::Read},
        {"sub", sdk::FileMode::Read},
        {"no-such-folder/new", sdk::FileMode::Write},
        {"sub", sdk::FileMode::Write},
        {"sub/", sdk::FileMode::Write},
        {"plain/new", sdk::FileMode::Write},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        EXPECT_THROW(Open(folder() / test.path, test.mode), sdk::HostError);
        // A temporary made before the failure would show up here beside the target, or inside sub
        // for the path with the slash.
        EXPECT_EQ(FileNames(folder()), (std::set<std::string>{"plain", "sub"}));
        EXPECT_TRUE(fs::is_empty(folder() / "sub"));
    }
}

TEST_F(FilesTest, OpeningWithoutPermissionFails) {
    if (RunningAsRoot()) {
        GTEST_SKIP() << "root is not held back by permissions";
    }
    const fs::path locked = folder() / "locked";
    fs::create_directories(locked);
    WriteBytes(locked / "old", "old");
    WriteBytes(folder() / "unreadable", "x");
    WriteBytes(folder() / "readonly", "kept");
    fs::permissions(folder() / "unreadable", fs::perms::none);
    fs::permissions(folder() / "readonly", fs::perms::owner_read);
    // Reading and entering locked stay allowed, but no name can be added to it or replaced in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // The file locked/old is itself writable, but its new version has no place to wait. The
    // reverse holds for readonly: its folder would allow a replacement, so the host has to refuse
    // because of the file's own mode.
    const struct {
        fs::path path;
        sdk::FileMode mode;
    } cases[] = {
        {locked / "new", sdk::FileMode::Write},
        {locked / "old", sdk::FileMode::Write},
        {folder() / "unreadable", sdk::FileMode::Read},
        {folder() / "readonly", sdk::FileMode::Write},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        EXPECT_THROW(Open(test.path, test.mode), sdk::HostError);
    }
    EXPECT_EQ(ReadBytes(locked / "old"), "old");
    EXPECT_EQ(ReadBytes(folder() / "readonly"), "kept");
    // Write permission comes back so that the contents of locked can be deleted again.
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(FilesTest, ItemProperties) {
    fs::create_directories(folder() / "sub");
    WriteBytes(folder() / "five", "12345");
    // Something missing is an answer here, not an error. That also holds for five/inside, where
    // the system reports that a parent is not a folder instead of that the name is absent. Folders
    // give size 0, whatever the file system says.
    const struct {
        const char* path;
        sdk::ItemProperties expected;
    } cases[] = {
        {"five", {true, false, 5}},
        {"sub", {true, true, 0}},
        {"missing", {false, false, 0}},
        {"five/inside", {false, false, 0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        const sdk::ItemProperties properties =
            Support().PathGetItemProperties(MakePath(folder() / test.path).get());
        EXPECT_EQ(properties.exists, test.expected.exists);
        EXPECT_EQ(properties.isFolder, test.expected.isFolder);
        EXPECT_EQ(properties.size, test.expected.size);
    }
}

TEST_F(FilesTest, CreatingFolders) {
    // The cases share one folder and run in order. The second "a" finds the folder made by the
    // first, and b/c/d fails without parents, then succeeds with them, then is asked for again
    // with a trailing slash. A regular file in the way raises in both modes, as the last two cases
    // show.
    const struct {
        const char* path;
        bool createParents;
        bool raises;
    } cases[] = {
        {"a", false, false},    {"a", false, false},  // already there
        {"b/c/d", false, true}, {"b/c/d", true, false}, {"b/c/d/", true, false},
        {"file", false, true},  {"file/e", true, true},
    };
    WriteBytes(folder() / "file", "x");
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.path) + (test.createParents ? " with parents" : ""));
        const PathHandle path = MakePath(folder() / test.path);
        if (test.raises) {
            EXPECT_THROW(Support().CreateFolder(path.get(), test.createParents), sdk::HostError);
        } else {
            Support().CreateFolder(path.get(), test.createParents);
            EXPECT_TRUE(fs::is_directory(folder() / test.path));
        }
    }
    EXPECT_FALSE(fs::exists(folder() / "b/c/d/e"));
    EXPECT_TRUE(fs::is_regular_file(folder() / "file"));
}

TEST_F(FilesTest, PathsOfBothKinds) {
    // The name mixes accented Latin and Chinese characters, so a conversion that handles only
    // ASCII fails. On disk it must be UTF-8: U+00E9 becomes the bytes C3 A9, and U+6587 becomes E6
    // 96 87.
    const std::u16string name = u"R\u00E9sum\u00E9 \u6587\u66F8.search";
    const std::u16string full = fs::path(folder()).u16string() + u"/" + name;
    const PathHandle path(Support().PathFromTextPath(full.data(), full.size()));
    FileHandle file(Support().FileOpen(path.get(), sdk::FileMode::Write));
    WriteCabinetTo(file, CabinetWithText("x").get());
    Close(file);
    EXPECT_EQ(FileNames(folder()),
              std::set<std::string>{"R\xC3\xA9sum\xC3\xA9 \xE6\x96\x87\xE6\x9B\xB8.search"});

    // The length 3 is given because the constructor would otherwise stop at the null. System calls
    // would stop there as well and act on a file called "a", so such a path has to be refused.
    const std::u16string withNull(u"a\0b", 3);
    EXPECT_THROW(Support().PathFromTextPath(withNull.data(), withNull.size()), sdk::HostError);
    EXPECT_THROW(Support().PathFromTextPath(nullptr, 0), sdk::HostError);
    EXPECT_THROW(Support().PathFromText(""), sdk::HostError);
    EXPECT_THROW(Support().PathFromText(nullptr), sdk::HostError);
}

TEST_F(FilesTest, HandlesThatAreNotOpenRaise) {
    // A bare pointer is used because the test releases it by hand; a PathHandle would release it a
    // second time at the end of the scope.
    sdk::Path released = Support().PathFromText(folder().c_str());
    Support().PathRelease(released);
    EXPECT_THROW(Support().PathRelease(released), sdk::HostError);
    EXPECT_THROW(Support().PathGetItemProperties(released), sdk::HostError);
    EXPECT_THROW(Support().FileOpen(nullptr, sdk::FileMode::Read), sdk::HostError);
    EXPECT_THROW(Support().FileOpen(MakePath(folder() / "x").get(), static_cast<sdk::FileMode>(7)),
                 sdk::HostError);

    WriteBytes(folder() / "x", "{}");
    FileHandle file = Open(folder() / "x", sdk::FileMode::Read);
    // Close empties the handle, so the pointer is kept here to be offered again afterwards. It is
    // only compared against what is open, and each call has to raise.
    sdk::File closed = file.get();
    Close(file);
    EXPECT_THROW(Support().FileClose(closed), sdk::HostError);
    EXPECT_THROW(Support().FileStreamOpen(closed), sdk::HostError);
    EXPECT_THROW(Support().FileClose(nullptr), sdk::HostError);
}

TEST_F(FilesTest, AStreamOutlivingItsFileOnlyCloses) {
    WriteBytes(folder() / "x", "{\"a\": 1}");
    FileHandle file = Open(folder() / "x", sdk::FileMode::Read);
    // Declared after the file, the stream still closes last, because the file is closed by hand
    // below. That late StreamClose must not raise: an exception leaving a unique_ptr's destructor
    // ends the program.
    const StreamHandle stream = StreamOn(file);
    Close(file);
    EXPECT_THROW(Extra().CabinetReadFromStream(stream.get()), sdk::HostError);
}

TEST_F(FilesTest, AFileOpenForReadingCannotBeWritten) {
    WriteBytes(folder() / "x", "{}");
    FileHandle file = Open(folder() / "x", sdk::FileMode::Read);
    EXPECT_THROW(WriteCabinetTo(file, CabinetWithText("y").get()), sdk::HostError);
    // A refused write does not spoil a file open for reading, so this Close is expected to
    // succeed, unlike the one after a failed write in Write mode.
    Close(file);
    EXPECT_EQ(ReadBytes(folder() / "x"), "{}");
}

TEST_F(FilesTest, WritingThroughALinkReplacesTheFileItLeadsTo) {
    fs::create_directories(folder() / "real");
    WriteBytes(folder() / "real/settings", "old");
    // The link's text is relative and is resolved from the folder that holds the link, so it leads
    // to real/settings.
    fs::create_symlink("real/settings", folder() / "link");
    FileHandle file = Open(folder() / "link", sdk::FileMode::Write);
    WriteCabinetTo(file, CabinetWithText("new").get());
    Close(file);
    // Moving the new version onto the link's own name would turn the link into a regular file and
    // leave the real one old.
    EXPECT_TRUE(fs::is_symlink(folder() / "link"));
    EXPECT_NE(ReadBytes(folder() / "real/settings").find("\"new\""), std::string::npos);
    EXPECT_EQ(FileNames(folder() / "real"), std::set<std::string>{"settings"});
}

// ---- User folders ----

std::optional<std::string> UserFolder(sdk::UserFolder which, bool create = false) {
    try {
        std::string path(Support().GetUserFolder(which, create, nullptr, 0), '\0');
        Support().GetUserFolder(which, create, path.data(), path.size() + 1);
        return path;
    } catch (const sdk::HostError&) {
        return std::nullopt;
    }
}

class UserFolderTest : public FilesTest {
protected:
    // Every variable the folders depend on, set for the test alone.
    void Environment(std::optional<std::string> home, std::optional<std::string> configHome,
                     std::optional<std::string> documents) {
        // All three are set on every call, so no value from an earlier case reaches the next one.
        environment_.Set("HOME", home);
        environment_.Set("XDG_CONFIG_HOME", configHome);
        environment_.Set("XDG_DOCUMENTS_DIR", documents);
    }

    ScopedEnvironment environment_;
};

TEST_F(UserFolderTest, FollowTheDesktopsVariables) {
    const std::string root = folder().string();
    const std::string home = root + "/home";
    fs::create_directories(root + "/listing");
    WriteBytes(root + "/listing/user-dirs.dirs",
               "# written by xdg-user-dirs-update\n"
               "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    fs::create_directories(root + "/absolute");
    // The file holds leading blanks, blanks around the equals sign, escaped quotes and a closing
    // slash. The expected path, /srv/My "Papers", has the escapes undone and the slash removed.
    WriteBytes(root + "/absolute/user-dirs.dirs", "  XDG_DOCUMENTS_DIR = \"/srv/My \\\"Papers\\\"/\"\n");
    fs::create_directories(root + "/odd");
    // None of the three lines is usable: $HOMEWORK only begins like $HOME, and the other two
    // values are relative, one bare and one quoted. The result is the default below home.
    WriteBytes(root + "/odd/user-dirs.dirs",
               "XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\nXDG_DOCUMENTS_DIR=relative\nXDG_DOCUMENTS_DIR=\"docs\"\n");
    using std::nullopt;
    // Documents come from the variable first, then from user-dirs.dirs in the configuration
    // folder, then from Documents below home. Values that are empty or relative count as unset,
    // for HOME too. A value starting with $HOME does not fall back: without a home it gives
    // nothing, although the configuration folder is still found.
    const struct {
        const char* name;
        std::optional<std::string> home, configHome, documents;
        std::optional<std::string> expectedData, expectedDocuments;
    } cases[] = {
        {"defaults", home, nullopt, nullopt, home + "/.config", home + "/Documents"},
        {"configured", home, root + "/cfg", root + "/docs", root + "/cfg", root + "/docs"},
        {"documents under $HOME", home, nullopt, "$HOME/Papers", home + "/.config", home + "/Papers"},
        {"relative values are ignored", home, "cfg", "docs", home + "/.config", home + "/Documents"},
        {"empty values are ignored", home, "", "", home + "/.config", home + "/Documents"},
        {"user-dirs.dirs", home, root + "/listing", nullopt, root + "/listing", home + "/Dokumente"},
        {"user-dirs.dirs with an absolute path", home, root + "/absolute", nullopt, root + "/absolute",
         "/srv/My \"Papers\""},
        {"unusable user-dirs.dirs lines", home, root + "/odd", nullopt, root + "/odd", home + "/Documents"},
        {"the variable before user-dirs.dirs", home, root + "/listing", root + "/docs", root + "/listing",
         root + "/docs"},
        {"no home", nullopt, nullopt, nullopt, nullopt, nullopt},
        {"relative home", "home", nullopt, nullopt, nullopt, nullopt},
        {"no home but configured", nullopt, root + "/cfg", root + "/docs", root + "/cfg", root + "/docs"},
        {"no home to expand", nullopt, root + "/cfg", "$HOME/Papers", root + "/cfg", nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Environment(test.home, test.configHome, test.documents);
        EXPECT_EQ(UserFolder(sdk::UserFolder::ApplicationData), test.expectedData);
        EXPECT_EQ(UserFolder(sdk::UserFolder::Documents), test.expectedDocuments);
    }
    EXPECT_FALSE(fs::exists(home)) << "nothing is created unless asked";
}

TEST_F(UserFolderTest, AreCreatedWhenAsked) {
    const std::string home = (folder() / "home").string();
    Environment(home, std::nullopt, std::nullopt);
    // The home folder itself does not exist yet, so its parents have to be made along with
    // .config.
    EXPECT_EQ(UserFolder(sdk::UserFolder::ApplicationData, true), home + "/.config");
    EXPECT_EQ(UserFolder(sdk::UserFolder::Documents, true), home + "/Documents");
    EXPECT_TRUE(fs::is_directory(home + "/Documents"));
    // The new configuration folder is open to its owner alone, mode 0700.
    EXPECT_EQ(fs::status(home + "/.config").permissions() & fs::perms::all, fs::perms::owner_all);

    WriteBytes(folder() / "file", "x");
    // The parent of this folder is a regular file, so creating it must fail. Without creating, the
    // same path is simply reported, as nothing looks at the disk for it.
    Environment(home, std::nullopt, (folder() / "file/Documents").string());
    EXPECT_EQ(UserFolder(sdk::UserFolder::Documents, true), std::nullopt);
    EXPECT_EQ(UserFolder(sdk::UserFolder::Documents, false), (folder() / "file/Documents").string());
}

// The full length, 23 here, is returned whatever the buffer holds. Six bytes take the five
// characters of "/home" and a terminator, so a caller can see that 23 does not fit. A null buffer
// is accepted only together with size 0. The folder need not exist, since creation is not asked
// for.
TEST_F(UserFolderTest, FollowTheBufferContract) {
    Environment("/home/someone", std::nullopt, std::nullopt);
    const std::string expected = "/home/someone/Documents";
    EXPECT_EQ(Support().GetUserFolder(sdk::UserFolder::Documents, false, nullptr, 0), expected.size());
    char small[6] = "#####";
    EXPECT_EQ(Support().GetUserFolder(sdk::UserFolder::Documents, false, small, sizeof small),
              expected.size());
    EXPECT_STREQ(small, "/home");
    EXPECT_THROW(Support().GetUserFolder(sdk::UserFolder::Documents, false, nullptr, 4), sdk::HostError);
}

}  // namespace
}  // namespace host::testing
