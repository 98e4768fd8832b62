// Runs split into shards: each shard takes a stable share of the expanded
// inputs, records what it found in a results file instead of writing a
// report, and "lintel merge" replays the results files into the report one
// run over all the inputs writes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/batch/OptionParser.h"

namespace host {

// The shard's place among count shards, from 0.
struct ShardSpec {
    std::size_t index = 0;
    std::size_t count = 1;

    friend bool operator==(const ShardSpec&, const ShardSpec&) = default;
};

// "K/N" with 1 <= K <= N: the K-th of N shards. Raises UsageError.
[[nodiscard]] ShardSpec ParseShard(std::string_view text);
[[nodiscard]] std::string ShardText(const ShardSpec& shard);

// The inputs' indices (into the expanded, naturally sorted list) that are
// the shard's: those whose index leaves the shard's remainder when divided
// by the number of shards, in order. Whatever runs where, the same file of
// the same list always goes to the same shard, and the shards' lists
// interleave back into the whole list by index alone.
[[nodiscard]] std::vector<std::size_t> ShareOf(std::size_t inputs, const ShardSpec& shard);

// A fingerprint of the expanded inputs, in order (FNV-1a over the paths,
// as 16 hex digits): shards of one run agree on it.
[[nodiscard]] std::string InputsDigest(const std::vector<std::string>& files);

// The options search and batch take for shards, beside their own.
struct ShardOptions {
    std::optional<ShardSpec> shard;
    std::string results;
    // Local shards run as child processes; 0 when not given. A shard runs
    // alone whatever this says, so that local shards repeat the command
    // line as it was given.
    std::size_t jobs = 0;
    // Whether each document's pages are read on one thread only, as local
    // shards read them: the shards fill the processors between them.
    bool readAhead = true;

    bool Recording() const { return shard.has_value(); }
};

inline constexpr OptionSpec kShardOptionSpecs[] = {
    {"shard", 0, true},
    {"results", 0, true},
    {"jobs", 'j', true},
    {"no-read-ahead", 0, false},
};

// Takes the option when it is one of kShardOptionSpecs (spec counting from
// the first of them); false for any other.
bool TakeShardOption(std::size_t spec, const GivenOption& option, ShardOptions& shards);

// Raises UsageError for shard options that do not go together.
void CheckShardOptions(const ShardOptions& shards);

// The number of local shards a run without -j takes: the processors this
// process may use.
[[nodiscard]] std::size_t DefaultJobs();

// How a run with jobs processors splits into local shards.
struct LocalShardPlan {
    // Below two, the run stays in this process.
    std::size_t count = 1;
    // Whether each shard reads ahead on a thread of its own.
    bool readAhead = false;
};

// A shard reading pages from the documents keeps one processor busy, so a
// run takes a shard per processor, each reading on one thread. A run whose
// inputs are all in the page-text cache keeps two busy in one process, its
// reading ahead decoding cached pages while the calling thread searches:
// it takes half as many shards, each reading ahead, so that the
// processors are not shared by twice as many threads and the run does not
// start and merge shards it cannot use. Which inputs the cache holds is
// looked up for at most kInputsLookedUp of them, spread over the list.
[[nodiscard]] LocalShardPlan PlanLocalShards(std::size_t jobs, const std::vector<std::string>& files);
inline constexpr std::size_t kInputsLookedUp = 64;

}  // namespace host
