#include "platform/host/pdf/PageTextCacheEntry.h"

#include <fcntl.h>
#include <xxhash.h>
#include <zstd.h>

#include <mupdf/fitz/version.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/host/base/Files.h"
#include "platform/host/pdf/CacheBytes.h"
#include "platform/host/pdf/PageTextCodec.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

using cache_bytes::ByteReader;
using cache_bytes::PutFixed;
using cache_bytes::PutVarint;

// The file: a header of fixed size, the index, then the frames.
//   magic, format version, 4 bytes kept 0
//   producer: the MuPDF version whose extraction the text is, 0-padded
//   key: hash and file size
//   index size, index checksum (XXH3-64 of the index), frames' total size
//   header checksum: XXH3-64 of everything above
// The index: the document's page count, the number of frames, then for each
// frame its compressed size, the XXH3-64 of its content, its number of pages
// and for each page its index (the first page of the entry as it is, each
// later one as the step from the page before) and the size of its encoding.
// A frame's content is its pages' encodings one after the other, compressed
// as one zstd frame; frames follow one another in page order. Frames of a
// few pages let whichever thread wants a page decompress only its frame,
// and the read-ahead worker do most of it.
constexpr std::string_view kMagic = "LintelPT";
constexpr std::uint32_t kFormatVersion = 2;
constexpr std::size_t kProducerSize = 16;
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + kProducerSize + 16 + 8 + 8 + 8 + 8 + 8;
// A frame or index larger than this is taken for damage rather than allocated.
constexpr std::uint64_t kMaxSection = std::uint64_t{1} << 32;
// Frames are closed once their content reaches this size: small enough that
// a thread decompresses a frame in well under a millisecond, large enough
// to compress well.
constexpr std::size_t kFrameContent = std::size_t{256} << 10;
// The fastest levels leave literals uncompressed: a first run writes the
// entry in half the time of level 1 and later runs read it faster, for
// entries about a tenth larger. Higher levels save little on this data.
constexpr int kCompressionLevel = -1;

std::string_view Producer() {
    static_assert(sizeof(FZ_VERSION) - 1 <= kProducerSize);
    return FZ_VERSION;
}

std::uint64_t Checksum(std::string_view bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

void PutHeader(std::string& out, const ContentKey& key, std::string_view index, std::size_t framesSize) {
    out.append(kMagic);
    PutFixed(out, kFormatVersion);
    PutFixed(out, std::uint32_t{0});
    out.append(Producer());
    out.append(kProducerSize - Producer().size(), '\0');
    out.append(reinterpret_cast<const char*>(key.hash.data()), key.hash.size());
    PutFixed(out, key.size);
    PutFixed(out, std::uint64_t{index.size()});
    PutFixed(out, Checksum(index));
    PutFixed(out, std::uint64_t{framesSize});
    PutFixed(out, Checksum(out));
}

struct Header {
    std::uint64_t indexSize = 0;
    std::uint64_t indexChecksum = 0;
    std::uint64_t framesSize = 0;
};

// The header's promises, when it is this format's, for this key, intact.
std::optional<Header> ReadHeader(std::string_view bytes, const ContentKey& key) {
    if (bytes.size() < kHeaderSize || Checksum(bytes.substr(0, kHeaderSize - 8)) !=
                                          ByteReader(bytes.substr(kHeaderSize - 8)).Fixed<std::uint64_t>()) {
        return std::nullopt;
    }
    // Every field is read before any is judged, so that each is read where it is.
    ByteReader reader(bytes);
    const std::string_view magic = reader.Take(kMagic.size());
    const auto version = reader.Fixed<std::uint32_t>();
    const auto reserved = reader.Fixed<std::uint32_t>();
    const std::string_view producer = reader.Take(kProducerSize);
    const std::string_view hash = reader.Take(key.hash.size());
    const auto fileSize = reader.Fixed<std::uint64_t>();
    Header header;
    header.indexSize = reader.Fixed<std::uint64_t>();
    header.indexChecksum = reader.Fixed<std::uint64_t>();
    header.framesSize = reader.Fixed<std::uint64_t>();

    std::string ourProducer(Producer());
    ourProducer.resize(kProducerSize, '\0');
    const bool ours =
        magic == kMagic && version == kFormatVersion && reserved == 0 && producer == ourProducer;
    const bool sameKey =
        std::equal(hash.begin(), hash.end(), key.hash.begin(), key.hash.end(),
                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }) &&
        fileSize == key.size;
    const std::uint64_t rest = bytes.size() - kHeaderSize;
    if (!reader.ok() || !ours || !sameKey || header.indexSize > rest ||
        header.framesSize != rest - header.indexSize) {
        return std::nullopt;
    }
    return header;
}

char HexDigit(unsigned value) {
    return "0123456789abcdef"[value & 0xF];
}

}  // namespace

ContentKey KeyOfFile(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.is_open()) {
        throw sdk::HostError(sdk::kErrorFileOpen, path + ": " + std::strerror(errno));
    }
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), XXH3_freeState);
    if (!state) {
        throw std::bad_alloc();
    }
    XXH3_128bits_reset(state.get());
    std::vector<char> buffer(std::size_t{1} << 20);
    ContentKey key;
    for (;;) {
        const std::size_t read = file.Read(buffer);
        if (read == 0) {
            break;
        }
        XXH3_128bits_update(state.get(), buffer.data(), read);
        key.size += read;
        if (read < buffer.size()) {
            break;
        }
    }
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state.get()));
    std::memcpy(key.hash.data(), canonical.digest, key.hash.size());
    return key;
}

std::string EntryFileName(const ContentKey& key) {
    std::string name;
    for (const std::uint8_t byte : key.hash) {
        name += HexDigit(byte >> 4);
        name += HexDigit(byte);
    }
    name += '-';
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += HexDigit(static_cast<unsigned>(key.size >> shift));
    }
    return name + ".ltxt";
}

void EntryWriter::Add(std::int32_t page, const PageText& text) {
    const std::size_t offset = encodings_.size();
    EncodePageText(text, encodings_);
    pages_.push_back({page, offset, encodings_.size() - offset});
}

void EntryWriter::AddEncoded(std::int32_t page, std::string_view encoded) {
    pages_.push_back({page, encodings_.size(), encoded.size()});
    encodings_.append(encoded);
}

std::string EntryWriter::Finish(const ContentKey& key, std::int32_t documentPages) const {
    std::vector<Page> pages = pages_;
    std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.page < b.page; });

    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), ZSTD_freeCCtx);
    if (!context) {
        throw std::bad_alloc();
    }
    std::string index;
    PutVarint(index, static_cast<std::uint32_t>(documentPages));
    std::string frames;
    std::string content;
    std::string compressed;
    std::size_t frameCount = 0;
    std::string frameIndex;
    std::int32_t previous = 0;
    for (std::size_t first = 0; first < pages.size();) {
        std::size_t end = first;
        content.clear();
        while (end < pages.size() && (end == first || content.size() < kFrameContent)) {
            content.append(encodings_, pages[end].offset, pages[end].length);
            ++end;
        }
        compressed.resize(ZSTD_compressBound(content.size()));
        const std::size_t size = ZSTD_compressCCtx(context.get(), compressed.data(), compressed.size(),
                                                   content.data(), content.size(), kCompressionLevel);
        if (ZSTD_isError(size) != 0) {
            throw std::bad_alloc();
        }
        frames.append(compressed, 0, size);
        PutVarint(frameIndex, size);
        PutFixed(frameIndex, Checksum(content));
        PutVarint(frameIndex, end - first);
        for (std::size_t page = first; page < end; ++page) {
            PutVarint(frameIndex, static_cast<std::uint32_t>(pages[page].page - (page == 0 ? 0 : previous)));
            PutVarint(frameIndex, pages[page].length);
            previous = pages[page].page;
        }
        ++frameCount;
        first = end;
    }
    PutVarint(index, frameCount);
    index.append(frameIndex);

    std::string entry;
    entry.reserve(kHeaderSize + index.size() + frames.size());
    PutHeader(entry, key, index, frames.size());
    entry.append(index);
    entry.append(frames);
    return entry;
}

// A frame's place in the file, and its content once decompressed.
class CachedPages::Frame {
public:
    Frame(std::size_t offset, std::size_t size, std::uint64_t checksum, std::size_t contentSize)
        : offset_(offset), size_(size), checksum_(checksum), contentSize_(contentSize) {}

    // The content, decompressed and checked the first time; empty when the
    // frame is damaged.
    std::string_view Content(std::string_view file) {
        const std::lock_guard lock(mutex_);
        if (!state_) {
            state_ = Decompress(file.substr(offset_, size_));
        }
        return *state_ ? std::string_view(content_.get(), contentSize_) : std::string_view();
    }

private:
    bool Decompress(std::string_view compressed) {
        if (ZSTD_getFrameContentSize(compressed.data(), compressed.size()) != contentSize_) {
            return false;
        }
        content_ = std::make_unique_for_overwrite<char[]>(contentSize_);
        const std::size_t size =
            ZSTD_decompress(content_.get(), contentSize_, compressed.data(), compressed.size());
        const bool sound = ZSTD_isError(size) == 0 && size == contentSize_ &&
                           Checksum(std::string_view(content_.get(), contentSize_)) == checksum_;
        if (!sound) {
            content_.reset();
        }
        return sound;
    }

    const std::size_t offset_;
    const std::size_t size_;
    const std::uint64_t checksum_;
    const std::size_t contentSize_;
    std::mutex mutex_;
    // Unset until first asked for, then whether the frame is sound.
    std::optional<bool> state_;
    std::unique_ptr<char[]> content_;
};

CachedPages::CachedPages() = default;
CachedPages::~CachedPages() = default;
CachedPages::CachedPages(CachedPages&&) noexcept = default;
CachedPages& CachedPages::operator=(CachedPages&&) noexcept = default;

std::optional<CachedPages> CachedPages::Read(std::string bytes, const ContentKey& key,
                                             std::int32_t documentPages) {
    std::optional<CachedPages> pages = Read(std::move(bytes), key);
    if (!pages || pages->documentPages_ != documentPages) {
        return std::nullopt;
    }
    return pages;
}

std::optional<CachedPages> CachedPages::Read(std::string bytes, const ContentKey& key) {
    const std::optional<Header> header = ReadHeader(bytes, key);
    if (!header) {
        return std::nullopt;
    }
    const std::string_view index = std::string_view(bytes).substr(kHeaderSize, header->indexSize);
    if (Checksum(index) != header->indexChecksum) {
        return std::nullopt;
    }

    CachedPages pages;
    ByteReader reader(index);
    const std::uint64_t documentPages = reader.Varint(std::numeric_limits<std::int32_t>::max());
    // Every frame takes at least eleven bytes of the index.
    const auto frameCount = static_cast<std::size_t>(reader.Varint(reader.remaining() / 11));
    pages.frames_.reserve(frameCount);
    std::size_t frameOffset = kHeaderSize + header->indexSize;
    std::int64_t page = -1;
    for (std::size_t frame = 0; frame < frameCount && reader.ok(); ++frame) {
        const std::uint64_t compressedSize = reader.Varint(header->framesSize);
        const auto checksum = reader.Fixed<std::uint64_t>();
        // Every page takes at least two bytes of the index.
        const auto pageCount = static_cast<std::size_t>(reader.Varint(reader.remaining() / 2));
        std::uint64_t contentSize = 0;
        for (std::size_t held = 0; held < pageCount && reader.ok(); ++held) {
            const std::uint64_t step = reader.Varint(documentPages);
            page = page < 0 ? static_cast<std::int64_t>(step) : page + static_cast<std::int64_t>(step);
            const std::uint64_t length = reader.Varint(kMaxSection);
            // Pages strictly increase, lie in the document and are never empty.
            if ((step == 0 && !pages.pages_.empty()) || page >= static_cast<std::int64_t>(documentPages) ||
                length == 0) {
                reader.Fail();
                break;
            }
            pages.pages_.push_back({static_cast<std::int32_t>(page), static_cast<std::uint32_t>(frame),
                                    static_cast<std::size_t>(contentSize), static_cast<std::size_t>(length)});
            contentSize += length;
        }
        if (pageCount == 0 || contentSize > kMaxSection || compressedSize > bytes.size() - frameOffset) {
            reader.Fail();
            break;
        }
        pages.frames_.push_back(std::make_unique<Frame>(frameOffset, static_cast<std::size_t>(compressedSize),
                                                        checksum, static_cast<std::size_t>(contentSize)));
        frameOffset += static_cast<std::size_t>(compressedSize);
    }
    if (!reader.ok() || !reader.AtEnd() || documentPages <= 0 || frameOffset != bytes.size()) {
        return std::nullopt;
    }
    pages.documentPages_ = static_cast<std::int32_t>(documentPages);
    pages.refused_ = std::make_unique<std::atomic<bool>[]>(pages.pages_.size());
    pages.file_ = std::move(bytes);
    return pages;
}

const CachedPages::Record* CachedPages::Find(std::int32_t page) const {
    const auto position =
        std::lower_bound(pages_.begin(), pages_.end(), page,
                         [](const Record& record, std::int32_t wanted) { return record.page < wanted; });
    if (position == pages_.end() || position->page != page ||
        refused_[static_cast<std::size_t>(position - pages_.begin())].load(std::memory_order_acquire)) {
        return nullptr;
    }
    return &*position;
}

void CachedPages::Refuse(const Record& record) const {
    refused_[static_cast<std::size_t>(&record - pages_.data())].store(true, std::memory_order_release);
}

std::string_view CachedPages::Content(const Record& record) const {
    const std::string_view content = frames_[record.frame]->Content(file_);
    if (content.empty()) {
        // Records lie in page order, and so in frame order.
        const auto [first, last] =
            std::equal_range(pages_.begin(), pages_.end(), record,
                             [](const Record& a, const Record& b) { return a.frame < b.frame; });
        for (auto damaged = first; damaged != last; ++damaged) {
            Refuse(*damaged);
        }
    }
    return content;
}

std::string_view CachedPages::Encoded(std::int32_t page) const {
    const Record* record = Find(page);
    if (record == nullptr) {
        return {};
    }
    const std::string_view content = Content(*record);
    return content.empty() ? content : content.substr(record->offset, record->length);
}

std::vector<std::int32_t> CachedPages::Pages() const {
    std::vector<std::int32_t> pages;
    pages.reserve(pages_.size());
    for (const Record& record : pages_) {
        if (Holds(record.page)) {
            pages.push_back(record.page);
        }
    }
    return pages;
}

bool CachedPages::Fill(std::int32_t page, PageText& text) const {
    const Record* record = Find(page);
    if (record == nullptr) {
        return false;
    }
    const std::string_view content = Content(*record);
    if (!content.empty() && DecodePageText(content.substr(record->offset, record->length), text)) {
        return true;
    }
    Refuse(*record);
    return false;
}

}  // namespace host
