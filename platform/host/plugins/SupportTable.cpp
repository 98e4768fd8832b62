// The support services: fixed-point numbers, and paths, files and user
// folders on the file system. Table entries check their handles and raise
// only sdk::HostError.
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host/base/FileHandles.h"
#include "platform/host/base/Files.h"
#include "platform/host/base/OwnedHandles.h"
#include "platform/host/base/StreamHandles.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/base/UserFolders.h"
#include "platform/host/plugins/TableEntry.h"
#include "platform/host/plugins/TableInstances.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

[[noreturn]] void Raise(int code, const char* message) {
    throw sdk::HostError(code, message);
}

// ---- Fixed point ----

double FixedToDouble(sdk::Fixed value) {
    return static_cast<double>(value) / sdk::kFixedOne;
}

// Rounds to the nearest 1/65536 and saturates at the ends of the range.
sdk::Fixed DoubleToFixed(double value) {
    // NaN has to go first: it fails both range tests below, and casting it to an integer would be
    // undefined. The infinities need no test of their own, since they saturate.
    if (std::isnan(value)) {
        return 0;
    }
    constexpr std::int64_t kMax = std::numeric_limits<sdk::Fixed>::max();
    constexpr std::int64_t kMin = std::numeric_limits<sdk::Fixed>::min();
    const double scaled = value * sdk::kFixedOne;
    if (scaled >= static_cast<double>(kMax)) {
        return kMax;
    }
    if (scaled <= static_cast<double>(kMin)) {
        return kMin;
    }
    // Halves away from zero, as std::round does, without its library call:
    // this runs for every quad a plug-in asks for. Strictly inside the
    // range the fraction is exact, and rounding reaches at most its ends.
    const auto truncated = static_cast<std::int64_t>(scaled);
    // The fraction keeps the sign of the value, so one of the two terms at most applies. A scaled
    // value of 65536.66 has fraction 0.66 and gives 65537; -0.66 truncates to 0 with fraction
    // -0.66 and gives -1.
    const double fraction = scaled - static_cast<double>(truncated);
    return static_cast<sdk::Fixed>(truncated + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0));
}

}  // namespace

// ---- Paths ----

const std::string& PathOf(sdk::Path handle) {
    auto* path = reinterpret_cast<PathObject*>(handle);
    // The handle is looked up among the owned paths before anything is read through it, so a
    // released or made-up handle raises an error instead of being followed. The reference returned
    // lasts only as long as the path stays owned.
    if (path == nullptr || !OwnedPaths().Contains(path)) {
        Raise(sdk::kErrorBadHandle, "not a path");
    }
    return path->path;
}

namespace {

// A byte 0 would end the path early at the system's door.
sdk::Path NewPath(std::string path) {
    // The search for a byte 0 matters for PathFromTextPath, whose text has an explicit length;
    // text from PathFromText already ends at its first 0. Empty text is refused here for both.
    if (path.empty() || path.find('\0') != std::string::npos) {
        Raise(sdk::kErrorFileOpen, "not a usable path");
    }
    return reinterpret_cast<sdk::Path>(
        OwnedPaths().Adopt(std::make_unique<PathObject>(PathObject{std::move(path)})));
}

sdk::Path PathFromText(const char* text) {
    if (text == nullptr) {
        Raise(sdk::kErrorGeneral, "null path text");
    }
    return NewPath(text);
}

sdk::Path PathFromTextPath(const char16_t* text, std::size_t length) {
    if (text == nullptr && length != 0) {
        Raise(sdk::kErrorGeneral, "null path text with a non-zero length");
    }
    // A length of 0 never touches text, which may then be null. The empty string it gives is
    // refused by NewPath, so the caller still gets an error and no handle.
    return NewPath(length == 0 ? std::string() : Utf16ToUtf8(std::u16string_view(text, length)));
}

void PathRelease(sdk::Path path) {
    OwnedPaths().Take(reinterpret_cast<PathObject*>(path));
}

sdk::ItemProperties PathGetItemProperties(sdk::Path path) {
    return ItemPropertiesOf(PathOf(path));
}

void CreateFolderEntry(sdk::Path path, bool createParents) {
    CreateFolder(PathOf(path), createParents);
}

// ---- Files ----

FileObject& FileOf(sdk::File handle) {
    auto* file = reinterpret_cast<FileObject*>(handle);
    if (file == nullptr || !OwnedFiles().Contains(file)) {
        Raise(sdk::kErrorBadHandle, "not an open file");
    }
    return *file;
}

sdk::File FileOpen(sdk::Path path, sdk::FileMode mode) {
    // The path handle is checked before the mode, and the file is opened before a handle is made
    // for it. A failure at any of these steps therefore leaves no file handle behind.
    const std::string& name = PathOf(path);
    std::shared_ptr<OpenFile> file;
    switch (mode) {
        case sdk::FileMode::Read:
            file = OpenFile::ForReading(name);
            break;
        case sdk::FileMode::Write:
            file = OpenFile::ForWriting(name);
            break;
        default:
            Raise(sdk::kErrorGeneral, "unknown file mode");
    }
    return reinterpret_cast<sdk::File>(
        OwnedFiles().Adopt(std::make_unique<FileObject>(FileObject{std::move(file)})));
}

void FileClose(sdk::File file) {
    // FileOf checks the handle, and Take removes it from the owned files before Close runs. If
    // Close raises, the handle is gone all the same, and a second FileClose or FileDiscard finds
    // it no longer open.
    const std::unique_ptr<FileObject> closing = OwnedFiles().Take(&FileOf(file));
    closing->file->Close();
}

void FileDiscard(sdk::File file) {
    const std::unique_ptr<FileObject> closing = OwnedFiles().Take(&FileOf(file));
    closing->file->Discard();
}

sdk::Stream FileStreamOpen(sdk::File file) {
    // The stream is given the shared OpenFile, not the FileObject behind the handle, because
    // FileClose and FileDiscard destroy that object.
    return OpenStreamHandle(std::make_unique<FileStream>(FileOf(file).file));
}

// ---- User folders ----

std::size_t GetUserFolder(sdk::UserFolder folder, bool create, char* buffer, std::size_t size) {
    if (buffer == nullptr && size != 0) {
        Raise(sdk::kErrorGeneral, "null buffer with a non-zero size");
    }
    const std::string path = ProvideUserFolder(folder, create);
    if (size != 0) {
        const std::size_t count = Utf8PrefixLength(path, size - 1);
        path.copy(buffer, count);
        buffer[count] = '\0';
    }
    return path.size();
}

}  // namespace

// The table is built once, at the first call, and lasts until the program ends, so plug-ins may
// keep its address. The two number conversions stand in it directly because they raise nothing;
// the other entries go through TableEntry.
const sdk::SupportTable& SupportTableInstance() {
    static const sdk::SupportTable table{
        .version = sdk::MakeVersion(8, 1),
        .FixedToDouble = FixedToDouble,
        .DoubleToFixed = DoubleToFixed,
        .PathFromText = TableEntry<PathFromText>::Call,
        .PathFromTextPath = TableEntry<PathFromTextPath>::Call,
        .PathRelease = TableEntry<PathRelease>::Call,
        .PathGetItemProperties = TableEntry<PathGetItemProperties>::Call,
        .CreateFolder = TableEntry<CreateFolderEntry>::Call,
        .FileOpen = TableEntry<FileOpen>::Call,
        .FileClose = TableEntry<FileClose>::Call,
        .FileDiscard = TableEntry<FileDiscard>::Call,
        .FileStreamOpen = TableEntry<FileStreamOpen>::Call,
        .GetUserFolder = TableEntry<GetUserFolder>::Call,
    };
    return table;
}

}  // namespace host
