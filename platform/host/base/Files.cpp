/*
 * Wraps POSIX file calls and turns their errors into sdk::HostError through two small helpers.
 * Reading goes through a FileDescriptor, which owns its descriptor and can be moved but not
 * copied; writing goes through a Replacement, whose temporary file takes the target's place only
 * at Commit. OpenFile holds one or the other and adds the closed and spoiled states that decide
 * whether Close commits, so a written file has to be closed before its bytes reach the target.
 */
#include "platform/host/base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/sdk/HostError.h"

namespace host {
namespace {

// ENOMEM alone maps to kErrorOutOfMemory; other errors become kErrorFileOpen, even when a read or
// write failed. The error comes in as a value because building the message may itself change
// errno.
[[noreturn]] void RaiseSystemError(int error, const char* what, const std::string& path) {
    const int code = error == ENOMEM ? sdk::kErrorOutOfMemory : sdk::kErrorFileOpen;
    throw sdk::HostError(code, std::string(what) + " " + path + ": " + std::strerror(error));
}

[[noreturn]] void Raise(const char* what, const std::string& path) {
    throw sdk::HostError(sdk::kErrorFileOpen, std::string(what) + ": " + path);
}

// A system call reads a path up to its first null byte, so "a\0b" would quietly act on "a" if it
// were let through.
void RequireUsablePath(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        throw sdk::HostError(sdk::kErrorFileOpen, "not a usable path");
    }
}

// stat follows symbolic links, so a link is described by what it leads to and a dangling one
// counts as missing.
std::optional<struct stat> StatusOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        return status;
    }
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
        return std::nullopt;
    }
    RaiseSystemError(error, "cannot examine", path);
}

}  // namespace

void RequireRegularFile(const std::string& path) {
    RequireUsablePath(path);
    const std::optional<struct stat> status = StatusOf(path);
    if (!status.has_value()) {
        Raise("no such file", path);
    }
    if (!S_ISREG(status->st_mode)) {
        Raise("not a regular file", path);
    }
}

namespace {

bool IsFolder(const std::string& path) {
    const std::optional<struct stat> status = StatusOf(path);
    return status.has_value() && S_ISDIR(status->st_mode);
}

// A folder that is there already counts as made; anything else in its
// place does not.
void MakeFolder(const std::string& path, mode_t mode) {
    // Creating first and looking only after EEXIST leaves no gap in which another process could
    // make the folder between a check and the call.
    if (::mkdir(path.c_str(), mode) == 0) {
        return;
    }
    // Kept because the stat inside IsFolder may overwrite errno before the message is built.
    const int error = errno;
    if (error == EEXIST && IsFolder(path)) {
        return;
    }
    RaiseSystemError(error, "cannot create the folder", path);
}

}  // namespace

sdk::ItemProperties ItemPropertiesOf(const std::string& path) {
    RequireUsablePath(path);
    const std::optional<struct stat> status = StatusOf(path);
    sdk::ItemProperties properties;
    if (status.has_value()) {
        properties.exists = true;
        properties.isFolder = S_ISDIR(status->st_mode);
        // Only a regular file reports a size; folders, pipes and devices give 0.
        properties.size = S_ISREG(status->st_mode) ? static_cast<std::uint64_t>(status->st_size) : 0;
    }
    return properties;
}

void CreateFolder(const std::string& path, bool createParents, mode_t mode) {
    RequireUsablePath(path);
    if (createParents) {
        // The search starts at 1 so that the root is not taken for a parent. For "/a/b/c" the
        // prefixes are "/a" and "/a/b"; the last part is left to the final MakeFolder, which
        // applies the caller's mode.
        for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            const std::string parent = path.substr(0, slash);
            // A doubled slash, as in "/a//b", also yields the prefix "/a/", which is skipped
            // because "/a" was handled just before.
            if (parent.back() != '/' && !IsFolder(parent)) {
                MakeFolder(parent, 0777);
            }
        }
    }
    MakeFolder(path, mode);
}

// ---- FileDescriptor ----

FileDescriptor::~FileDescriptor() {
    Close();
}

// The source is left with -1, so its destructor closes nothing and the descriptor has one owner.
FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this test a self-assignment would close the very descriptor it is meant to keep.
    if (this != &other) {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

int FileDescriptor::Close() {
    // Closing twice, or closing an object that never held a descriptor, counts as success; the
    // destructor relies on this after an explicit Close.
    if (descriptor_ < 0) {
        return 0;
    }
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried.
    const int result = ::close(std::exchange(descriptor_, -1));
    return result == 0 ? 0 : errno;
}

std::size_t FileDescriptor::Read(std::span<char> buffer) const {
    while (true) {
        const ssize_t count = ::read(descriptor_, buffer.data(), buffer.size());
        if (count >= 0) {
            // One successful call is enough, so the count may be less than the buffer holds;
            // callers that want everything loop until 0.
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            RaiseSystemError(errno, "cannot read", "the file");
        }
    }
}

std::size_t FileDescriptor::ReadAt(std::uint64_t offset, std::span<char> buffer) const {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t count = ::pread(descriptor_, buffer.data() + filled, buffer.size() - filled,
                                      static_cast<off_t>(offset + filled));
        // End of file. With 100 bytes in the file, offset 90 and a buffer of 20, the first pass
        // gives 10, the next gives 0, and 10 is returned.
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            RaiseSystemError(errno, "cannot read", "the file");
        }
        filled += static_cast<std::size_t>(count);
    }
    return filled;
}

void FileDescriptor::Write(std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            RaiseSystemError(errno, "cannot write", "the file");
        }
        // The system may take only part: if 6 of 10 bytes were written, the next pass offers the
        // remaining 4. Bytes written before a failure stay in the file.
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

// ---- Replacement ----

namespace {

// Writing through a symbolic link replaces the file it leads to and keeps
// the link; a dangling link is replaced itself.
std::string ReplacedFile(const std::string& target) {
    RequireUsablePath(target);
    const std::string resolved = lintel::common::FileBehindLink(target).string();
    // A trailing slash names a folder, so there is no file name to rename onto.
    if (resolved.back() == '/') {
        Raise("a file name is missing", resolved);
    }
    // A missing target is fine, since the commit then creates it; the checks inside matter only
    // for something that would be replaced.
    if (const std::optional<struct stat> existing = StatusOf(resolved); existing.has_value()) {
        if (S_ISDIR(existing->st_mode)) {
            Raise("a folder has the name", resolved);
        }
        // Renaming needs only the folder's permission; a file its owner
        // protected against writing stays protected.
        if (::access(resolved.c_str(), W_OK) != 0) {
            RaiseSystemError(errno, "cannot write", resolved);
        }
    }
    return resolved;
}

// The code of the std::system_error is passed on as an errno value, so plug-ins see the same kind
// of error here as from the direct system calls.
lintel::common::ReplacingFile ReplacingFileFor(const std::string& target) {
    try {
        return lintel::common::ReplacingFile::Beside(target);
    } catch (const std::system_error& failure) {
        RaiseSystemError(failure.code().value(), "cannot create a file beside", target);
    }
}

}  // namespace

// ReplacedFile runs first, so a target it refuses raises before any temporary file is made.
Replacement::Replacement(const std::string& target) : file_(ReplacingFileFor(ReplacedFile(target))) {}

const std::string& Replacement::temporaryPath() const {
    return file_.TemporaryPath().native();
}

std::size_t Replacement::Read(std::span<char> buffer) {
    try {
        return file_.Read(buffer);
    } catch (const std::system_error& failure) {
        RaiseSystemError(failure.code().value(), "cannot read", "the file");
    }
}

void Replacement::Write(std::string_view bytes) {
    try {
        file_.Write(bytes);
    } catch (const std::system_error& failure) {
        RaiseSystemError(failure.code().value(), "cannot write", "the file");
    }
}

void Replacement::Commit() {
    try {
        file_.Commit();
    } catch (const std::system_error& failure) {
        RaiseSystemError(failure.code().value(), "cannot save", file_.Target().string());
    }
}

void Replacement::Abandon() noexcept {
    file_.Abandon();
}

// ---- OpenFile ----

std::shared_ptr<OpenFile> OpenFile::ForReading(const std::string& path) {
    RequireUsablePath(path);
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!descriptor.is_open()) {
        RaiseSystemError(errno, "cannot open", path);
    }
    struct stat status {};
    // Examining the descriptor instead of the path describes the file actually opened, even if the
    // name has since come to mean another.
    if (::fstat(descriptor.get(), &status) != 0) {
        RaiseSystemError(errno, "cannot examine", path);
    }
    if (S_ISDIR(status.st_mode)) {
        Raise("a folder is no file", path);
    }
    if (!S_ISREG(status.st_mode)) {
        Raise("not a regular file", path);
    }
    // Non-blocking mode was wanted only for the open; it is cleared while the other status flags
    // stay as they are.
    const int flags = ::fcntl(descriptor.get(), F_GETFL);
    if (flags < 0 || ::fcntl(descriptor.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        RaiseSystemError(errno, "cannot read", path);
    }
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<OpenFile>(new OpenFile(std::move(descriptor)));
}

std::shared_ptr<OpenFile> OpenFile::ForWriting(const std::string& path) {
    return std::shared_ptr<OpenFile>(new OpenFile(std::make_unique<Replacement>(path)));
}

void OpenFile::RequireOpen() const {
    if (closed_) {
        throw sdk::HostError(sdk::kErrorBadHandle, "the file is closed");
    }
}

std::size_t OpenFile::Read(std::span<char> buffer) {
    RequireOpen();
    // writing_ is set exactly when the file was opened for writing; reads then come from the new
    // version, not from the target.
    return writing_ ? writing_->Read(buffer) : reading_.Read(buffer);
}

void OpenFile::Write(std::string_view bytes) {
    RequireOpen();
    if (!writing_) {
        throw sdk::HostError(sdk::kErrorGeneral, "the file is open for reading only");
    }
    try {
        writing_->Write(bytes);
    } catch (const sdk::HostError&) {
        // Part of the bytes may already be in the temporary file, so the failure is remembered for
        // Close as well as passed to the caller.
        spoiled_ = true;
        throw;
    }
}

void OpenFile::Close() {
    if (closed_) {
        return;
    }
    // Set before anything below can raise, so a failed commit is not tried again: a second Close
    // returns quietly.
    closed_ = true;
    if (!writing_) {
        reading_.Close();
        return;
    }
    if (spoiled_) {
        writing_->Abandon();
        throw sdk::HostError(sdk::kErrorFileOpen, "the file was not saved: writing it failed");
    }
    writing_->Commit();
}

// Works in either mode, since closing an empty descriptor does nothing. A later Close finds
// closed_ set and commits nothing.
void OpenFile::Discard() noexcept {
    closed_ = true;
    reading_.Close();
    if (writing_) {
        writing_->Abandon();
    }
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If the working folder cannot be found, the path is tidied as given and may stay relative.
    // The tidying is purely textual: "/a/link/../b" becomes "/a/b" without looking where link
    // leads.
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace host
