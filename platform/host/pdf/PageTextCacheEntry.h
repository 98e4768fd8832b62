// One entry of the page-text cache: the text of some pages of one document,
// named by the document's content, in a versioned, checksummed file whose
// payload is compressed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/pdf/PageText.h"

namespace host {

// What a document's entry is found by: its bytes, never its name.
struct ContentKey {
    // XXH3-128 of the whole file.
    std::array<std::uint8_t, 16> hash{};
    std::uint64_t size = 0;
    friend bool operator==(const ContentKey&, const ContentKey&) = default;
};

// Reads the whole file; raises sdk::HostError when it cannot.
ContentKey KeyOfFile(const std::string& path);

// The entry's file name in the cache folder: the key in hexadecimal.
std::string EntryFileName(const ContentKey& key);

// Pages given to the entry, encoded as they come.
class EntryWriter {
public:
    void Add(std::int32_t page, const PageText& text);
    // A page as an entry read earlier holds it.
    void AddEncoded(std::int32_t page, std::string_view encoded);
    std::size_t pageCount() const { return pageCount_; }

    // The entry file's bytes, for a document of documentPages pages.
    std::string Finish(const ContentKey& key, std::int32_t documentPages) const;

private:
    std::string records_;
    std::size_t pageCount_ = 0;
    std::string scratch_;
};

// The pages of an entry read back. Nothing in the file is trusted: an entry
// that is not whole and sound for the document is refused as a whole, and a
// page whose bytes do not decode is refused when it is asked for.
class CachedPages {
public:
    // Holds no page.
    CachedPages() = default;

    // Nothing when bytes are not an entry of this format and producer, for
    // this key and a document of documentPages pages, intact.
    static std::optional<CachedPages> Read(std::string_view bytes, const ContentKey& key,
                                           std::int32_t documentPages);
    // The same for a document of as many pages as the entry says.
    static std::optional<CachedPages> Read(std::string_view bytes, const ContentKey& key);

    // The page count of the document the entry was written for; 0 for one
    // holding no page.
    std::int32_t documentPages() const { return documentPages_; }

    bool empty() const { return pages_.empty(); }
    std::size_t size() const { return pages_.size(); }
    bool Holds(std::int32_t page) const { return Find(page) != nullptr; }
    // The page's encoding as the entry holds it; empty when it holds none.
    std::string_view Encoded(std::int32_t page) const;
    // The pages held, in increasing order.
    std::vector<std::int32_t> Pages() const;
    // Replaces what text held with the page's text. False when the entry
    // does not hold the page or its bytes do not decode; such a page is no
    // longer held.
    bool Fill(std::int32_t page, PageText& text);

private:
    struct Record {
        std::int32_t page;
        std::size_t offset;
        std::size_t length;
    };

    const Record* Find(std::int32_t page) const;

    std::unique_ptr<char[]> payload_;
    std::int32_t documentPages_ = 0;
    // Sorted by page.
    std::vector<Record> pages_;
};

}  // namespace host
