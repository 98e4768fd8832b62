// An entry's bytes read whole, to compare with the bytes that were stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/pdf/EntryBytes.h"

namespace platform_test {

inline std::optional<std::string> WholeEntry(const std::optional<host::EntryBytes>& bytes) {
    if (!bytes) {
        return std::nullopt;
    }
    std::string buffer;
    const std::optional<std::string_view> all =
        bytes->Section(0, static_cast<std::size_t>(bytes->size()), buffer);
    return all ? std::optional<std::string>(*all) : std::nullopt;
}

}  // namespace platform_test
