// The paths and files plug-ins hold through the support table.
#pragma once

#include <memory>
#include <string>

#include "platform/host/base/Files.h"
#include "platform/host/base/OwnedHandles.h"

namespace host {

struct PathObject {
    std::string path;
};

// A file handle shares its file with the streams opened on it.
struct FileObject {
    std::shared_ptr<OpenFile> file;
};

OwnedHandles<PathObject>& OwnedPaths();
OwnedHandles<FileObject>& OwnedFiles();

}  // namespace host
