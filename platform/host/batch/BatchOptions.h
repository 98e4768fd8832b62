// The options of "lintel batch" and the sequence they describe: a saved
// sequence, or one command whose parameters come from a settings file or
// from search terms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/base/Failure.h"
#include "platform/host/batch/BatchSequence.h"
#include "platform/host/batch/TermsParameters.h"
#include "platform/host/pdf/DocumentDeadline.h"

namespace host {

// A command line that cannot be used; the message says why in one line.
class UsageError : public Failure {
public:
    using Failure::Failure;
};

// The program's arguments, taken one at a time.
class Arguments {
public:
    Arguments(int argc, char** argv) : arguments_(argv + 1, argv + argc) {}

    bool Done() const { return next_ >= arguments_.size(); }
    std::string_view Peek() const { return arguments_[next_]; }
    std::string Take() { return arguments_[next_++]; }
    // The value of option, which must follow it; raises UsageError otherwise.
    [[nodiscard]] std::string Value(std::string_view option);

private:
    std::vector<std::string> arguments_;
    std::size_t next_ = 0;
};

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
    std::vector<std::string> inputs;
};

// The rest of the arguments after "batch"; raises UsageError for options
// that are unknown, repeated, missing or that do not go together.
[[nodiscard]] BatchOptions ParseBatchOptions(Arguments& arguments);

// The sequence the options describe: read from its file, or one command
// (found by name or title among the global commands) with its parameters.
// Raises Failure, naming the file at fault, when it cannot be had.
[[nodiscard]] BatchSequence SequenceFor(const BatchOptions& options);

}  // namespace host
