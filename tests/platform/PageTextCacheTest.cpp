// The page-text cache: a page's text comes back from its encoding exactly
// as it went in; an entry that is damaged, cut short or another document's
// is refused; the folder keeps to its bound by dropping the entries used
// least recently; and a document hands out the same text, and raises the
// same errors, cold, warm or with a damaged entry.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "ScopedEnvironment.h"
#include "platform/host/base/Files.h"
#include "platform/host/pdf/BuiltWordLists.h"
#include "platform/host/pdf/Documents.h"
#include "platform/host/pdf/EntryBytes.h"
#include "platform/host/pdf/EntryPrefetch.h"
#include "platform/host/pdf/PageTextCache.h"
#include "platform/host/pdf/PageTextCacheEntry.h"
#include "platform/host/pdf/PageTextCodec.h"
#include "platform/host/pdf/PageTextReader.h"
#include "platform/host/pdf/PageTextSource.h"
#include "platform/sdk/HostError.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/platform/CacheOn.h"
#include "tests/platform/WholeEntry.h"

namespace platform_test {
namespace {

namespace fs = std::filesystem;
using fixtures::PdfBuilder;
using fixtures::StandardFont;
using fixtures::TempFolder;
using host::ContentKey;
using host::DeviceQuad;
using host::PageChar;
using host::PageText;
using lintel::testing::ReadBytes;
using lintel::testing::WriteBytes;

DeviceQuad Box(float left, float top, float right, float bottom) {
    return {left, top, right, top, left, bottom, right, bottom};
}

// A line of upright boxes, each starting where the one before ends.
void AddLine(PageText& text, std::u32string_view line, float top, std::uint32_t font, float size,
             std::uint32_t colour = 0) {
    float left = 10;
    for (const char32_t c : line) {
        text.chars.push_back({c, Box(left, top, left + 6.5f, top + size), font, size, colour});
        left += 6.5f;
    }
    text.lineEnds.push_back(static_cast<std::uint32_t>(text.chars.size()));
}

PageText WithFonts(int count) {
    PageText text;
    for (int font = 0; font < count; ++font) {
        text.fonts.push_back(
            {font * 7 - 3, "F" + std::to_string(font), "ABCDEF+Font-" + std::to_string(font)});
    }
    return text;
}

struct TrickyPage {
    const char* name;
    PageText text;
};

std::vector<TrickyPage> TrickyPages() {
    std::vector<TrickyPage> pages;
    pages.push_back({"empty page", PageText{}});

    PageText lineOnly = WithFonts(1);
    lineOnly.lineEnds = {0};
    pages.push_back({"a line without characters", lineOnly});

    PageText nonBmp = WithFonts(2);
    AddLine(nonBmp, U"a\U0001F600b\U00010348\U0010FFFF\uFFFD\u00E9\u4E2D", 700, 1, 11);
    nonBmp.chars.push_back({0xFFFFFFFFu, Box(1, 2, 3, 4), 0, 9});
    nonBmp.lineEnds.push_back(static_cast<std::uint32_t>(nonBmp.chars.size()));
    pages.push_back({"characters outside the Basic Multilingual Plane", nonBmp});

    PageText rotated = WithFonts(1);
    rotated.deviceToUser = {0, -1, 1, 0, -12.25, 792.5};
    rotated.chars.push_back({U'R', {100.5f, 200, 100.5f, 210, 90, 200, 90, 210}, 0, 12});
    rotated.chars.push_back({U'o', {100.5f, 210, 100.5f, 216.5f, 90, 210, 90, 216.5f}, 0, 12});
    rotated.chars.push_back({U't', {1.1f, 2.2f, 3.3f, 4.4f, 5.5f, 6.6f, 7.7f, 8.8f}, 0, 12});
    // A skewed quad, then an upright one that starts at its upper right
    // corner and shares its top left and bottom left.
    rotated.chars.push_back({U'a', {1, 10, 5, 11, 1.5f, 20, 5.5f, 21}, 0, 12});
    rotated.chars.push_back({U'b', Box(5, 10, 8, 20), 0, 12});
    rotated.lineEnds = {5};
    pages.push_back({"rotated and skewed quads", rotated});

    PageText fonts = WithFonts(300);
    for (std::uint32_t font = 0; font < 300; ++font) {
        AddLine(fonts, U"ab", 10.0f + static_cast<float>(font), font, 6.0f + static_cast<float>(font % 7) / 4,
                font * 0x010203u & 0xFFFFFFu);
    }
    pages.push_back({"many fonts, sizes and colours", fonts});

    PageText odd = WithFonts(2);
    odd.fonts[1] = {0, "", ""};
    AddLine(odd, U"xy", 5, 0, 10);
    // Repeats that look like the shortcuts but are not: the same row in one
    // coordinate only, a left edge near but not at the right edge before.
    odd.chars.push_back({U'z', Box(odd.chars.back().quad.urx + 0.001f, 5, 30, 16), 1, 10, 0xFF00FF});
    odd.chars.push_back({U'-', Box(-0.0f, 5, 0.0f, 15), 1, -0.0f});
    odd.chars.push_back({U'w', Box(0.0f, 5, 2, 15), 1, 10});
    // A right edge that its width does not add back to exactly.
    odd.chars.push_back({U'v', Box(1e8f, 5, 0.1f, 15), 1, 10});
    odd.lineEnds.push_back(static_cast<std::uint32_t>(odd.chars.size()));
    pages.push_back({"near repeats, negative zero, a font without names, far edges", odd});

    // Widths that repeat, one a step of the float off, and the same
    // character in another font, at another size, and with its left edge
    // in another power of two. Adding each width to its left is exact.
    PageText widths = WithFonts(2);
    const auto add = [&widths](char32_t c, float width, std::uint32_t font, float size, float left = 0.5f) {
        widths.chars.push_back({c, Box(left, 10, left + width, 20), font, size});
    };
    add(U'n', 0.25f, 0, 10, 0.5f);
    add(U'n', 0.5f, 0, 10, 1.5f);
    add(U'n', 0.25f, 0, 10, 0.75f);
    add(U'm', 7.25f, 0, 10);
    add(U'm', 7.25f, 0, 10);
    add(U'm', std::nextafter(7.25f, 8.0f), 0, 10);
    add(U'm', 7.25f, 1, 10);
    add(U'm', 7.25f, 0, 11);
    add(U'm', 7.25f, 0, 10);
    // A width of zero the first time: the width a slot holds before any is stored.
    add(U'z', 0.0f, 0, 10);
    widths.lineEnds.push_back(static_cast<std::uint32_t>(widths.chars.size()));
    pages.push_back({"widths that repeat, one a float step off, in two fonts and two sizes", widths});

    // More characters than the widths kept, twice over, each time with
    // another width for every third: characters push each other's widths
    // out, and a width is left out only where it is the one kept.
    PageText crowded = WithFonts(1);
    for (int pass = 0; pass < 2; ++pass) {
        for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) {
            const float width =
                static_cast<float>((c % 7) + 1) / 4 + (pass == 1 && c % 3 == 0 ? 0.125f : 0.0f);
            crowded.chars.push_back({c, Box(1.0f, 10, 1.0f + width, 20), 0, 9});
        }
    }
    crowded.lineEnds.push_back(static_cast<std::uint32_t>(crowded.chars.size()));
    pages.push_back({"more characters than the widths kept", crowded});

    // One font and size over several lines, which end inside words and
    // one of which is empty: the lines, not the style, say where words end.
    PageText oneStyle = WithFonts(1);
    AddLine(oneStyle, U"first line", 10, 0, 10);
    AddLine(oneStyle, U"runs on", 30, 0, 10);
    oneStyle.lineEnds.push_back(oneStyle.lineEnds.back());
    AddLine(oneStyle, U"and on", 50, 0, 10);
    pages.push_back({"one style over lines that end inside words", oneStyle});

    PageText words = WithFonts(2);
    AddLine(words, U"two words", 20, 0, 10);
    AddLine(words, U"\u00A0 spaced\tout\u3000 ", 40, 1, 12, 0x336699);
    words.lineEnds.insert(words.lineEnds.begin() + 1, words.lineEnds.front());
    // A character after the last line end belongs to no line.
    words.chars.push_back({U'x', Box(1, 2, 3, 4), 0, 10});
    pages.push_back({"words, white space, an empty line and a character after the last line", words});
    return pages;
}

// Bit for bit, so that -0 and 0 count as different.
void ExpectIdentical(const PageText& actual, const PageText& expected) {
    EXPECT_EQ(actual, expected);
    ASSERT_EQ(actual.chars.size(), expected.chars.size());
    for (std::size_t index = 0; index < actual.chars.size(); ++index) {
        EXPECT_EQ(std::memcmp(&actual.chars[index].quad, &expected.chars[index].quad, sizeof(DeviceQuad)), 0)
            << "character " << index;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.chars[index].size),
                  std::bit_cast<std::uint32_t>(expected.chars[index].size))
            << "character " << index;
    }
}

// Pages of text in several fonts, sizes and page rotations, one of them
// with text turned by 30 degrees, whose quads are not upright.
PdfBuilder TextPages(int pageCount, const std::string& word = "quick") {
    PdfBuilder builder;
    for (int page = 0; page < pageCount; ++page) {
        fixtures::PageBuilder& builderPage = builder.AddPage({.rotation = page % 4 * 90});
        for (int line = 0; line < 12; ++line) {
            builderPage.AddText({.x = 40,
                                 .y = 700.0 - line * 40,
                                 .font = line % 2 == 0 ? StandardFont::Helvetica : StandardFont::TimesBold,
                                 .size = 8.0 + line % 3,
                                 .text = "page " + std::to_string(page) + " line " + std::to_string(line) +
                                         " " + word + " brown fox 3.14"});
        }
        builderPage.AddRawContent("BT /F1 10 Tf 0.866 0.5 -0.5 0.866 200 100 Tm (turned text) Tj ET");
    }
    return builder;
}

std::vector<PageText> ReadAll(const fs::path& path, int pageCount) {
    host::PageTextReader reader(host::OpenPdf(path.string()));
    std::vector<PageText> texts(static_cast<std::size_t>(pageCount));
    for (int page = 0; page < pageCount; ++page) {
        reader.Read(page, nullptr, texts[static_cast<std::size_t>(page)]);
    }
    return texts;
}

TEST(PageTextCodecTest, TrickyPagesComeBackUnchanged) {
    for (const TrickyPage& page : TrickyPages()) {
        SCOPED_TRACE(page.name);
        std::string bytes;
        host::EncodePageText(page.text, bytes);
        // Buffers that held a larger page before are reused, not appended to.
        PageText decoded = TrickyPages()[4].text;
        ASSERT_TRUE(host::DecodePageText(bytes, decoded));
        ExpectIdentical(decoded, page.text);
    }
}

TEST(PageTextCodecTest, PagesReadFromADocumentComeBackUnchanged) {
    TempFolder folder;
    const fs::path path = folder.Write("pages.pdf", TextPages(4));
    for (const PageText& text : ReadAll(path, 4)) {
        ASSERT_FALSE(text.chars.empty());
        std::string bytes;
        host::EncodePageText(text, bytes);
        PageText decoded;
        ASSERT_TRUE(host::DecodePageText(bytes, decoded));
        ExpectIdentical(decoded, text);
    }
}

// The same words, slot by slot, bit for bit.
void ExpectSameWords(const host::WordList& actual, const host::WordList& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::int32_t index = 0; index < actual.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "word " << index);
        const sdk::WordRecord& a = *actual.at(index);
        const sdk::WordRecord& e = *expected.at(index);
        EXPECT_EQ(actual.Text(a), expected.Text(e));
        EXPECT_EQ(a.attributes, e.attributes);
        EXPECT_EQ(a.charCount, e.charCount);
        ASSERT_EQ(a.slotCount, e.slotCount);
        for (std::int32_t slot = 0; slot < a.slotCount; ++slot) {
            EXPECT_EQ(actual.CharSpan(a, slot), expected.CharSpan(e, slot)) << slot;
            const std::optional<host::UserQuad> aq = actual.CharQuad(a, slot);
            const std::optional<host::UserQuad> eq = expected.CharQuad(e, slot);
            ASSERT_EQ(aq.has_value(), eq.has_value()) << slot;
            if (aq) {
                EXPECT_EQ(std::memcmp(&*aq, &*eq, sizeof(host::UserQuad)), 0) << slot;
            }
            EXPECT_EQ(actual.StyleAt(a, slot)->font, expected.StyleAt(e, slot)->font) << slot;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.StyleAt(a, slot)->size),
                      std::bit_cast<std::uint32_t>(expected.StyleAt(e, slot)->size))
                << slot;
            EXPECT_EQ(actual.ColourAt(a, slot), expected.ColourAt(e, slot)) << slot;
        }
    }
}

TEST(PageTextCodecTest, WordsDecodedFromTheBytesAreThoseBuiltFromTheText) {
    TempFolder folder;
    std::vector<TrickyPage> pages = TrickyPages();
    for (PageText& text : ReadAll(folder.Write("pages.pdf", TextPages(2)), 2)) {
        pages.push_back({"a page read from a document", std::move(text)});
    }
    for (const TrickyPage& page : pages) {
        SCOPED_TRACE(page.name);
        std::string bytes;
        host::EncodePageText(page.text, bytes);
        host::FontRegistry fonts;
        host::WordList built;
        host::BuildWords(page.text, fonts, built);
        // A list that held a larger page before is reused, not appended to.
        host::WordList decoded;
        host::BuildWords(TrickyPages()[4].text, fonts, decoded);
        ASSERT_TRUE(host::DecodePageWords(bytes, fonts, decoded));
        ExpectSameWords(decoded, built);
    }
}

TEST(PageTextCodecTest, BytesCutShortOrRunningOnAreRefused) {
    for (const TrickyPage& page : TrickyPages()) {
        SCOPED_TRACE(page.name);
        std::string bytes;
        host::EncodePageText(page.text, bytes);
        PageText decoded;
        host::FontRegistry fonts;
        host::WordList words;
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            EXPECT_FALSE(host::DecodePageText(std::string_view(bytes).substr(0, size), decoded)) << size;
            EXPECT_FALSE(host::DecodePageWords(std::string_view(bytes).substr(0, size), fonts, words))
                << size;
        }
        EXPECT_FALSE(host::DecodePageText(bytes + '\0', decoded));
        EXPECT_FALSE(host::DecodePageWords(bytes + '\0', fonts, words));
    }
}

ContentKey SomeKey(std::uint8_t seed, std::uint64_t size = 1234) {
    ContentKey key;
    for (std::size_t index = 0; index < key.hash.size(); ++index) {
        key.hash[index] = static_cast<std::uint8_t>(seed + index * 17);
    }
    key.size = size;
    return key;
}

// The entry's header, before its index.
constexpr std::size_t kEntryHeaderSize = 88;

// Pages 0, 2 and 5 of a document of eight pages, from the tricky ones.
std::string SomeEntry(const ContentKey& key) {
    const std::vector<TrickyPage> pages = TrickyPages();
    host::EntryWriter writer;
    writer.Add(5, pages[2].text);
    writer.Add(0, pages[4].text);
    writer.Add(2, pages[3].text);
    return writer.Finish(key, 8);
}

TEST(CacheEntryTest, AnEntryHoldsThePagesWrittenToIt) {
    const ContentKey key = SomeKey(1);
    std::optional<host::CachedPages> pages = host::CachedPages::Read(SomeEntry(key), key, 8);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(pages->Pages(), (std::vector<std::int32_t>{0, 2, 5}));
    const std::vector<TrickyPage> tricky = TrickyPages();
    for (const auto& [page, expected] : {std::pair{0, 4}, {2, 3}, {5, 2}}) {
        PageText text;
        ASSERT_TRUE(pages->Fill(page, text)) << page;
        ExpectIdentical(text, tricky[static_cast<std::size_t>(expected)].text);
    }
    PageText text;
    EXPECT_FALSE(pages->Fill(1, text));
    EXPECT_FALSE(pages->Holds(7));
}

TEST(CacheEntryTest, DamagedOrForeignEntriesAreRefused) {
    const ContentKey key = SomeKey(1);
    const std::string entry = SomeEntry(key);
    const auto flipped = [&](std::size_t at) {
        std::string bytes = entry;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
        ContentKey key;
        std::int32_t documentPages;
    } cases[] = {
        {"a byte flipped in the index", flipped(kEntryHeaderSize + 3), key, 8},
        {"a byte flipped in the header's version", flipped(9), key, 8},
        {"another format", "NotOurs!" + entry.substr(8), key, 8},
        {"cut short", entry.substr(0, entry.size() - 7), key, 8},
        {"cut inside the header", entry.substr(0, 40), key, 8},
        {"running on", entry + "x", key, 8},
        {"empty", "", key, 8},
        {"another document's content", entry, SomeKey(2), 8},
        {"the same content hash with another size", entry, SomeKey(1, 1235), 8},
        {"a document with another page count", entry, key, 9},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_FALSE(host::CachedPages::Read(test.bytes, test.key, test.documentPages).has_value());
    }
}

TEST(CacheEntryTest, ADamagedFrameRefusesItsPagesWhenTheyAreAskedFor) {
    const ContentKey key = SomeKey(1);
    std::string entry = SomeEntry(key);
    entry[entry.size() - 5] = static_cast<char>(entry[entry.size() - 5] ^ 0x5A);
    std::optional<host::CachedPages> pages = host::CachedPages::Read(entry, key, 8);
    ASSERT_TRUE(pages.has_value()) << "frames are checked when they are first used";
    EXPECT_EQ(pages->Pages(), (std::vector<std::int32_t>{0, 2, 5}));
    PageText text;
    EXPECT_FALSE(pages->Fill(2, text));
    EXPECT_FALSE(pages->Holds(2));
    EXPECT_TRUE(pages->Encoded(0).empty());
    EXPECT_EQ(pages->Pages(), std::vector<std::int32_t>{}) << "the three pages share the damaged frame";
}

// Pages of text enough that an entry keeps them in several frames.
std::vector<PageText> LongPages(int count) {
    std::vector<PageText> pages;
    for (int page = 0; page < count; ++page) {
        PageText text = WithFonts(1);
        for (int line = 0; line < 100; ++line) {
            std::u32string words;
            for (int word = 0; word < 12; ++word) {
                words += U"w" + std::u32string(1, static_cast<char32_t>(U'a' + (page + line + word) % 26)) +
                         U"xyz ";
            }
            AddLine(text, words, 10.0f + static_cast<float>(line) * 1.37f, 0, 9.5f);
        }
        pages.push_back(std::move(text));
    }
    return pages;
}

// An entry of the pages, written in order, for a document of as many pages.
std::string EntryInOrder(const std::vector<PageText>& pages, const ContentKey& key) {
    host::EntryWriter writer;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        writer.Add(static_cast<std::int32_t>(page), pages[page]);
    }
    return writer.Finish(key, static_cast<std::int32_t>(pages.size()));
}

// Fills every page of the entry in order, expecting each page filled to
// be the one written; the pages refused.
std::vector<std::int32_t> FillEachPage(const host::CachedPages& pages, const std::vector<PageText>& written,
                                       const std::string& context) {
    std::vector<std::int32_t> refused;
    for (std::int32_t page = 0; page < static_cast<std::int32_t>(written.size()); ++page) {
        PageText text;
        if (pages.Fill(page, text)) {
            EXPECT_EQ(text, written[static_cast<std::size_t>(page)]) << context << " page " << page;
        } else {
            refused.push_back(page);
        }
    }
    return refused;
}

TEST(CacheEntryTest, DamageInOneFrameRefusesOnlyThatFramesPages) {
    constexpr int kPages = 40;
    const std::vector<PageText> longPages = LongPages(kPages);
    const ContentKey key = SomeKey(4);
    host::EntryWriter writer;
    for (int page = kPages - 1; page >= 0; --page) {
        writer.Add(page, longPages[static_cast<std::size_t>(page)]);
    }
    std::string entry = writer.Finish(key, kPages);
    // The last frame ends the file.
    entry[entry.size() - 3] = static_cast<char>(entry[entry.size() - 3] ^ 0x21);
    std::optional<host::CachedPages> pages = host::CachedPages::Read(entry, key, kPages);
    ASSERT_TRUE(pages.has_value());

    const std::vector<std::int32_t> refused = FillEachPage(*pages, longPages, "");
    for (const std::int32_t page : refused) {
        EXPECT_FALSE(pages->Holds(page)) << page;
    }
    EXPECT_GT(refused.size(), 1u) << "the damaged frame held several pages";
    EXPECT_LT(refused.size(), static_cast<std::size_t>(kPages) / 2) << "the other frames are sound";
}

TEST(CacheEntryTest, PreparingTheFrameAfterAPageReadsThatFrameOnly) {
    // Pages written in order: the last frame, which ends the file and is
    // damaged, holds the last pages. Reading a frame is what finds it damaged
    // and refuses its pages, so the page whose preparing refuses them says
    // which frame was read: the one after that page's own.
    constexpr int kPages = 40;
    const std::vector<PageText> longPages = LongPages(kPages);
    const ContentKey key = SomeKey(5);
    std::string entry = EntryInOrder(longPages, key);
    entry[entry.size() - 3] = static_cast<char>(entry[entry.size() - 3] ^ 0x21);
    std::optional<host::CachedPages> pages = host::CachedPages::Read(entry, key, kPages);
    ASSERT_TRUE(pages.has_value());

    std::int32_t preparing = -1;
    for (std::int32_t page = 0; page < kPages && preparing < 0; ++page) {
        pages->PrepareFrameAfter(page);
        if (!pages->Holds(kPages - 1)) {
            preparing = page;
        }
    }
    ASSERT_GT(preparing, 0) << "the first frame's pages prepare a sound frame";
    std::int32_t firstRefused = preparing;
    while (firstRefused < kPages && pages->Holds(firstRefused)) {
        ++firstRefused;
    }
    EXPECT_GT(firstRefused, preparing + 1)
        << "the page's own frame, which holds the pages after it, was not read";
    for (std::int32_t page = firstRefused; page < kPages; ++page) {
        EXPECT_FALSE(pages->Holds(page)) << page;
    }
    for (std::int32_t page = 0; page < firstRefused; ++page) {
        PageText text;
        ASSERT_TRUE(pages->Fill(page, text)) << page;
        EXPECT_EQ(text, longPages[static_cast<std::size_t>(page)]) << page;
    }
    // After the last page, and for a page not held, there is nothing to prepare.
    pages->PrepareFrameAfter(kPages - 1);
    pages->PrepareFrameAfter(kPages + 5);
}

// A run reads each page once: a frame lets its content go once each of its
// pages has been filled, so that an entry's content is not all held at once.
// A page asked for again has its frame decompressed again.
TEST(CacheEntryTest, AFrameLetsItsContentGoOnceEachOfItsPagesWasFilled) {
    constexpr int kPages = 40;
    const std::vector<PageText> longPages = LongPages(kPages);
    const ContentKey key = SomeKey(6);
    std::optional<host::CachedPages> pages =
        host::CachedPages::Read(EntryInOrder(longPages, key), key, kPages);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(pages->ContentHeld(), 0u);
    const std::size_t pageBytes = pages->Encoded(0).size();

    std::size_t mostHeld = 0;
    for (std::int32_t page = 0; page < kPages; ++page) {
        PageText text;
        ASSERT_TRUE(pages->Fill(page, text)) << page;
        if (page == 0) {
            // Counted once: counted twice, it would have the first frame let
            // its content go before its last page, and that page take it
            // back for good.
            ASSERT_TRUE(pages->Fill(page, text));
        }
        EXPECT_EQ(text, longPages[static_cast<std::size_t>(page)]) << page;
        mostHeld = std::max(mostHeld, pages->ContentHeld());
    }
    EXPECT_GT(mostHeld, 0u);
    EXPECT_LT(mostHeld, pageBytes * kPages / 2) << "no more than a frame or so at a time";
    EXPECT_EQ(pages->ContentHeld(), 0u);

    PageText again;
    ASSERT_TRUE(pages->Fill(3, again));
    EXPECT_EQ(again, longPages[3]);
    EXPECT_GT(pages->ContentHeld(), 0u);
}

// Whatever byte is damaged, the entry is refused or, where the damage
// changes nothing that is read, gives the very same text.
TEST(CacheEntryTest, NoDamagedByteChangesTheText) {
    const ContentKey key = SomeKey(3);
    const std::string entry = SomeEntry(key);
    const std::vector<TrickyPage> tricky = TrickyPages();
    for (std::size_t at = 0; at < entry.size(); ++at) {
        std::string bytes = entry;
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << (at % 8)));
        std::optional<host::CachedPages> pages = host::CachedPages::Read(bytes, key, 8);
        if (!pages) {
            continue;
        }
        for (const auto& [page, expected] : {std::pair{0, 4}, {2, 3}, {5, 2}}) {
            PageText text;
            if (pages->Fill(page, text)) {
                EXPECT_EQ(text, tricky[static_cast<std::size_t>(expected)].text) << "byte " << at;
            }
        }
    }
}

TEST(CacheEntryTest, TheKeyIsTheContentNotTheName) {
    TempFolder folder;
    WriteBytes(folder.path() / "a.pdf", "same bytes");
    WriteBytes(folder.path() / "b.pdf", "same bytes");
    WriteBytes(folder.path() / "c.pdf", "same bytez");
    const ContentKey a = host::KeyOfFile((folder.path() / "a.pdf").string());
    EXPECT_EQ(a.size, 10u);
    EXPECT_EQ(a, host::KeyOfFile((folder.path() / "b.pdf").string()));
    EXPECT_NE(a, host::KeyOfFile((folder.path() / "c.pdf").string()));
    EXPECT_NE(host::EntryFileName(a),
              host::EntryFileName(host::KeyOfFile((folder.path() / "c.pdf").string())));
    EXPECT_THROW(host::KeyOfFile((folder.path() / "missing.pdf").string()), sdk::HostError);

    // A key that may be given up is the same key, unless it is.
    std::stop_source stop;
    EXPECT_EQ(host::KeyOfFile((folder.path() / "a.pdf").string(), stop.get_token()), a);
    stop.request_stop();
    EXPECT_FALSE(host::KeyOfFile((folder.path() / "a.pdf").string(), stop.get_token()).has_value());
}

// An entry's bytes from memory and from its file, for the same sections:
// whatever lies outside the entry, whichever way it overflows, is nothing.
TEST(EntryBytesTest, SectionsAreTheSameFromMemoryAndFromTheFile) {
    TempFolder folder;
    const std::string bytes = "0123456789";
    WriteBytes(folder.path() / "entry", bytes);
    const struct {
        std::uint64_t offset;
        std::size_t size;
        std::optional<std::string> expected;
    } kCases[] = {
        {0, 10, "0123456789"},       {3, 4, "3456"},        {10, 0, ""},
        {9, 2, std::nullopt},        {11, 0, std::nullopt}, {UINT64_MAX, 2, std::nullopt},
        {2, SIZE_MAX, std::nullopt},
    };
    for (const auto& test : kCases) {
        host::FileDescriptor file(::open((folder.path() / "entry").c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(file.is_open());
        const host::EntryBytes fromFile(std::move(file), bytes.size());
        const host::EntryBytes fromMemory(bytes);
        for (const host::EntryBytes* entry : {&fromFile, &fromMemory}) {
            std::string buffer;
            const std::optional<std::string_view> section = entry->Section(test.offset, test.size, buffer);
            EXPECT_EQ(section ? std::optional<std::string>(*section) : std::nullopt, test.expected)
                << test.offset << "+" << test.size
                << (entry == &fromFile ? " from the file" : " from memory");
        }
    }
}

// An entry is read from the file opened when it was loaded, as its frames
// are asked for: what happens to the path meanwhile changes nothing, and a
// file cut short in place refuses only the pages past the cut.
TEST(CacheEntryTest, AnEntryIsReadFromTheFileItWasLoadedFrom) {
    constexpr int kPages = 40;
    const std::vector<PageText> longPages = LongPages(kPages);
    const ContentKey key = SomeKey(5);
    const struct {
        const char* name;
        void (*change)(const fs::path& entry);
        bool lastPageRefused;
    } kCases[] = {
        {"replaced by another entry",
         [](const fs::path& entry) {
             const fs::path other = entry.string() + ".new";
             WriteBytes(other, std::string(3000, 'x'));
             fs::rename(other, entry);
         },
         false},
        {"removed", [](const fs::path& entry) { fs::remove(entry); }, false},
        {"cut short in place",
         [](const fs::path& entry) { fs::resize_file(entry, fs::file_size(entry) - 3); }, true},
    };
    for (const auto& test : kCases) {
        TempFolder folder;
        const host::PageTextCache cache((folder.path() / "cache").string(), 1'000'000'000);
        cache.Store(key, EntryInOrder(longPages, key));
        std::optional<host::EntryBytes> loaded = cache.Load(key);
        ASSERT_TRUE(loaded.has_value()) << test.name;
        std::optional<host::CachedPages> pages = host::CachedPages::Read(std::move(*loaded), key, kPages);
        ASSERT_TRUE(pages.has_value()) << test.name;

        test.change(folder.path() / "cache" / host::EntryFileName(key));
        const std::vector<std::int32_t> refused = FillEachPage(*pages, longPages, test.name);
        if (test.lastPageRefused) {
            EXPECT_FALSE(refused.empty()) << test.name;
            EXPECT_EQ(refused.back(), kPages - 1) << test.name;
            EXPECT_LT(refused.size(), static_cast<std::size_t>(kPages) / 2) << test.name;
        } else {
            EXPECT_TRUE(refused.empty()) << test.name;
        }
    }
}

void SetUsed(const fs::path& path, std::chrono::hours ago) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - ago);
}

TEST(PageTextCacheStoreTest, TheLeastRecentlyUsedEntriesGoWhenOverTheBound) {
    TempFolder folder;
    const std::string cacheFolder = (folder.path() / "cache").string();
    const std::string entry(1000, 'e');
    const host::PageTextCache unbounded(cacheFolder, 1'000'000);
    const ContentKey a = SomeKey(10), b = SomeKey(20), c = SomeKey(30), d = SomeKey(40);
    for (const ContentKey& key : {a, b, c}) {
        unbounded.Store(key, entry);
    }
    const auto path = [&](const ContentKey& key) { return fs::path(cacheFolder) / host::EntryFileName(key); };
    SetUsed(path(a), std::chrono::hours(3));
    SetUsed(path(b), std::chrono::hours(2));
    SetUsed(path(c), std::chrono::hours(1));
    // Using the oldest makes it the newest.
    ASSERT_EQ(WholeEntry(unbounded.Load(a)), entry);

    // Room for three entries: the fourth pushes out the one used longest ago.
    const host::PageTextCache bounded(cacheFolder, 3500);
    bounded.Store(d, entry);
    EXPECT_TRUE(fs::exists(path(a)));
    EXPECT_FALSE(fs::exists(path(b)));
    EXPECT_TRUE(fs::exists(path(c)));
    EXPECT_TRUE(fs::exists(path(d)));
    EXPECT_FALSE(bounded.Load(b).has_value());

    // Room for one: only the entry just written stays.
    const host::PageTextCache tight(cacheFolder, 1000);
    tight.Store(b, entry);
    EXPECT_EQ(lintel::testing::FileNames(cacheFolder), std::set<std::string>{host::EntryFileName(b)});
}

TEST(PageTextCacheStoreTest, EvictionLeavesOtherFilesAndWritersAtWork) {
    TempFolder folder;
    const fs::path cacheFolder = folder.path() / "cache";
    const host::PageTextCache cache(cacheFolder.string(), 10);
    fs::create_directories(cacheFolder);
    WriteBytes(cacheFolder / "notes.txt", std::string(500, 'n'));
    WriteBytes(cacheFolder / ".x.ltxt.77.0.tmp", "being written");
    WriteBytes(cacheFolder / ".y.ltxt.78.0.tmp", "left by a writer that died");
    SetUsed(cacheFolder / ".y.ltxt.78.0.tmp", std::chrono::hours(5));
    cache.Store(SomeKey(1), "entry");
    EXPECT_EQ(lintel::testing::FileNames(cacheFolder),
              (std::set<std::string>{"notes.txt", ".x.ltxt.77.0.tmp", host::EntryFileName(SomeKey(1))}));
    EXPECT_EQ(WholeEntry(cache.Load(SomeKey(1))), "entry");
}

TEST(PageTextCacheStoreTest, TheCacheFolderFollowsTheEnvironment) {
    host::testing::ScopedEnvironment environment;
    const struct {
        const char* cache;
        const char* home;
        std::optional<std::string> folder;
    } cases[] = {
        {"/x/cache", "/home/u", "/x/cache/lintel"},
        {nullptr, "/home/u", "/home/u/.cache/lintel"},
        {"relative/cache", "/home/u", "/home/u/.cache/lintel"},
        {nullptr, nullptr, std::nullopt},
    };
    const auto given = [](const char* value) {
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    for (const auto& test : cases) {
        environment.Set("XDG_CACHE_HOME", given(test.cache));
        environment.Set("HOME", given(test.home));
        EXPECT_EQ(host::DefaultPageTextCacheFolder(), test.folder) << (test.cache ? test.cache : "(none)");
    }
}

// A page's text, or the code of the error reading it raised.
using PageOutcome = std::variant<PageText, int>;

// Takes the pages from the document's text source, then closes it.
std::vector<PageOutcome> TakePages(const fs::path& path, const std::vector<std::int32_t>& pages) {
    host::PdfDocument document(path.string());
    const std::shared_ptr<host::PageTextSource> source = document.textSource();
    std::vector<PageOutcome> outcomes;
    for (const std::int32_t page : pages) {
        try {
            outcomes.emplace_back(source->Take(page));
        } catch (const sdk::HostError& error) {
            outcomes.emplace_back(error.code());
        }
    }
    return outcomes;
}

std::vector<std::int32_t> Range(std::int32_t count) {
    std::vector<std::int32_t> pages;
    for (std::int32_t page = 0; page < count; ++page) {
        pages.push_back(page);
    }
    return pages;
}

// The pages the document's entry in folder holds; nothing when it has no
// sound entry.
// The document's entry in folder, when it is sound.
std::optional<host::CachedPages> ReadEntry(const fs::path& folder, const fs::path& document,
                                           std::int32_t pageCount) {
    const ContentKey key = host::KeyOfFile(document.string());
    return host::CachedPages::Read(ReadBytes(folder / host::EntryFileName(key)), key, pageCount);
}

std::optional<std::vector<std::int32_t>> EntryPages(const fs::path& folder, const fs::path& document,
                                                    std::int32_t pageCount) {
    const std::optional<host::CachedPages> pages = ReadEntry(folder, document, pageCount);
    return pages ? std::optional(pages->Pages()) : std::nullopt;
}

TEST(DocumentTextCacheTest, TextIsTheSameColdWarmAndWithoutTheCache) {
    constexpr std::int32_t kPages = 6;
    TempFolder folder;
    const fs::path path = folder.Write("doc.pdf", TextPages(kPages));
    std::vector<PageOutcome> uncached;
    {
        host::testing::ScopedEnvironment environment;
        environment.Set("XDG_CACHE_HOME", (folder.path() / "xdg").string());
        uncached = TakePages(path, Range(kPages));
        EXPECT_FALSE(fs::exists(folder.path() / "xdg")) << "the cache is off unless turned on";
    }

    const CacheOn cache(folder.path() / "cache");
    const std::vector<PageOutcome> cold = TakePages(path, Range(kPages));
    EXPECT_EQ(EntryPages(folder.path() / "cache", path, kPages), Range(kPages));
    const fs::path entry = folder.path() / "cache" / host::EntryFileName(host::KeyOfFile(path.string()));
    const std::string written = ReadBytes(entry);
    const std::vector<PageOutcome> warm = TakePages(path, {5, 0, 3, 3, 1, 2, 4});
    const std::vector<PageOutcome> warmInOrder = TakePages(path, Range(kPages));

    EXPECT_EQ(cold, uncached);
    EXPECT_EQ(warmInOrder, uncached);
    const std::vector<std::size_t> order{5, 0, 3, 3, 1, 2, 4};
    for (std::size_t index = 0; index < order.size(); ++index) {
        EXPECT_EQ(warm[index], uncached[order[index]]) << "request " << index;
    }
    EXPECT_EQ(ReadBytes(entry), written) << "a run that read nothing new leaves the entry as it was";
}

// The words of each page asked for, in a line each: their texts and attributes.
std::vector<std::u16string> TakeWords(const fs::path& path, const std::vector<std::int32_t>& pages) {
    host::PdfDocument document(path.string());
    const std::shared_ptr<host::PageTextSource> source = document.textSource();
    std::vector<std::u16string> lines;
    for (const std::int32_t page : pages) {
        std::unique_ptr<host::WordList> words = source->TakeWords(page);
        std::u16string line;
        for (std::int32_t index = 0; index < words->size(); ++index) {
            const sdk::WordRecord& word = *words->at(index);
            line += words->Text(word);
            line += static_cast<char16_t>(u'0' + word.attributes);
        }
        lines.push_back(line);
        source->RecycleWordList(std::move(words));
    }
    return lines;
}

TEST(DocumentTextCacheTest, WordsAreTheSameColdWarmAndWithoutTheCache) {
    constexpr std::int32_t kPages = 14;
    TempFolder folder;
    const fs::path path = folder.Write("doc.pdf", TextPages(kPages));
    const std::vector<std::u16string> uncached = TakeWords(path, Range(kPages));
    ASSERT_FALSE(uncached.front().empty());

    const CacheOn cache(folder.path() / "cache");
    EXPECT_EQ(TakeWords(path, Range(kPages)), uncached);
    EXPECT_EQ(TakeWords(path, Range(kPages)), uncached);
    // Backwards and with a jump: pages built ahead are passed over and the
    // words of earlier pages must come again.
    const std::vector<std::int32_t> order{13, 0, 12, 1, 1, 7, 2};
    const std::vector<std::u16string> warm = TakeWords(path, order);
    for (std::size_t index = 0; index < order.size(); ++index) {
        EXPECT_EQ(warm[index], uncached[static_cast<std::size_t>(order[index])]) << "request " << index;
    }
}

TEST(DocumentTextCacheTest, TheEntryIsWhatIsHandedOut) {
    TempFolder folder;
    const fs::path path = folder.Write("doc.pdf", TextPages(2, "quick"));
    const fs::path other = folder.Write("other.pdf", TextPages(2, "slow"));
    const std::vector<PageOutcome> otherText = TakePages(other, Range(2));
    ASSERT_NE(TakePages(path, Range(2)), otherText);

    // An entry for doc.pdf that holds other.pdf's text, as no sound run
    // would write it: what the document hands out comes from the entry.
    const CacheOn cache(folder.path() / "cache");
    host::EntryWriter writer;
    writer.Add(1, std::get<PageText>(otherText[1]));
    const ContentKey key = host::KeyOfFile(path.string());
    host::PageTextCache((folder.path() / "cache").string(), host::kDefaultPageTextCacheLimit)
        .Store(key, writer.Finish(key, 2));
    EXPECT_EQ(TakePages(path, {1})[0], otherText[1]);
}

TEST(DocumentTextCacheTest, ThePageCountIsTheDocumentsWhateverTheEntrySays) {
    TempFolder folder;
    const fs::path path = folder.Write("doc.pdf", TextPages(2, "quick"));
    const fs::path other = folder.Write("other.pdf", TextPages(2, "slow"));
    const std::vector<PageOutcome> ownText = TakePages(path, Range(2));
    const std::vector<PageOutcome> otherText = TakePages(other, Range(2));
    ASSERT_NE(ownText, otherText);

    // Entries for doc.pdf holding other.pdf's text: only one written for
    // the document's own page count is used, and none changes the count.
    const CacheOn cache(folder.path() / "cache");
    const ContentKey key = host::KeyOfFile(path.string());
    const struct {
        std::int32_t entryPages;
        const std::vector<PageOutcome>& handedOut;
    } cases[] = {{1, ownText}, {2, otherText}, {3, ownText}, {1000000, ownText}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.entryPages);
        host::EntryWriter writer;
        writer.Add(0, std::get<PageText>(otherText[0]));
        writer.Add(1, std::get<PageText>(otherText[1]));
        host::PageTextCache((folder.path() / "cache").string(), host::kDefaultPageTextCacheLimit)
            .Store(key, writer.Finish(key, test.entryPages));
        EXPECT_EQ(host::PdfDocument(path.string()).pageCount(), 2);
        {
            // Opened after another, the document has its entry and the count
            // its page tree claims looked up ahead.
            const host::ExpectedDocuments expected({other.string(), path.string()});
            { const host::PdfDocument before(other.string()); }
            EXPECT_EQ(host::PdfDocument(path.string()).pageCount(), 2) << "looked up ahead";
        }
        EXPECT_EQ(TakePages(path, Range(2)), test.handedOut);
    }
}

TEST(DocumentTextCacheTest, LookingAheadReadsTheEntryWithItsFirstFrameAndThePageCountTheFileClaims) {
    TempFolder folder;
    const std::string first = folder.Write("first.pdf", TextPages(1)).string();
    const std::string path = folder.Write("doc.pdf", TextPages(3)).string();
    const host::PageTextCache store((folder.path() / "cache").string(), host::kDefaultPageTextCacheLimit);
    host::EntryPrefetch prefetch;
    for (const bool entryStored : {false, true}) {
        SCOPED_TRACE(entryStored);
        if (entryStored) {
            const ContentKey key = host::KeyOfFile(path);
            store.Store(key, SomeEntry(key));
        }
        prefetch.Expect({first, path});
        (void)prefetch.TakeAndLookAhead(first, store);
        const std::optional<host::FoundEntry> found = prefetch.TakeAndLookAhead(path, store);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->claimedPages, entryStored ? std::optional<std::int64_t>(3) : std::nullopt);
        ASSERT_EQ(found->pages.has_value(), entryStored);
        if (entryStored) {
            EXPECT_EQ(found->pages->Pages(), (std::vector<std::int32_t>{0, 2, 5}));
            EXPECT_GT(found->pages->ContentHeld(), 0U) << "the first frame is ready";
        }
    }
}

TEST(DocumentTextCacheTest, PagesThatFailAreReadAgainAndFailAgain) {
    constexpr std::int32_t kRealPages = 3;
    constexpr std::int32_t kClaimedPages = 5;
    TempFolder folder;
    const fs::path path = folder.path() / "claims-more.pdf";
    {
        // A page tree that names two page objects the file does not hold.
        PdfBuilder builder = TextPages(kRealPages);
        const fs::path source = folder.Write("source.pdf", builder);
        fz_context* ctx = host::Mupdf();
        const host::MupdfPtr<pdf_document> document = host::OpenPdf(source.string());
        host::Guarded([&]() noexcept {
            pdf_obj* pages = pdf_dict_getp(ctx, pdf_trailer(ctx, document.get()), "Root/Pages");
            pdf_obj* kids = pdf_dict_get(ctx, pages, PDF_NAME(Kids));
            for (int missing = 0; missing < kClaimedPages - kRealPages; ++missing) {
                pdf_array_push_drop(ctx, kids, pdf_new_indirect(ctx, document.get(), 9000 + missing, 0));
            }
            pdf_dict_put_int(ctx, pages, PDF_NAME(Count), kClaimedPages);
            pdf_save_document(ctx, document.get(), path.c_str(), nullptr);
        });
    }
    const std::vector<PageOutcome> uncached = TakePages(path, Range(kClaimedPages));
    ASSERT_EQ(uncached.size(), static_cast<std::size_t>(kClaimedPages));
    for (std::int32_t page = 0; page < kClaimedPages; ++page) {
        EXPECT_EQ(std::holds_alternative<int>(uncached[static_cast<std::size_t>(page)]), page >= kRealPages)
            << page;
    }

    const CacheOn cache(folder.path() / "cache");
    EXPECT_EQ(TakePages(path, Range(kClaimedPages)), uncached);
    EXPECT_EQ(EntryPages(folder.path() / "cache", path, kClaimedPages), Range(kRealPages));
    EXPECT_EQ(TakePages(path, Range(kClaimedPages)), uncached);
    EXPECT_EQ(EntryPages(folder.path() / "cache", path, kClaimedPages), Range(kRealPages));
}

TEST(DocumentTextCacheTest, APartlyReadDocumentKeepsThePagesItRead) {
    constexpr std::int32_t kPages = 6;
    TempFolder folder;
    const fs::path path = folder.Write("doc.pdf", TextPages(kPages));
    const std::vector<PageOutcome> uncached = TakePages(path, Range(kPages));

    const CacheOn cache(folder.path() / "cache");
    EXPECT_EQ(TakePages(path, {4, 1}), (std::vector<PageOutcome>{uncached[4], uncached[1]}));
    // The read-ahead worker may have read a page or two beyond those asked for.
    const std::optional<std::vector<std::int32_t>> kept = EntryPages(folder.path() / "cache", path, kPages);
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(std::ranges::includes(*kept, std::vector<std::int32_t>{1, 4}));
    EXPECT_LT(kept->size(), static_cast<std::size_t>(kPages));
    EXPECT_EQ(TakePages(path, Range(kPages)), uncached);
    EXPECT_EQ(EntryPages(folder.path() / "cache", path, kPages), Range(kPages));
    EXPECT_EQ(TakePages(path, Range(kPages)), uncached);
}

// Pages long enough that the read-ahead worker is mostly in the middle of
// one when the document closes.
PdfBuilder HeavyPages(int pageCount) {
    PdfBuilder builder;
    for (int page = 0; page < pageCount; ++page) {
        fixtures::PageBuilder& builderPage = builder.AddPage();
        for (int line = 0; line < 400; ++line) {
            builderPage.AddText({.x = 40,
                                 .y = 760.0 - line * 1.75,
                                 .font = line % 2 == 0 ? StandardFont::Helvetica : StandardFont::TimesBold,
                                 .size = 4,
                                 .text = "page " + std::to_string(page) + " line " + std::to_string(line) +
                                         " the quick brown fox jumps over the lazy dog"});
        }
    }
    return builder;
}

TEST(DocumentTextCacheTest, APageCutShortAsTheDocumentClosesIsNeverKept) {
    constexpr std::int32_t kPages = 10;
    TempFolder folder;
    const fs::path path = folder.Write("heavy.pdf", HeavyPages(kPages));
    const std::vector<PageOutcome> uncached = TakePages(path, Range(kPages));
    const fs::path cacheFolder = folder.path() / "cache";
    const CacheOn cache(cacheFolder);
    for (int attempt = 0; attempt < 10; ++attempt) {
        SCOPED_TRACE(attempt);
        fs::remove_all(cacheFolder);
        // The first page sets the worker going; closing stops it where it is.
        TakePages(path, {0});
        std::optional<host::CachedPages> pages = ReadEntry(cacheFolder, path, kPages);
        ASSERT_TRUE(pages.has_value());
        for (const std::int32_t page : pages->Pages()) {
            PageText text;
            ASSERT_TRUE(pages->Fill(page, text)) << page;
            EXPECT_EQ(text, std::get<PageText>(uncached[static_cast<std::size_t>(page)])) << page;
        }
    }
}

TEST(DocumentTextCacheTest, APageThatDoesNotDecodeInASoundEntryIsReadAndWrittenAnew) {
    constexpr std::int32_t kPages = 5;
    TempFolder folder;
    const fs::path path = folder.Write("doc.pdf", TextPages(kPages));
    const std::vector<PageOutcome> uncached = TakePages(path, Range(kPages));
    const fs::path cacheFolder = folder.path() / "cache";
    const CacheOn cache(cacheFolder);

    // Checksums that hold over bytes that are no page: only decoding finds
    // out, on whichever thread takes page 2 from the entry.
    const ContentKey key = host::KeyOfFile(path.string());
    host::EntryWriter writer;
    for (std::int32_t page = 0; page < kPages; ++page) {
        if (page == 2) {
            writer.AddEncoded(page, "no page at all");
        } else {
            writer.Add(page, std::get<PageText>(uncached[static_cast<std::size_t>(page)]));
        }
    }
    host::PageTextCache(cacheFolder.string(), host::kDefaultPageTextCacheLimit)
        .Store(key, writer.Finish(key, kPages));

    EXPECT_EQ(TakePages(path, Range(kPages)), uncached);
    std::optional<host::CachedPages> rewritten = ReadEntry(cacheFolder, path, kPages);
    ASSERT_TRUE(rewritten.has_value());
    PageText page;
    ASSERT_TRUE(rewritten->Fill(2, page)) << "the page read from the document replaces the damaged one";
    EXPECT_EQ(page, std::get<PageText>(uncached[2]));
    EXPECT_EQ(TakePages(path, Range(kPages)), uncached);
}

TEST(DocumentTextCacheTest, ADamagedEntryIsIgnoredAndWrittenAnew) {
    constexpr std::int32_t kPages = 4;
    TempFolder folder;
    const fs::path path = folder.Write("doc.pdf", TextPages(kPages));
    const std::vector<PageOutcome> uncached = TakePages(path, Range(kPages));
    const fs::path cacheFolder = folder.path() / "cache";
    const fs::path entry = cacheFolder / host::EntryFileName(host::KeyOfFile(path.string()));
    const CacheOn cache(cacheFolder);
    TakePages(path, Range(kPages));
    const std::string sound = ReadBytes(entry);
    ASSERT_GT(sound.size(), 200u);

    const auto flipped = [&](std::size_t from, std::size_t count) {
        std::string bytes = sound;
        for (std::size_t at = from; at < from + count; ++at) {
            bytes[at] = static_cast<char>(~bytes[at]);
        }
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"bytes flipped in the middle", flipped(sound.size() / 2, 8)},
        {"bytes flipped in the header", flipped(20, 4)},
        {"cut short", sound.substr(0, sound.size() * 2 / 3)},
        {"nothing", ""},
        {"another file altogether", ReadBytes(path)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        WriteBytes(entry, test.bytes);
        EXPECT_EQ(TakePages(path, Range(kPages)), uncached);
        EXPECT_EQ(EntryPages(cacheFolder, path, kPages), Range(kPages));
    }
}

}  // namespace
}  // namespace platform_test
