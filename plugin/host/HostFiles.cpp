/*
 * Opens paths, files and streams through the host and binds each handle to a wrapper that gives it
 * back. A path is made first, a file is opened from it, and a stream may then be laid over the
 * file. Destroying an open file discards it, so a writer has to call Close to keep its work. The
 * functions used for giving handles back stop host errors in a frame, because they run in
 * destructors.
 */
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
    // The length goes along, so this text needs no terminated copy.
    return CHostPath(Support().PathFromTextPath(path.data(), path.size()));
}

void CHostPath::Release(sdk::Path path) noexcept {
    HostErrorFrame([path] { Support().PathRelease(path); });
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

void CHostFile::Discard(sdk::File file) noexcept {
    HostErrorFrame([file] { Support().FileDiscard(file); });
}

void CHostFile::Close() {
    if (file_) {
        // Take empties the wrapper before the host call, so a close that raises is not followed by
        // a discard of the same handle. A second Close does nothing.
        Support().FileClose(file_.Take());
    }
}

CHostFileStream::CHostFileStream(const CHostFile& file) : stream_(Support().FileStreamOpen(file.Handle())) {}

void CloseHostStream(sdk::Stream stream) noexcept {
    HostErrorFrame([stream] { Host().extra->StreamClose(stream); });
}

CHostMemoryStream::CHostMemoryStream() : stream_(Host().extra->MemoryStreamNew(nullptr, 0)) {}

std::string CHostMemoryStream::Data() const {
    const char* data = nullptr;
    const std::size_t size = Host().extra->MemoryStreamGetData(stream_.Get(), &data);
    // Copied by length, so zero bytes are kept and the result no longer depends on the stream.
    return data == nullptr ? std::string() : std::string(data, size);
}

std::string HostUserFolder(sdk::UserFolder folder, bool create) {
    return ReadHostText<char>([&](char* buffer, std::size_t size) {
        return Support().GetUserFolder(folder, create, buffer, size);
    });
}

}  // namespace lintel
