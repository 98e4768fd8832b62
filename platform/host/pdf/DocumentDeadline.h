// The time the host allows for one document. A plug-in runs on the host's
// one thread and cannot be interrupted, so the host's page services look at
// the clock once a page and, past the deadline, raise sdk::HostError with
// kErrorTimeLimit: the plug-in's own error frames then end the document's
// search, and the run goes on with the next document.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace host {

class DocumentDeadline {
public:
    using Seconds = std::chrono::duration<double>;

    // Arms the deadline limit from now, until the object goes. A limit of
    // zero or less, or of more than a billion seconds, arms nothing.
    explicit DocumentDeadline(Seconds limit);
    ~DocumentDeadline();
    DocumentDeadline(const DocumentDeadline&) = delete;
    DocumentDeadline& operator=(const DocumentDeadline&) = delete;

    // Raises once an armed deadline has passed; does nothing otherwise.
    static void Check();

private:
    std::optional<std::chrono::steady_clock::time_point> previous_;
    std::string previousReason_;
};

// The limit "lintel batch" applies unless told otherwise.
inline constexpr DocumentDeadline::Seconds kDefaultDocumentTimeLimit{600};

// "600 seconds", "0.5 seconds", "1 second": the limit as a message names it.
std::string DescribeSeconds(DocumentDeadline::Seconds limit);

}  // namespace host
