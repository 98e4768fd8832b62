// What an operation of the host raised, for tests of its failures.
#pragma once

#include <string>

#include "platform/host/base/Failure.h"

namespace host::testing {

// The message of the Failure the operation raised; empty when it raised none.
template <typename Operation>
std::string FailureOf(Operation&& operation) {
    try {
        static_cast<void>(operation());
    } catch (const Failure& failure) {
        return failure.what();
    }
    return std::string();
}

}  // namespace host::testing
