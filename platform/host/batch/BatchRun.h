// "lintel batch" on the terminal: one run, one shard of a run (recording
// its results), or local shards merged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/host/batch/BatchOptions.h"
#include "platform/host/batch/BatchSequence.h"
#include "platform/host/batch/LocalShards.h"
#include "platform/host/batch/Shards.h"
#include "platform/host/batch/TerminalProgress.h"

namespace host {

// Shows each document on the progress bar as it starts and prints a line
// per error of each document as it ends.
class DocumentLines final : public BatchObserver {
public:
    explicit DocumentLines(TerminalProgress& progress) : progress_(progress) {}

    void DocumentStarted(std::size_t index, std::size_t total, const std::string& path) override;
    void DocumentFinished(const DocumentResult& result) override;

private:
    TerminalProgress& progress_;
    std::int64_t matches_ = 0;
};

// Prints the summary line of a run one document at a time; its exit status.
int SayBatchTotals(const BatchTotals& totals, bool inputsFailed);

// Sends a run over its files elsewhere than this process: to runShard when
// the run is one shard of several, to local shards (-j, or the processors
// when not given, no more than there are files) merged here when it splits.
// The run's exit status then; nothing when the run searches here.
[[nodiscard]] std::optional<int> RunAsShards(const ShardOptions& shards,
                                             const std::vector<std::string>& files, const ShardLaunch& launch,
                                             const std::function<int()>& runShard);

// Runs the batch once the plug-ins are loaded; the program's exit status.
// launch repeats the command line for local shards.
int RunBatch(const BatchOptions& options, const ShardLaunch& launch);

}  // namespace host
