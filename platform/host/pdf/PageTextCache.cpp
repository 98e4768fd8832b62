/*
 * Keeps cache entries as files in a folder, with each file's modification time as its time of last
 * use. Load opens an entry and stamps it; Store writes one beside its final name, commits it and
 * then calls Evict, which deletes the oldest entries until the sizes fit the bound. The folder is
 * the only record of what is cached, so Evict lists it afresh each time.
 */
#include "platform/host/pdf/PageTextCache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/ReplacingFile.h"
#include "platform/host/base/Files.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Must match the ending EntryFileName gives, or Evict would pass the entries over and the bound
// would not hold.
constexpr std::string_view kEntryExtension = ".ltxt";
// A writer's temporary file older than this was left by a process that
// died before renaming it.
constexpr auto kAbandonedAge = std::chrono::hours(1);

std::optional<std::string> AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails this test too, its first character being the terminator. A relative
    // XDG_CACHE_HOME therefore falls through to HOME.
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::string(value);
}

struct EntryFile {
    fs::path path;
    std::uint64_t size;
    fs::file_time_type used;
};

bool IsAbandonedTemporary(const fs::directory_entry& item, fs::file_time_type now) {
    const std::string name = item.path().filename().string();
    if (!name.starts_with('.') || !name.ends_with(".tmp")) {
        return false;
    }
    std::error_code error;
    const fs::file_time_type written = item.last_write_time(error);
    // A file whose time cannot be read counts as still in use by its writer and stays.
    return !error && now - written > kAbandonedAge;
}

}  // namespace

std::optional<std::string> DefaultPageTextCacheFolder() {
    if (const std::optional<std::string> cache = AbsoluteVariable("XDG_CACHE_HOME")) {
        return *cache + "/lintel";
    }
    if (const std::optional<std::string> home = AbsoluteVariable("HOME")) {
        return *home + "/.cache/lintel";
    }
    return std::nullopt;
}

std::optional<EntryBytes> PageTextCache::Load(const ContentKey& key) const {
    const std::string path = folder_ + "/" + EntryFileName(key);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    // The checks use the open descriptor and not the path, so type and size belong to the very
    // file that will be read, even if a Store replaces the name meanwhile.
    if (!file.is_open() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    // The time of use, for eviction; an entry that cannot be touched is
    // read all the same.
    ::futimens(file.get(), nullptr);
    return EntryBytes(std::move(file), static_cast<std::uint64_t>(status.st_size));
}

bool PageTextCache::Holds(const ContentKey& key) const {
    struct stat status {};
    const std::string path = folder_ + "/" + EntryFileName(key);
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void PageTextCache::Store(const ContentKey& key, std::span<const std::string_view> pieces) const {
    CreateFolder(folder_, true, 0700);
    try {
        lintel::common::ReplacingFile file =
            lintel::common::ReplacingFile::Beside(fs::path(folder_) / EntryFileName(key), 0600);
        for (const std::string_view piece : pieces) {
            file.Write(piece);
        }
        // A cache loses nothing of worth in a power cut: damaged entries are
        // refused and rebuilt.
        file.Commit(lintel::common::ReplacingFile::Durability::Visible);
    } catch (const std::system_error& error) {
        throw sdk::HostError(sdk::kErrorGeneral, folder_ + ": " + error.what());
    }
    // Runs after the commit, so the new entry counts towards the bound. As the newest it is
    // normally the last to go, but an entry larger than the bound on its own is removed as well.
    Evict();
}

// Other processes add and remove entries meanwhile: a file that vanishes
// between the listing and its removal is simply gone already.
void PageTextCache::Evict() const {
    std::error_code error;
    fs::directory_iterator items(folder_, error);
    if (error) {
        return;
    }
    const fs::file_time_type now = fs::file_time_type::clock::now();
    std::vector<EntryFile> entries;
    std::uint64_t total = 0;
    for (const fs::directory_entry& item : items) {
        if (IsAbandonedTemporary(item, now)) {
            fs::remove(item.path(), error);
            continue;
        }
        if (item.path().extension() != kEntryExtension) {
            continue;
        }
        // lstat does not follow links, so a symbolic link is neither counted nor removed.
        struct stat status {};
        if (::lstat(item.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            continue;
        }
        const auto size = static_cast<std::uint64_t>(status.st_size);
        const fs::file_time_type used = fs::last_write_time(item.path(), error);
        if (error) {
            continue;
        }
        entries.push_back({item.path(), size, used});
        total += size;
    }
    if (total <= sizeLimit_) {
        return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const EntryFile& a, const EntryFile& b) { return a.used < b.used; });
    // Oldest first: with a bound of 100 and entries of 50, 40 and 30 from oldest to newest, the
    // total of 120 drops to 70 after one removal and the loop stops.
    for (const EntryFile& entry : entries) {
        if (total <= sizeLimit_) {
            break;
        }
        fs::remove(entry.path, error);
        total -= entry.size;
    }
}

}  // namespace host
