// Texts the host hands back through its buffer contract: the full length is
// returned and at most size - 1 units are copied, followed by a terminator.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace lintel {

// Calls get(buffer, size) once, or twice when the first buffer was too short.
template <typename Char, typename Getter>
std::basic_string<Char> ReadHostText(Getter&& get) {
    std::basic_string<Char> text(32, Char{});
    std::size_t length = get(text.data(), text.size() + 1);
    if (length > text.size()) {
        text.resize(length);
        length = get(text.data(), text.size() + 1);
    }
    text.resize(std::min(length, text.size()));
    return text;
}

}  // namespace lintel
