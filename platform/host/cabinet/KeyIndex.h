// Finds the position of a key among a container's entries. Lists are kept
// as entries keyed by their positions ("0", "1", ...), and while every key
// is its entry's position a key is found by reading it as a number. Other
// cabinets and JSON objects mostly hold a handful of entries, looked through
// quicker than hashed and without allocating; those that grow past a few get
// a hash index, so that large ones read from files stay linear to build and
// look up.
#pragma once

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace host {

class KeyIndex {
public:
    // The position of key in entries, whose keys keyOf gives.
    template <class Entries, class KeyOf>
    std::optional<std::size_t> Find(std::string_view key, const Entries& entries, KeyOf keyOf) const {
        if (positional_) {
            const std::optional<std::size_t> position = PositionIn(key);
            return position && *position < entries.size() ? position : std::nullopt;
        }
        if (!positions_.empty()) {
            const auto found = positions_.find(key);
            return found != positions_.end() ? std::optional(found->second) : std::nullopt;
        }
        for (std::size_t position = 0; position < entries.size(); ++position) {
            if (keyOf(entries[position]) == key) {
                return position;
            }
        }
        return std::nullopt;
    }

    // Takes in the entry just added at the end of entries; leaves the index
    // as it was if it raises.
    template <class Entries, class KeyOf>
    void Added(const Entries& entries, KeyOf keyOf) {
        if (positional_ && PositionIn(keyOf(entries.back())) == entries.size() - 1) {
            return;
        }
        if (!positions_.empty()) {
            positions_.emplace(keyOf(entries.back()), entries.size() - 1);
        } else if (entries.size() > kIndexedFrom) {
            try {
                Build(entries, keyOf);
            } catch (...) {
                positions_.clear();
                throw;
            }
        }
        // From here on keys are looked through or indexed.
        positional_ = false;
    }

    // Takes in that the entry at position is about to be removed from
    // entries, the later ones moving up one place.
    template <class Entries, class KeyOf>
    void Removing(std::size_t position, const Entries& entries, KeyOf keyOf) {
        if (positional_) {
            // Without the last entry the keys are still their positions;
            // without another they are looked through until the next
            // entry added indexes them.
            positional_ = position + 1 == entries.size();
            return;
        }
        if (positions_.empty()) {
            return;
        }
        positions_.erase(positions_.find(keyOf(entries[position])));
        for (std::size_t later = position + 1; later < entries.size(); ++later) {
            positions_.find(keyOf(entries[later]))->second = later - 1;
        }
    }

private:
    static constexpr std::size_t kIndexedFrom = 12;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    template <class Entries, class KeyOf>
    void Build(const Entries& entries, KeyOf keyOf) {
        for (std::size_t position = 0; position < entries.size(); ++position) {
            positions_.emplace(keyOf(entries[position]), position);
        }
    }

    // The position a key names: digits without a leading zero.
    static std::optional<std::size_t> PositionIn(std::string_view key) {
        std::size_t position = 0;
        const char* end = key.data() + key.size();
        if (key.empty() || (key.size() > 1 && key.front() == '0') || key.front() < '0' || key.front() > '9' ||
            std::from_chars(key.data(), end, position).ptr != end) {
            return std::nullopt;
        }
        return position;
    }

    // Whether every key so far is its entry's position.
    bool positional_ = true;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> positions_;
};

}  // namespace host
