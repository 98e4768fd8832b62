#include "platform/host/pdf/PageTextCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/host/pdf/CacheBytes.h"

namespace host {
namespace {

using cache_bytes::ByteReader;
using cache_bytes::PutBytes;
using cache_bytes::PutDouble;
using cache_bytes::PutFloat;
using cache_bytes::PutVarint;

// The layout of one page:
//   deviceToUser, six doubles
//   fonts: count, then object number (zigzag), resource name, name
//   line ends: count, then each as the difference from the one before
//   characters: count; runs of equal font, size and colour (length, font,
//   size, colour); the byte size of the code points; then three streams,
//   kept apart so that each compresses well: one flag byte per character,
//   the code points as varints, the quads' coordinates as floats in byte
//   planes.
// A character's quad is most often an upright box on the same baseline as
// the character before, starting where that one ended: the flags say which
// coordinates repeat and are left out. Its width is most often the width the
// same character had the last time in the same font and size: the left edge
// is a multiple of its float's step, and so the width comes out the same,
// bit for bit, as long as the edge stays within a power of two.
enum QuadFlag : std::uint8_t {
    // ul.x == ll.x, ur.x == lr.x, ul.y == ur.y, ll.y == lr.y: four floats.
    kUpright = 1,
    // Upright, and its top and bottom are those of the quad before.
    kSameRow = 2,
    // Upright, and its left is the right of the quad before.
    kJoined = 4,
    // Upright, and its right is stored as its width, which adds back to the
    // right exactly: widths repeat from character to character, rights do not.
    kWidth = 8,
    // With kWidth: the width is the one the widths seen say, and not stored.
    kKnownWidth = 16,
};

constexpr std::size_t kFlagValues = 32;

// Whether flags describe a quad as encoding writes them.
constexpr bool ValidFlags(std::uint8_t flags) {
    return flags < kFlagValues && ((flags & kUpright) != 0 || flags == 0) &&
           ((flags & kKnownWidth) == 0 || (flags & kWidth) != 0);
}

// For every flag byte, the floats a character with these flags stores, or
// kInvalidFlags for a byte that encoding never writes.
constexpr std::uint8_t kInvalidFlags = 0xFF;
constexpr std::array<std::uint8_t, 256> kFloatsFor = [] {
    std::array<std::uint8_t, 256> counts{};
    for (std::size_t byte = 0; byte < counts.size(); ++byte) {
        const auto flags = static_cast<std::uint8_t>(byte);
        if (!ValidFlags(flags)) {
            counts[byte] = kInvalidFlags;
        } else if ((flags & kUpright) == 0) {
            counts[byte] = 8;
        } else {
            // A left edge, a top and bottom and a right edge or width, less what repeats.
            counts[byte] = static_cast<std::uint8_t>(4 - ((flags & kJoined) != 0 ? 1 : 0) -
                                                     ((flags & kSameRow) != 0 ? 2 : 0) -
                                                     ((flags & kKnownWidth) != 0 ? 1 : 0));
        }
    }
    return counts;
}();

std::uint32_t Binade(float value) {
    return std::bit_cast<std::uint32_t>(value) >> 23;
}

// The last width stored for a character in a font and size, in a table of
// widths without keys: a slot holds whatever width was stored last by any
// character whose key falls on it. Encoding and decoding see the same widths
// in the same order, so they agree on what every slot holds; a width is left
// out only when its slot holds that very width, whichever character put it
// there, so a slot shared by two characters costs compression, never a
// wrong width.
class KnownWidths {
public:
    // The part of a slot's key that a run of one font and size fixes, mixed
    // once for the run.
    static std::uint32_t MixRun(std::uint32_t font, std::uint32_t sizeBits) {
        return (font * 0x85EBCA77u) ^ (sizeBits * 0xC2B2AE3Du);
    }

    // The width last stored for c in the run mixed, while the left edge
    // keeps binade: its sign and exponent, as a width repeats exactly only
    // while the edge keeps them.
    float& At(char32_t c, std::uint32_t binade, std::uint32_t run) {
        const std::uint32_t mixed = (c * 0x9E3779B1u) ^ run ^ (binade * 0x27D4EB2Fu);
        return widths_[mixed >> (32 - kSlotBits)];
    }

private:
    static constexpr unsigned kSlotBits = 10;
    std::array<float, std::size_t{1} << kSlotBits> widths_{};
};

// Coordinates are compared bit for bit: a quad read back is the very quad
// written, -0 and all.
bool Same(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

std::uint8_t FlagsFor(const DeviceQuad& quad, const DeviceQuad& before) {
    const bool upright = Same(quad.ulx, quad.llx) && Same(quad.urx, quad.lrx) && Same(quad.uly, quad.ury) &&
                         Same(quad.lly, quad.lry);
    if (!upright) {
        return 0;
    }
    std::uint8_t flags = kUpright;
    if (Same(quad.uly, before.uly) && Same(quad.lly, before.lly)) {
        flags |= kSameRow;
    }
    if (Same(quad.ulx, before.urx)) {
        flags |= kJoined;
    }
    if (Same(quad.ulx + (quad.urx - quad.ulx), quad.urx)) {
        flags |= kWidth;
    }
    return flags;
}

// Writes the floats flags leave to be stored, at most eight; returns the end.
float* PutQuad(float* out, const DeviceQuad& quad, std::uint8_t flags) {
    if ((flags & kUpright) == 0) {
        for (const float value :
             {quad.ulx, quad.uly, quad.urx, quad.ury, quad.llx, quad.lly, quad.lrx, quad.lry}) {
            *out++ = value;
        }
        return out;
    }
    if ((flags & kJoined) == 0) {
        *out++ = quad.ulx;
    }
    if ((flags & kSameRow) == 0) {
        *out++ = quad.uly;
        *out++ = quad.lly;
    }
    if ((flags & kKnownWidth) == 0) {
        *out++ = (flags & kWidth) != 0 ? quad.urx - quad.ulx : quad.urx;
    }
    return out;
}

// Floats stored byte plane by byte plane: first the lowest byte of every
// float, then the next, and so on. Signs, exponents and the high bits of
// nearby coordinates then stand together and compress to little.
void PutFloatPlanes(std::string& out, std::span<const float> floats) {
    const std::size_t count = floats.size();
    const std::size_t start = out.size();
    out.resize(start + 4 * count);
    // One pass that writes all four planes: a page has thousands of floats.
    char* planes = out.data() + start;
    for (std::size_t index = 0; index < count; ++index) {
        const auto bits = std::bit_cast<std::uint32_t>(floats[index]);
        planes[index] = static_cast<char>(bits & 0xFF);
        planes[count + index] = static_cast<char>(bits >> 8 & 0xFF);
        planes[2 * count + index] = static_cast<char>(bits >> 16 & 0xFF);
        planes[3 * count + index] = static_cast<char>(bits >> 24);
    }
}

std::uint64_t ZigZag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t UnZigZag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

bool SameStyle(const PageChar& a, const PageChar& b) {
    return a.font == b.font && Same(a.size, b.size) && a.colour == b.colour;
}

// Puts the floats PutFloatPlanes wrote back together, all of a page's at
// once: a loop the compiler turns into vector instructions, where reading
// each float from its four planes as it is wanted takes a dozen.
std::span<const float> UnpackFloatPlanes(std::string_view planes) {
    const std::size_t count = planes.size() / 4;
    thread_local std::vector<float> floats;
    if (floats.size() < count) {
        floats.resize(count);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(planes.data());
    float* out = floats.data();
    for (std::size_t index = 0; index < count; ++index) {
        out[index] = std::bit_cast<float>(static_cast<std::uint32_t>(
            bytes[index] | bytes[count + index] << 8 | bytes[2 * count + index] << 16 |
            static_cast<std::uint32_t>(bytes[3 * count + index]) << 24));
    }
    return {out, count};
}

// Reads the quads of a page's characters one after the other, each from its
// flags, the quad before and the widths seen, with no check of its own: the
// caller has made sure that the flags take no more floats than there are. An
// upright quad is handed out as its box, which travels in registers: read
// back from memory just after being written a coordinate at a time, a whole
// quad would wait for the writes to finish.
//
// The widths are kept apart from the reader: a table indexed by the
// character keeps the object holding it in memory, and the reader's
// position and box are better off in registers.
class QuadReader {
public:
    QuadReader(const float* floats, KnownWidths& widths) : next_(floats), widths_(widths) {}

    // Hands the quad of the next character to take: take(UprightBox) or
    // take(const DeviceQuad&). run is KnownWidths::MixRun of the
    // character's font and size.
    template <class Take>
    void Next(std::uint8_t flags, char32_t c, std::uint32_t run, Take&& take) {
        if ((flags & kUpright) == 0) {
            const DeviceQuad quad{next_[0], next_[1], next_[2], next_[3],
                                  next_[4], next_[5], next_[6], next_[7]};
            next_ += 8;
            box_ = {quad.ulx, quad.uly, quad.urx, quad.lly};
            take(quad);
            return;
        }
        const float left = (flags & kJoined) != 0 ? box_.right : *next_++;
        float top = box_.top;
        float bottom = box_.bottom;
        if ((flags & kSameRow) == 0) {
            top = next_[0];
            bottom = next_[1];
            next_ += 2;
        }
        float right = 0;
        if ((flags & kWidth) == 0) {
            right = *next_++;
        } else {
            float& known = widths_.At(c, Binade(left), run);
            if ((flags & kKnownWidth) == 0) {
                known = *next_++;
            }
            right = left + known;
        }
        box_ = {left, top, right, bottom};
        take(box_);
    }

private:
    const float* next_;
    KnownWidths& widths_;
    // The quad before, as the flags of the next one refer to it: its upper
    // left, upper right and lower left corners.
    UprightBox box_{};
};

// Code points as varints, with a fast path for the one-byte ones.
class CodePointStream {
public:
    explicit CodePointStream(std::string_view bytes)
        : next_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool Next(char32_t& c) {
        if (next_ == end_) {
            return false;
        }
        const auto first = static_cast<std::uint8_t>(*next_++);
        if (first < 0x80) {
            c = first;
            return true;
        }
        std::uint64_t value = first & 0x7Fu;
        for (unsigned shift = 7; shift < 35; shift += 7) {
            if (next_ == end_) {
                return false;
            }
            const auto byte = static_cast<std::uint8_t>(*next_++);
            value |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) {
                if (value > 0xFFFFFFFFu) {
                    return false;
                }
                c = static_cast<char32_t>(value);
                return true;
            }
        }
        return false;
    }
    bool AtEnd() const { return next_ == end_; }

private:
    const char* next_;
    const char* end_;
};

bool DecodeFonts(ByteReader& reader, std::vector<FontIdentity>& fonts) {
    // Every font takes at least three bytes.
    const auto count = static_cast<std::size_t>(reader.Varint(reader.remaining() / 3));
    fonts.resize(count);
    for (FontIdentity& font : fonts) {
        const std::int64_t object = UnZigZag(reader.Varint());
        if (object < INT32_MIN || object > INT32_MAX) {
            return false;
        }
        font.object = static_cast<int>(object);
        font.resourceName.assign(reader.Bytes());
        font.name.assign(reader.Bytes());
    }
    return reader.ok();
}

bool DecodeLineEnds(ByteReader& reader, std::vector<std::uint32_t>& lineEnds) {
    const auto count = static_cast<std::size_t>(reader.Varint(reader.remaining()));
    lineEnds.resize(count);
    std::uint64_t end = 0;
    for (std::uint32_t& lineEnd : lineEnds) {
        end += reader.Varint(UINT32_MAX);
        if (end > UINT32_MAX) {
            return false;
        }
        lineEnd = static_cast<std::uint32_t>(end);
    }
    return reader.ok();
}

struct StyleRun {
    std::size_t length;
    std::uint32_t font;
    float size;
    std::uint32_t colour;
};

// The runs of font, size and colour, which cover the characters exactly.
bool DecodeStyles(ByteReader& reader, std::size_t charCount, std::size_t fontCount,
                  std::vector<StyleRun>& runs) {
    const auto count = static_cast<std::size_t>(reader.Varint(charCount));
    runs.clear();
    runs.reserve(count);
    std::size_t covered = 0;
    for (std::size_t run = 0; run < count; ++run) {
        const auto length = static_cast<std::size_t>(reader.Varint(charCount - covered));
        const auto font = static_cast<std::uint32_t>(reader.Varint(fontCount == 0 ? 0 : fontCount - 1));
        const float size = reader.Float();
        const auto colour = static_cast<std::uint32_t>(reader.Varint(UINT32_MAX));
        if (!reader.ok() || length == 0 || fontCount == 0) {
            return false;
        }
        runs.push_back({length, font, size, colour});
        covered += length;
    }
    return covered == charCount;
}

}  // namespace

void EncodePageText(const PageText& text, std::string& bytes) {
    for (const double value : {text.deviceToUser.a, text.deviceToUser.b, text.deviceToUser.c,
                               text.deviceToUser.d, text.deviceToUser.e, text.deviceToUser.f}) {
        PutDouble(bytes, value);
    }
    PutVarint(bytes, text.fonts.size());
    for (const FontIdentity& font : text.fonts) {
        PutVarint(bytes, ZigZag(font.object));
        PutBytes(bytes, font.resourceName);
        PutBytes(bytes, font.name);
    }
    PutVarint(bytes, text.lineEnds.size());
    std::uint32_t lineEnd = 0;
    for (const std::uint32_t end : text.lineEnds) {
        // Line ends never decrease: each is stored as the step from the one before.
        PutVarint(bytes, static_cast<std::uint32_t>(end - lineEnd));
        lineEnd = end;
    }

    // The characters are gone through once, collecting the style runs and
    // the three streams into buffers kept from page to page: a page has
    // thousands of characters, and this runs for every page a first run
    // reads. The buffers only grow: clearing them costs as much as filling.
    const std::vector<PageChar>& chars = text.chars;
    const std::size_t count = chars.size();
    thread_local std::vector<std::size_t> runStarts;
    thread_local std::vector<std::uint8_t> flags;
    thread_local std::vector<float> floats;
    thread_local std::vector<char> codePoints;
    if (flags.size() < count) {
        flags.resize(count);
        floats.resize(8 * count);
        codePoints.resize(5 * count);
    }
    runStarts.clear();
    float* floatsEnd = floats.data();
    char* codePointsEnd = codePoints.data();
    DeviceQuad before{};
    KnownWidths widths;
    for (std::size_t index = 0; index < count; ++index) {
        const PageChar& ch = chars[index];
        if (index == 0 || !SameStyle(ch, chars[index - 1])) {
            runStarts.push_back(index);
        }
        std::uint8_t charFlags = FlagsFor(ch.quad, before);
        if ((charFlags & kWidth) != 0) {
            const float width = ch.quad.urx - ch.quad.ulx;
            float& known = widths.At(ch.c, Binade(ch.quad.ulx),
                                     KnownWidths::MixRun(ch.font, std::bit_cast<std::uint32_t>(ch.size)));
            if (Same(known, width)) {
                charFlags |= kKnownWidth;
            } else {
                known = width;
            }
        }
        flags[index] = charFlags;
        floatsEnd = PutQuad(floatsEnd, ch.quad, charFlags);
        before = ch.quad;
        std::uint32_t value = ch.c;
        while (value >= 0x80) {
            *codePointsEnd++ = static_cast<char>((value & 0x7F) | 0x80);
            value >>= 7;
        }
        *codePointsEnd++ = static_cast<char>(value);
    }

    PutVarint(bytes, count);
    PutVarint(bytes, runStarts.size());
    for (std::size_t run = 0; run < runStarts.size(); ++run) {
        const std::size_t end = run + 1 < runStarts.size() ? runStarts[run + 1] : count;
        const PageChar& first = chars[runStarts[run]];
        PutVarint(bytes, end - runStarts[run]);
        PutVarint(bytes, first.font);
        PutFloat(bytes, first.size);
        PutVarint(bytes, first.colour);
    }
    const auto codePointBytes = static_cast<std::size_t>(codePointsEnd - codePoints.data());
    PutVarint(bytes, codePointBytes);
    // No copy for a page without characters, whose buffers may have no storage.
    if (count > 0) {
        bytes.append(reinterpret_cast<const char*>(flags.data()), count);
        bytes.append(codePoints.data(), codePointBytes);
    }
    PutFloatPlanes(bytes, {floats.data(), floatsEnd});
}

namespace {

// The transform, fonts and line ends: everything before the characters.
bool DecodeHead(ByteReader& reader, PageText& text) {
    Transform& toUser = text.deviceToUser;
    for (double* value : {&toUser.a, &toUser.b, &toUser.c, &toUser.d, &toUser.e, &toUser.f}) {
        *value = reader.Double();
    }
    return DecodeFonts(reader, text.fonts) && DecodeLineEnds(reader, text.lineEnds);
}

// Decodes the characters that follow head, handing them to visit in order:
// first visit.Begin(count); then for each style run visit.BeginRun(run), and
// its characters in blocks of at most visit.Room() (none taken when it is
// 0), each block's to visit.Char(c, quad), followed by visit.EndBlock(). A
// template, so that the decoding of each character and what is done with it
// run as one loop, with every check on the visitor's side made once a block.
template <class Visitor>
bool DecodeChars(ByteReader& reader, const PageText& head, Visitor& visit) {
    // Every character takes at least two bytes: its flags and its code point.
    const auto charCount = static_cast<std::size_t>(reader.Varint(reader.remaining() / 2));
    if (!reader.ok()) {
        return false;
    }
    for (const std::uint32_t lineEnd : head.lineEnds) {
        if (lineEnd > charCount) {
            return false;
        }
    }
    thread_local std::vector<StyleRun> runs;
    if (!DecodeStyles(reader, charCount, head.fonts.size(), runs)) {
        return false;
    }
    const auto codePointBytes = static_cast<std::size_t>(reader.Varint(reader.remaining()));
    const std::string_view flags = reader.Take(charCount);
    CodePointStream codePoints(reader.Take(codePointBytes));
    if (!reader.ok()) {
        return false;
    }
    std::size_t floatCount = 0;
    bool valid = true;
    for (const char flag : flags) {
        const std::uint8_t floats = kFloatsFor[static_cast<std::uint8_t>(flag)];
        valid &= floats != kInvalidFlags;
        floatCount += floats;
    }
    const std::string_view floatBytes = reader.Take(reader.remaining());
    if (!valid || floatBytes.size() != floatCount * sizeof(float)) {
        return false;
    }
    visit.Begin(charCount);
    KnownWidths widths;
    QuadReader quads(UnpackFloatPlanes(floatBytes).data(), widths);
    const auto* flag = reinterpret_cast<const std::uint8_t*>(flags.data());
    for (const StyleRun& run : runs) {
        visit.BeginRun(run);
        const std::uint32_t mixed = KnownWidths::MixRun(run.font, std::bit_cast<std::uint32_t>(run.size));
        for (std::size_t left = run.length; left > 0;) {
            const std::size_t room = visit.Room();
            const std::size_t block = room == 0 ? left : std::min(left, room);
            for (const std::uint8_t* const end = flag + block; flag != end; ++flag) {
                char32_t c = 0;
                if (!codePoints.Next(c)) {
                    return false;
                }
                // Characters the visitor leaves out are decoded all the
                // same: the next ones refer to them.
                quads.Next(*flag, c, mixed, [&](const auto& quad) {
                    if (room != 0) {
                        visit.Char(c, quad);
                    }
                });
            }
            if (room != 0) {
                visit.EndBlock();
            }
            left -= block;
        }
    }
    return codePoints.AtEnd();
}

// Collects the characters into a page text.
class CharCollector {
public:
    explicit CharCollector(std::vector<PageChar>& chars) : chars_(chars) {}
    void Begin(std::size_t count) {
        // Each character is written once, whole: the buffers of a text
        // reused for page after page are neither cleared first nor grown.
        chars_.clear();
        chars_.reserve(count);
    }
    void BeginRun(const StyleRun& run) { run_ = &run; }
    static std::size_t Room() { return SIZE_MAX; }
    template <class Quad>
    void Char(char32_t c, const Quad& quad) {
        chars_.push_back({c, QuadOf(quad), run_->font, run_->size, run_->colour});
    }
    static void EndBlock() {}

private:
    std::vector<PageChar>& chars_;
    const StyleRun* run_ = nullptr;
};

// Hands the characters to a word builder, each with its font's record, a
// line at most at a time.
class WordCollector {
public:
    WordCollector(LineWordsBuilder& builder, const std::vector<const sdk::FontRecord*>& fonts)
        : builder_(builder), fonts_(fonts) {}
    void Begin(std::size_t count) { builder_.Begin(count); }
    void BeginRun(const StyleRun& run) {
        style_ = builder_.Style(fonts_[run.font], run.size);
        colour_ = run.colour;
    }
    std::size_t Room() const { return builder_.RoomOnLine(); }
    template <class Quad>
    void Char(char32_t c, const Quad& quad) {
        builder_.AddOnLine(c, quad, style_, colour_);
    }
    void EndBlock() { builder_.EndLinesEndingHere(); }

private:
    LineWordsBuilder& builder_;
    const std::vector<const sdk::FontRecord*>& fonts_;
    std::uint32_t style_ = 0;
    std::uint32_t colour_ = 0;
};

}  // namespace

bool DecodePageText(std::string_view bytes, PageText& text) {
    ByteReader reader(bytes);
    if (!DecodeHead(reader, text)) {
        return false;
    }
    CharCollector collector(text.chars);
    return DecodeChars(reader, text, collector);
}

bool DecodePageWords(std::string_view bytes, FontRegistry& fonts, WordList& list) {
    ByteReader reader(bytes);
    PageText head;
    if (!DecodeHead(reader, head)) {
        return false;
    }
    const std::vector<const sdk::FontRecord*> records = fonts.FindAll(head.fonts);
    LineWordsBuilder builder(list, head.deviceToUser, head.lineEnds);
    WordCollector collector(builder, records);
    return DecodeChars(reader, head, collector);
}

}  // namespace host
