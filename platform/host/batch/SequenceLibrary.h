// The user's own batch sequences: one file NAME.sequence each, in one
// folder, the form `lintel batch --sequence FILE` runs. The window's
// sequence editor lists, reads, writes and deletes them here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/batch/BatchSequence.h"

namespace host {

inline constexpr std::string_view kSequenceExtension = ".sequence";

class SequenceLibrary {
public:
    explicit SequenceLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The user's: Sequences in the host's folder of the application data
    // ($XDG_CONFIG_HOME/Orrery/LintelHost/Sequences). Raises Failure when
    // the environment does not say where that is.
    [[nodiscard]] static std::filesystem::path UserFolder();

    const std::filesystem::path& folder() const { return folder_; }

    // The names of the sequences in natural order; none while the folder
    // does not exist. Raises Failure when it cannot be listed.
    [[nodiscard]] std::vector<std::string> Names() const;

    // The file of the sequence called name. Raises Failure for a name that
    // cannot be a file's: empty, with a "/", beginning with a dot, too long.
    [[nodiscard]] std::filesystem::path FileOf(std::string_view name) const;

    // Raises Failure, saying why, when the file is no sequence.
    [[nodiscard]] BatchSequence Read(std::string_view name) const;

    // Writes the sequence's commands under name, with name as its title;
    // when it was called previous until now, that file goes once the new one
    // is there. Raises Failure rather than replace another sequence or write
    // one without commands (which no run would take), or when the file
    // cannot be written.
    void Save(const BatchSequence& sequence, std::string_view name, std::string_view previous = {}) const;

    // Raises Failure when the file cannot be removed.
    void Remove(std::string_view name) const;

private:
    std::filesystem::path folder_;
};

}  // namespace host
