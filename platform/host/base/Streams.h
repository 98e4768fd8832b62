// Byte streams the host reads and writes: a stream has one position that
// reads and writes both move.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace host {

class Stream {
public:
    virtual ~Stream() = default;

    // Reads up to buffer.size() bytes at the position; 0 at the end.
    virtual std::size_t Read(std::span<char> buffer) = 0;
    // Writes at the position, overwriting or extending what is there.
    // Raises sdk::HostError when the bytes cannot be written.
    virtual void Write(std::string_view bytes) = 0;
};

// A stream over bytes held in memory; it starts at position 0 of its data.
class MemoryStream final : public Stream {
public:
    explicit MemoryStream(std::string data = {}) : data_(std::move(data)) {}

    std::size_t Read(std::span<char> buffer) override;
    void Write(std::string_view bytes) override;

    std::string_view data() const { return data_; }

private:
    std::string data_;
    std::size_t position_ = 0;
};

// Everything from the stream's position to its end.
std::string ReadRemaining(Stream& stream);

}  // namespace host
