// An advisory lock on one file for the time a run writes it, so that runs
// sharing a report, its CSV file or the processing log take turns instead of
// overwriting each other's work. A run that has to wait says so once.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "plugin/base/FileHandle.h"

namespace lintel {

// Told once when a lock is not granted within the patience period.
using WaitNotice = std::function<void(const std::string& message)>;

// Takes an exclusive lock on an open descriptor, waiting as long as it takes.
// After patience has passed without the lock, notice is told once. The error
// number, 0 for success.
int LockExclusively(int descriptor, const std::filesystem::path& shownPath, const WaitNotice& notice,
                    std::chrono::milliseconds patience);

// The host's alert note: on the command line a printed line.
WaitNotice HostWaitNotice();

inline constexpr std::chrono::milliseconds kLockPatience{1000};

class CFileLock {
public:
    // Opens path for reading and writing (creating it, empty, when create is
    // set and it is missing) and locks it. A file that another run replaced
    // or removed while this one waited is opened again, so the lock always
    // belongs to the file now at path. The error number when it fails.
    static std::optional<CFileLock> Acquire(const std::filesystem::path& path, bool create, int& error,
                                            const WaitNotice& notice = HostWaitNotice(),
                                            std::chrono::milliseconds patience = kLockPatience);

    CFileLock(CFileLock&&) noexcept = default;
    CFileLock& operator=(CFileLock&&) noexcept = default;
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;
    ~CFileLock() = default;  // closing the descriptor releases the lock

    // Whether this lock created the file.
    bool Created() const { return created_; }
    off_t Size() const { return file_.Size(); }
    CFileHandle& File() { return file_; }

private:
    CFileLock(CFileHandle file, bool created) : file_(std::move(file)), created_(created) {}

    CFileHandle file_;
    bool created_ = false;
};

}  // namespace lintel
