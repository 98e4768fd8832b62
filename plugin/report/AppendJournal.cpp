#include "plugin/report/AppendJournal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <system_error>

#include "common/ReplacingFile.h"
#include "plugin/base/FileHandle.h"

namespace fs = std::filesystem;

namespace lintel {
namespace {

constexpr std::string_view kFirstLine = "lintel append journal 1";
constexpr std::string_view kLastLine = "end";
// The new version of a journal is written under its name plus this.
constexpr char kFreshSuffix[] = ".new";
// A journal names the user's files; nobody else needs to read it.
constexpr mode_t kJournalMode = 0600;

// Paths may hold any byte but NUL, line ends included; the journal keeps
// them as hexadecimal digits so that each entry stays one line.
std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        hex += kDigits[value >> 4];
        hex += kDigits[value & 0xF];
    }
    return hex;
}

bool FromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

std::string Serialise(const std::vector<CAppendJournal::Entry>& entries) {
    std::ostringstream text;
    text << kFirstLine << '\n';
    for (const CAppendJournal::Entry& entry : entries) {
        text << entry.device << ' ' << entry.inode << ' ' << entry.length << ' ' << Hex(entry.path.string())
             << " x" << Hex(entry.tail) << '\n';
    }
    text << kLastLine << '\n';
    return text.str();
}

// A journal cut short by a kill while it was written has no last line and
// is ignored: nothing had been written under it yet.
bool Parse(const std::string& text, std::vector<CAppendJournal::Entry>& entries) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kFirstLine) {
        return false;
    }
    while (std::getline(lines, line)) {
        if (line == kLastLine) {
            return true;
        }
        std::istringstream fields(line);
        CAppendJournal::Entry entry;
        std::string hex;
        std::string path;
        std::string tail;
        if (!(fields >> entry.device >> entry.inode >> entry.length >> hex >> tail) || !FromHex(hex, path) ||
            !tail.starts_with('x') || !FromHex(tail.substr(1), entry.tail)) {
            return false;
        }
        entry.path = path;
        entries.push_back(std::move(entry));
    }
    return false;
}

std::string ReadSmallFile(const fs::path& path) {
    CFileHandle file = CFileHandle::Open(path, O_RDONLY);
    std::string text;
    std::array<unsigned char, 4096> buffer{};
    std::size_t got = 0;
    while (file.IsValid() && file.Read(buffer.data(), buffer.size(), got) == 0 && got > 0 &&
           text.size() < (1u << 20)) {
        text.append(reinterpret_cast<const char*>(buffer.data()), got);
    }
    return text;
}

void CutBack(const CAppendJournal::Entry& entry) {
    CFileHandle file = CFileHandle::Open(entry.path, O_WRONLY | O_NOFOLLOW);
    struct stat status {};
    if (!file.IsValid() || ::fstat(file.Descriptor(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_dev != entry.device || status.st_ino != entry.inode || status.st_size < entry.length) {
        return;
    }
    if (file.Truncate(entry.length) == 0 && file.SeekToEnd() == 0) {
        file.WriteAll(reinterpret_cast<const unsigned char*>(entry.tail.data()), entry.tail.size());
    }
}

std::vector<CAppendJournal::Entry> ReadJournal(const fs::path& path) {
    std::vector<CAppendJournal::Entry> entries;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error)) || !Parse(ReadSmallFile(path), entries)) {
        entries.clear();
    }
    return entries;
}

// The files a replacement for the report is written to are named
// ".<report name>.<process>.<number>.tmp"; one whose process is gone was
// left by a run that was killed.
bool IsLeftoverReplacement(const std::string& name, const std::string& reportName) {
    const std::string prefix = "." + reportName + ".";
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) {
        return false;
    }
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    const std::size_t point = middle.find('.');
    if (point == std::string::npos || point == 0 || point + 1 == middle.size() ||
        middle.find_first_not_of("0123456789.") != std::string::npos) {
        return false;
    }
    const long process = std::strtol(middle.substr(0, point).c_str(), nullptr, 10);
    return process > 0 && ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

}  // namespace

void CAppendJournal::RemoveLeftoverReplacements(const fs::path& report) {
    std::error_code error;
    const std::string reportName = report.filename().string();
    fs::directory_iterator entries(report.parent_path().empty() ? fs::path(".") : report.parent_path(),
                                   error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (IsLeftoverReplacement(name, reportName)) {
            std::error_code ignored;
            fs::remove(entries->path(), ignored);
        }
    }
}

CAppendJournal::CAppendJournal(const fs::path& report) : path_(PathFor(report)) {}

CAppendJournal::~CAppendJournal() {
    if (recorded_) {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
}

fs::path CAppendJournal::PathFor(const fs::path& report) {
    return report.parent_path() / ("." + report.filename().string() + ".lintel-journal");
}

void CAppendJournal::Recover(const fs::path& report) {
    const fs::path path = PathFor(report);
    std::error_code error;
    fs::remove(path.string() + kFreshSuffix, error);
    if (!fs::is_regular_file(fs::symlink_status(path, error))) {
        return;
    }
    for (const Entry& entry : ReadJournal(path)) {
        CutBack(entry);
    }
    fs::remove(path, error);
}

bool CAppendJournal::GuardsInterruptedAppend(const fs::path& report) {
    struct stat status {};
    if (::stat(report.c_str(), &status) != 0) {
        return false;
    }
    for (const Entry& entry : ReadJournal(PathFor(report))) {
        if (entry.device == status.st_dev && entry.inode == status.st_ino && entry.length <= status.st_size) {
            return true;
        }
    }
    return false;
}

bool CAppendJournal::Describe(const fs::path& path, Entry& entry) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    entry.path = path;
    entry.device = status.st_dev;
    entry.inode = status.st_ino;
    entry.length = status.st_size;
    return true;
}

int CAppendJournal::Record(const std::vector<Entry>& entries) {
    // Written beside and renamed over, so that the journal is always whole;
    // Recover removes what a killed writer left under the name beside it.
    // The journal guards against a killed run and is rewritten for every
    // document, so it does not wait for the disk.
    try {
        common::ReplacingFile file =
            common::ReplacingFile::Through(path_, path_.string() + kFreshSuffix, kJournalMode);
        file.Write(Serialise(entries));
        file.Commit(common::ReplacingFile::Durability::Visible);
    } catch (const std::system_error& failure) {
        return failure.code().value();
    }
    recorded_ = true;
    return 0;
}

}  // namespace lintel
