/*
 * Keeps one log file for the module, written as numbered lines through a single CProcessingLog
 * that the free functions reach by Log(). Start opens the file under an exclusive lock and writes
 * a start stamp; Stop writes a stop stamp and closes it. Lines that arrive while no log is open
 * are dropped. Numbering runs on across Stop and Start and goes back to 1 only in Restart.
 */
#include "plugin/host/ProcessingLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <memory>

#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

// Closing the stream also closes its descriptor, which gives up the lock taken in Open.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

// The defaults stand for a time that could not be read; a stamp then shows 0/0/0 , TIME: -1:-1:-1.
struct LocalTime {
    int day = 0;
    int month = 0;
    int year = 0;
    int hour = -1;
    int minute = -1;
    int second = -1;
};

LocalTime Now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &parts) == nullptr) {
        return {};
    }
    // The tm struct counts months from 0 and years from 1900: tm_mon 2 and tm_year 124 become 3
    // and 2024.
    return {parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::string Stamped(const char* label, const LocalTime& time) {
    std::array<char, 96> text{};
    // Numbers are not padded, so seven seconds past 9:05 on 3 March 2024 gives "3/3/2024 , TIME:
    // 9:5:7". A label too long for the buffer is cut off.
    std::snprintf(text.data(), text.size(), "%s: %d/%d/%d , TIME: %d:%d:%d", label, time.day, time.month,
                  time.year, time.hour, time.minute, time.second);
    return text.data();
}

// "<path up to its last point>-day-month-year-second-minute-hour.log"
std::string SetAsideName(const std::string& path, const LocalTime& time) {
    const std::size_t point = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A point counts only behind the last slash. "/tmp/run.log" becomes
    // "/tmp/run-3-3-2024-7-5-9.log" at 9:05:07 on 3 March 2024, while "/a.b/run" keeps its whole
    // path before the suffix.
    const bool pointInName = point != std::string::npos && (slash == std::string::npos || point > slash);
    std::array<char, 64> suffix{};
    std::snprintf(suffix.data(), suffix.size(), "-%d-%d-%d-%d-%d-%d.log", time.day, time.month, time.year,
                  time.second, time.minute, time.hour);
    return (pointInName ? path.substr(0, point) : path) + suffix.data();
}

// The log file and the module-wide line counter.
class CProcessingLog {
public:
    bool Start(const std::string& path, bool append) {
        if (path.empty()) {
            return false;
        }
        // The old log has to be closed before Open runs: its lock would make a second open of the
        // same path fail, even within this process.
        Stop();
        // The rename comes before the open, as a stream opened earlier would follow the file to
        // its new name. Without append the file is emptied anyway.
        if (append) {
            SetAsideWhenTooLarge(path);
        }
        path_ = path;
        if (!Open(append)) {
            return false;
        }
        WriteLine(Stamped("LOG STARTED", Now()));
        Flush();
        return true;
    }

    void Stop() {
        if (IsOpen()) {
            // Must come before the reset, after which WriteLine would drop the stamp.
            WriteLine(Stamped("LOG STOPPED", Now()));
            file_.reset();
        }
    }

    bool IsOpen() const { return file_ != nullptr; }

    void WriteLine(const std::string& text) {
        if (!IsOpen()) {
            return;
        }
        // A failed write (a full disk, say) is dropped: the run must go on.
        std::fprintf(file_.get(), "%d: %s\r\n", lineCounter_, text.c_str());
        // The number moves on even when the write failed; calls without an open log use up none.
        ++lineCounter_;
    }

    void Flush() {
        if (IsOpen()) {
            std::fflush(file_.get());
        }
    }

    // Empties the open log and starts it again from line 1.
    void Restart() {
        // The log must be open here. Text still in the buffer has to go out before the truncation,
        // or it would turn up again in the emptied file.
        Flush();
        if (::ftruncate(::fileno(file_.get()), 0) == 0) {
            // Without this a stream in "w+" mode would go on at its old position and leave a hole
            // of zero bytes before the first line.
            std::rewind(file_.get());
        }
        lineCounter_ = 1;
        WriteLine(Stamped("LOG STARTED", Now()));
        Flush();
    }

    std::int32_t NextLine() const { return lineCounter_; }

private:
    static void SetAsideWhenTooLarge(const std::string& path) {
        struct stat status {};
        // A missing file is left alone, and one of exactly kLogSizeLimit bytes is still appended
        // to. If the rename fails, the log goes on in the large file.
        if (::stat(path.c_str(), &status) == 0 && status.st_size > kLogSizeLimit) {
            std::rename(path.c_str(), SetAsideName(path, Now()).c_str());
        }
    }

    bool Open(bool append) {
        // O_CLOEXEC keeps the descriptor out of the program OpenWithDesktop starts; held there, it
        // would keep the file locked after Stop.
        const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
        const int descriptor = ::open(path_.c_str(), flags, 0644);
        if (descriptor < 0) {
            return false;
        }
        // Readers are welcome while the log is open; a second writer is not.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            ::close(descriptor);
            return false;
        }
        file_.reset(::fdopen(descriptor, append ? "a+" : "w+"));
        // The stream takes over the descriptor only on success, so on failure it still has to be
        // closed here. Closing it also drops the lock.
        if (file_ == nullptr) {
            ::close(descriptor);
            return false;
        }
        return true;
    }

    std::string path_;
    FilePointer file_;
    std::int32_t lineCounter_ = 1;
};

// Its destruction closes an open file without a stop stamp, since only Stop writes one.
CProcessingLog& Log() {
    static CProcessingLog log;
    return log;
}

bool FileExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Opens path with the desktop's default application and does not wait for
// it. The grandchild is adopted by init, so no zombie is left behind.
void OpenWithDesktop(const std::string& path) {
    const pid_t child = ::fork();
    if (child < 0) {
        return;
    }
    if (child == 0) {
        ::setsid();
        // If execlp fails it returns, and the grandchild reaches _exit as well. That call skips
        // the host's exit handlers and does not flush the copied stdio buffers, so pending log
        // lines are not written twice.
        if (::fork() == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, STDIN_FILENO);
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
            // No shell: the path is one argument whatever characters it holds.
            ::execlp("xdg-open", "xdg-open", path.c_str(), static_cast<char*>(nullptr));
        }
        ::_exit(0);
    }
    // The child exits as soon as it has forked, so this wait is short and does not last as long as
    // the opened application.
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace

bool StartProcessingLog(const std::string& path, bool append) {
    return Log().Start(path, append);
}

bool StopProcessingLog() {
    // Does nothing when no log is open, and the answer is true then too.
    Log().Stop();
    return true;
}

bool IsLogOpen() {
    return Log().IsOpen();
}

void LogEntry(const std::string& name, const std::string& text) {
    Log().WriteLine(name + " : " + text);
}

void LogNumberEntry(const std::string& name, std::int32_t number) {
    Log().WriteLine(name + " : " + std::to_string(number));
}

void WriteLogLine(const std::string& text) {
    Log().WriteLine(text);
}

void FlushLog() {
    Log().Flush();
}

std::int32_t NextLogLineNumber() {
    return Log().NextLine();
}

void ViewLog(const std::string& path) {
    if (!FileExists(path)) {
        HostAlertNote("Log file does not exist yet.");
        return;
    }
    OpenWithDesktop(path);
}

void ClearLog(const std::string& path) {
    if (!FileExists(path)) {
        HostAlertNote("Log file does not exist.");
        return;
    }
    if (!HostAlertConfirm("This operation will clear current history log. Do you want to proceed?")) {
        return;
    }
    if (Log().IsOpen()) {
        Log().Restart();
        return;
    }
    // Opened for append so that nothing is cut before the lock is held: if another writer has it,
    // Start fails and the file keeps its content. On success two lines remain, the start stamp as
    // 1 and the stop stamp as 2.
    if (Log().Start(path, true)) {
        Log().Restart();
        Log().Stop();
    }
}

}  // namespace lintel
