/*
 * Works out where the module's own files and the per-user files lie, and carries the simple
 * search's settings block between memory and disk. SetUpPaths has to run first, because creating
 * the folder, loading and saving all do nothing while their path is empty. A load leaves two
 * things behind for the save: a flag that forbids overwriting the file, and the bytes the file
 * held, which show whether anything has changed.
 */
#include "plugin/processing/LintelApp.h"

#include <dlfcn.h>

#include <utility>

#include "plugin/base/FilePaths.h"
#include "plugin/host/HostFiles.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

constexpr const char* kUserSubfolder = "/Orrery/Lintel";
constexpr const char* kHelpFolderSuffix = ".help/index.htm";
constexpr const char* kUserGuideName = "LintelGuide.pdf";

}  // namespace

std::string OwnModulePath() {
    Dl_info info{};
    // The address of this very function is looked up, so the answer is whichever loaded image
    // contains this code; dladdr returns zero when it finds none.
    if (::dladdr(reinterpret_cast<const void*>(&OwnModulePath), &info) == 0 || info.dli_fname == nullptr) {
        return std::string();
    }
    return info.dli_fname;
}

void CLintelApp::SetUpPaths() {
    SetUpPaths(OwnModulePath());
}

void CLintelApp::SetUpPaths(const std::string& modulePath) {
    modulePath_ = modulePath;
    helpFile_ = FolderPrefix(modulePath_) + BaseName(FileName(modulePath_)) + kHelpFolderSuffix;
    userGuide_ = FolderPrefix(modulePath_) + kUserGuideName;

    const std::string applicationData = HostTry([] {
                                            return HostUserFolder(sdk::UserFolder::ApplicationData, true);
                                        }).value_or(std::string());
    if (applicationData.empty()) {
        // Cleared rather than left alone, since a second call must not keep the paths of an
        // earlier one.
        settingsFolder_.clear();
        simpleSettingsFile_.clear();
        rulesSettingsFile_.clear();
        logFile_.clear();
        return;
    }
    settingsFolder_ = applicationData + kUserSubfolder;
    simpleSettingsFile_ = settingsFolder_ + "/Lintel.cfs";
    rulesSettingsFile_ = settingsFolder_ + "/QuilletReport.cfs";
    logFile_ = settingsFolder_ + "/Lintel.txt";
}

void CLintelApp::CreateSettingsFolder() const {
    if (!settingsFolder_.empty()) {
        HostErrorFrame([this] { HostCreateFolder(CHostPath::FromText(settingsFolder_), true); });
    }
}

void CLintelApp::LoadSimpleSettings() {
    if (simpleSettingsFile_.empty()) {
        return;
    }
    // Emptied first, so that a load that fills in nothing leaves no bytes of an earlier read for
    // the save to compare with.
    simpleSettingsInFile_.reset();
    const CSettingsFileLoad load =
        LoadSettingsFile(simpleSettings_, simpleSettingsFile_, &simpleSettingsInFile_);
    keepSimpleSettingsFile_ = load == CSettingsFileLoad::Unusable;
}

void CLintelApp::SaveSimpleSettings() {
    if (simpleSettingsFile_.empty() || keepSimpleSettingsFile_) {
        return;
    }
    // Most runs change nothing: writing the file anyway would cost each run
    // of the command line two flushes to disk, and could put an older block
    // back over one that another run saved meanwhile.
    std::optional<std::string> bytes = SettingsBytes(simpleSettings_);
    const bool fileThere = HostTry([this] {
                               return HostGetItemProperties(CHostPath::FromText(simpleSettingsFile_)).exists;
                           }).value_or(false);
    // Two empty optionals compare equal, so bytes is tested by itself: a block that gave no bytes
    // never passes for unchanged. A file deleted since the load is written again even when the
    // block is the same.
    if (bytes && bytes == simpleSettingsInFile_ && fileThere) {
        return;
    }
    // Saved when the module unloads, with nobody left to tell.
    if (WriteSettingsFile(simpleSettings_, simpleSettingsFile_)) {
        // Remembered after a successful write only, so a failed save is tried again by the next
        // call.
        simpleSettingsInFile_ = std::move(bytes);
    }
}

CLintelApp& TheApp() {
    static CLintelApp app;
    return app;
}

}  // namespace lintel
