// The results file of one shard: what its documents gave, for
// "lintel merge" to replay into the report one run over all the inputs
// writes. JSON lines, UTF-8, one JSON object a line:
//
//   the header   {"Format": "lintel-results", "Version": 1, "Run": "search"|"batch",
//                 "Shard": K, "Shards": N, "Inputs": count, "InputsDigest": "…",
//                 "InputErrors": {"0": "…"}, "Sequence": {sequence}}
//   a document   {"Index": i, "Path": "…", "Opened": true, "Errors": {"0": "…"},
//                 "Commands": {"0": {"Records": {…}} | {"Errors": {…}}, …}}
//   the end      {"End": documents, "ScriptsSkipped": count}
//
// Shard K of N (from 1) holds the documents whose index i (from 0, into the
// expanded inputs) leaves K-1 divided by N, in order; "Inputs" counts the
// expanded inputs and "InputsDigest" fingerprints them, "InputErrors" are
// the inputs that could not be expanded. "Sequence" is the run's commands
// with their parameters as the commands keep them (a sequence file's form).
// Per document, each command of the sequence left either its records (its
// own format, handed back as they are) or, when it left none, the errors it
// said. Only a file that ends with its "End" line is whole: a shard that was
// stopped leaves none, and its file is not replaced until it is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/base/Files.h"
#include "platform/host/batch/BatchSequence.h"
#include "platform/host/batch/Shards.h"

namespace host {

inline constexpr int kResultsVersion = 1;

struct ResultsHeader {
    // "search" or "batch".
    std::string run;
    ShardSpec shard;
    std::size_t inputs = 0;
    std::string inputsDigest;
    std::vector<std::string> inputErrors;
    BatchSequence sequence;
};

struct IndexedDocument {
    std::size_t index = 0;
    RecordedDocument document;
};

struct ResultsFile {
    ResultsHeader header;
    std::vector<IndexedDocument> documents;
    // Scripts the shard did not run (--no-scripts).
    std::int64_t scriptsSkipped = 0;
};

// Writes a results file beside its target and renames it over the target
// once Finish has written the end. Raises sdk::HostError when the file
// cannot be written.
class ResultsWriter {
public:
    ResultsWriter(const std::filesystem::path& file, const ResultsHeader& header);

    // Takes the document's records.
    void Add(std::size_t index, RecordedDocument& document);
    void Finish(std::int64_t scriptsSkipped);

private:
    Replacement replacement_;
    std::size_t documents_ = 0;
};

// Reads and checks a whole results file: its format and version, every
// line, the order and share of its documents, its end. Raises Failure,
// naming the file (and the line), when it is not one, is damaged or was not
// finished.
[[nodiscard]] ResultsFile ReadResultsFile(const std::filesystem::path& file);

// The documents of one run's shards, one file a shard (named by names), by
// index, taken out of the files: raises Failure when the files are not the
// shards of one run (another run, a shard given twice or missing).
[[nodiscard]] std::vector<RecordedDocument> JoinShards(std::vector<ResultsFile>& shards,
                                                       const std::vector<std::string>& names);

}  // namespace host
