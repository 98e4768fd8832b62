#include "plugin/processing/ProcessingLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "plugin/base/FileHandle.h"
#include "plugin/host/HostServices.h"
#include "plugin/report/FileLock.h"

namespace lintel {
namespace {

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
    return {parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::string Stamped(const char* label, const LocalTime& time) {
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "%s: %d/%d/%d , TIME: %d:%d:%d", label, time.day, time.month,
                  time.year, time.hour, time.minute, time.second);
    return text.data();
}

// "<path up to its last point>-day-month-year-second-minute-hour.log"
std::string SetAsideName(const std::string& path, const LocalTime& time) {
    const std::size_t point = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    const bool pointInName = point != std::string::npos && (slash == std::string::npos || point > slash);
    std::array<char, 64> suffix{};
    std::snprintf(suffix.data(), suffix.size(), "-%d-%d-%d-%d-%d-%d.log", time.day, time.month, time.year,
                  time.second, time.minute, time.hour);
    return (pointInName ? path.substr(0, point) : path) + suffix.data();
}

// One entry is one line: a line break inside a name or value (a file name
// may hold one) is written as \r or \n, and other control characters as
// \xNN, so that no value can forge a line of its own.
std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02x", byte);
            line += escaped.data();
        } else {
            line += c;
        }
    }
    return line;
}

// The log file and the module-wide line counter. Several runs may log to
// one file at once: each line is written whole, at the file's end, under
// the file's lock, so that lines of different runs never mix or vanish.
class CProcessingLog {
public:
    bool Start(const std::string& path, bool append) {
        if (path.empty()) {
            return false;
        }
        Stop();
        if (append) {
            SetAsideWhenTooLarge(path);
        }
        path_ = path;
        if (const int error = Open(append); error != 0) {
            Complain(error);
            return false;
        }
        complained_ = false;
        WriteLine(Stamped("LOG STARTED", Now()));
        return true;
    }

    void Stop() {
        if (IsOpen()) {
            WriteLine(Stamped("LOG STOPPED", Now()));
            file_.Close();
        }
    }

    bool IsOpen() const { return file_.IsValid(); }

    void WriteLine(const std::string& text) {
        if (!IsOpen()) {
            return;
        }
        const std::string line = std::to_string(lineCounter_) + ": " + OneLine(text) + "\r\n";
        ++lineCounter_;
        if (const int error = Locked([&] {
                return file_.WriteAll(reinterpret_cast<const unsigned char*>(line.data()), line.size());
            });
            error != 0) {
            Complain(error);
        }
    }

    // Every line goes out as it is written; nothing waits in a buffer.
    void Flush() {}

    // Empties the open log and starts it again from line 1.
    void Restart() {
        if (const int error = Locked([&] { return file_.Truncate(0); }); error != 0) {
            Complain(error);
        }
        lineCounter_ = 1;
        WriteLine(Stamped("LOG STARTED", Now()));
    }

    std::int32_t NextLine() const { return lineCounter_; }

private:
    static void SetAsideWhenTooLarge(const std::string& path) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && status.st_size > kLogSizeLimit) {
            std::rename(path.c_str(), SetAsideName(path, Now()).c_str());
        }
    }

    int Open(bool append) {
        CFileHandle file =
            CFileHandle::Open(path_, O_RDWR | O_CREAT | O_APPEND | (append ? 0 : O_TRUNC), 0644);
        if (!file.IsValid()) {
            return errno;
        }
        if (file.IsDirectory()) {
            return EISDIR;
        }
        file_ = std::move(file);
        return 0;
    }

    // Runs write under the log's lock, waiting for another run's line to
    // be written, and gives its error number.
    template <typename Write>
    int Locked(Write&& write) {
        if (const int error = LockExclusively(file_.Descriptor(), path_, HostWaitNotice(), kLockPatience);
            error != 0) {
            return error;
        }
        const int error = write();
        ::flock(file_.Descriptor(), LOCK_UN);
        return error;
    }

    // Says once, until a log opens again, that what the run logs is lost.
    void Complain(int error) {
        if (complained_) {
            return;
        }
        complained_ = true;
        HostAlertNote("cannot write the processing log " + path_ + " (" + std::strerror(error) +
                      "): this run is not logged");
    }

    std::string path_;
    CFileHandle file_;
    std::int32_t lineCounter_ = 1;
    bool complained_ = false;
};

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
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace

bool StartProcessingLog(const std::string& path, bool append) {
    return Log().Start(path, append);
}

bool StopProcessingLog() {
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
    if (Log().Start(path, true)) {
        Log().Restart();
        Log().Stop();
    }
}

}  // namespace lintel
