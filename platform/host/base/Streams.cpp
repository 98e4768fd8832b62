/*
 * Implements the in-memory stream and the loop that drains a stream in chunks until a read gives
 * 0.
 */
#include "platform/host/base/Streams.h"

#include <algorithm>
#include <array>

namespace host {

std::size_t MemoryStream::Read(std::span<char> buffer) {
    const std::size_t count = std::min(buffer.size(), data_.size() - position_);
    data_.copy(buffer.data(), count, position_);
    position_ += count;
    return count;
}

void MemoryStream::Write(std::string_view bytes) {
    const std::size_t overwritten = std::min(bytes.size(), data_.size() - position_);
    // Replaces the overlap and extends past the end in one step: writing "XYZ" at position 3 of
    // "abcde" gives "abcXYZ".
    data_.replace(position_, overwritten, bytes);
    position_ += bytes.size();
}

std::string ReadRemaining(Stream& stream) {
    std::string bytes;
    std::array<char, 64 * 1024> chunk;
    while (const std::size_t count = stream.Read(chunk)) {
        bytes.append(chunk.data(), count);
    }
    return bytes;
}

}  // namespace host
