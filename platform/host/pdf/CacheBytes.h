// Little-endian integers, varints and raw floats for the page-text cache's
// files, written to a string and read back from a view that refuses to run
// past its end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace host::cache_bytes {

inline void PutVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

inline std::size_t VarintSize(std::uint64_t value) {
    std::size_t size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

template <typename Unsigned>
void PutFixed(std::string& out, Unsigned value) {
    for (std::size_t byte = 0; byte < sizeof(Unsigned); ++byte) {
        out.push_back(static_cast<char>(value >> (8 * byte) & 0xFF));
    }
}

inline void PutFloat(std::string& out, float value) {
    PutFixed(out, std::bit_cast<std::uint32_t>(value));
}

inline void PutDouble(std::string& out, double value) {
    PutFixed(out, std::bit_cast<std::uint64_t>(value));
}

inline void PutBytes(std::string& out, std::string_view bytes) {
    PutVarint(out, bytes.size());
    out.append(bytes);
}

// Reads from the front of a view. A read past the end, or a varint too
// long for its type, fails the reader for good and reads as zero, so that a
// decoder checks once, at the end, whether all went well.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    bool AtEnd() const { return bytes_.empty(); }
    std::size_t remaining() const { return bytes_.size(); }
    void Fail() {
        ok_ = false;
        bytes_ = {};
    }

    std::uint64_t Varint() {
        std::uint64_t value = 0;
        for (unsigned shift = 0; shift < 64; shift += 7) {
            if (bytes_.empty()) {
                break;
            }
            const auto byte = static_cast<std::uint8_t>(bytes_.front());
            bytes_.remove_prefix(1);
            value |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        Fail();
        return 0;
    }

    // A varint that must not exceed limit.
    std::uint64_t Varint(std::uint64_t limit) {
        const std::uint64_t value = Varint();
        if (value > limit) {
            Fail();
            return 0;
        }
        return value;
    }

    template <typename Unsigned>
    Unsigned Fixed() {
        if (bytes_.size() < sizeof(Unsigned)) {
            Fail();
            return 0;
        }
        Unsigned value = 0;
        for (std::size_t byte = 0; byte < sizeof(Unsigned); ++byte) {
            value |= static_cast<Unsigned>(static_cast<std::uint8_t>(bytes_[byte])) << (8 * byte);
        }
        bytes_.remove_prefix(sizeof(Unsigned));
        return value;
    }

    float Float() { return std::bit_cast<float>(Fixed<std::uint32_t>()); }
    double Double() { return std::bit_cast<double>(Fixed<std::uint64_t>()); }

    std::string_view Take(std::size_t size) {
        if (bytes_.size() < size) {
            Fail();
            return {};
        }
        const std::string_view taken = bytes_.substr(0, size);
        bytes_.remove_prefix(size);
        return taken;
    }

    // A length-prefixed run of bytes, as PutBytes writes it.
    std::string_view Bytes() { return Take(static_cast<std::size_t>(Varint(bytes_.size()))); }

private:
    std::string_view bytes_;
    bool ok_ = true;
};

}  // namespace host::cache_bytes
