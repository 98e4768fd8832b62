/*
 * Serves bounds-checked sections of an entry from memory or from its open file, and turns a short
 * or failed file read into nothing rather than an exception.
 */
#include "platform/host/pdf/EntryBytes.h"

#include <utility>

#include "platform/sdk/HostError.h"

namespace host {

// bytes_ is declared before size_, so it is already filled when size_ reads it.
EntryBytes::EntryBytes(std::string bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}

EntryBytes::EntryBytes(FileDescriptor file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

std::optional<std::string_view> EntryBytes::Section(std::uint64_t offset, std::size_t size,
                                                    std::string& buffer) const {
    // Subtracting avoids the wrap that offset + size could have: with size_ 10 and offset 8, a
    // size of 3 exceeds the 2 left and is refused.
    if (offset > size_ || size > size_ - offset) {
        return std::nullopt;
    }
    if (!file_.is_open()) {
        return std::string_view(bytes_).substr(static_cast<std::size_t>(offset), size);
    }
    if (buffer.size() < size) {
        buffer.resize(size);
    }
    try {
        // A file cut short since it was opened reads fewer bytes.
        if (file_.ReadAt(offset, {buffer.data(), size}) != size) {
            return std::nullopt;
        }
    } catch (const sdk::HostError&) {
        return std::nullopt;
    }
    return std::string_view(buffer.data(), size);
}

}  // namespace host
