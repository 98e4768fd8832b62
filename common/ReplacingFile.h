// A new version of a file, written beside it and renamed over it, shared by
// every writer that replaces a file the user keeps (host and plug-in alike).
// Until Commit the target is untouched, so a write that fails part way, or a
// run that is killed, leaves the earlier file as it was; a new file never
// appears half written. Failures raise std::system_error carrying the
// system's error number, which each side turns into its own error.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace lintel::common {

// The file a symbolic link leads to, so that writing through a link replaces
// that file and keeps the link; a dangling link, and any path that is not a
// link, stays as it is and is itself replaced.
[[nodiscard]] std::filesystem::path FileBehindLink(const std::filesystem::path& path);

// The name of a replacement for target written by this process: hidden,
// ".<target name>.<process>.<number>.tmp", the target name shortened when the
// whole would be too long for the file system.
[[nodiscard]] std::string TemporaryNameFor(const std::filesystem::path& target, unsigned number);

class ReplacingFile {
public:
    // The temporary is created exclusively under TemporaryNameFor, so that
    // no two writers share one. A new file gets newFileMode less the umask;
    // an existing target lends its permissions.
    [[nodiscard]] static ReplacingFile Beside(std::filesystem::path target, mode_t newFileMode = 0666);
    // The temporary has a name the caller chose, so that a recovery can find
    // one that a killed writer left; whatever file holds that name already
    // is overwritten, a symbolic link there is refused.
    [[nodiscard]] static ReplacingFile Through(std::filesystem::path target, std::filesystem::path temporary,
                                               mode_t newFileMode = 0666);

    ~ReplacingFile();
    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&& other) noexcept;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const std::filesystem::path& Target() const { return target_; }
    // For writers that open the file by name; bytes they write there are
    // made durable by Commit all the same.
    const std::filesystem::path& TemporaryPath() const { return temporary_; }

    // At the file's one position, which reads share.
    void Write(std::string_view bytes);
    // As many bytes as are there, up to the buffer's size; 0 at the end.
    [[nodiscard]] std::size_t Read(std::span<char> buffer);

    // How long Commit waits for the disk.
    enum class Durability {
        // The bytes, then the rename, reach the disk before Commit returns,
        // so that not even a power cut loses the new version.
        Disk,
        // The rename is seen by every process at once and reaches the disk
        // when the system writes it back: a killed process loses nothing, a
        // power cut may. For files rewritten so often that waiting for the
        // disk would cost more than the file is worth.
        Visible,
    };

    // Renames the temporary over the target. On failure the temporary is
    // removed and the target left as it was; nothing remains to do
    // afterwards either way.
    void Commit(Durability durability = Durability::Disk);
    // Removes the temporary; the target stays as it was.
    void Abandon() noexcept;

private:
    ReplacingFile(std::filesystem::path target, std::filesystem::path temporary, int descriptor)
        : target_(std::move(target)), temporary_(std::move(temporary)), descriptor_(descriptor) {}

    int CloseDescriptor() noexcept;

    std::filesystem::path target_;
    // Empty once committed or abandoned.
    std::filesystem::path temporary_;
    int descriptor_ = -1;
};

}  // namespace lintel::common
