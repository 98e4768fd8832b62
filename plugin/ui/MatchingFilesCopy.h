// "Copy Matching Files to Another Folder...": every document a run found
// something in, copied once into a folder the user picks, each under its
// own name or, when that is taken, the next free numbered one.
#pragma once

#include <string>

#include "plugin/model/SearchSettings.h"

namespace lintel {

inline constexpr const char* kNoResultsToCopy = "There are no any search results to copy.";
inline constexpr const char* kDestinationFolderTitle = "Select Destination Folder";

struct CCopyOutcome {
    int copied = 0;
    int failed = 0;
};

// Copies the distinct files of the block's records into folder (nothing
// for an empty folder). Nothing there is replaced.
CCopyOutcome CopyMatchingFilesTo(const CSearchSettings& settings, const std::string& folder);

// The message that tells the outcome.
std::string CopyOutcomeMessage(const CCopyOutcome& outcome);

// The whole command: says so when there is nothing to copy, asks for the
// folder with the host's chooser, copies, and tells the outcome.
void CopyMatchingFiles(const CSearchSettings& settings);

}  // namespace lintel
