// What the script tests share: the host's script settings set for a test
// and its console captured, and a document's information read back with
// MuPDF, independently of the host that wrote it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/base/Host.h"

namespace lintel::testing {

// Captures the script console and sets the script limits for as long as it
// lives; the host's settings are back to their defaults afterwards.
class ScriptConsole {
public:
    explicit ScriptConsole(std::chrono::milliseconds timeLimit = std::chrono::seconds(30)) {
        host::ScriptState().timeLimit = timeLimit;
        host::ScriptState().console = [this](const std::string& text) { lines_.push_back(text); };
    }
    ~ScriptConsole() { host::ScriptState() = host::ScriptSettings{}; }
    ScriptConsole(const ScriptConsole&) = delete;
    ScriptConsole& operator=(const ScriptConsole&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

// The value under key ("Keywords", say) of the file's document information;
// empty when unset. Throws std::runtime_error when the file cannot be read.
std::string ReadDocumentInfo(const std::filesystem::path& file, const char* key);

}  // namespace lintel::testing
