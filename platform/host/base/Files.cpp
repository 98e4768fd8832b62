#include "platform/host/base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/sdk/HostError.h"

namespace host {
namespace {

[[noreturn]] void RaiseSystemError(int error, const char* what, const std::string& path) {
    const int code = error == ENOMEM ? sdk::kErrorOutOfMemory : sdk::kErrorFileOpen;
    throw sdk::HostError(code, std::string(what) + " " + path + ": " + std::strerror(error));
}

[[noreturn]] void Raise(const char* what, const std::string& path) {
    throw sdk::HostError(sdk::kErrorFileOpen, std::string(what) + ": " + path);
}

void RequireUsablePath(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        throw sdk::HostError(sdk::kErrorFileOpen, "not a usable path");
    }
}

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
    if (::mkdir(path.c_str(), mode) == 0) {
        return;
    }
    const int error = errno;
    if (error == EEXIST && IsFolder(path)) {
        return;
    }
    RaiseSystemError(error, "cannot create the folder", path);
}

// The folder a new file beside path goes into, with its final separator.
std::string FolderPrefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Writing through a symbolic link replaces the file it leads to and keeps
// the link; a dangling link is replaced itself.
std::string ResolveLink(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// Names that no other writer picks at the same moment; O_EXCL settles any
// collision that remains.
std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    const auto stamp =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    return ".lintel-" + std::to_string(::getpid()) + "-" + std::to_string(stamp % 1000000007ULL) + "-" +
           std::to_string(counter++) + ".tmp";
}

// Makes the rename durable; a folder that cannot be synced loses nothing
// the rename has not already made visible.
void SyncFolder(const std::string& folder) {
    const FileDescriptor descriptor(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.is_open()) {
        ::fsync(descriptor.get());
    }
}

}  // namespace

sdk::ItemProperties ItemPropertiesOf(const std::string& path) {
    RequireUsablePath(path);
    const std::optional<struct stat> status = StatusOf(path);
    sdk::ItemProperties properties;
    if (status.has_value()) {
        properties.exists = true;
        properties.isFolder = S_ISDIR(status->st_mode);
        properties.size = S_ISREG(status->st_mode) ? static_cast<std::uint64_t>(status->st_size) : 0;
    }
    return properties;
}

void CreateFolder(const std::string& path, bool createParents, mode_t mode) {
    RequireUsablePath(path);
    if (createParents) {
        for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            const std::string parent = path.substr(0, slash);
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

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

int FileDescriptor::Close() {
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
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            RaiseSystemError(errno, "cannot read", "the file");
        }
    }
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
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

// ---- Replacement ----

Replacement::Replacement(std::string target) : target_(ResolveLink(target)) {
    RequireUsablePath(target_);
    if (target_.back() == '/') {
        Raise("a file name is missing", target_);
    }
    const std::optional<struct stat> existing = StatusOf(target_);
    if (existing.has_value()) {
        if (S_ISDIR(existing->st_mode)) {
            Raise("a folder has the name", target_);
        }
        // Renaming needs only the folder's permission; a file its owner
        // protected against writing stays protected.
        if (::access(target_.c_str(), W_OK) != 0) {
            RaiseSystemError(errno, "cannot write", target_);
        }
    }
    const std::string folder = FolderPrefix(target_);
    for (int attempt = 0; !descriptor_.is_open(); ++attempt) {
        temporary_ = folder + TemporaryName();
        const int opened = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const int error = errno;
        descriptor_ = FileDescriptor(opened);
        if (!descriptor_.is_open() && (error != EEXIST || attempt == 100)) {
            temporary_.clear();
            RaiseSystemError(error, "cannot create a file beside", target_);
        }
    }
    if (existing.has_value()) {
        ::fchmod(descriptor_.get(), existing->st_mode & 07777);
    }
}

Replacement::~Replacement() {
    Abandon();
}

void Replacement::Commit() {
    int error = ::fsync(descriptor_.get()) == 0 ? 0 : errno;
    const int closeError = descriptor_.Close();
    if (error == 0) {
        error = closeError;
    }
    if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        Abandon();
        RaiseSystemError(error, "cannot save", target_);
    }
    temporary_.clear();
    SyncFolder(FolderPrefix(target_));
}

void Replacement::Abandon() noexcept {
    descriptor_.Close();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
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
    if (::fstat(descriptor.get(), &status) != 0) {
        RaiseSystemError(errno, "cannot examine", path);
    }
    if (S_ISDIR(status.st_mode)) {
        Raise("a folder is no file", path);
    }
    if (!S_ISREG(status.st_mode)) {
        Raise("not a regular file", path);
    }
    const int flags = ::fcntl(descriptor.get(), F_GETFL);
    if (flags < 0 || ::fcntl(descriptor.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        RaiseSystemError(errno, "cannot read", path);
    }
    return std::shared_ptr<OpenFile>(new OpenFile(std::move(descriptor)));
}

std::shared_ptr<OpenFile> OpenFile::ForWriting(const std::string& path) {
    return std::shared_ptr<OpenFile>(new OpenFile(std::make_unique<Replacement>(path)));
}

const FileDescriptor& OpenFile::Descriptor() const {
    if (closed_) {
        throw sdk::HostError(sdk::kErrorBadHandle, "the file is closed");
    }
    return writing_ ? writing_->descriptor() : reading_;
}

std::size_t OpenFile::Read(std::span<char> buffer) {
    return Descriptor().Read(buffer);
}

void OpenFile::Write(std::string_view bytes) {
    const FileDescriptor& descriptor = Descriptor();
    if (!writing_) {
        throw sdk::HostError(sdk::kErrorGeneral, "the file is open for reading only");
    }
    try {
        descriptor.Write(bytes);
    } catch (const sdk::HostError&) {
        spoiled_ = true;
        throw;
    }
}

void OpenFile::Close() {
    if (closed_) {
        return;
    }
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
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace host
