#include "plugin/ui/MatchingFilesCopy.h"

#include <optional>
#include <set>

#include "plugin/base/FilePaths.h"
#include "plugin/base/Utf8Codec.h"
#include "plugin/host/HostServices.h"
#include "plugin/host/HostViewer.h"
#include "plugin/processing/RuleActions.h"

namespace lintel {
namespace {

// The folder with a separator at its end, so that a file name can follow.
std::string AsFolderPrefix(std::string folder) {
    if (folder.size() >= 2 && folder.back() != '/' && folder.back() != '\\') {
        folder += '/';
    }
    return folder;
}

}  // namespace

CCopyOutcome CopyMatchingFilesTo(const CSearchSettings& settings, const std::string& folder) {
    CCopyOutcome outcome;
    if (folder.empty()) {
        return outcome;
    }
    std::set<std::u16string> files;
    for (const CTextSearchRule& rule : settings.Rules) {
        for (const CFindTextEntryW& record : rule.Results) {
            files.insert(record.file);
        }
    }
    const std::string prefix = AsFolderPrefix(folder);
    for (const std::u16string& file : files) {
        const std::string source = EncodeUtf8(file);
        // The copy takes the next free numbered name itself, at the moment
        // it creates the file, so that nothing in the folder is replaced.
        if (CopyToNewFile(source, prefix + FileName(source)).has_value()) {
            ++outcome.copied;
        } else {
            ++outcome.failed;
        }
    }
    return outcome;
}

std::string CopyOutcomeMessage(const CCopyOutcome& outcome) {
    if (outcome.failed == 0) {
        return "Number of files copied: " + std::to_string(outcome.copied);
    }
    return std::to_string(outcome.failed) + " file(s) failed to copy to destination folder.\nOnly " +
           std::to_string(outcome.copied) + " file(s) copied successfully.";
}

void CopyMatchingFiles(const CSearchSettings& settings) {
    if (settings.Rules.empty() || settings.MatchCount() == 0) {
        HostAlertNote(kNoResultsToCopy);
        return;
    }
    const std::optional<std::string> folder =
        HostTry([] {
            return HostChooseFolder(kDestinationFolderTitle, std::string());
        }).value_or(std::nullopt);
    if (!folder.has_value()) {
        return;
    }
    HostAlertNote(CopyOutcomeMessage(CopyMatchingFilesTo(settings, *folder)));
}

}  // namespace lintel
