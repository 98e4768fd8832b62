// A file written beside another that takes its place only when the writer
// has finished, so that a write that fails part-way leaves the earlier file
// as it was and a new file never appears half-written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "common/ReplacingFile.h"

namespace lintel {

class CReplacementFile {
public:
    // A new file in target's folder holding the first keptBytes bytes of
    // target (none when target does not exist), with target's permissions.
    // Nothing when the folder is missing, target is not a regular file, or
    // the bytes cannot be copied; errno then says why. A symbolic link is
    // followed, so the file it names is the one replaced.
    static std::optional<CReplacementFile> Create(const std::filesystem::path& target,
                                                  std::uintmax_t keptBytes);

    // Where the writer writes until Commit.
    const std::filesystem::path& Path() const { return file_.TemporaryPath(); }

    // Moves the written file over target: the error number, 0 for success.
    // Afterwards, whatever the result, nothing is left to remove.
    [[nodiscard]] int Commit();

private:
    explicit CReplacementFile(common::ReplacingFile file) : file_(std::move(file)) {}

    common::ReplacingFile file_;
};

}  // namespace lintel
