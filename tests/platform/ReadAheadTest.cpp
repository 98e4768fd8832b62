// Reading page text ahead on a worker thread: the words, fonts and errors a
// plug-in sees are the same whichever thread read a page, and closing a
// document stops the worker.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "ModelTableSupport.h"
#include "platform/host/pdf/Documents.h"
#include "platform/host/pdf/PageTextReader.h"
#include "platform/host/pdf/PageTextSource.h"
#include "platform/sdk/HostError.h"

namespace platform_test {
namespace {

using fixtures::PdfBuilder;
using fixtures::StandardFont;

// Sets whether documents opened from now on read ahead.
class ReadAheadSetting {
public:
    // The initializer list copies the current flag into saved_ before the body overwrites it, so
    // the destructor puts back whatever was set before. Nested settings therefore unwind
    // correctly.
    explicit ReadAheadSetting(bool readAhead) : saved_(host::TextExtractionState().readAhead) {
        host::TextExtractionState().readAhead = readAhead;
    }
    ~ReadAheadSetting() { host::TextExtractionState().readAhead = saved_; }
    // A copy would write the saved value back a second time, possibly over a later setting.
    ReadAheadSetting(const ReadAheadSetting&) = delete;
    ReadAheadSetting& operator=(const ReadAheadSetting&) = delete;

private:
    bool saved_;
};

// Pages full of text in several fonts, some with the same standard font
// under different names, at several sizes and rotations.
PdfBuilder ManyPages(int pageCount, int linesPerPage) {
    // Helvetica is listed twice, once with an empty base font name and once with a subset-style
    // name, so one page can hold both forms.
    const struct {
        StandardFont font;
        const char* baseFont;
    } fonts[] = {
        {StandardFont::Helvetica, ""},   {StandardFont::TimesRoman, "ABCDEF+Serif"},
        {StandardFont::CourierBold, ""}, {StandardFont::Helvetica, "QRSTUV+Sans"},
        {StandardFont::Symbol, ""},
    };
    PdfBuilder builder;
    for (int page = 0; page < pageCount; ++page) {
        // The operators group from the left, so page 5 gives 5 % 4 = 1, times 90, a rotation of
        // 90. The rotations cycle through 0, 90, 180 and 270.
        auto& builderPage = builder.AddPage({.rotation = page % 4 * 90});
        for (int line = 0; line < linesPerPage; ++line) {
            // Adding the page number shifts the font each page starts with: page 0 begins with
            // entry 0, page 3 with entry 3. The order in which fonts are first met thus depends on
            // the order in which pages are read.
            const auto& font = fonts[static_cast<std::size_t>(page + line) % std::size(fonts)];
            // Lines run down from 760 over a span of 700 whatever their number. With 40 lines the
            // step is 17.5 and the last baseline is at 77.5; with 400 the step is 1.75, so lines
            // overlap. Sizes cycle from 6 to 9.
            builderPage.AddText({.x = 40,
                                 .y = 760.0 - line * 700.0 / linesPerPage,
                                 .font = font.font,
                                 .baseFont = font.baseFont,
                                 .size = 6.0 + line % 4,
                                 .text = "page " + std::to_string(page) + " line " + std::to_string(line) +
                                         " (quick) brown-fox, jumps 3.14 over"});
        }
    }
    return builder;
}

// Saves the document as target with a page tree that claims more pages
// than it holds: the pages after the last real one cannot be loaded.
void ClaimMorePages(const std::filesystem::path& source, const std::filesystem::path& target,
                    int extraPages) {
    fz_context* ctx = host::Mupdf();
    const host::MupdfPtr<pdf_document> document = host::OpenPdf(source.string());
    // MuPDF reports errors by a long jump, which runs no destructors on its way out. The lambda
    // therefore holds only raw pointers, and the owning document handle is declared outside it.
    host::Guarded([&]() noexcept {
        pdf_obj* pages = pdf_dict_getp(ctx, pdf_trailer(ctx, document.get()), "Root/Pages");
        // Only the root node's count grows; no page objects are added. With 12 real pages and 6
        // extra, Count says 18, and indexes 12 to 17 lead to nothing.
        pdf_dict_put_int(ctx, pages, PDF_NAME(Count),
                         pdf_dict_get_int(ctx, pages, PDF_NAME(Count)) + extraPages);
        pdf_save_document(ctx, document.get(), target.c_str(), nullptr);
    });
}

// Holds plain values and no handles, so that slots read through different finders, or from
// separately opened documents, can be compared.
struct SlotDump {
    std::int32_t span = 0;
    std::uint16_t flags = 0;
    bool hasQuad = false;
    sdk::FixedQuad quad{};
    // Styles numbered in the order the page first uses them, fonts in the
    // order the word finder first hands them out; -1 for none.
    int style = -1;
    int font = -1;
    // Stays empty, and size stays 0, when the slot has no style.
    std::string fontName{};
    sdk::Fixed size = 0;
    // The defaulted comparison takes in every member, so a field added here becomes part of what
    // both ways of reading must agree on.
    friend bool operator==(const SlotDump&, const SlotDump&) = default;
};

// ReadPage fills this aggregate by position, so the order of the fields matters.
struct WordDump {
    std::u16string text;
    std::uint16_t attributes;
    std::int32_t charCount;
    std::vector<SlotDump> slots;
    friend bool operator==(const WordDump&, const WordDump&) = default;
};

// The message is kept beside the code, so an error raised after reading ahead must match in
// wording too.
struct PageError {
    int code;
    std::string message;
    friend bool operator==(const PageError&, const PageError&) = default;
};

using PageDump = std::variant<std::vector<WordDump>, PageError>;

struct PageRead {
    std::int32_t page;
    PageDump dump;
    friend bool operator==(const PageRead&, const PageRead&) = default;
};

// Everything the model table tells about the words of pages, asked for in
// order with a fresh word finder every renewal pages, as the document
// search does.
class WordsDumper {
public:
    // Creates a finder at index 0 and then at each multiple of renewal: 24 pages with a renewal of
    // 5 use finders made at 0, 5, 10, 15 and 20. The renewal must not be zero, since it is a
    // divisor.
    std::vector<PageRead> Read(sdk::Document document, const std::vector<std::int32_t>& order, int renewal) {
        std::vector<PageRead> reads;
        WordFinderHandle finder;
        for (std::size_t index = 0; index < order.size(); ++index) {
            if (index % static_cast<std::size_t>(renewal) == 0) {
                finder = CreateWordFinder(document);
                // Font numbers count per finder. A handle value left over from the previous finder
                // would otherwise give a font an old number.
                fonts_.clear();
            }
            reads.push_back({order[index], ReadPage(finder.get(), order[index])});
        }
        return reads;
    }

    // Turns a host error from acquiring the word list into a value, so Read goes on to the next
    // page. Only that call is guarded; an exception from a later one leaves the method.
    PageDump ReadPage(sdk::WordFinder finder, std::int32_t page) {
        std::int32_t count = 0;
        try {
            count = Model().WordFinderAcquireWordList(finder, page);
        } catch (const sdk::HostError& error) {
            // Returns without a release, as no word list was acquired.
            return PageError{error.code(), error.what()};
        }
        std::vector<WordDump> words;
        // Local to the call, so style numbers start at 0 again on each page, unlike the font
        // numbers.
        std::map<sdk::Style, int> styles;
        for (const WordView& view : CurrentWords(finder, count)) {
            WordDump word{view.text, view.attributes, Model().WordGetNumChars(view.handle), {}};
            // Slots are counted separately from characters, so this count, not the character
            // count, sizes the buffers and bounds the loop.
            const std::int32_t slotCount = Model().WordGetNumSlots(view.handle);
            std::vector<std::int32_t> spans(static_cast<std::size_t>(slotCount));
            std::vector<std::uint16_t> flags(static_cast<std::size_t>(slotCount));
            Model().WordGetSlots(view.handle, spans.data(), flags.data(), slotCount);
            for (std::int32_t slot = 0; slot < slotCount; ++slot) {
                SlotDump dump{.span = spans[static_cast<std::size_t>(slot)],
                              .flags = flags[static_cast<std::size_t>(slot)]};
                dump.hasQuad = Model().WordGetCharQuad(view.handle, slot, &dump.quad);
                const sdk::Style style = Model().WordGetCharStyle(finder, view.handle, slot);
                if (style != nullptr) {
                    // The size is taken before the insertion, so a new style gets the number of
                    // styles seen so far and a known one keeps its own. Slots with styles A, B, A
                    // are numbered 0, 1, 0.
                    dump.style = styles.try_emplace(style, static_cast<int>(styles.size())).first->second;
                    const sdk::Font font = Model().StyleGetFont(style);
                    // Works like the style number, but the map outlives the page, so a font met
                    // again on a later page keeps its number.
                    dump.font = fonts_.try_emplace(font, static_cast<int>(fonts_.size())).first->second;
                    dump.fontName = FontName(font);
                    dump.size = Model().StyleGetFontSize(style);
                }
                word.slots.push_back(dump);
            }
            words.push_back(std::move(word));
        }
        // Comes after the last use of the word handles. The dump holds copies of the text and
        // numbers, so it stays valid once the list is released.
        Model().WordFinderReleaseWordList(finder, page);
        return words;
    }

private:
    // Lives as long as the dumper. Only Read clears it, so direct calls to ReadPage continue one
    // numbering.
    std::map<sdk::Font, int> fonts_;
};

// The setting is declared before the document is opened, because the flag matters at opening.
// Destruction runs in reverse, so the document is closed before the old flag comes back.
std::vector<PageRead> ReadWords(const std::filesystem::path& path, bool readAhead,
                                const std::vector<std::int32_t>& order, int renewal) {
    const ReadAheadSetting setting(readAhead);
    const DocumentHandle document = OpenDocument(path);
    return WordsDumper().Read(document.get(), order, renewal);
}

std::vector<std::int32_t> InOrder(std::int32_t pageCount) {
    std::vector<std::int32_t> order;
    for (std::int32_t page = 0; page < pageCount; ++page) {
        order.push_back(page);
    }
    return order;
}

// The size assertion leaves only this helper, not the calling test, and keeps the loop from
// indexing past the end. Comparing inside EXPECT_TRUE keeps a failure message to the request and
// page; the request index is needed because one order asks for a page twice.
void ExpectSameReads(const std::vector<PageRead>& expected, const std::vector<PageRead>& actual) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_TRUE(actual[index] == expected[index])
            << "request " << index << ", page " << expected[index].page;
    }
}

// Linux lists one entry per thread of the process in this folder, so counting entries counts live
// threads.
std::size_t ThreadCount() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// Uses the page reader directly, without the model table, so a difference found here comes from
// reading and not from word finding.
TEST(ReadAheadTest, AWorkerThreadReadsTheSameTextAsTheCallingThread) {
    constexpr int kPages = 8;
    TempFolder folder;
    const std::filesystem::path path = folder.Write("many.pdf", ManyPages(kPages, 30));

    std::vector<host::PageText> here;
    host::PageTextReader reader(host::OpenPdf(path.string()));
    for (int page = 0; page < kPages; ++page) {
        // The new element is filled during this call and no reference to it is kept, since a later
        // emplace_back may move the elements.
        reader.Read(page, nullptr, here.emplace_back());
    }
    // The worker meets the fonts in another order, on its own copy.
    std::vector<host::PageText> there(kPages);
    // The temporary thread is joined at once. That keeps the captured references valid and makes
    // its results visible before the comparison; the two readers never run at the same time.
    std::jthread([&] {
        // Declared first so that it is destroyed last, after the reader that works on this thread.
        const host::ThreadContext context;
        host::PageTextReader workerReader(host::OpenPdf(path.string()));
        for (int page = kPages - 1; page >= 0; --page) {
            workerReader.Read(page, nullptr, there[static_cast<std::size_t>(page)]);
        }
    }).join();

    for (int page = 0; page < kPages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // Two empty results would compare equal, so each page must hold characters.
        EXPECT_FALSE(here[static_cast<std::size_t>(page)].chars.empty());
        EXPECT_EQ(here[static_cast<std::size_t>(page)], there[static_cast<std::size_t>(page)]);
    }
}

TEST(ReadAheadTest, WordsAreTheSameWithAndWithoutReadingAhead) {
    constexpr std::int32_t kPages = 24;
    TempFolder folder;
    const std::filesystem::path path = folder.Write("many.pdf", ManyPages(kPages, 40));
    // The last order makes 15 requests with finders created at requests 0, 4, 8 and 12. It jumps
    // back and forth, and asks for page 2 twice in a row from the same finder.
    const struct {
        const char* name;
        std::vector<std::int32_t> order;
        int renewal;
    } cases[] = {
        {"in order, a finder for every five pages", InOrder(kPages), 5},
        {"in order, one finder", InOrder(kPages), kPages},
        {"out of order", {5, 0, 7, 6, 1, 23, 2, 2, 3, 12, 4, 22, 21, 8, 9}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PageRead> alone = ReadWords(path, false, c.order, c.renewal);
        const std::vector<PageRead> ahead = ReadWords(path, true, c.order, c.renewal);
        ASSERT_EQ(alone.size(), c.order.size());
        // Without this check, two runs that failed in the same way on a page would count as
        // agreeing.
        for (const PageRead& read : alone) {
            EXPECT_TRUE(std::holds_alternative<std::vector<WordDump>>(read.dump)) << read.page;
        }
        ExpectSameReads(alone, ahead);
    }
}

// With a renewal of 5, the finder made at page 10 meets two real pages and then three missing
// ones, while the one made at page 15 meets missing pages only.
TEST(ReadAheadTest, BrokenPagesRaiseTheSameErrorsWithAndWithoutReadingAhead) {
    constexpr std::int32_t kRealPages = 12;
    constexpr std::int32_t kMissingPages = 6;
    TempFolder folder;
    const std::filesystem::path path = folder.path() / "claims-more.pdf";
    ClaimMorePages(folder.Write("short.pdf", ManyPages(kRealPages, 20)), path, kMissingPages);

    const std::vector<PageRead> alone = ReadWords(path, false, InOrder(kRealPages + kMissingPages), 5);
    const std::vector<PageRead> ahead = ReadWords(path, true, InOrder(kRealPages + kMissingPages), 5);
    ASSERT_EQ(alone.size(), static_cast<std::size_t>(kRealPages + kMissingPages));
    for (const PageRead& read : alone) {
        const PageError* error = std::get_if<PageError>(&read.dump);
        // Pages 0 to 11 must give words and pages 12 to 17 an error; either kind in the wrong
        // place fails.
        EXPECT_EQ(error != nullptr, read.page >= kRealPages) << read.page;
        if (error != nullptr) {
            EXPECT_EQ(error->code, sdk::kErrorBadPage) << read.page;
        }
    }
    ExpectSameReads(alone, ahead);
}

TEST(ReadAheadTest, ClosingTheDocumentStopsTheWorkerAndLeavesFindersWorking) {
    constexpr std::int32_t kPages = 12;
    TempFolder folder;
    const std::filesystem::path path = folder.Write("heavy.pdf", ManyPages(kPages, 400));
    // One finder serves all pages here, as below, so the font numbers of both runs line up.
    const std::vector<PageRead> expected = ReadWords(path, false, InOrder(kPages), kPages);

    const ReadAheadSetting setting(true);
    // Taken before the document is opened, so it does not include a worker started for it.
    const std::size_t threadsBefore = ThreadCount();
    DocumentHandle document = OpenDocument(path);
    const WordFinderHandle finder = CreateWordFinder(document.get());
    WordsDumper dumper;
    // The first page sets the worker going on the next ones.
    EXPECT_TRUE(dumper.ReadPage(finder.get(), 0) == expected[0].dump);
    document.reset();
    // Counted directly after the close, so the worker must be gone by the time reset returns, not
    // merely told to stop.
    EXPECT_EQ(ThreadCount(), threadsBefore);

    // The finder outlives the document handle and must still deliver the remaining pages, with
    // font numbers running on from page 0.
    for (std::int32_t page = 1; page < kPages; ++page) {
        EXPECT_TRUE(dumper.ReadPage(finder.get(), page) == expected[static_cast<std::size_t>(page)].dump)
            << page;
    }
}

}  // namespace
}  // namespace platform_test
