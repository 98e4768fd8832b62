// The page-text cache as people meet it through the program: grep prints
// the very same matches, rectangles and all, whatever state the cache is
// in, two runs may fill it at once, and the options turn it off or move it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/pdf/PageTextCacheEntry.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/platform/LintelRun.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using lintel::testing::FileNames;
using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;
using testing::Outcome;

// Mixed fonts, sizes and rotations vary the rectangles that grep reports. The 20 lines run from y
// 740 down to 170. Animals of equally many letters make texts of equal length, which the test of a
// changed file relies on.
fixtures::PdfBuilder Pages(int pageCount, const std::string& animal) {
    fixtures::PdfBuilder builder;
    for (int page = 0; page < pageCount; ++page) {
        // Page indexes 0, 2, 4 stay upright, while 1, 3, 5 are turned by 90 degrees.
        fixtures::PageBuilder& builderPage = builder.AddPage({.rotation = page % 2 * 90});
        for (int line = 0; line < 20; ++line) {
            builderPage.AddText(
                {.x = 50,
                 .y = 740.0 - line * 30,
                 .font = line % 3 == 0 ? fixtures::StandardFont::Courier : fixtures::StandardFont::Helvetica,
                 .size = 9.0 + line % 4,
                 .text = "page " + std::to_string(page + 1) + " line " + std::to_string(line) + ": the " +
                         animal + " costs 3.25, the fox 10.5"});
        }
    }
    return builder;
}

class PageTextCacheRunTest : public testing::ProgramTest {
protected:
    void SetUp() override {
        // a.pdf and c.pdf have six pages each on purpose: one's entry can then stand in for the
        // other's without the page count giving it away.
        files_ = {folder_.Write("a.pdf", Pages(6, "wombat")).string(),
                  folder_.Write("b.pdf", Pages(3, "quokka")).string(),
                  folder_.Write("c.pdf", Pages(6, "numbat")).string()};
    }

    std::vector<std::string> GrepArguments(const std::vector<std::string>& options) const {
        // b.pdf says quokka, which no pattern names, yet it still matches through "fox" and the
        // decimal numbers. Options go ahead of the files.
        std::vector<std::string> arguments{"grep", "--json",     "-i", "-e", "fox|wombat|numbat",
                                           "-e",   "\\d+\\.\\d+"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), files_.begin(), files_.end());
        return arguments;
    }
    Outcome Grep(const std::vector<std::string>& options = {}) const { return Run(GrepArguments(options)); }

    // The fixture points XDG_CACHE_HOME at "cache" in the test's folder, and the program keeps its
    // entries in "lintel" below that.
    fs::path CacheFolder() const { return Path("cache/lintel"); }
    // The name comes from the key of the file as it is now. After the content changes, the same
    // path leads to another entry.
    fs::path EntryOf(const std::string& file) const { return CacheFolder() / EntryFileName(KeyOfFile(file)); }
    // Whether the file's entry is sound and holds every one of its pages.
    bool EntryWhole(const std::string& file, std::int32_t pageCount) const {
        // Read is given the key and page count expected, and yields nothing when the bytes do not
        // pass as that document's entry.
        const std::optional<CachedPages> pages =
            CachedPages::Read(ReadBytes(EntryOf(file)), KeyOfFile(file), pageCount);
        return pages && pages->Pages().size() == static_cast<std::size_t>(pageCount);
    }

    std::vector<std::string> files_;
};

void ExpectSameOutcome(const Outcome& actual, const Outcome& expected) {
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.out, expected.out);
    EXPECT_EQ(actual.err, expected.err);
}

TEST_F(PageTextCacheRunTest, GrepPrintsTheSameWhateverTheCacheHolds) {
    // The run without the cache is the yardstick. It has to come first, as the check that no cache
    // folder exists holds only until a caching run.
    const Outcome expected = Grep({"--no-cache"});
    ASSERT_EQ(expected.status, 0) << expected.err;
    ASSERT_NE(expected.out.find("wombat"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("cache"))) << "--no-cache writes nothing";

    const std::string a = files_[0];
    const auto flipMiddle = [&] {
        std::string bytes = ReadBytes(EntryOf(a));
        // XOR with a non-zero value changes each of the 16 bytes and leaves the size alone, so the
        // length cannot reveal the damage. The entry has to be at least 32 bytes long for the
        // range to fit.
        for (std::size_t at = bytes.size() / 2; at < bytes.size() / 2 + 16; ++at) {
            bytes[at] = static_cast<char>(bytes[at] ^ 0xA5);
        }
        WriteBytes(EntryOf(a), bytes);
    };
    // The order matters. "cold" needs the cache still empty, and each later state spoils an entry
    // that the run before it left whole. The two "warm" rows change nothing and so run on sound
    // entries.
    const struct {
        const char* state;
        std::function<void()> prepare;
    } states[] = {
        {"cold", [] {}},
        {"warm", [] {}},
        {"an entry with bytes flipped in the middle", flipMiddle},
        {"a truncated entry", [&] { fs::resize_file(EntryOf(a), fs::file_size(EntryOf(a)) / 2); }},
        // Of as many pages, so that only the key it echoes tells it apart.
        {"another document's entry in its place",
         [&] { fs::copy_file(EntryOf(files_[2]), EntryOf(a), fs::copy_options::overwrite_existing); }},
        {"an empty entry", [&] { WriteBytes(EntryOf(a), ""); }},
        {"warm again", [] {}},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.state);
        state.prepare();
        // The output has to match although the entry was spoilt, and the checks after it show that
        // the same run also put a whole entry back.
        ExpectSameOutcome(Grep(), expected);
        EXPECT_TRUE(EntryWhole(files_[0], 6));
        EXPECT_TRUE(EntryWhole(files_[1], 3));
        EXPECT_TRUE(EntryWhole(files_[2], 6));
    }
}

TEST_F(PageTextCacheRunTest, AFileChangedAfterItWasCachedIsReadAgain) {
    const std::string a = files_[0];
    ASSERT_EQ(Grep().status, 0);
    // The path is worked out now and kept, because EntryOf(a) leads elsewhere once the content has
    // changed.
    const std::string cachedEntry = EntryOf(a);
    ASSERT_TRUE(fs::exists(cachedEntry));

    // The same name and size, other content: another animal of as many letters.
    const fs::path changed = folder_.Write("changed.pdf", Pages(6, "wallab"));
    // With equal sizes, a cache that compared only name and size would take the old entry for the
    // new content.
    ASSERT_EQ(fs::file_size(changed), fs::file_size(a));
    // Renaming over a.pdf swaps the content while the path handed to grep stays the same.
    fs::rename(changed, a);
    const Outcome expected = Grep({"--no-cache"});
    ASSERT_EQ(expected.status, 0) << expected.err;
    // The patterns still ask for wombat, but a.pdf now says wallab and the others say quokka and
    // numbat, so no match can end in that word.
    EXPECT_EQ(expected.out.find("wombat\""), std::string::npos);

    // The first run finds no entry for the new content and has to read the file; the second finds
    // the entry that the first one wrote.
    ExpectSameOutcome(Grep(), expected);
    ExpectSameOutcome(Grep(), expected);
    EXPECT_TRUE(EntryWhole(a, 6));
    EXPECT_TRUE(fs::exists(cachedEntry)) << "the old content's entry is another's, and stays";
}

// Starts the program with its output in files of folder; Finish waits.
class Started {
public:
    // Returns as soon as the child is started, so that two of them can run side by side. Each
    // needs a folder of its own, or their output files would collide.
    Started(const fs::path& folder, const std::vector<std::string>& arguments) : folder_(folder) {
        fs::create_directories(folder);
        std::vector<std::string> all{LINTEL_PROGRAM};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // The pointers lead into the strings of all, which must not grow or change once they are
        // taken. The list is ready before the fork, which leaves the child only to redirect and
        // exec.
        std::vector<char*> argv;
        for (std::string& argument : all) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        child_ = ::fork();
        if (child_ == 0) {
            // Mode "w" empties the files, so a second round in the same folder does not see the
            // output of the first. A child that cannot redirect or exec leaves through _exit with
            // 127 and does not run on as a second copy of the tests.
            if (std::freopen((folder / "stdout.txt").c_str(), "w", stdout) == nullptr ||
                std::freopen((folder / "stderr.txt").c_str(), "w", stderr) == nullptr) {
                ::_exit(127);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }

    // To be called once for each object, since waitpid reaps the child. A program ended by a
    // signal gives status -1.
    Outcome Finish() const {
        int wait = 0;
        ::waitpid(child_, &wait, 0);
        // The files are read only after the wait, when the child has finished writing them.
        return {WIFEXITED(wait) ? WEXITSTATUS(wait) : -1, ReadBytes(folder_ / "stdout.txt"),
                ReadBytes(folder_ / "stderr.txt")};
    }

private:
    fs::path folder_;
    pid_t child_ = -1;
};

TEST_F(PageTextCacheRunTest, TwoRunsFillingTheCacheAtOnceAgreeAndLeaveSoundEntries) {
    for (int copy = 0; copy < 6; ++copy) {
        // Six more files of 8 to 13 pages give both runs more entries to write, and so more time
        // in which they overlap.
        files_.push_back(
            folder_.Write("more" + std::to_string(copy) + ".pdf", Pages(8 + copy, "bilby")).string());
    }
    const Outcome expected = Grep({"--no-cache"});
    ASSERT_EQ(expected.status, 0) << expected.err;

    // The yardstick run wrote no cache, so the first round starts with none. The second finds what
    // the first left.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "both cold" : "both warm");
        const Started first(Path("first"), GrepArguments({}));
        // Both runs are started before either is waited for; finishing the first one earlier would
        // put them one after the other.
        const Started second(Path("second"), GrepArguments({}));
        ExpectSameOutcome(first.Finish(), expected);
        ExpectSameOutcome(second.Finish(), expected);
    }
    // One whole entry for each file, and no writer's temporary file left.
    EXPECT_EQ(FileNames(CacheFolder()).size(), files_.size());
    // In the order of files_: the three from SetUp, then 8 + copy for each file added above. A
    // change to either list has to be made here too.
    const std::vector<std::int32_t> pageCounts{6, 3, 6, 8, 9, 10, 11, 12, 13};
    for (std::size_t index = 0; index < files_.size(); ++index) {
        EXPECT_TRUE(EntryWhole(files_[index], pageCounts[index])) << files_[index];
    }
}

TEST_F(PageTextCacheRunTest, TheOptionsTurnTheCacheOffOrMoveIt) {
    const std::string a = files_[0];
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        // Where entries are written, relative to the test's folder; none for none.
        std::optional<std::string> cache;
    } cases[] = {
        {"grep fills the user's cache", {"grep", "-c", "fox", a}, 0, "cache/lintel"},
        {"grep --cache-dir", {"grep", "--cache-dir", Path("elsewhere"), "-c", "fox", a}, 0, "elsewhere"},
        {"grep --no-cache", {"grep", "--no-cache", "-c", "fox", a}, 0, std::nullopt},
        {"search --cache-dir",
         {"search", "-e", "fox", "-o", Path("r1.htm"), "--cache-dir=" + Path("s"), a},
         0,
         "s"},
        {"search --no-cache",
         {"search", "--no-cache", "-e", "fox", "-o", Path("r2.htm"), a},
         0,
         std::nullopt},
        {"batch --cache-dir",
         {"batch", "--command", "Search Report", "--terms", "fox", "--report", Path("r3.htm"), "--cache-dir",
          Path("b"), a},
         0,
         "b"},
        {"batch --no-cache",
         {"batch", "--command", "Search Report", "--terms", "fox", "--report", Path("r4.htm"), "--no-cache",
          a},
         0,
         std::nullopt},
        {"--no-cache and --cache-dir together",
         {"grep", "--no-cache", "--cache-dir", Path("x"), "fox", a},
         2,
         std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Clears the default cache that an earlier row may have filled. The other folders are
        // removed below once their entry has been seen, so each row starts without entries.
        fs::remove_all(Path("cache"));
        const Outcome outcome = Run(test.arguments);
        EXPECT_EQ(outcome.status, test.status) << outcome.err;
        // Every folder named in the table is looked at for each row, so an entry written to the
        // wrong place fails as well. "x" is there for the row that is refused with status 2, which
        // must write nothing.
        for (const std::string folder : {"cache/lintel", "elsewhere", "s", "b", "x"}) {
            // An empty optional equals no string, so a row without a cache expects the entry in
            // none of the five folders.
            const bool expected = test.cache == folder;
            // The entry has the same name wherever it is kept. A folder given by --cache-dir holds
            // it directly, without a "lintel" folder in between.
            EXPECT_EQ(fs::exists(Path(folder) + "/" + EntryFileName(KeyOfFile(a))), expected) << folder;
            if (expected) {
                fs::remove_all(Path(folder));
            }
        }
    }
}

}  // namespace
}  // namespace host
