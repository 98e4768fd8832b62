/*
 * Writes a file's new content under a temporary name and renames it over the target, so that
 * readers see either the old file or the complete new one. Beside or Through opens the temporary
 * file and lends it the target's permissions, Write fills it, and Commit closes and renames it.
 * Until Commit succeeds the object owns both the descriptor and the temporary name, and its
 * destructor removes what was not committed. Failures are raised as std::system_error.
 */
#include "common/ReplacingFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace lintel::common {
namespace {

namespace fs = std::filesystem;

// Takes the error as an argument because cleaning up before the call may overwrite errno.
[[noreturn]] void RaiseErrno(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

// The longest file name the system takes in a folder.
constexpr std::size_t kLongestName = NAME_MAX;

// Lends an existing target's permissions to its replacement; a target that
// is missing (or a link, which callers have resolved already when they
// follow links) lends none.
void TakePermissions(int descriptor, const fs::path& target) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) {
        return;
    }
    // The mask keeps the permission, set-id and sticky bits and drops the file type. Unlike the
    // mode given to open, fchmod is not narrowed by the umask.
    if (::fchmod(descriptor, status.st_mode & 07777) != 0) {
        RaiseErrno(errno, "cannot give the new file its permissions");
    }
}

// Makes a rename durable; a folder that cannot be synced loses nothing the
// rename has not already made visible.
void SyncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which stands for the current folder.
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

// A path that is missing or no link comes back unchanged, and so does a link that cannot be
// resolved, such as one whose target is gone.
fs::path FileBehindLink(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? fs::path(resolved.get()) : path;
}

std::string TemporaryNameFor(const fs::path& target, unsigned number) {
    const std::string suffix = "." + std::to_string(::getpid()) + "." + std::to_string(number) + ".tmp";
    const std::string name = target.filename().string();
    // Cuts the name so that the whole fits: with a limit of 255, process 1234 and number 7, the
    // suffix ".1234.7.tmp" takes 11 bytes and the leading dot 1, leaving 243 for the name.
    const std::size_t room = kLongestName - 1 - suffix.size();
    return "." + name.substr(0, room) + suffix;
}

// The temporary file goes in the target's own folder because rename cannot cross file systems. The
// counter is shared by all threads of the process, so each attempt gets its own number.
ReplacingFile ReplacingFile::Beside(fs::path target, mode_t newFileMode) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.parent_path();
    // A name left by an earlier process with the same number is passed
    // over; O_EXCL settles any collision with a writer of this moment.
    constexpr int kAttempts = 100;
    for (int attempt = 0;; ++attempt) {
        fs::path temporary = folder / TemporaryNameFor(target, counter++);
        const int descriptor = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
        if (descriptor >= 0) {
            // The object takes over the file before the permissions are set: if that step throws,
            // the destructor closes and removes it.
            ReplacingFile file(std::move(target), std::move(temporary), descriptor);
            TakePermissions(file.descriptor_, file.target_);
            return file;
        }
        // Only a name already taken is worth another try; any other error, or the hundredth
        // collision, is raised.
        if (errno != EEXIST || attempt + 1 == kAttempts) {
            RaiseErrno(errno, "cannot create a file beside the one it replaces");
        }
    }
}

// Here the caller picks the temporary name. A file left under it is emptied and reused, but a
// symbolic link there makes the open fail instead of being written through.
ReplacingFile ReplacingFile::Through(fs::path target, fs::path temporary, mode_t newFileMode) {
    const int descriptor =
        ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, newFileMode);
    if (descriptor < 0) {
        RaiseErrno(errno, "cannot create a file beside the one it replaces");
    }
    ReplacingFile file(std::move(target), std::move(temporary), descriptor);
    TakePermissions(file.descriptor_, file.target_);
    return file;
}

ReplacingFile::~ReplacingFile() {
    Abandon();
}

// The source is left with no name and no descriptor, so its destructor cannot delete the file that
// has moved here.
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      descriptor_(std::exchange(other.descriptor_, -1)) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
    if (this != &other) {
        // Drops this object's own uncommitted file first; without the check above, self-assignment
        // would delete the file it should keep.
        Abandon();
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

void ReplacingFile::Write(std::string_view bytes) {
    if (descriptor_ < 0) {
        RaiseErrno(EBADF, "the replacement is closed");
    }
    // write may take fewer bytes than asked, so the rest is offered again until none is left.
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            RaiseErrno(errno, "cannot write the replacement");
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

// Reads from the descriptor's current offset, which Write also moves. For a buffer that is not
// empty, 0 means the end of the file.
std::size_t ReplacingFile::Read(std::span<char> buffer) {
    if (descriptor_ < 0) {
        RaiseErrno(EBADF, "the replacement is closed");
    }
    while (true) {
        const ssize_t count = ::read(descriptor_, buffer.data(), buffer.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            RaiseErrno(errno, "cannot read the replacement");
        }
    }
}

// Works once: after success or failure the temporary name is cleared, and another call raises
// EBADF.
void ReplacingFile::Commit(Durability durability) {
    if (temporary_.empty()) {
        RaiseErrno(EBADF, "nothing to commit");
    }
    const bool toDisk = durability == Durability::Disk;
    // The content is synced before the rename, so that after a crash the target's name does not
    // lead to data that never reached the disk.
    int error = !toDisk || ::fsync(descriptor_) == 0 ? 0 : errno;
    // The close runs even when the sync failed; its own error counts only if there was none
    // before.
    if (const int closeError = CloseDescriptor(); error == 0) {
        error = closeError;
    }
    if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        Abandon();
        RaiseErrno(error, "cannot put the new file in place");
    }
    // The temporary name no longer exists after the rename; clearing it keeps the destructor from
    // unlinking whatever may take that name later.
    temporary_.clear();
    if (toDisk) {
        SyncFolder(target_.parent_path());
    }
}

// Can be called repeatedly, and does nothing after a successful Commit.
void ReplacingFile::Abandon() noexcept {
    CloseDescriptor();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

// Returns 0 or the error number instead of throwing, as the destructor depends on it; a descriptor
// already closed counts as success.
int ReplacingFile::CloseDescriptor() noexcept {
    if (descriptor_ < 0) {
        return 0;
    }
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried.
    return ::close(std::exchange(descriptor_, -1)) == 0 ? 0 : errno;
}

}  // namespace lintel::common
