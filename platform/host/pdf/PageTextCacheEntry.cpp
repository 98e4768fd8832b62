#include "platform/host/pdf/PageTextCacheEntry.h"

#include <fcntl.h>
#include <xxhash.h>
// For the switch that leaves literals uncompressed, a parameter zstd still
// calls experimental; a library that does not know it refuses it, and the
// frames are compressed with literals all the same.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <mupdf/fitz/version.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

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
// and for each page its index and the size of its encoding. A frame's
// content is its pages' encodings, in increasing page order, compressed as
// one zstd frame; frames follow one another as they were written, and hold
// each page once between them. Frames of a few pages let whichever thread
// wants a page decompress only its frame, and a first run compress frames
// as it reads.
constexpr std::string_view kMagic = "LintelPT";
constexpr std::uint32_t kFormatVersion = 5;
constexpr std::size_t kProducerSize = 16;
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + kProducerSize + 16 + 8 + 8 + 8 + 8 + 8;
// A frame or index larger than this is taken for damage rather than allocated.
constexpr std::uint64_t kMaxSection = std::uint64_t{1} << 32;
// Frames are closed once their content reaches this size: small enough that
// a thread decompresses a frame in well under a millisecond, large enough
// to compress well.
constexpr std::size_t kFrameContent = std::size_t{256} << 10;
// Level 1 with its literals left uncompressed: compressed as fast as level
// -1 (which leaves literals alone too), decompressed about a sixth faster,
// for entries about 1 % larger. Compressing the literals makes entries a
// tenth smaller, but a first run writes them in twice the time and later
// runs read them slower; higher levels save little on this data.
constexpr int kCompressionLevel = 1;

// A compression context set for entries.
ZSTD_CCtx* NewCompressionContext() {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    if (context != nullptr) {
        (void)ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kCompressionLevel);
        (void)ZSTD_CCtx_setParameter(context, ZSTD_c_literalCompressionMode, ZSTD_ps_disable);
    }
    return context;
}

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

// The header's promises, when it is this format's, for this key, intact,
// from its bytes and the size of the entry they begin.
std::optional<Header> ReadHeader(std::string_view bytes, std::uint64_t entrySize, const ContentKey& key) {
    if (bytes.size() != kHeaderSize || Checksum(bytes.substr(0, kHeaderSize - 8)) !=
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
    const std::uint64_t rest = entrySize - kHeaderSize;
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
    return *KeyOfFile(path, std::stop_token());
}

std::optional<ContentKey> KeyOfFile(const std::string& path, std::stop_token stop) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.is_open()) {
        throw sdk::HostError(sdk::kErrorFileOpen, path + ": " + std::strerror(errno));
    }
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), XXH3_freeState);
    if (!state) {
        throw std::bad_alloc();
    }
    XXH3_128bits_reset(state.get());
    // Small enough to stay in the processor's cache between the copy into it
    // and the hash over it, and to cost few page faults on the fresh threads
    // that hash most files; kept for the files after.
    thread_local std::vector<char> buffer(std::size_t{64} << 10);
    ContentKey key;
    for (;;) {
        if (stop.stop_requested()) {
            return std::nullopt;
        }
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
    const std::size_t offset = waiting_.size();
    EncodePageText(text, waiting_);
    CompressNow(Added(page, offset));
}

void EntryWriter::AddEncoded(std::int32_t page, std::string_view encoded) {
    CompressNow(AddEncodedLater(page, encoded));
}

std::optional<EntryWriter::FullFrame> EntryWriter::AddEncodedLater(std::int32_t page,
                                                                   std::string_view encoded) {
    const std::size_t offset = waiting_.size();
    waiting_.append(encoded);
    return Added(page, offset);
}

std::optional<EntryWriter::FullFrame> EntryWriter::Added(std::int32_t page, std::size_t offset) {
    waitingPages_.push_back({page, offset, waiting_.size() - offset});
    ++pageCount_;
    return waiting_.size() >= kFrameContent ? TakeWaiting() : std::nullopt;
}

void EntryWriter::CompressNow(std::optional<FullFrame> frame) {
    if (frame) {
        AddFrame(Compress(std::move(*frame)));
    }
}

std::optional<EntryWriter::FullFrame> EntryWriter::TakeWaiting() {
    if (waitingPages_.empty()) {
        return std::nullopt;
    }
    FullFrame frame{std::move(waiting_), std::move(waitingPages_)};
    waiting_.clear();
    waitingPages_.clear();
    // The next frame fills as much again: grown from nothing, it would be
    // copied several times over on the way.
    waiting_.reserve(frame.content.size());
    return frame;
}

EntryWriter::CompressedFrame EntryWriter::Compress(FullFrame frame) {
    // A context per thread, kept for the frames after.
    thread_local const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context{NewCompressionContext(),
                                                                                    ZSTD_freeCCtx};
    if (!context) {
        throw std::bad_alloc();
    }
    // A frame's pages lie in increasing order; they mostly come so already.
    const auto byPage = [](const Page& a, const Page& b) { return a.page < b.page; };
    std::string content;
    if (std::is_sorted(frame.pages.begin(), frame.pages.end(), byPage)) {
        content = std::move(frame.content);
    } else {
        std::sort(frame.pages.begin(), frame.pages.end(), byPage);
        content.reserve(frame.content.size());
        for (const Page& page : frame.pages) {
            content.append(frame.content, page.offset, page.length);
        }
    }
    // Compressed into a buffer of the thread's that only grows, and copied
    // out at its size: a string of the bound would be cleared first, for
    // every frame.
    thread_local std::unique_ptr<char[]> output;
    thread_local std::size_t outputSize = 0;
    const std::size_t bound = ZSTD_compressBound(content.size());
    if (outputSize < bound) {
        output = std::make_unique_for_overwrite<char[]>(bound);
        outputSize = bound;
    }
    const std::size_t size =
        ZSTD_compress2(context.get(), output.get(), bound, content.data(), content.size());
    if (ZSTD_isError(size) != 0) {
        throw std::bad_alloc();
    }
    return CompressedFrame{std::string(output.get(), size), Checksum(content), std::move(frame.pages)};
}

void EntryWriter::AddFrame(CompressedFrame frame) {
    PutVarint(frameIndex_, frame.bytes.size());
    PutFixed(frameIndex_, frame.checksum);
    PutVarint(frameIndex_, frame.pages.size());
    for (const Page& page : frame.pages) {
        PutVarint(frameIndex_, static_cast<std::uint32_t>(page.page));
        PutVarint(frameIndex_, page.length);
    }
    framesSize_ += frame.bytes.size();
    frames_.push_back(std::move(frame.bytes));
}

EntryPieces EntryWriter::FinishInPieces(const ContentKey& key, std::int32_t documentPages) {
    CompressNow(TakeWaiting());
    std::string index;
    PutVarint(index, static_cast<std::uint32_t>(documentPages));
    PutVarint(index, frames_.size());
    index.append(frameIndex_);

    EntryPieces entry;
    entry.head.reserve(kHeaderSize + index.size());
    PutHeader(entry.head, key, index, framesSize_);
    entry.head.append(index);
    entry.frames = std::move(frames_);
    frames_.clear();
    framesSize_ = 0;
    frameIndex_.clear();
    pageCount_ = 0;
    return entry;
}

std::vector<std::string_view> EntryPieces::InOrder() const {
    std::vector<std::string_view> pieces;
    pieces.reserve(1 + frames.size());
    pieces.emplace_back(head);
    pieces.insert(pieces.end(), frames.begin(), frames.end());
    return pieces;
}

std::string EntryPieces::Joined() const {
    std::string bytes;
    for (const std::string_view piece : InOrder()) {
        bytes.append(piece);
    }
    return bytes;
}

// A frame's place in the file, and its content once decompressed.
// A frame holds its decompressed content from the first time one of its
// pages is asked for until each of its pages has been read from it: a run
// reads a document's pages once, in order, and an entry's content held to
// its end would take fresh memory, page fault after page fault, for every
// frame. A page asked for again has the frame decompressed again.
class CachedPages::Frame {
public:
    Frame(std::size_t offset, std::size_t size, std::uint64_t checksum, std::size_t contentSize,
          std::size_t pageCount)
        : offset_(offset),
          size_(size),
          checksum_(checksum),
          contentSize_(contentSize),
          pageCount_(pageCount) {}

    // The content, decompressed and checked unless held; kept for as long
    // as the caller holds it. Null when the frame is damaged.
    std::shared_ptr<const char[]> Content(const EntryBytes& file) {
        const std::lock_guard lock(mutex_);
        if (!content_ && sound_) {
            // Kept for the frames after: compressed frames are of about
            // one size.
            thread_local std::string buffer;
            const std::optional<std::string_view> compressed = file.Section(offset_, size_, buffer);
            content_ = compressed ? Decompress(*compressed) : nullptr;
            sound_ = content_ != nullptr;
        }
        return content_;
    }
    std::size_t contentSize() const { return contentSize_; }

    // Told once for each page read from the frame.
    void PageRead() {
        const std::lock_guard lock(mutex_);
        if (++pagesRead_ == pageCount_) {
            content_.reset();
        }
    }
    bool Holding() {
        const std::lock_guard lock(mutex_);
        return content_ != nullptr;
    }

private:
    std::shared_ptr<const char[]> Decompress(std::string_view compressed) const {
        if (ZSTD_getFrameContentSize(compressed.data(), compressed.size()) != contentSize_) {
            return nullptr;
        }
        // A context per thread, kept for the frames after: a frame's own
        // would be allocated and set up for every frame.
        thread_local const std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context{ZSTD_createDCtx(),
                                                                                        ZSTD_freeDCtx};
        if (!context) {
            return nullptr;
        }
        std::shared_ptr<char[]> content = std::make_shared_for_overwrite<char[]>(contentSize_);
        const std::size_t size = ZSTD_decompressDCtx(context.get(), content.get(), contentSize_,
                                                     compressed.data(), compressed.size());
        const bool sound = ZSTD_isError(size) == 0 && size == contentSize_ &&
                           Checksum(std::string_view(content.get(), contentSize_)) == checksum_;
        return sound ? std::move(content) : nullptr;
    }

    const std::size_t offset_;
    const std::size_t size_;
    const std::uint64_t checksum_;
    const std::size_t contentSize_;
    const std::size_t pageCount_;
    std::mutex mutex_;
    // False once the frame was found damaged.
    bool sound_ = true;
    std::size_t pagesRead_ = 0;
    std::shared_ptr<const char[]> content_;
};

CachedPages::CachedPages() = default;
CachedPages::~CachedPages() = default;
CachedPages::CachedPages(CachedPages&&) noexcept = default;
CachedPages& CachedPages::operator=(CachedPages&&) noexcept = default;

std::optional<CachedPages> CachedPages::Read(EntryBytes bytes, const ContentKey& key,
                                             std::int32_t documentPages) {
    std::optional<CachedPages> pages = Read(std::move(bytes), key);
    if (!pages || pages->documentPages_ != documentPages) {
        return std::nullopt;
    }
    return pages;
}

std::optional<CachedPages> CachedPages::Read(EntryBytes bytes, const ContentKey& key) {
    std::string buffer;
    const std::optional<std::string_view> head = bytes.Section(0, kHeaderSize, buffer);
    const std::optional<Header> header = head ? ReadHeader(*head, bytes.size(), key) : std::nullopt;
    if (!header) {
        return std::nullopt;
    }
    const std::optional<std::string_view> section =
        bytes.Section(kHeaderSize, static_cast<std::size_t>(header->indexSize), buffer);
    if (!section || Checksum(*section) != header->indexChecksum) {
        return std::nullopt;
    }
    const std::string_view index = *section;

    CachedPages pages;
    ByteReader reader(index);
    const std::uint64_t documentPages = reader.Varint(std::numeric_limits<std::int32_t>::max());
    // Every frame takes at least eleven bytes of the index.
    const auto frameCount = static_cast<std::size_t>(reader.Varint(reader.remaining() / 11));
    pages.frames_.reserve(frameCount);
    std::size_t frameOffset = kHeaderSize + header->indexSize;
    for (std::size_t frame = 0; frame < frameCount && reader.ok(); ++frame) {
        const std::uint64_t compressedSize = reader.Varint(header->framesSize);
        const auto checksum = reader.Fixed<std::uint64_t>();
        // Every page takes at least two bytes of the index.
        const auto pageCount = static_cast<std::size_t>(reader.Varint(reader.remaining() / 2));
        std::uint64_t contentSize = 0;
        std::int64_t previous = -1;
        for (std::size_t held = 0; held < pageCount && reader.ok(); ++held) {
            const auto page = static_cast<std::int64_t>(reader.Varint(documentPages));
            const std::uint64_t length = reader.Varint(kMaxSection);
            // A frame's pages increase, lie in the document and are never empty.
            if (page <= previous || page >= static_cast<std::int64_t>(documentPages) || length == 0) {
                reader.Fail();
                break;
            }
            previous = page;
            pages.pages_.push_back({static_cast<std::int32_t>(page), static_cast<std::uint32_t>(frame),
                                    static_cast<std::size_t>(contentSize), static_cast<std::size_t>(length)});
            contentSize += length;
        }
        if (pageCount == 0 || contentSize > kMaxSection || compressedSize > bytes.size() - frameOffset) {
            reader.Fail();
            break;
        }
        pages.frames_.push_back(std::make_unique<Frame>(frameOffset, static_cast<std::size_t>(compressedSize),
                                                        checksum, static_cast<std::size_t>(contentSize),
                                                        pageCount));
        frameOffset += static_cast<std::size_t>(compressedSize);
    }
    if (!reader.ok() || !reader.AtEnd() || documentPages <= 0 || frameOffset != bytes.size()) {
        return std::nullopt;
    }
    // Frames hold pages in any order between them; each page is held once.
    std::sort(pages.pages_.begin(), pages.pages_.end(),
              [](const Record& a, const Record& b) { return a.page < b.page; });
    const bool repeated =
        std::adjacent_find(pages.pages_.begin(), pages.pages_.end(), [](const Record& a, const Record& b) {
            return a.page == b.page;
        }) != pages.pages_.end();
    if (repeated) {
        return std::nullopt;
    }
    pages.documentPages_ = static_cast<std::int32_t>(documentPages);
    pages.refused_ = std::make_unique<std::atomic<bool>[]>(pages.pages_.size());
    pages.read_ = std::make_unique<std::atomic<bool>[]>(pages.pages_.size());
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

std::shared_ptr<const char[]> CachedPages::Content(const Record& record) const {
    std::shared_ptr<const char[]> content = frames_[record.frame]->Content(file_);
    if (!content) {
        for (const Record& damaged : pages_) {
            if (damaged.frame == record.frame) {
                Refuse(damaged);
            }
        }
    }
    return content;
}

void CachedPages::MarkFilled(const Record& record) const {
    if (!read_[static_cast<std::size_t>(&record - pages_.data())].exchange(true, std::memory_order_acq_rel)) {
        frames_[record.frame]->PageRead();
    }
}

std::string CachedPages::Encoded(std::int32_t page) const {
    const Record* record = Find(page);
    if (record == nullptr) {
        return {};
    }
    const std::shared_ptr<const char[]> content = Content(*record);
    return content ? std::string(content.get() + record->offset, record->length) : std::string();
}

std::size_t CachedPages::ContentHeld() const {
    std::size_t held = 0;
    for (const std::unique_ptr<Frame>& frame : frames_) {
        held += frame->Holding() ? frame->contentSize() : 0;
    }
    return held;
}

void CachedPages::PrepareFrameAfter(std::int32_t page) const {
    const Record* record = Find(page);
    if (record == nullptr) {
        return;
    }
    for (const Record* later = record + 1; later != pages_.data() + pages_.size(); ++later) {
        if (later->frame != record->frame) {
            Content(*later);
            return;
        }
    }
}

void CachedPages::PrepareFirstFrame() const {
    if (!pages_.empty()) {
        Content(pages_.front());
    }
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
    const std::shared_ptr<const char[]> content = Content(*record);
    if (content && DecodePageText(std::string_view(content.get() + record->offset, record->length), text)) {
        MarkFilled(*record);
        return true;
    }
    Refuse(*record);
    return false;
}

bool CachedPages::FillWords(std::int32_t page, FontRegistry& fonts, WordList& list) const {
    const Record* record = Find(page);
    if (record == nullptr) {
        return false;
    }
    const std::shared_ptr<const char[]> content = Content(*record);
    if (content &&
        DecodePageWords(std::string_view(content.get() + record->offset, record->length), fonts, list)) {
        MarkFilled(*record);
        return true;
    }
    Refuse(*record);
    return false;
}

}  // namespace host
