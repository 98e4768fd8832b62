/*
 * Turns messages, document errors and run totals into the one-line texts of the terminal. Fail and
 * Refuse print at once and hand back the exit status for the caller to return, while the line
 * builders only return strings that the caller has to print. PrepareOrRefuse and
 * ExpandInputsSayingMissing report through those two and still hand their own result back.
 */
#include "platform/host/batch/RunMessages.h"

#include <cstdio>

#include "platform/host/base/Host.h"
#include "platform/host/batch/TerminalText.h"

namespace host {
namespace {

constexpr std::string_view kOfDocument = ", document: ";

}  // namespace

int Fail(const std::string& message) {
    std::fprintf(stderr, "lintel: %s\n", TerminalSafe(message).c_str());
    return kExitFailure;
}

int Refuse(const std::string& message) {
    std::fprintf(stderr, "lintel: %s\n", TerminalSafe(message).c_str());
    return kExitUsage;
}

bool PrepareOrRefuse(BatchRunner& runner, const BatchSequence& sequence, const std::string& source) {
    const std::vector<std::string> problems = runner.Prepare(sequence);
    for (const std::string& problem : problems) {
        Refuse(source.empty() ? problem : source + ": " + problem);
    }
    return problems.empty();
}

InputFiles ExpandInputsSayingMissing(const std::vector<std::string>& inputs) {
    InputFiles files = ExpandInputs(inputs);
    for (const std::string& missing : files.errors) {
        Fail(missing);
    }
    return files;
}

std::string Plural(std::int64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string DocumentErrorLine(const std::string& path, std::string_view error) {
    const std::string ofDocument = std::string(kOfDocument) + path;
    // Compared with the path as given, before OneLine changes it. With path "a.pdf", the error
    // "unreadable, document: a.pdf" becomes "lintel: a.pdf: unreadable"; an error that ends with
    // another path keeps its ending.
    if (error.ends_with(ofDocument)) {
        error.remove_suffix(ofDocument.size());
    }
    return "lintel: " + OneLine(path) + ": " + std::string(error);
}

std::string ErrorLine(std::string_view error) {
    // The last marker counts, so the same words earlier in the message stay in it. The path is cut
    // from the error's own end, which is why DocumentErrorLine then finds that ending and drops
    // it.
    const std::size_t at = error.rfind(kOfDocument);
    if (at == std::string_view::npos) {
        return "lintel: " + OneLine(error);
    }
    return DocumentErrorLine(std::string(error.substr(at + kOfDocument.size())), error);
}

std::string Summary(const BatchTotals& totals) {
    std::string line =
        Plural(totals.documents, "document", "documents") + ", " + Plural(totals.matches, "match", "matches");
    if (totals.failedDocuments > 0) {
        line += ", " + Plural(totals.failedDocuments, "document", "documents") + " with errors";
    }
    if (totals.cancelled) {
        line += ", cancelled";
    }
    // This count comes from ScriptState() and not from totals, so it is the one at the moment the
    // line is built.
    if (ScriptState().skipped > 0) {
        line += ", " + Plural(ScriptState().skipped, "script", "scripts") + " not run";
    }
    if (totals.reports.empty()) {
        line += "; no report";
    } else {
        line += "; report: ";
        for (std::size_t index = 0; index < totals.reports.size(); ++index) {
            line += (index > 0 ? ", " : "") + OneLine(totals.reports[index]);
        }
    }
    return line;
}

}  // namespace host
