// The page-text cache on disk: one entry file per document, named by the
// document's content, in one folder shared by every process of the user.
// Entries appear whole (written beside their name and renamed), readers
// read them whole, and the folder is kept under a size bound by removing
// the entries used least recently.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/pdf/EntryBytes.h"
#include "platform/host/pdf/PageTextCacheEntry.h"

namespace host {

inline constexpr std::uint64_t kDefaultPageTextCacheLimit = std::uint64_t{1} << 30;

struct PageTextCacheSettings {
    // Off unless a command asks for it, so that nothing touches the user's
    // cache by accident.
    bool enabled = false;
    // Empty: DefaultPageTextCacheFolder().
    std::string folder;
    std::uint64_t sizeLimit = kDefaultPageTextCacheLimit;
};

// $XDG_CACHE_HOME/lintel, else $HOME/.cache/lintel; only absolute paths
// count. Nothing when the environment names neither.
std::optional<std::string> DefaultPageTextCacheFolder();

class PageTextCache {
public:
    PageTextCache(std::string folder, std::uint64_t sizeLimit)
        : folder_(std::move(folder)), sizeLimit_(sizeLimit) {}

    const std::string& folder() const { return folder_; }

    // The entry file, open to be read as it is asked for, its time of use
    // set to now; nothing when there is none or it cannot be opened.
    std::optional<EntryBytes> Load(const ContentKey& key) const;
    // Whether there is an entry for the key, sound or not; its time of use
    // is left alone.
    bool Holds(const ContentKey& key) const;
    // Puts the entry in place of any other for the key, creating the folder
    // when it is missing, then removes the least recently used entries while
    // the folder holds more than the bound. Raises sdk::HostError when the
    // entry cannot be written.
    void Store(const ContentKey& key, std::string_view entry) const { Store(key, {&entry, 1}); }
    // The same for an entry in pieces, written one after the other.
    void Store(const ContentKey& key, std::span<const std::string_view> pieces) const;

private:
    void Evict() const;

    std::string folder_;
    std::uint64_t sizeLimit_;
};

}  // namespace host
