// The paths and files plug-ins hold through the support table.
#pragma once

#include <memory>
#include <string>

#include "platform/host/base/Files.h"
#include "platform/host/base/OwnedHandles.h"
#include "platform/sdk/HostTypes.h"

namespace host {

struct PathObject {
    std::string path;
};

// A file handle shares its file with the streams opened on it.
struct FileObject {
    std::shared_ptr<OpenFile> file;
};

OwnedHandles<PathObject>& OwnedPaths();
// The path a plug-in's path handle names; raises sdk::HostError with
// kErrorBadHandle for a handle it does not hold.
const std::string& PathOf(sdk::Path handle);
OwnedHandles<FileObject>& OwnedFiles();

}  // namespace host
