// The module's application object: where its files are, and the settings
// block of the simple search command, which lives as long as the module.
#pragma once

#include <optional>
#include <string>

#include "plugin/model/SearchSettings.h"

namespace lintel {

// The file this code was loaded from: the plug-in module, or the program it
// is linked into; empty when the loader cannot tell.
std::string OwnModulePath();

class CLintelApp {
public:
    // Finds the module's own file and the user's folder for the module's
    // settings and log. Without an application-data folder the three
    // per-user paths stay empty, and nothing is read or written there.
    void SetUpPaths();
    // The same, with the files shipped beside the module looked for beside
    // `modulePath` instead (tests keep their own guide in a folder of their own).
    void SetUpPaths(const std::string& modulePath);

    const std::string& ModulePath() const { return modulePath_; }
    // The folder of HTML help topics beside the module.
    const std::string& HelpFile() const { return helpFile_; }
    const std::string& UserGuide() const { return userGuide_; }
    // The folder holding the three files below.
    const std::string& SettingsFolder() const { return settingsFolder_; }
    const std::string& SimpleSettingsFile() const { return simpleSettingsFile_; }
    const std::string& RulesSettingsFile() const { return rulesSettingsFile_; }
    const std::string& LogFile() const { return logFile_; }

    CSearchSettings& SimpleSettings() { return simpleSettings_; }

    // Creates the settings folder and the folders above it; failures are ignored.
    void CreateSettingsFolder() const;
    // Loads the simple command's block from its file; a missing or broken
    // file leaves the block as it is.
    void LoadSimpleSettings();
    // Saves the simple command's block; a failure is not reported. A file
    // that was there but could not be read whole is left as the user wrote
    // it, and a file that still holds the block as it is is not written again.
    void SaveSimpleSettings();

private:
    std::string modulePath_;
    std::string helpFile_;
    std::string userGuide_;
    std::string settingsFolder_;
    std::string simpleSettingsFile_;
    std::string rulesSettingsFile_;
    std::string logFile_;
    CSearchSettings simpleSettings_;
    bool keepSimpleSettingsFile_ = false;
    // What the simple command's file held when last read or written, in
    // the bytes the block is written as.
    std::optional<std::string> simpleSettingsInFile_;
};

// The module's one application object.
CLintelApp& TheApp();

}  // namespace lintel
