// A file written beside another that takes its place only when the writer
// has finished, so that a write that fails part-way leaves the earlier file
// as it was and a new file never appears half-written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace lintel {

class CReplacementFile {
public:
    // A new file in target's folder holding the first keptBytes bytes of
    // target (none when target does not exist), with target's permissions.
    // Nothing when the folder is missing, target is not a regular file, or
    // the bytes cannot be copied. A symbolic link is followed, so the file
    // it names is the one replaced.
    static std::optional<CReplacementFile> Create(const std::filesystem::path& target,
                                                  std::uintmax_t keptBytes);

    ~CReplacementFile();
    CReplacementFile(CReplacementFile&& other) noexcept;
    CReplacementFile& operator=(CReplacementFile&& other) noexcept;
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    // Where the writer writes until Commit.
    const std::filesystem::path& Path() const { return path_; }

    // Moves the written file over target: the error number, 0 for success.
    // Afterwards, whatever the result, nothing is left to remove.
    [[nodiscard]] int Commit();

private:
    CReplacementFile(std::filesystem::path path, std::filesystem::path target)
        : path_(std::move(path)), target_(std::move(target)) {}
    void Remove() noexcept;

    std::filesystem::path path_;
    std::filesystem::path target_;
};

}  // namespace lintel
