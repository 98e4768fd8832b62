// Loading plug-in modules: each module file in the plug-ins folder is
// opened, handed the Core table through the handshake, and started; at the
// end its commands go, it unloads, and its file is closed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/base/Failure.h"
#include "platform/sdk/PlugIn.h"

namespace host {

// The folder the running program loads its plug-ins from: $LINTEL_PLUGIN_PATH
// when set, else as PlugInsFolderFor finds it from the program's own folder.
std::filesystem::path DefaultPlugInsFolder();

class PlugInModule;

class PlugIns {
public:
    PlugIns();
    // Removes the plug-ins' commands, then unloads every module, the last
    // loaded first.
    ~PlugIns();
    PlugIns(const PlugIns&) = delete;
    PlugIns& operator=(const PlugIns&) = delete;

    // Loads every module file (extension ".api") of the folder, in name
    // order, through core. Gives one line for each module that could not be
    // loaded, naming the file and the reason.
    [[nodiscard]] std::vector<std::string> LoadFolder(const std::filesystem::path& folder,
                                                      const sdk::CoreTable& core);
    // Loads one module file; raises Failure, saying why, when it could not
    // be loaded.
    void Load(const std::filesystem::path& file, const sdk::CoreTable& core);

    std::size_t size() const { return modules_.size(); }

private:
    std::vector<std::unique_ptr<PlugInModule>> modules_;
};

}  // namespace host
