/*
 * Checks the folder walk on real trees laid out in a scratch folder. A recording visitor turns its
 * callbacks into lines of text, so one comparison covers the order of folders, the order of names
 * and what was left out. The parameterized cases lay out a tree and compare the whole record; the
 * single tests cover failures, a walk object used twice and a visitor that declines to go deeper.
 * The last test calls the listing function directly, without a walk.
 */
#include "common/FolderWalk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/common/ScratchFolder.h"

namespace lintel::common {
namespace {

namespace fs = std::filesystem;

// Writes down what the walk shows it, one line per call, paths relative to
// the scratch folder, and enters every entry that is a folder.
class RecordingVisitor final : public FolderWalk::Visitor {
public:
    explicit RecordingVisitor(fs::path root) : root_(std::move(root)) {}

    // Keeps the names in the order given, since the order is part of what is tested. A folder sub
    // holding f and up gives "sub: f up"; an empty one gives just "sub:".
    std::vector<fs::path> Listed(const fs::path& folder, const FolderListing& listing) override {
        std::string line = Relative(folder) + ":";
        for (const std::string& name : listing.names) {
            line += " " + name;
        }
        if (listing.error) {
            line += " (" +
                    std::string(listing.error == std::errc::not_a_directory ? "not a folder" : "error") + ")";
        }
        lines.push_back(line);
        std::vector<fs::path> below;
        for (const std::string& name : listing.names) {
            // is_directory follows links, so a link to a folder is asked for like a folder, and it
            // is left to the walk to notice one it has already entered. A dangling link answers
            // false.
            if (fs::is_directory(folder / name)) {
                below.push_back(folder / name);
            }
        }
        return below;
    }

    void NotEntered(const fs::path& folder, std::error_code error) override {
        // Tells a refusal with an error from one without, so a folder refused for either reason
        // would show in the record.
        lines.push_back(Relative(folder) + ": not entered (" + (error ? "error" : "no error") + ")");
        errors.push_back(error);
    }

    std::vector<std::string> lines;
    std::vector<std::error_code> errors;

private:
    // Purely textual, so it also works for a missing folder; the root itself becomes ".".
    std::string Relative(const fs::path& folder) const { return folder.lexically_relative(root_).string(); }

    fs::path root_;
};

struct WalkCase {
    const char* name;
    // Relative paths: "folder/", "file", or "link -> where" for a symbolic link.
    std::vector<std::string> layout;
    // The visitor's lines in the order of the calls.
    std::vector<std::string> expected;
};

class FolderWalkTest : public testing::TestWithParam<WalkCase> {};

TEST_P(FolderWalkTest, ListsEachFolderOnceBeforeWhatIsBelowIt) {
    const ScratchFolder scratch;
    // Entries are made in the order written. create_symlink makes no folders, so "sub/f" has to
    // come before "sub/up -> ..", which becomes a link at sub/up with the target "..".
    for (const std::string& entry : GetParam().layout) {
        const std::size_t arrow = entry.find(" -> ");
        if (arrow == std::string::npos) {
            scratch.Make(entry);
        } else {
            fs::create_symlink(entry.substr(arrow + 4), scratch.path() / entry.substr(0, arrow));
        }
    }
    RecordingVisitor visitor(scratch.path());
    FolderWalk(visitor).Walk(scratch.path());
    EXPECT_EQ(visitor.lines, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, FolderWalkTest,
    testing::Values(
        WalkCase{"NamesInByteOrderWithoutHiddenOnes",
                 {"b.pdf", "a.pdf", "B.pdf", ".hidden.pdf", ".cache/", "a b.pdf"},
                 {".: B.pdf a b.pdf a.pdf b.pdf"}},
        WalkCase{"NumbersByValueThenBytes",
                 {"doc10.pdf", "doc2.pdf", "doc02.pdf", "doc1.pdf", "doc.pdf", "v1.10.pdf", "v1.9.pdf"},
                 {".: doc.pdf doc1.pdf doc02.pdf doc2.pdf doc10.pdf v1.9.pdf v1.10.pdf"}},
        WalkCase{"EmptyFolder", {}, {".:"}},
        WalkCase{"EachFolderWholeBeforeTheNext",
                 {"x/1", "x/y/2", "x/y/z/3", "w/4", "z/5"},
                 {".: w x z", "w: 4", "x: 1 y", "x/y: 2 z", "x/y/z: 3", "z: 5"}},
        WalkCase{"HiddenFoldersNotEntered", {".git/objects/1", "src/.svn/2", "src/3"}, {".: src", "src: 3"}},
        WalkCase{"LinkBackUpIsNotEnteredAgain", {"sub/f", "sub/up -> .."}, {".: sub", "sub: f up"}},
        WalkCase{
            "TwoLinksToOneFolderEnterItOnce", {"real/f", "a -> real", "b -> real"}, {".: a b real", "a: f"}},
        WalkCase{"DanglingLinkIsAnEntryOnly", {"gone -> nowhere", "f"}, {".: f gone"}}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(FolderWalk, AFolderThatCannotBeExaminedIsNotEnteredAndTheWalkGoesOn) {
    const ScratchFolder scratch;
    scratch.Make("later/f");
    RecordingVisitor visitor(scratch.path());
    FolderWalk walk(visitor);
    // The same object makes both walks, which shows that the failure of the first does not stop
    // the second.
    walk.Walk(scratch.path() / "missing");
    walk.Walk(scratch.path() / "later");
    EXPECT_EQ(visitor.lines, (std::vector<std::string>{"missing: not entered (error)", "later: f"}));
    ASSERT_EQ(visitor.errors.size(), 1u);
    EXPECT_EQ(visitor.errors[0], std::errc::no_such_file_or_directory);
}

TEST(FolderWalk, AFolderEnteredOnceIsNotEnteredByALaterWalkOfTheSameObject) {
    const ScratchFolder scratch;
    scratch.Make("a/f");
    RecordingVisitor visitor(scratch.path());
    FolderWalk walk(visitor);
    walk.Walk(scratch.path() / "a");
    walk.Walk(scratch.path() / "a");
    // The second walk leaves no line at all, so a repeated folder is not reported as not entered
    // either.
    EXPECT_EQ(visitor.lines, std::vector<std::string>{"a: f"});
}

TEST(FolderWalk, AListingThatFailsIsHandedOverWithItsError) {
    const ScratchFolder scratch;
    scratch.Make("plain");
    RecordingVisitor visitor(scratch.path());
    // A plain file can be examined, so the failure comes from listing it and arrives through
    // Listed, with no names, rather than through NotEntered.
    FolderWalk(visitor).Walk(scratch.path() / "plain");
    EXPECT_EQ(visitor.lines, std::vector<std::string>{"plain: (not a folder)"});
}

TEST(FolderWalk, FoldersTheVisitorDoesNotNameAreNotEntered) {
    class FilesOnly final : public FolderWalk::Visitor {
    public:
        std::vector<fs::path> Listed(const fs::path& folder, const FolderListing&) override {
            listed.push_back(folder);
            // Naming nothing ends the walk at the root, although sub is there to enter.
            return {};
        }
        void NotEntered(const fs::path&, std::error_code) override {}
        std::vector<fs::path> listed;
    };
    const ScratchFolder scratch;
    scratch.Make("sub/f");
    FilesOnly visitor;
    FolderWalk(visitor).Walk(scratch.path());
    EXPECT_EQ(visitor.listed, std::vector<fs::path>{scratch.path()});
}

TEST(ListFolder, AFolderWithoutReadPermissionGivesItsError) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    const ScratchFolder scratch;
    const fs::path locked = scratch.Make("locked/");
    // Made before the permissions go, as nothing can be created in the folder afterwards.
    scratch.Make("locked/f");
    fs::permissions(locked, fs::perms::none);
    const FolderListing listing = ListFolder(locked);
    // Given back before the checks, so that the scratch folder can be removed whatever they find.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(listing.error, std::errc::permission_denied);
    EXPECT_TRUE(listing.names.empty());
}

}  // namespace
}  // namespace lintel::common
