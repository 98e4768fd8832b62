/*
 * Exercises the processing log through its free functions and then reads the written file back to
 * compare it line by line. The open log and the line counter are shared by the whole process, so
 * tests ask NextLogLineNumber for the coming number instead of assuming one, and the fixture stops
 * the log after each test. The fixture also replaces the viewer's note and confirmation hooks,
 * which lets tests see what the user would be told and choose the answer. A log has to be started
 * before entries count, and stopped before the tests read its lines.
 */
#include "plugin/processing/ProcessingLog.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/base/Host.h"
#include "plugin/host/HostServices.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/TempFolder.h"

namespace lintel {
namespace {

using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;

namespace fs = std::filesystem;

// Splits the file at each CR LF and drops the pair. For "1: a\r\n2: b\r\n" the breaks are found at
// 4 and 10, start moves to 6 and then to 12, and 12 is the size of the text. A last line without
// its CR LF is not returned, and it fails the check below because start stops short of the end. An
// empty text gives no lines and passes.
std::vector<std::string> Lines(const fs::path& path) {
    std::vector<std::string> lines;
    const std::string text = ReadBytes(path);
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

std::string Numbered(std::int32_t number, const std::string& text) {
    return std::to_string(number) + ": " + text;
}

// Used with regex_match, which has to cover the whole line, so extra text before or after makes it
// fail. Day, month and time parts may have one digit or two, so values without padding are
// accepted.
const std::regex kStartLine(R"(\d+: LOG STARTED: \d{1,2}/\d{1,2}/\d{4} , TIME: \d{1,2}:\d{1,2}:\d{1,2})");
const std::regex kStopLine(R"(\d+: LOG STOPPED: \d{1,2}/\d{1,2}/\d{4} , TIME: \d{1,2}:\d{1,2}:\d{1,2})");

// Gives each test a fresh folder and collects the viewer's messages instead of showing them.
class ProcessingLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ImportHostTables(host::CoreTable()));
        // Both hooks capture this and are stored in state that outlives the fixture. TearDown has
        // to clear them, or a later message would call into a destroyed object.
        host::ViewerState().alertNote = [this](const std::string& text) { notes_.push_back(text); };
        host::ViewerState().alertConfirm = [this](const std::string& text) {
            questions_.push_back(text);
            // Read when the question is asked, not when the hook is installed, so a test can
            // change its mind between two calls.
            return answer_;
        };
    }
    void TearDown() override {
        // Covers tests that leave early through a failed ASSERT with the log still open. It runs
        // before folder_ is destroyed along with the fixture.
        StopProcessingLog();
        host::ViewerState().alertNote = nullptr;
        host::ViewerState().alertConfirm = nullptr;
    }

    fs::path LogPath() const { return folder_.path() / "Lintel.txt"; }

    fixtures::TempFolder folder_;
    std::vector<std::string> notes_;
    std::vector<std::string> questions_;
    bool answer_ = true;
};

TEST_F(ProcessingLogTest, LinesAreNumberedAcrossRuns) {
    const std::int32_t first = NextLogLineNumber();
    ASSERT_TRUE(StartProcessingLog(LogPath().string(), true));
    LogEntry("Processing document", "/data/a.pdf");
    LogNumberEntry("Number of text matches found", -3);
    LogEntry("No matches found in the document", "");
    StopProcessingLog();
    ASSERT_TRUE(StartProcessingLog(LogPath().string(), true));
    WriteLogLine("plain");
    StopProcessingLog();

    const std::vector<std::string> lines = Lines(LogPath());
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(std::regex_match(lines[0], kStartLine)) << lines[0];
    EXPECT_EQ(lines[1], Numbered(first + 1, "Processing document : /data/a.pdf"));
    EXPECT_EQ(lines[2], Numbered(first + 2, "Number of text matches found : -3"));
    // An empty value still gets the separator, so the line ends with a colon and a space.
    EXPECT_EQ(lines[3], Numbered(first + 3, "No matches found in the document : "));
    EXPECT_TRUE(std::regex_match(lines[4], kStopLine)) << lines[4];
    EXPECT_TRUE(std::regex_match(lines[5], kStartLine)) << lines[5];
    EXPECT_EQ(lines[6], Numbered(first + 6, "plain"));
    for (std::size_t index = 0; index < lines.size(); ++index) {
        EXPECT_EQ(lines[index].substr(0, lines[index].find(':')),
                  std::to_string(first + std::int32_t(index)));
    }
}

TEST_F(ProcessingLogTest, NothingIsWrittenWhileClosed) {
    // Entries made while the log is closed must not use up numbers, or the next run would show a
    // gap where nothing was written.
    const std::int32_t next = NextLogLineNumber();
    LogEntry("Error", "lost");
    WriteLogLine("lost");
    FlushLog();
    EXPECT_EQ(NextLogLineNumber(), next);
    EXPECT_FALSE(IsLogOpen());
    // An empty path and a path whose folder is missing are both refused, and neither attempt may
    // leave the log marked as open.
    EXPECT_FALSE(StartProcessingLog("", true));
    EXPECT_FALSE(StartProcessingLog((folder_.path() / "missing" / "Lintel.txt").string(), true));
    EXPECT_FALSE(IsLogOpen());
}

// The limit itself is still allowed: a file of exactly kLogSizeLimit bytes is appended to, and one
// byte more has it set aside when the next run starts.
TEST_F(ProcessingLogTest, LargeLogIsSetAsideOnlyAboveTheLimit) {
    const struct {
        std::int64_t size;
        bool setAside;
    } cases[] = {{kLogSizeLimit, false}, {kLogSizeLimit + 1, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.size);
        // Each case gets its own folder, so a file set aside in one cannot be counted in the
        // other.
        fixtures::TempFolder folder;
        const fs::path log = folder.path() / "Lintel.txt";
        // The stream is a temporary that closes at the end of this statement, so the full size is
        // on disk before the log is started.
        std::ofstream(log, std::ios::binary) << std::string(static_cast<std::size_t>(test.size), 'x');
        const std::int32_t next = NextLogLineNumber();
        ASSERT_TRUE(StartProcessingLog(log.string(), true));
        StopProcessingLog();

        std::vector<fs::path> setAside;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
            if (entry.path() != log) {
                setAside.push_back(entry.path());
            }
        }
        if (test.setAside) {
            ASSERT_EQ(setAside.size(), 1u);
            // The new name is Lintel, six groups of digits each led by a dash, and .log, as in
            // Lintel-1-2-3-4-5-6.log.
            EXPECT_TRUE(
                std::regex_match(setAside[0].filename().string(), std::regex(R"(Lintel(-\d+){6}\.log)")))
                << setAside[0];
            // An unchanged size shows that the old log was kept whole, while the new one holds
            // just its start and stop lines. Numbering continues from next and does not go back to
            // 1.
            EXPECT_EQ(fs::file_size(setAside[0]), static_cast<std::uintmax_t>(test.size));
            const std::vector<std::string> lines = Lines(log);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].substr(0, lines[0].find(':')), std::to_string(next));
        } else {
            EXPECT_TRUE(setAside.empty());
            // The log was kept and added to. Its lines are not split here, because the filler has
            // no line break and runs into the first new line.
            EXPECT_GT(fs::file_size(log), static_cast<std::uintmax_t>(test.size));
        }
    }
}

TEST_F(ProcessingLogTest, ClearLogLeavesTheStartAndStopLines) {
    ASSERT_TRUE(StartProcessingLog(LogPath().string(), true));
    LogEntry("Processing document", "a.pdf");
    StopProcessingLog();

    answer_ = false;
    ClearLog(LogPath().string());
    // Declining leaves the file as it was: the start line, one entry and the stop line.
    EXPECT_EQ(Lines(LogPath()).size(), 3u);

    answer_ = true;
    ClearLog(LogPath().string());
    ASSERT_EQ(questions_.size(), 2u);
    EXPECT_EQ(questions_[0], "This operation will clear current history log. Do you want to proceed?");
    const std::vector<std::string> lines = Lines(LogPath());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], kStartLine));
    // Clearing restarts the numbering at 1, unlike starting a new run or setting a large log
    // aside. The log was closed before, so it is closed again afterwards.
    EXPECT_EQ(lines[0].substr(0, 3), "1: ");
    EXPECT_TRUE(std::regex_match(lines[1], kStopLine));
    EXPECT_EQ(lines[1].substr(0, 3), "2: ");
    EXPECT_FALSE(IsLogOpen());
}

TEST_F(ProcessingLogTest, ClearLogDuringARunRestartsTheOpenLog) {
    ASSERT_TRUE(StartProcessingLog(LogPath().string(), true));
    LogEntry("Processing document", "a.pdf");
    ClearLog(LogPath().string());
    EXPECT_TRUE(IsLogOpen());
    LogEntry("Processing document", "b.pdf");
    StopProcessingLog();
    const std::vector<std::string> lines = Lines(LogPath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "2: Processing document : b.pdf");
}

// The file is looked for before the question is put, so with nothing to clear the user gets a note
// and no confirmation. The two functions word their notes differently.
TEST_F(ProcessingLogTest, MissingLogFileIsReported) {
    ClearLog(LogPath().string());
    ViewLog(LogPath().string());
    EXPECT_EQ(notes_, (std::vector<std::string>{"Log file does not exist.", "Log file does not exist yet."}));
    EXPECT_TRUE(questions_.empty());
}

// Losing the folder in the middle of a run must not stop the run. The 1000 entries still take
// their numbers, and both flushing and stopping return normally.
TEST_F(ProcessingLogTest, LogWhoseFolderDisappearsLetsTheRunGoOn) {
    const fs::path folder = folder_.path() / "gone";
    fs::create_directories(folder);
    ASSERT_TRUE(StartProcessingLog((folder / "Lintel.txt").string(), true));
    fs::remove_all(folder);
    const std::int32_t next = NextLogLineNumber();
    for (int entry = 0; entry < 1000; ++entry) {
        LogEntry("Processing document", std::string(200, 'x'));
    }
    FlushLog();
    EXPECT_EQ(NextLogLineNumber(), next + 1000);
    EXPECT_TRUE(StopProcessingLog());
}

// Control characters in a value are written as visible escapes, so an entry stays on one line. CR
// and LF become \r and \n, others a two-digit hexadecimal form such as \x1b, and a tab is left
// alone. Unescaped, the first value would put "2: Error : forged.pdf" on a line of its own, where
// it would read like a real entry.
TEST_F(ProcessingLogTest, AValueCannotForgeALine) {
    const struct {
        std::string value;
        std::string written;
    } cases[] = {
        {"/in/a\n2: Error : forged.pdf", "/in/a\\n2: Error : forged.pdf"},
        {"/in/b\r\nc.pdf", "/in/b\\r\\nc.pdf"},
        {"/in/\x1b[31mred\x7f.pdf", "/in/\\x1b[31mred\\x7f.pdf"},
        {"/in/tab\there.pdf", "/in/tab\there.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // With the previous case's file gone, the log holds exactly the start line, the entry and
        // the stop line.
        fs::remove(LogPath());
        ASSERT_TRUE(StartProcessingLog(LogPath().string(), true));
        // Taken after the log is started, since the start line uses a number itself.
        const std::int32_t number = NextLogLineNumber();
        LogEntry("Processing document", c.value);
        StopProcessingLog();
        const std::vector<std::string> lines = Lines(LogPath());
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], Numbered(number, "Processing document : " + c.written));
    }
}

// A second run logging while the first one does gets every line in, whole.
TEST_F(ProcessingLogTest, ConcurrentRunsKeepEveryLine) {
    constexpr int kEntries = 100;
    std::array<int, 2> started{};
    // The pipe holds the child back until the parent's log is open, so that the two runs overlap.
    ASSERT_EQ(::pipe(started.data()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child makes no test assertions and leaves through _exit, which skips destructors, so it
    // cannot delete the temporary folder the parent still uses. It exits with 0 even when its log
    // did not start; the line counts below would reveal that.
    if (child == 0) {
        char go = 0;
        const bool ready = ::read(started[0], &go, 1) == 1;
        if (ready && StartProcessingLog(LogPath().string(), true)) {
            for (int entry = 0; entry < kEntries; ++entry) {
                LogEntry("Processing document", "second.pdf");
            }
            StopProcessingLog();
        }
        ::_exit(0);
    }
    ASSERT_TRUE(StartProcessingLog(LogPath().string(), true));
    ASSERT_EQ(::write(started[1], "g", 1), 1);
    for (int entry = 0; entry < kEntries; ++entry) {
        LogEntry("Processing document", "first.pdf");
    }
    int status = 0;
    // The parent keeps its own log open until the child has ended, so the child's whole run, stop
    // line included, falls inside the parent's.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    StopProcessingLog();
    ::close(started[0]);
    ::close(started[1]);

    const std::vector<std::string> lines = Lines(LogPath());
    // Two runs of 100 entries, each with a start and a stop line, make 204 lines. The child
    // inherited a copy of the line counter and the two count separately, so numbers can repeat,
    // and the test compares texts only.
    EXPECT_EQ(lines.size(), 2u * (kEntries + 2));
    for (const std::string name : {"first.pdf", "second.pdf"}) {
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.ends_with(": Processing document : " + name);
                                }),
                  kEntries)
            << name;
    }
}

TEST_F(ProcessingLogTest, ALogThatCannotBeOpenedIsToldOnce) {
    const fs::path folder = folder_.path() / "folder";
    fs::create_directory(folder);
    // A directory is a path that exists but cannot be opened for writing. The second attempt fails
    // as well, yet adds no second note.
    EXPECT_FALSE(StartProcessingLog(folder.string(), true));
    EXPECT_FALSE(StartProcessingLog(folder.string(), true));
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_EQ(notes_[0], "cannot write the processing log " + folder.string() +
                             " (Is a directory): this run is not logged");
}

TEST_F(ProcessingLogTest, ViewLogOpensTheFileWithTheDesktop) {
    // A stand-in for xdg-open that records the argument it was given.
    const fs::path bin = folder_.path() / "bin";
    fs::create_directories(bin);
    const fs::path opened = folder_.path() / "opened.txt";
    {
        std::ofstream script(bin / "xdg-open");
        // The argument goes to a .part file that is then renamed, so when opened.txt appears it is
        // already complete and the waiting loop cannot read half of it.
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".part'\nmv '" << opened.string()
               << ".part' '" << opened.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);

    // The name contains a space, a semicolon and a command substitution. It has to reach the
    // program as one unchanged argument, which the comparison with opened.txt checks.
    const fs::path log = folder_.path() / "with space; $(touch bad)";
    std::ofstream(log) << "1: line\r\n";
    ViewLog(log.string());
    // The program may finish after ViewLog has returned, so the test waits for its file, for about
    // five seconds at most (100 times 50 ms).
    for (int attempt = 0; attempt < 100 && !fs::exists(opened); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(ReadBytes(opened), log.string());
    EXPECT_FALSE(fs::exists(folder_.path() / "bad"));
    EXPECT_TRUE(notes_.empty());
}

}  // namespace
}  // namespace lintel
