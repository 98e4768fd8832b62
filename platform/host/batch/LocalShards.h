// Shards of one run on this machine: child processes of the program, each
// running its share of the inputs into a results file of a scratch folder,
// all at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The command line a shard repeats: the command ("search" or "batch") and
// its arguments as given, with the plug-ins folder of this run.
struct ShardLaunch {
    std::filesystem::path plugIns;
    std::string command;
    std::vector<std::string> arguments;
};

// A folder of its own under $TMPDIR (or /tmp), removed with what it holds.
class ScratchFolder {
public:
    // Raises Failure when none can be made.
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs count shards of the launch as children of this program, their
// results files in folder, and waits for all; each reads ahead only when
// readAhead says so. The results files, in shard
// order. A shard's own messages are left out (the merge says the errors of
// the documents again) but for lines that are not the program's own, such
// as what scripts print; a shard that could not run (exit status 2, or
// ended by a signal) has all its messages said, and raises Failure.
// Nothing once Ctrl-C stopped the shards.
[[nodiscard]] std::optional<std::vector<std::filesystem::path>> RunLocalShards(
    const ShardLaunch& launch, std::size_t count, bool readAhead, const std::filesystem::path& folder);

}  // namespace host
