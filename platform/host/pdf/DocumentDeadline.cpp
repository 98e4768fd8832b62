#include "platform/host/pdf/DocumentDeadline.h"

#include <cstdio>
#include <utility>

#include "platform/sdk/HostError.h"

namespace host {
namespace {

// Plug-in calls arrive on one thread, so the deadline in force is one value.
struct ArmedDeadline {
    std::optional<std::chrono::steady_clock::time_point> at;
    std::string reason;
};

ArmedDeadline& Armed() {
    static ArmedDeadline armed;
    return armed;
}

}  // namespace

std::string DescribeSeconds(DocumentDeadline::Seconds limit) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", limit.count());
    return std::string(text) + (limit.count() == 1 ? " second" : " seconds");
}

DocumentDeadline::DocumentDeadline(Seconds limit) : previous_(Armed().at), previousReason_(Armed().reason) {
    // Beyond a few decades the clock's range ends; such a limit is no limit.
    constexpr double kLongestLimit = 1e9;
    if (limit.count() > 0 && limit.count() < kLongestLimit) {
        Armed().at = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
        Armed().reason =
            "the document took longer than the " + DescribeSeconds(limit) + " allowed for one document";
    } else {
        Armed().at.reset();
    }
}

DocumentDeadline::~DocumentDeadline() {
    Armed().at = previous_;
    Armed().reason = std::move(previousReason_);
}

void DocumentDeadline::Check() {
    const ArmedDeadline& armed = Armed();
    if (armed.at && std::chrono::steady_clock::now() >= *armed.at) {
        throw sdk::HostError(sdk::kErrorTimeLimit, armed.reason);
    }
}

}  // namespace host
