/*
 * Finds a user's folders from environment variables and the user-dirs.dirs file, and creates them
 * on request. The lookups give an empty optional when their source is missing or unusable, so
 * control falls through to the next one: for documents the variable, then the file, then a folder
 * under home. ProvideUserFolder turns a final absence into an error. Nothing is cached, so a
 * changed environment shows at the next call.
 */
#include "platform/host/base/UserFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "platform/host/base/Files.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

constexpr std::string_view kHomeVariable = "$HOME";
constexpr std::string_view kDocumentsKey = "XDG_DOCUMENTS_DIR";
// user-dirs.dirs holds a line per folder; anything longer is not that file.
constexpr std::size_t kMaxUserDirsSize = 64 * 1024;

bool IsAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// An empty variable counts as unset.
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// A relative HOME is treated as missing, since paths built on it would change with the working
// folder.
std::optional<std::string> Home() {
    std::optional<std::string> home = Variable("HOME");
    if (!home.has_value() || !IsAbsolute(*home)) {
        return std::nullopt;
    }
    return home;
}

// "$HOME" alone or followed by "/" stands for the home folder; any other
// value must be absolute already.
std::optional<std::string> ExpandHome(std::string_view value) {
    if (value.starts_with(kHomeVariable)) {
        const std::string_view rest = value.substr(kHomeVariable.size());
        // Something like "$HOMEDIR/x" names a different variable and is refused instead of being
        // expanded to the home folder plus "DIR/x".
        if (!rest.empty() && rest.front() != '/') {
            return std::nullopt;
        }
        const std::optional<std::string> home = Home();
        return home.has_value() ? std::optional<std::string>(*home + std::string(rest)) : std::nullopt;
    }
    return IsAbsolute(value) ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> ConfigHome() {
    const std::optional<std::string> configured = Variable("XDG_CONFIG_HOME");
    // A relative value is ignored, and the lookup goes on to ".config" under home.
    if (configured.has_value() && IsAbsolute(*configured)) {
        return configured;
    }
    const std::optional<std::string> home = Home();
    return home.has_value() ? std::optional<std::string>(*home + "/.config") : std::nullopt;
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
    const FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!descriptor.is_open()) {
        return std::nullopt;
    }
    std::string content;
    std::array<char, 4096> chunk;
    try {
        while (const std::size_t count = descriptor.Read(chunk)) {
            content.append(chunk.data(), count);
            // An oversized file gives nothing at all, not a cut-off text. Checking after each
            // chunk keeps the memory used within about one chunk of the limit.
            if (content.size() > kMaxUserDirsSize) {
                return std::nullopt;
            }
        }
    } catch (const sdk::HostError&) {
        // A failed read counts like a missing file; what was read so far is dropped, so a
        // half-read list cannot decide the folder.
        return std::nullopt;
    }
    return content;
}

// The value of a line KEY="value", in which a backslash takes the next
// character as it is; nothing when the line is not of that form.
std::optional<std::string> QuotedValue(std::string_view line, std::string_view key) {
    const std::size_t start = line.find_first_not_of(" \t");
    // The key must be the first thing after blanks, which also rules out lines commented out with
    // "#".
    if (start == std::string_view::npos || line.substr(start, key.size()) != key) {
        return std::nullopt;
    }
    line.remove_prefix(start + key.size());
    // When only blanks are left the search gives npos; min turns that into the whole length, and
    // the emptied line fails the next test.
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    if (!line.starts_with('=')) {
        return std::nullopt;
    }
    line.remove_prefix(1);
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    if (!line.starts_with('"')) {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '"') {
            // Whatever follows the closing quote is ignored.
            return value;
        }
        // The character after a backslash is added without being tested, so an escaped quote does
        // not end the value: "a\"b" gives a"b.
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
        }
        value += line[i];
    }
    // Without a closing quote the line is not used.
    return std::nullopt;
}

// The last usable XDG_DOCUMENTS_DIR line wins, as it does for a shell that
// sources the file.
std::optional<std::string> DocumentsFromUserDirs() {
    const std::optional<std::string> config = ConfigHome();
    if (!config.has_value()) {
        return std::nullopt;
    }
    const std::optional<std::string> content = ReadSmallFile(*config + "/user-dirs.dirs");
    if (!content.has_value()) {
        return std::nullopt;
    }
    std::optional<std::string> documents;
    std::string_view rest = *content;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.size(), rest.find('\n'));
        if (const std::optional<std::string> value = QuotedValue(rest.substr(0, end), kDocumentsKey)) {
            // A line whose value cannot be expanded leaves an earlier usable one in place.
            if (std::optional<std::string> expanded = ExpandHome(*value)) {
                documents = std::move(expanded);
            }
        }
        // The last line may lack a newline; end is then the whole length, and min keeps end + 1
        // from running past the text.
        rest.remove_prefix(std::min(rest.size(), end + 1));
    }
    return documents;
}

std::optional<std::string> Documents() {
    if (const std::optional<std::string> configured = Variable("XDG_DOCUMENTS_DIR")) {
        // A variable that is set but unusable does not end the search; the file is still
        // consulted.
        if (std::optional<std::string> expanded = ExpandHome(*configured)) {
            return expanded;
        }
    }
    if (std::optional<std::string> listed = DocumentsFromUserDirs()) {
        return listed;
    }
    const std::optional<std::string> home = Home();
    return home.has_value() ? std::optional<std::string>(*home + "/Documents") : std::nullopt;
}

}  // namespace

std::optional<std::string> UserFolderPath(sdk::UserFolder folder) {
    std::optional<std::string> path;
    switch (folder) {
        case sdk::UserFolder::ApplicationData:
            path = ConfigHome();
            break;
        case sdk::UserFolder::Documents:
            path = Documents();
            break;
    }
    // Callers append "/" and a name.
    while (path.has_value() && path->size() > 1 && path->back() == '/') {
        // The size test above keeps the root from becoming an empty path; "/home/u//" becomes
        // "/home/u".
        path->pop_back();
    }
    return path;
}

// Without create, the path returned may name a folder that does not exist.
std::string ProvideUserFolder(sdk::UserFolder folder, bool create) {
    const std::optional<std::string> path = UserFolderPath(folder);
    if (!path.has_value()) {
        throw sdk::HostError(sdk::kErrorFileOpen, "the environment does not say where the user folder is");
    }
    // A folder that is already there keeps the permissions it has; the mode matters only when it
    // is made here.
    if (create) {
        // Other users have no business in a user's application data.
        CreateFolder(*path, true, folder == sdk::UserFolder::ApplicationData ? 0700 : 0777);
    }
    return *path;
}

}  // namespace host
