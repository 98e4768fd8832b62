// The options of one command of the program, read with getopt_long: long
// options as --name VALUE or --name=VALUE, short ones as -x VALUE, -xVALUE
// or grouped flags (-in), options and operands in any order, "--" ending
// the options.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/base/Failure.h"

namespace host {

// A command line that cannot be used; the message says why in one line.
class UsageError : public Failure {
public:
    using Failure::Failure;
};

struct OptionSpec {
    // Without the dashes; empty for a short option only.
    std::string_view longName;
    // 0 for a long option only.
    char shortName = 0;
    bool takesValue = false;
};

struct GivenOption {
    // The option's place in the list of specs it was read with.
    std::size_t spec = 0;
    // As a person would name it in a message: "--report" or "-o".
    std::string name;
    std::string value;
};

struct ParsedArguments {
    // In the order given.
    std::vector<GivenOption> options;
    std::vector<std::string> operands;
};

// Reads arguments (without the program's name) against specs. Raises
// UsageError, one line, for an option that is unknown, ambiguous, missing
// its value or given a value it does not take.
[[nodiscard]] ParsedArguments ParseOptions(const std::vector<std::string>& arguments,
                                           std::span<const OptionSpec> specs);

}  // namespace host
