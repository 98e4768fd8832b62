// The bytes of one page-text cache entry: held in memory, or left in the
// entry's file, kept open, and read a section at a time as a run asks for
// them. An entry is megabytes, and reading it whole into fresh memory costs
// more than all the frames a run decompresses from it; a file renamed over
// the entry or evicted meanwhile leaves the one held open as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/base/Files.h"

namespace host {

class EntryBytes {
public:
    // Not explicit: bytes in memory are an entry's bytes as they stand.
    EntryBytes(std::string bytes);
    // The file's first size bytes.
    EntryBytes(FileDescriptor file, std::uint64_t size);

    std::uint64_t size() const { return size_; }
    // The size bytes at offset: a view of the bytes held, or of buffer,
    // which they are read into (it only grows, so that a buffer kept for
    // section after section is allocated once). Nothing when they do not
    // lie within the entry or cannot be read whole.
    std::optional<std::string_view> Section(std::uint64_t offset, std::size_t size,
                                            std::string& buffer) const;

private:
    std::string bytes_;
    FileDescriptor file_;
    std::uint64_t size_;
};

}  // namespace host
