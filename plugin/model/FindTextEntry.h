// One reported match.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sdk/HostTypes.h"

namespace lintel {

struct CFindTextEntryW {
    std::int32_t page = 0;  // 0-based
    std::u16string text;    // the found text, after the rule's output format
    std::u16string file;    // the document's path as the host shows it
    sdk::FixedRect rect;    // bounds of the match's characters in user space

    friend bool operator==(const CFindTextEntryW&, const CFindTextEntryW&) = default;
};

}  // namespace lintel
