#include "plugin/host/HostFiles.h"

#include <algorithm>
#include <utility>

#include "platform/sdk/HostError.h"
#include "plugin/host/HostServices.h"
#include "plugin/host/HostText.h"

namespace lintel {
namespace {

const sdk::SupportTable& Support() {
    return *Host().support;
}

}  // namespace

CHostPath CHostPath::FromText(std::string_view path) {
    // Handed over terminated, a byte 0 would quietly name another file.
    if (path.find('\0') != std::string_view::npos) {
        throw sdk::HostError(sdk::kErrorFileOpen, "a path cannot hold a byte 0");
    }
    const std::string terminated(path);
    return CHostPath(Support().PathFromText(terminated.c_str()));
}

CHostPath CHostPath::FromTextPath(std::u16string_view path) {
    return CHostPath(Support().PathFromTextPath(path.data(), path.size()));
}

CHostPath::~CHostPath() {
    if (path_ != nullptr) {
        HostErrorFrame([this] { Support().PathRelease(path_); });
    }
}

CHostPath::CHostPath(CHostPath&& other) noexcept : path_(std::exchange(other.path_, nullptr)) {}

CHostPath& CHostPath::operator=(CHostPath&& other) noexcept {
    if (this != &other) {
        CHostPath discarded(std::move(*this));
        path_ = std::exchange(other.path_, nullptr);
    }
    return *this;
}

sdk::ItemProperties HostGetItemProperties(const CHostPath& path) {
    return Support().PathGetItemProperties(path.Handle());
}

void HostCreateFolder(const CHostPath& path, bool createParents) {
    Support().CreateFolder(path.Handle(), createParents);
}

CHostFile CHostFile::Open(const CHostPath& path, sdk::FileMode mode) {
    return CHostFile(Support().FileOpen(path.Handle(), mode));
}

CHostFile::~CHostFile() {
    if (file_ != nullptr) {
        HostErrorFrame([this] { Support().FileDiscard(file_); });
    }
}

CHostFile::CHostFile(CHostFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

CHostFile& CHostFile::operator=(CHostFile&& other) noexcept {
    if (this != &other) {
        CHostFile discarded(std::move(*this));
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}

void CHostFile::Close() {
    if (file_ != nullptr) {
        Support().FileClose(std::exchange(file_, nullptr));
    }
}

CHostFileStream::CHostFileStream(const CHostFile& file) : stream_(Support().FileStreamOpen(file.Handle())) {}

CHostFileStream::~CHostFileStream() {
    HostErrorFrame([this] { Host().extra->StreamClose(stream_); });
}

std::string HostUserFolder(sdk::UserFolder folder, bool create) {
    return ReadHostText<char>([&](char* buffer, std::size_t size) {
        return Support().GetUserFolder(folder, create, buffer, size);
    });
}

}  // namespace lintel
