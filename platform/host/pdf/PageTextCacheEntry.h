// One entry of the page-text cache: the text of some pages of one document,
// named by the document's content, in a versioned, checksummed file whose
// payload is compressed.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/pdf/EntryBytes.h"
#include "platform/host/pdf/FontRegistry.h"
#include "platform/host/pdf/PageText.h"
#include "platform/host/pdf/WordList.h"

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
// The same, given up (nothing) once stop is requested.
std::optional<ContentKey> KeyOfFile(const std::string& path, std::stop_token stop);

// The entry's file name in the cache folder: the key in hexadecimal.
std::string EntryFileName(const ContentKey& key);

// An entry's file as written: its head (header and index), then its frames
// in order. Kept in pieces, as joining them would copy megabytes into fresh
// memory only to write them out.
struct EntryPieces {
    std::string head;
    std::vector<std::string> frames;

    // The pieces in the file's order.
    std::vector<std::string_view> InOrder() const;
    // The file's bytes in one string.
    std::string Joined() const;
};

// Pages given to the entry, encoded as they come and compressed a frame at
// a time as enough of them wait, so that a first run compresses as it reads
// rather than all at the end.
class EntryWriter {
public:
    struct Page {
        std::int32_t page;
        std::size_t offset;
        std::size_t length;
    };
    // Encoded pages enough for a frame, taken out of the writer so that any
    // thread may compress them, without holding the writer meanwhile.
    struct FullFrame {
        std::string content;
        std::vector<Page> pages;
    };
    // A frame compressed, to be given back to the writer.
    struct CompressedFrame {
        std::string bytes;
        std::uint64_t checksum = 0;
        std::vector<Page> pages;
    };

    // Each page once.
    void Add(std::int32_t page, const PageText& text);
    // A page as an entry read earlier holds it.
    void AddEncoded(std::int32_t page, std::string_view encoded);
    // Adds a page without compressing: the frame it fills, if it fills one,
    // is handed back, to be compressed by Compress and given to AddFrame.
    [[nodiscard]] std::optional<FullFrame> AddEncodedLater(std::int32_t page, std::string_view encoded);
    // Raises std::bad_alloc when zstd has no memory. Any thread, any number at once.
    static CompressedFrame Compress(FullFrame frame);
    void AddFrame(CompressedFrame frame);
    std::size_t pageCount() const { return pageCount_; }

    // The entry file, for a document of documentPages pages; the writer is
    // left empty.
    EntryPieces FinishInPieces(const ContentKey& key, std::int32_t documentPages);
    // The same in one string.
    std::string Finish(const ContentKey& key, std::int32_t documentPages) {
        return FinishInPieces(key, documentPages).Joined();
    }

private:
    // Records the page just appended to waiting_ at offset; the frame it
    // fills, if it fills one.
    std::optional<FullFrame> Added(std::int32_t page, std::size_t offset);
    std::optional<FullFrame> TakeWaiting();
    void CompressNow(std::optional<FullFrame> frame);

    std::string waiting_;
    std::vector<Page> waitingPages_;
    std::vector<std::string> frames_;
    std::size_t framesSize_ = 0;
    std::string frameIndex_;
    std::size_t pageCount_ = 0;
};

// The pages of an entry read back. Nothing in the file is trusted: an entry
// whose header or index is not whole and sound for the document is refused
// as a whole; the pages are kept in compressed frames of a few pages each,
// each frame is checked when one of its pages is first asked for, and a page
// whose frame or bytes are damaged is refused then. Pages may be filled from
// several threads at once.
class CachedPages {
public:
    // Holds no page.
    CachedPages();
    ~CachedPages();
    CachedPages(CachedPages&&) noexcept;
    CachedPages& operator=(CachedPages&&) noexcept;

    // Nothing when bytes are not an entry of this format and producer, for
    // this key and a document of documentPages pages, with a sound index.
    static std::optional<CachedPages> Read(EntryBytes bytes, const ContentKey& key,
                                           std::int32_t documentPages);
    // The same for a document of as many pages as the entry says.
    static std::optional<CachedPages> Read(EntryBytes bytes, const ContentKey& key);

    // The page count of the document the entry was written for; 0 for one
    // holding no page.
    std::int32_t documentPages() const { return documentPages_; }

    bool empty() const { return pages_.empty(); }
    // Whether the entry holds the page, not known to be damaged.
    bool Holds(std::int32_t page) const { return Find(page) != nullptr; }
    // The page's encoding as the entry holds it; empty when it holds none
    // or its frame is damaged.
    std::string Encoded(std::int32_t page) const;
    // The pages held, not known to be damaged, in increasing order.
    std::vector<std::int32_t> Pages() const;
    // Replaces what text held with the page's text. False when the entry
    // does not hold the page or its bytes do not decode; such a page is no
    // longer held.
    bool Fill(std::int32_t page, PageText& text) const;
    // The same, straight into the page's words, its fonts recorded in fonts.
    bool FillWords(std::int32_t page, FontRegistry& fonts, WordList& list) const;
    // Decompresses the frame that holds the first page after page's own
    // frame, if it is not yet: a reader that calls this as it goes finds the
    // next frame ready, instead of waiting on the thread that decompresses it.
    void PrepareFrameAfter(std::int32_t page) const;
    // Decompresses the frame that holds the first page held, if it is not
    // yet: the frame a document's first page is read from.
    void PrepareFirstFrame() const;
    // The bytes of decompressed content the frames hold now. A frame holds
    // its content from the first time one of its pages is asked for until
    // each of its pages has been filled once.
    std::size_t ContentHeld() const;

private:
    struct Record {
        std::int32_t page;
        std::uint32_t frame;
        // Where the page's encoding lies in its frame's content.
        std::size_t offset;
        std::size_t length;
    };
    class Frame;

    const Record* Find(std::int32_t page) const;
    void Refuse(const Record& record) const;
    // The record's frame's content, decompressed and checked unless the
    // frame holds it; null when the frame is damaged, whose pages are then
    // all refused.
    std::shared_ptr<const char[]> Content(const Record& record) const;
    // Tells the record's frame the first time its page is filled.
    void MarkFilled(const Record& record) const;

    EntryBytes file_{std::string()};
    std::int32_t documentPages_ = 0;
    // Sorted by page.
    std::vector<Record> pages_;
    std::vector<std::unique_ptr<Frame>> frames_;
    // For each record, whether its page was found damaged. Set from
    // whichever thread found it, read from any.
    std::unique_ptr<std::atomic<bool>[]> refused_;
    // For each record, whether its page has been filled.
    std::unique_ptr<std::atomic<bool>[]> read_;
};

}  // namespace host
