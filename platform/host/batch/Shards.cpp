/*
 * Reads the shard options, deals the inputs out among the shards and chooses how many local shards
 * a run takes. ParseShard turns the 1-based K/N of the command line into a 0-based index, which
 * ShareOf uses as its starting point and ShardText turns back. InputsDigest depends on the order
 * of the list as well as on its paths, and PlanLocalShards weighs the processors against what the
 * text cache holds.
 */
#include "platform/host/batch/Shards.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "platform/host/pdf/DocumentTextCache.h"

namespace host {
namespace {

// The largest number of shards or jobs: far beyond any machine, small
// enough that a mistyped number is caught.
constexpr std::size_t kMaxShards = 100000;

// The whole text must be digits: "12x" stops before the end, "+1" and "-1" do not parse, and a
// number too large for size_t is an error.
std::optional<std::size_t> Number(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

ShardSpec ParseShard(std::string_view text) {
    const std::size_t slash = text.find('/');
    const std::optional<std::size_t> index =
        slash == std::string_view::npos ? std::nullopt : Number(text.substr(0, slash));
    const std::optional<std::size_t> count =
        slash == std::string_view::npos ? std::nullopt : Number(text.substr(slash + 1));
    // "2/5" gives index 1 of 5. "1/2/3" fails because the part after the first slash is not a
    // number.
    if (!index || !count || *index < 1 || *index > *count || *count > kMaxShards) {
        throw UsageError("--shard takes K/N, the K-th of N shards (1 <= K <= N), not '" + std::string(text) +
                         "'");
    }
    return ShardSpec{*index - 1, *count};
}

std::string ShardText(const ShardSpec& shard) {
    return std::to_string(shard.index + 1) + "/" + std::to_string(shard.count);
}

// Needs a count of at least 1, which ParseShard ensures; with 0 the loop would not advance. Shard
// 1/3 of 7 inputs takes 0, 3 and 6, and a shard whose index is past the inputs gets nothing.
std::vector<std::size_t> ShareOf(std::size_t inputs, const ShardSpec& shard) {
    std::vector<std::size_t> share;
    for (std::size_t index = shard.index; index < inputs; index += shard.count) {
        share.push_back(index);
    }
    return share;
}

std::string InputsDigest(const std::vector<std::string>& files) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    auto add = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    };
    for (const std::string& file : files) {
        for (const char c : file) {
            add(static_cast<unsigned char>(c));
        }
        // The zero byte ends each path; without it "ab", "c" and "a", "bc" would give the same
        // digest.
        add(0);
    }
    char text[17] = {};
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool TakeShardOption(std::size_t spec, const GivenOption& option, ShardOptions& shards) {
    // The case numbers are positions in kShardOptionSpecs and have to change with it.
    switch (spec) {
        case 0:
            if (shards.shard) {
                throw UsageError(option.name + " is given twice");
            }
            shards.shard = ParseShard(option.value);
            return true;
        case 1:
            if (!shards.results.empty()) {
                throw UsageError(option.name + " is given twice");
            }
            if (option.value.empty()) {
                throw UsageError(option.name + " needs a file");
            }
            shards.results = option.value;
            return true;
        case 2: {
            const std::optional<std::size_t> jobs = Number(option.value);
            if (!jobs || *jobs < 1 || *jobs > kMaxShards) {
                throw UsageError(option.name + " takes a number of jobs from 1, not '" + option.value + "'");
            }
            shards.jobs = *jobs;
            return true;
        }
        case 3:
            shards.readAhead = false;
            return true;
        default:
            return false;
    }
}

void CheckShardOptions(const ShardOptions& shards) {
    // True when exactly one of the two is given.
    if (shards.shard.has_value() != !shards.results.empty()) {
        throw UsageError("--shard and --results go together");
    }
}

LocalShardPlan PlanLocalShards(std::size_t jobs, const std::vector<std::string>& files) {
    const std::size_t count = std::min(jobs, files.size());
    // One file or one job leaves nothing to split, and the cache is not looked up for it.
    if (count < 2) {
        return {count, false};
    }
    std::vector<std::string> sample;
    const std::size_t looked = std::min(files.size(), kInputsLookedUp);
    sample.reserve(looked);
    for (std::size_t index = 0; index < looked; ++index) {
        // Spreads the lookups evenly: with 200 files and 64 lookups the indices run 0, 3, 6, 9 and
        // so on up to 196. With 64 files or fewer each one is looked up.
        sample.push_back(files[index * files.size() / looked]);
    }
    if (DocumentTextCache::HoldsEntriesFor(sample, jobs)) {
        // 8 jobs over 100 cached files give 4 shards; 2 or 3 jobs give 1, so the run stays in this
        // process.
        return {std::min(jobs / 2, files.size()), true};
    }
    return {count, false};
}

std::size_t DefaultJobs() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The affinity mask counts only processors this process may run on, which can be fewer than
    // the machine has. If it cannot be read, one job is the answer.
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return 1;
    }
    const int processors = CPU_COUNT(&allowed);
    return processors < 1 ? 1 : static_cast<std::size_t>(processors);
}

}  // namespace host
