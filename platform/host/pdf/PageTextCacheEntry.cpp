#include "platform/host/pdf/PageTextCacheEntry.h"

#include <fcntl.h>
#include <xxhash.h>
#include <zstd.h>

#include <mupdf/fitz/version.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/host/base/Files.h"
#include "platform/host/pdf/CacheBytes.h"
#include "platform/host/pdf/PageTextCodec.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

using cache_bytes::ByteReader;
using cache_bytes::PutFixed;
using cache_bytes::PutVarint;

// The file: a header of fixed size, then the compressed payload.
//   magic, format version, 4 bytes kept 0
//   producer: the MuPDF version whose extraction the text is, 0-padded
//   key: hash and file size
//   payload size, payload checksum (XXH3-64 of the payload), compressed size
//   header checksum: XXH3-64 of everything above
// The payload: the document's page count, the number of pages held, then
// for each page its index, the size of its encoding and the encoding.
constexpr std::string_view kMagic = "LintelPT";
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kProducerSize = 16;
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + kProducerSize + 16 + 8 + 8 + 8 + 8 + 8;
// A payload larger than this is taken for damage rather than allocated.
constexpr std::uint64_t kMaxPayload = std::uint64_t{1} << 32;
// Fast to write, which a first run pays for; reading takes the same time at
// any level, and higher ones save little on this data.
constexpr int kCompressionLevel = 1;

std::string_view Producer() {
    static_assert(sizeof(FZ_VERSION) - 1 <= kProducerSize);
    return FZ_VERSION;
}

std::uint64_t Checksum(std::string_view bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

void PutHeader(std::string& out, const ContentKey& key, std::string_view payload,
               std::size_t compressedSize) {
    out.append(kMagic);
    PutFixed(out, kFormatVersion);
    PutFixed(out, std::uint32_t{0});
    out.append(Producer());
    out.append(kProducerSize - Producer().size(), '\0');
    out.append(reinterpret_cast<const char*>(key.hash.data()), key.hash.size());
    PutFixed(out, key.size);
    PutFixed(out, std::uint64_t{payload.size()});
    PutFixed(out, Checksum(payload));
    PutFixed(out, std::uint64_t{compressedSize});
    PutFixed(out, Checksum(out));
}

struct Header {
    std::uint64_t payloadSize = 0;
    std::uint64_t payloadChecksum = 0;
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
    header.payloadSize = reader.Fixed<std::uint64_t>();
    header.payloadChecksum = reader.Fixed<std::uint64_t>();
    const auto compressedSize = reader.Fixed<std::uint64_t>();

    std::string ourProducer(Producer());
    ourProducer.resize(kProducerSize, '\0');
    const bool ours =
        magic == kMagic && version == kFormatVersion && reserved == 0 && producer == ourProducer;
    const bool sameKey =
        std::equal(hash.begin(), hash.end(), key.hash.begin(), key.hash.end(),
                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }) &&
        fileSize == key.size;
    if (!reader.ok() || !ours || !sameKey || header.payloadSize > kMaxPayload ||
        compressedSize != bytes.size() - kHeaderSize) {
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
    scratch_.clear();
    EncodePageText(text, scratch_);
    AddEncoded(page, scratch_);
}

void EntryWriter::AddEncoded(std::int32_t page, std::string_view encoded) {
    PutVarint(records_, static_cast<std::uint32_t>(page));
    PutVarint(records_, encoded.size());
    records_.append(encoded);
    ++pageCount_;
}

std::string EntryWriter::Finish(const ContentKey& key, std::int32_t documentPages) const {
    std::string payload;
    PutVarint(payload, static_cast<std::uint32_t>(documentPages));
    PutVarint(payload, pageCount_);
    payload.append(records_);

    std::string compressed(ZSTD_compressBound(payload.size()), '\0');
    const std::size_t compressedSize = ZSTD_compress(compressed.data(), compressed.size(), payload.data(),
                                                     payload.size(), kCompressionLevel);
    if (ZSTD_isError(compressedSize) != 0) {
        throw std::bad_alloc();
    }
    compressed.resize(compressedSize);
    std::string entry;
    entry.reserve(kHeaderSize + compressedSize);
    PutHeader(entry, key, payload, compressedSize);
    entry.append(compressed);
    return entry;
}

std::optional<CachedPages> CachedPages::Read(std::string_view bytes, const ContentKey& key,
                                             std::int32_t documentPages) {
    std::optional<CachedPages> pages = Read(bytes, key);
    if (!pages || pages->documentPages_ != documentPages) {
        return std::nullopt;
    }
    return pages;
}

std::optional<CachedPages> CachedPages::Read(std::string_view bytes, const ContentKey& key) {
    const std::optional<Header> header = ReadHeader(bytes, key);
    if (!header) {
        return std::nullopt;
    }
    const std::string_view compressed = bytes.substr(kHeaderSize);
    if (ZSTD_getFrameContentSize(compressed.data(), compressed.size()) != header->payloadSize) {
        return std::nullopt;
    }
    CachedPages pages;
    const auto payloadSize = static_cast<std::size_t>(header->payloadSize);
    pages.payload_ = std::make_unique_for_overwrite<char[]>(payloadSize);
    const std::size_t decompressed =
        ZSTD_decompress(pages.payload_.get(), payloadSize, compressed.data(), compressed.size());
    if (ZSTD_isError(decompressed) != 0 || decompressed != payloadSize) {
        return std::nullopt;
    }
    const std::string_view payload(pages.payload_.get(), payloadSize);
    if (Checksum(payload) != header->payloadChecksum) {
        return std::nullopt;
    }

    ByteReader reader(payload);
    const std::uint64_t documentPages = reader.Varint(std::numeric_limits<std::int32_t>::max());
    pages.documentPages_ = static_cast<std::int32_t>(documentPages);
    // Every record takes at least three bytes.
    const auto count = static_cast<std::size_t>(reader.Varint(reader.remaining() / 3));
    pages.pages_.reserve(count);
    for (std::size_t index = 0; index < count && reader.ok(); ++index) {
        const auto page =
            static_cast<std::int32_t>(reader.Varint(static_cast<std::uint64_t>(documentPages) - 1));
        const std::string_view encoded = reader.Bytes();
        const auto offset = static_cast<std::size_t>(encoded.data() - payload.data());
        pages.pages_.push_back({page, offset, encoded.size()});
    }
    if (!reader.ok() || !reader.AtEnd() || documentPages <= 0) {
        return std::nullopt;
    }
    std::sort(pages.pages_.begin(), pages.pages_.end(),
              [](const Record& a, const Record& b) { return a.page < b.page; });
    const bool repeated =
        std::adjacent_find(pages.pages_.begin(), pages.pages_.end(), [](const Record& a, const Record& b) {
            return a.page == b.page;
        }) != pages.pages_.end();
    if (repeated) {
        return std::nullopt;
    }
    return pages;
}

const CachedPages::Record* CachedPages::Find(std::int32_t page) const {
    const auto position =
        std::lower_bound(pages_.begin(), pages_.end(), page,
                         [](const Record& record, std::int32_t wanted) { return record.page < wanted; });
    return position != pages_.end() && position->page == page ? &*position : nullptr;
}

std::string_view CachedPages::Encoded(std::int32_t page) const {
    const Record* record = Find(page);
    return record != nullptr ? std::string_view(payload_.get() + record->offset, record->length)
                             : std::string_view();
}

std::vector<std::int32_t> CachedPages::Pages() const {
    std::vector<std::int32_t> pages;
    pages.reserve(pages_.size());
    for (const Record& record : pages_) {
        pages.push_back(record.page);
    }
    return pages;
}

bool CachedPages::Fill(std::int32_t page, PageText& text) {
    const Record* record = Find(page);
    if (record == nullptr) {
        return false;
    }
    if (DecodePageText(std::string_view(payload_.get() + record->offset, record->length), text)) {
        return true;
    }
    pages_.erase(pages_.begin() + (record - pages_.data()));
    return false;
}

}  // namespace host
