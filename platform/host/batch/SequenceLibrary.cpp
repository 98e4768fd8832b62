/*
 * Keeps named batch sequences as files in one folder, with the name in the file name and again as
 * the title inside. FileOf is the gate for names: Read, Save and Remove all go through it, so its
 * rules hold for each of them. Nothing is cached; each call looks at the folder anew. Problems
 * with names, the folder and writing or removing files are raised as Failure with a text meant for
 * the user.
 */
#include "platform/host/batch/SequenceLibrary.h"

#include <optional>
#include <system_error>

#include "common/FolderWalk.h"
#include "platform/host/base/Failure.h"
#include "platform/host/base/Files.h"
#include "platform/host/base/UserFolders.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A file name may hold 255 bytes, the extension included.
constexpr std::size_t kMaxNameBytes = 255 - kSequenceExtension.size();

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Looks at the entry itself and does not follow a link, so a link whose target is gone still
// counts as a taken name.
bool Exists(const fs::path& file) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(file, ignored));
}

}  // namespace

fs::path SequenceLibrary::UserFolder() {
    const std::optional<std::string> data = UserFolderPath(sdk::UserFolder::ApplicationData);
    if (!data.has_value()) {
        throw Failure("the environment does not say where your configuration folder is (HOME is not set)");
    }
    // Beside the host's profile, LintelHost.ini.
    return fs::path(*data) / "Orrery" / "LintelHost" / "Sequences";
}

std::vector<std::string> SequenceLibrary::Names() const {
    std::error_code status;
    if (!fs::exists(folder_, status)) {
        // A folder that is not there yet sets no error and means no sequences; an error means that
        // the question could not be answered.
        if (status) {
            throw Failure(folder_.string() + ": " + status.message());
        }
        return {};
    }
    const lintel::common::FolderListing listing = lintel::common::ListFolder(folder_);
    if (listing.error) {
        throw Failure(folder_.string() + ": " + listing.error.message());
    }
    std::vector<std::string> names;
    for (const std::string& file : listing.names) {
        // Strictly longer, so a file called just ".sequence" is left out: its name would be empty,
        // which FileOf refuses.
        if (file.size() > kSequenceExtension.size() && file.ends_with(kSequenceExtension)) {
            names.push_back(file.substr(0, file.size() - kSequenceExtension.size()));
        }
    }
    return names;
}

fs::path SequenceLibrary::FileOf(std::string_view name) const {
    if (name.empty()) {
        throw Failure("a sequence needs a name");
    }
    // A "/" would lead into another folder, and a zero byte would end the path early when it
    // reaches the system.
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        throw Failure("a sequence's name cannot hold a \"/\"");
    }
    if (name.starts_with('.')) {
        throw Failure("a sequence's name cannot begin with a dot");
    }
    // Counts bytes, not characters: the extension takes 9 of the 255, which leaves 246, or 123
    // letters of two bytes each.
    if (name.size() > kMaxNameBytes) {
        throw Failure("a sequence's name is too long");
    }
    return folder_ / (std::string(name) + std::string(kSequenceExtension));
}

BatchSequence SequenceLibrary::Read(std::string_view name) const {
    return ReadSequenceFile(FileOf(name));
}

// All checks come before the first write, so a refused name or an empty sequence leaves the folder
// as it was.
void SequenceLibrary::Save(const BatchSequence& sequence, std::string_view name,
                           std::string_view previous) const {
    const fs::path file = FileOf(name);
    if (sequence.commands.empty()) {
        throw Failure("a sequence needs at least one command");
    }
    const bool renamed = !previous.empty() && previous != name;
    // Saving under the unchanged name replaces the file on purpose; only a new or changed name
    // must be free.
    if ((previous.empty() || renamed) && Exists(file)) {
        throw Failure("there is a sequence called " + Quoted(name) + " already");
    }
    // The caller's sequence is const and keeps its title, so the commands are cloned into one that
    // bears the new name.
    BatchSequence titled;
    titled.title = std::string(name);
    for (const SequenceCommand& command : sequence.commands) {
        titled.commands.push_back({command.name, command.params.Clone()});
    }
    try {
        // Sequences may hold paths and scripts: other users have no business in them.
        CreateFolder(folder_.string(), true, 0700);
        WriteSequenceFile(titled, file);
    } catch (const sdk::HostError& error) {
        throw Failure(file.string() + " cannot be written: " + error.what());
    }
    if (renamed) {
        std::error_code status;
        // Comes last, so that a failed write leaves the old file in place. An old file that is
        // already gone sets no error and is no failure.
        fs::remove(FileOf(previous), status);
        if (status) {
            throw Failure("saved as " + Quoted(name) + ", but " + FileOf(previous).string() +
                          " cannot be removed: " + status.message());
        }
    }
}

void SequenceLibrary::Remove(std::string_view name) const {
    const fs::path file = FileOf(name);
    std::error_code status;
    // False without an error means there was nothing to remove, which is reported here, unlike in
    // Save.
    if (!fs::remove(file, status)) {
        throw Failure(file.string() + (status ? ": " + status.message() : std::string(" is not there")));
    }
}

}  // namespace host
