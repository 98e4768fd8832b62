// Files and folders of the file system as the host offers them to plug-ins.
// Paths are POSIX paths in bytes (the host encoding). Every failure raises
// sdk::HostError with the system's reason; nothing is printed.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/ReplacingFile.h"
#include "platform/host/base/Streams.h"
#include "platform/sdk/HostTypes.h"

namespace host {

// A missing item (or a path through something that is not a folder) gives
// exists false; any other reason the item cannot be examined raises.
sdk::ItemProperties ItemPropertiesOf(const std::string& path);

// The path absolute (against the working folder) and without "." and ".."
// parts, so that reports link to it and logs name it from anywhere.
std::string AbsolutePath(const std::string& path);

// Raises unless path names a regular file (after symbolic links): pipes
// and devices would block a reader or never end.
void RequireRegularFile(const std::string& path);

// Creates the folder, and with createParents every missing folder above it.
// The folder itself gets mode (less the process's umask); folders above it
// get 0777 less the umask. A folder already there is no error.
void CreateFolder(const std::string& path, bool createParents, mode_t mode = 0777);

// A POSIX file descriptor, closed when the object goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return descriptor_; }
    bool is_open() const { return descriptor_ >= 0; }
    // Closes now and gives the system's error number, 0 on success.
    int Close();

    // Whole-buffer operations that retry interrupted and partial calls;
    // they raise on failure.
    std::size_t Read(std::span<char> buffer) const;
    void Write(std::string_view bytes) const;
    // Fills buffer from offset, leaving the file's position alone, so that
    // threads may read at once; fewer bytes only at the end of the file.
    std::size_t ReadAt(std::uint64_t offset, std::span<char> buffer) const;

private:
    int descriptor_ = -1;
};

// The temporary file that a new version of a file is written to. Commit
// renames it over the target; until then the target is untouched, and a
// replacement that is not committed is removed.
class Replacement {
public:
    // Raises when the target names a folder, is a file that may not be
    // written, or its folder does not let a file be created beside it.
    explicit Replacement(const std::string& target);

    // For writers that open the file by name, such as MuPDF's.
    const std::string& temporaryPath() const;
    // Whole-buffer operations at the file's one position; they raise on
    // failure.
    std::size_t Read(std::span<char> buffer);
    void Write(std::string_view bytes);
    // Raises when the bytes cannot be made durable or the rename fails; the
    // temporary file is then removed.
    void Commit();
    void Abandon() noexcept;

private:
    lintel::common::ReplacingFile file_;
};

// A file opened by a plug-in: an existing file to read, or a new version of
// a file to write. Both read and write at the one position of the file.
class OpenFile {
public:
    static std::shared_ptr<OpenFile> ForReading(const std::string& path);
    static std::shared_ptr<OpenFile> ForWriting(const std::string& path);

    std::size_t Read(std::span<char> buffer);
    // A failed write spoils the file: closing it then commits nothing.
    void Write(std::string_view bytes);
    // Commits a file opened for writing; raises when that fails or when an
    // earlier write failed.
    void Close();
    void Discard() noexcept;

private:
    explicit OpenFile(FileDescriptor reading) : reading_(std::move(reading)) {}
    explicit OpenFile(std::unique_ptr<Replacement> writing) : writing_(std::move(writing)) {}

    void RequireOpen() const;

    FileDescriptor reading_;
    std::unique_ptr<Replacement> writing_;
    bool spoiled_ = false;
    bool closed_ = false;
};

// A stream over an open file. It shares the file, so closing the file first
// leaves the stream usable only to be closed.
class FileStream final : public Stream {
public:
    explicit FileStream(std::shared_ptr<OpenFile> file) : file_(std::move(file)) {}

    std::size_t Read(std::span<char> buffer) override { return file_->Read(buffer); }
    void Write(std::string_view bytes) override { file_->Write(bytes); }

private:
    std::shared_ptr<OpenFile> file_;
};

}  // namespace host
