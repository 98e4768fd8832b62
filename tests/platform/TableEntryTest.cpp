// What reaches a plug-in from a table entry: only sdk::HostError, whatever
// the host function behind it raised.

#include "platform/host/plugins/TableEntry.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/base/Failure.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

// Entry takes nothing but its int, so the test hands it the function to run through this shared
// static. It must be set before each call, as calling an empty std::function throws
// std::bad_function_call.
std::function<void()>& Raising() {
    static std::function<void()> raise;
    return raise;
}

int Entry(int value) {
    Raising()();
    return value;
}

TEST(TableEntryTest, EveryFailureReachesThePlugInAsAHostError) {
    const struct {
        const char* name;
        std::function<void()> raise;
        int code;
        std::string message;
    } cases[] = {
        {"memory", [] { throw std::bad_alloc(); }, sdk::kErrorOutOfMemory, "out of memory"},
        {"length", [] { throw std::length_error("vector"); }, sdk::kErrorOutOfMemory, "out of memory"},
        {"failure", [] { throw Failure("not a settings file"); }, sdk::kErrorGeneral, "not a settings file"},
        {"host", [] { throw sdk::HostError(sdk::kErrorBadPage, "no page 3"); }, sdk::kErrorBadPage,
         "no page 3"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Raising() = test.raise;
        // Only sdk::HostError is caught here. An exception of another type leaves the test body,
        // and GoogleTest reports it as a failure.
        try {
            static_cast<void>(TableEntry<&Entry>::Call(1));
            ADD_FAILURE() << "nothing was raised";
        } catch (const sdk::HostError& error) {
            EXPECT_EQ(error.code(), test.code);
            EXPECT_EQ(error.what(), test.message);
        }
    }
    // An empty lambda replaces the last throwing case, so that the argument 7 can be seen to come
    // back unchanged when nothing is raised.
    Raising() = [] {};
    EXPECT_EQ(TableEntry<&Entry>::Call(7), 7);
}

}  // namespace
}  // namespace host
