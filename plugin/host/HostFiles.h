// Files through the host: paths, item properties, folders, files and the
// streams over them, and the user's folders. Each handle the host gives is
// owned by one wrapper here that releases it. Every operation may raise
// sdk::HostError; callers run call sequences inside a HostErrorFrame.
#pragma once

#include <string>
#include <string_view>

#include "platform/sdk/HostTypes.h"
#include "plugin/host/HostHandle.h"

namespace lintel {

class CHostPath {
public:
    // From 8-bit text (the "Cstring" kind).
    static CHostPath FromText(std::string_view path);
    // From UTF-16 text (the host's text-path kind).
    static CHostPath FromTextPath(std::u16string_view path);

    sdk::Path Handle() const { return path_.Get(); }

private:
    explicit CHostPath(sdk::Path path) : path_(path) {}
    static void Release(sdk::Path path) noexcept;

    CHostHandle<sdk::Path, &Release> path_;
};

sdk::ItemProperties HostGetItemProperties(const CHostPath& path);
void HostCreateFolder(const CHostPath& path, bool createParents);

// An open file. Close commits a file opened for writing; one that goes
// without Close (a writer that failed half-way, say) is discarded, and any
// earlier file of that name stays as it was.
class CHostFile {
public:
    static CHostFile Open(const CHostPath& path, sdk::FileMode mode);

    sdk::File Handle() const { return file_.Get(); }
    // Raises when the file cannot be committed; the handle is gone either way.
    void Close();

private:
    explicit CHostFile(sdk::File file) : file_(file) {}
    static void Discard(sdk::File file) noexcept;

    CHostHandle<sdk::File, &Discard> file_;
};

void CloseHostStream(sdk::Stream stream) noexcept;
using CHostStreamHandle = CHostHandle<sdk::Stream, &CloseHostStream>;

// A stream over an open file, closed when the object goes. It must go
// before its file is closed.
class CHostFileStream {
public:
    explicit CHostFileStream(const CHostFile& file);

    sdk::Stream Handle() const { return stream_.Get(); }

private:
    CHostStreamHandle stream_;
};

// A stream over bytes in memory, closed when the object goes.
class CHostMemoryStream {
public:
    CHostMemoryStream();

    sdk::Stream Handle() const { return stream_.Get(); }
    // The bytes written to it so far.
    std::string Data() const;

private:
    CHostStreamHandle stream_;
};

// The path of the user's folder (no separator at its end), created first
// when create is set.
std::string HostUserFolder(sdk::UserFolder folder, bool create);

}  // namespace lintel
