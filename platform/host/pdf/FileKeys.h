// The content keys of the files a process has hashed, given again while a
// file's status says it is unchanged: a run that looked its inputs up in the
// page-text cache before it began does not hash them a second time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>

#include "platform/host/pdf/PageTextCacheEntry.h"

namespace host {

// What a file's status says of its bytes: when any of it changes, the file
// was written or replaced, and a key made from its bytes before no longer
// holds.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;

    // Nothing when the file cannot be looked at.
    static std::optional<FileIdentity> Of(const std::string& path);
};

class FileKeys {
public:
    // A file's times come from a clock that moves in ticks (whole seconds
    // on some file systems), and a file written again within the tick of its
    // last change keeps its status. So a key is kept only for a file last
    // changed at least settled before its hashing began. At most capacity
    // keys are kept; the keys kept are forgotten when it is reached.
    explicit FileKeys(std::chrono::nanoseconds settled = std::chrono::seconds(2), std::size_t capacity = 4096)
        : settled_(settled), capacity_(capacity) {}

    // The file's key: the one kept for it while its status is what it was
    // when it was hashed, else made from its bytes. Nothing once stop is
    // requested while the file has to be hashed. Raises sdk::HostError when
    // the file cannot be read.
    std::optional<ContentKey> KeyOf(const std::string& path, std::stop_token stop = {});

private:
    struct Kept {
        FileIdentity identity;
        ContentKey key;
    };

    std::optional<ContentKey> Find(const std::string& path, const FileIdentity& identity);
    void Keep(const std::string& path, const Kept& kept);

    const std::chrono::nanoseconds settled_;
    const std::size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Kept> kept_;
};

// The keys the documents this process opens use.
FileKeys& RunFileKeys();

}  // namespace host
