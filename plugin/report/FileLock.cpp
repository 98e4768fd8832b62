/*
 * Takes an exclusive flock on a file and makes sure the lock is on the file the path names now.
 * Acquire opens or creates the file, LockExclusively waits for the lock, and StillAtPath then
 * decides whether to keep the handle or start again.
 */
#include "plugin/report/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

int TryLock(int descriptor) {
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

// Whether the open file is still the one at path: another run may have put
// a new report in its place, or removed it, while this one waited.
bool StillAtPath(const CFileHandle& file, const std::filesystem::path& path) {
    struct stat open {};
    struct stat named {};
    // Device and inode together identify a file, whatever its name. A failed stat, as when the
    // path is gone, counts as no longer there.
    return ::fstat(file.Descriptor(), &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

int LockExclusively(int descriptor, const std::filesystem::path& shownPath, const WaitNotice& notice,
                    std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Tried before the deadline is looked at, so even a patience of zero gets one attempt.
        // With 1000 ms and sleeps of 20 ms there are about 50 before the notice.
        const int error = TryLock(descriptor);
        if (error == 0) {
            return 0;
        }
        if (error != EWOULDBLOCK && error != EINTR) {
            return error;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (notice) {
        notice("waiting for another run to finish writing " + shownPath.string());
    }
    int result = 0;
    // This call blocks without a time limit; a signal that interrupts it only starts the wait
    // again.
    do {
        result = ::flock(descriptor, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

WaitNotice HostWaitNotice() {
    return [](const std::string& message) { HostAlertNote(message); };
}

std::optional<CFileLock> CFileLock::Acquire(const std::filesystem::path& path, bool create, int& error,
                                            const WaitNotice& notice, std::chrono::milliseconds patience) {
    bool told = false;
    // Shared by all rounds of the loop below, so a run that has to lock a replaced file again does
    // not repeat its message.
    const WaitNotice once = [&](const std::string& message) {
        if (!told && notice) {
            notice(message);
        }
        told = true;
    };
    // A file that appears or goes between the two opens makes them start
    // again, a few times; a dangling symbolic link would do so for ever.
    constexpr int kAttempts = 20;
    for (int attempt = 0;; ++attempt) {
        bool created = false;
        CFileHandle file = CFileHandle::Open(path, O_RDWR);
        if (!file.IsValid() && errno == ENOENT && create) {
            // O_EXCL makes the open fail if the file has appeared meanwhile, so created is true
            // only when this call made it.
            file = CFileHandle::Open(path, O_RDWR | O_CREAT | O_EXCL);
            created = file.IsValid();
            if (!created && errno == EEXIST && attempt < kAttempts) {
                continue;
            }
            // Attempts 0 to 19 start again and attempt 20 ends here. The path still opens as
            // missing yet cannot be created, so it is reported as missing.
            if (!created && errno == EEXIST) {
                errno = ENOENT;
            }
        }
        if (!file.IsValid()) {
            error = errno;
            return std::nullopt;
        }
        if (file.IsDirectory()) {
            error = EISDIR;
            return std::nullopt;
        }
        if (const int locked = LockExclusively(file.Descriptor(), path, once, patience); locked != 0) {
            error = locked;
            return std::nullopt;
        }
        if (StillAtPath(file, path)) {
            error = 0;
            return CFileLock(std::move(file), created);
        }
        // Without create, a path that is gone ends the search at once. Otherwise the next round
        // opens the path afresh, and leaving this one closes the old handle and with it the lock
        // on the replaced file.
        if ((!create && !std::filesystem::exists(path)) || attempt >= kAttempts) {
            error = ENOENT;
            return std::nullopt;
        }
    }
}

}  // namespace lintel
