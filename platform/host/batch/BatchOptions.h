// The options of "lintel batch" and the sequence they describe: a saved
// sequence, or one command whose parameters come from a settings file or
// from search terms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/base/Failure.h"
#include "platform/host/batch/BatchSequence.h"
#include "platform/host/batch/OptionParser.h"
#include "platform/host/batch/Shards.h"
#include "platform/host/batch/TermsParameters.h"
#include "platform/host/pdf/DocumentDeadline.h"

namespace host {

// The page-text cache of a searching command's run.
struct CacheOptions {
    bool use = true;
    // Empty: the user's cache folder.
    std::string folder;
};

// The options every searching command takes for the cache, beside its own.
inline constexpr OptionSpec kCacheOptionSpecs[] = {{"no-cache", 0, false}, {"cache-dir", 0, true}};

// Takes the option when it is one of kCacheOptionSpecs (spec counting from
// the first of them); false for any other.
bool TakeCacheOption(std::size_t spec, const GivenOption& option, CacheOptions& cache);

// Raises UsageError for cache options that do not go together.
void CheckCacheOptions(const CacheOptions& cache);

// Turns the page-text cache on, in its folder, for the documents opened from
// now on, or leaves it off.
void ApplyCacheOptions(const CacheOptions& cache);

struct BatchOptions {
    std::string sequenceFile;
    std::string command;
    std::string settingsFile;
    std::vector<std::string> terms;
    std::string termsFile;
    bool termOptionGiven = false;
    TermOptions termOptions;
    std::string report;
    std::string saveSequence;
    bool runScripts = true;
    DocumentDeadline::Seconds documentTimeout = kDefaultDocumentTimeLimit;
    CacheOptions cache;
    ShardOptions shards;
    std::vector<std::string> inputs;
};

// The arguments after "batch"; raises UsageError for options that are
// unknown, repeated, missing or that do not go together.
[[nodiscard]] BatchOptions ParseBatchOptions(const std::vector<std::string>& arguments);

// Search terms as the options give them, for every command that takes them.
struct TermsSource {
    std::vector<std::string> terms;
    std::string termsFile;
    bool termOptionGiven = false;
    TermOptions termOptions;

    bool Given() const { return !terms.empty() || !termsFile.empty(); }
};

// The options every searching command takes for its terms, beside its own.
inline constexpr OptionSpec kTermsOptionSpecs[] = {
    {"terms", 'e', true},        {"terms-file", 'f', true}, {"regexp", 0, false},
    {"no-regexp", 'F', false},   {"match-case", 0, false},  {"ignore-case", 'i', false},
    {"whole-words", 'w', false},
};

// Takes the option when it is one of kTermsOptionSpecs (spec counting from
// the first of them); false for any other.
bool TakeTermsOption(std::size_t spec, const GivenOption& option, TermsSource& source);

// Takes an option of the terms, the cache or the shards, whose specs a
// command lists in that order after its own (spec counting from the first
// terms option).
void TakeSearchOption(std::size_t spec, const GivenOption& option, TermsSource& terms, CacheOptions& cache,
                      ShardOptions& shards);

// The terms, from the command line or the terms file; raises Failure, the
// file named, when the file cannot be read, or when there are none.
[[nodiscard]] std::vector<std::string> TermsOf(const TermsSource& source);

// A settings file as parameters, its relative paths made to mean places
// beside it; raises Failure naming the file when it cannot be read.
[[nodiscard]] Cabinet SettingsFileParameters(const std::string& file);

// The sequence the options describe: read from its file, or one command
// (found by name or title among the global commands) with its parameters.
// Raises Failure, naming the file at fault, when it cannot be had.
[[nodiscard]] BatchSequence SequenceFor(const BatchOptions& options);

}  // namespace host
