// The word finder through the model table: words, attributes, quads, styles
// and fonts of pages written by the fixture builder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ModelTableSupport.h"
#include "platform/sdk/HostError.h"

namespace platform_test {
namespace {

using fixtures::PdfBuilder;
using fixtures::StandardFont;
using fixtures::TextRun;

// The two flags are independent bits: a word followed by a space at the very end of its line
// carries both.
constexpr std::uint16_t kFollows = sdk::kWordWhiteSpaceFollows;
constexpr std::uint16_t kLast = sdk::kWordLastOfLine;

// A document opened with a word finder whose list of page 0 is acquired.
class PageWords {
public:
    // The initialisers depend on each other in turn: the finder needs the open document, and the
    // list is acquired before CurrentWords reads it. If one of them throws, the destructor does
    // not run, so a list is released only if construction succeeded.
    PageWords(const TempFolder& folder, const PdfBuilder& builder, std::int32_t pageIndex = 0)
        : document_(OpenDocument(folder.Write("words.pdf", builder))),
          finder_(CreateWordFinder(document_.get())),
          pageIndex_(pageIndex),
          words_(CurrentWords(finder_.get(), Model().WordFinderAcquireWordList(finder_.get(), pageIndex))) {}
    // The body of a destructor runs before the members are destroyed, so the list is released
    // while its finder still exists. Word handles taken from words() are meant for use only while
    // this object lives.
    ~PageWords() { Model().WordFinderReleaseWordList(finder_.get(), pageIndex_); }

    sdk::WordFinder finder() const { return finder_.get(); }
    const std::vector<WordView>& words() const { return words_; }
    // Returns the first word in list order whose text matches, so a test that looks words up by
    // text should keep them distinct. A missing word throws instead of returning null, which ends
    // the test with the word's name in the message.
    const WordView& Find(const std::string& text) const {
        for (const WordView& word : words_) {
            if (word.text == Utf16(text)) {
                return word;
            }
        }
        throw std::logic_error("no word " + text);
    }

private:
    // Members are initialised in this order and destroyed in reverse. Moving the finder above the
    // document would create it from a handle that is not yet set.
    DocumentHandle document_;
    WordFinderHandle finder_;
    std::int32_t pageIndex_;
    std::vector<WordView> words_;
};

// Equality lets EXPECT_EQ compare whole lists of words, and the stream operator makes a mismatch
// readable. Attributes print in hexadecimal to show the single bits, and the stream is set back to
// decimal for whatever is printed next.
struct ExpectedWord {
    std::string text;
    std::uint16_t attributes;
    friend bool operator==(const ExpectedWord&, const ExpectedWord&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ExpectedWord& word) {
        return out << word.text << "/0x" << std::hex << word.attributes << std::dec;
    }
};

// Each UTF-16 unit is narrowed to one char, so this suits only tests whose words are plain ASCII.
// Tests with other characters compare the UTF-16 text itself.
std::vector<ExpectedWord> Simplified(const std::vector<WordView>& words) {
    std::vector<ExpectedWord> simple;
    for (const WordView& word : words) {
        simple.push_back({std::string(word.text.begin(), word.text.end()), word.attributes});
    }
    return simple;
}

// Each line ends its last word with the last-of-line flag, and white space sets the other flag on
// the word before it. In "trailing " both apply to the same word. Three spaces in a row count as
// one separator: they set the flag once and leave no empty words between "a" and "b".
TEST(WordFinderTest, SplitsLinesAtWhiteSpaceAndMarksWordEnds) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<ExpectedWord> words;
    } cases[] = {
        {"two lines",
         {"Hello big world", "second line"},
         {{"Hello", kFollows}, {"big", kFollows}, {"world", kLast}, {"second", kFollows}, {"line", kLast}}},
        {"white space at the end of a line",
         {"trailing ", "next"},
         {{"trailing", kFollows | kLast}, {"next", kLast}}},
        {"several spaces in a row", {"a   b"}, {{"a", kFollows}, {"b", kLast}}},
        {"no-break space", {"100\u00A0kg"}, {{"100", kFollows}, {"kg", kLast}}},
        {"punctuation stays in the word", {"(x), y."}, {{"(x),", kFollows}, {"y.", kLast}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder builder;
        auto& page = builder.AddPage();
        double y = 700;
        for (const std::string& line : c.lines) {
            page.AddText({.x = 72, .y = y, .text = line});
            // User space runs upwards, so a lower y puts the next line below the one before it.
            y -= 40;
        }
        // Declared before the words, so that it is destroyed after them, when the handle of the
        // document stored in it is already gone.
        TempFolder folder;
        const PageWords words(folder, builder);
        EXPECT_EQ(Simplified(words.words()), c.words);
    }
}

// Scanned pages often carry their recognised text in this way, drawn invisibly over the image. The
// words and attributes must be the same as for visible text.
TEST(WordFinderTest, InvisibleTextHasWords) {
    PdfBuilder builder;
    builder.AddPage().AddText({.text = "scanned text", .invisible = true});
    TempFolder folder;
    const PageWords words(folder, builder);
    EXPECT_EQ(Simplified(words.words()), (std::vector<ExpectedWord>{{"scanned", kFollows}, {"text", kLast}}));
}

// The 300 characters are cut into 255 and 45. The first part has no attributes because neither
// white space nor the end of the line comes after it; the space belongs to the second part, and
// "end" closes the line.
TEST(WordFinderTest, SplitsARunLongerThan255SlotsIntoWordsWithoutAttributes) {
    const std::string longRun(300, 'x');
    PdfBuilder builder;
    // Courier characters are 0.6 of the font size wide, so at size 2 each takes 1.2 units. The 304
    // characters from x = 10 end near x = 375, which keeps the long run on one line.
    builder.AddPage().AddText({.x = 10, .font = StandardFont::Courier, .size = 2, .text = longRun + " end"});
    TempFolder folder;
    const PageWords words(folder, builder);
    EXPECT_EQ(Simplified(words.words()),
              (std::vector<ExpectedWord>{
                  {std::string(255, 'x'), 0}, {std::string(45, 'x'), kFollows}, {"end", kLast}}));
    const sdk::Word first = words.words().front().handle;
    EXPECT_EQ(Model().WordGetNumSlots(first), 255);
    EXPECT_EQ(Model().WordGetNumChars(first), 255);
}

// The accented letter takes two bytes in UTF-8 but a single UTF-16 unit, and it must fill one slot
// like the plain letters. Slots therefore count neither bytes of UTF-8 nor anything wider for
// Latin text.
TEST(WordFinderTest, LatinCharactersTakeOneSlotEach) {
    PdfBuilder builder;
    builder.AddPage().AddText({.text = "Café"});
    TempFolder folder;
    const PageWords words(folder, builder);
    ASSERT_EQ(words.words().size(), 1u);
    const WordView& word = words.words().front();
    EXPECT_EQ(word.text, u"Café");
    EXPECT_EQ(Model().WordGetNumSlots(word.handle), 4);
    std::int32_t spans[8];
    std::uint16_t flags[8];
    // The arrays have room for 8 slots, but the word has only 4, so the call returns 4. The
    // entries after those were never initialised and must not be read.
    ASSERT_EQ(Model().WordGetSlots(word.handle, spans, flags, 8), 4);
    for (std::int32_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(spans[slot], 1);
        EXPECT_EQ(flags[slot], 0);
    }
}

// Quads are in user space whatever the page's rotation and crop box: text
// placed at (72, 700) has its first character's left edge at x = 72 and
// its baseline inside the quad.
TEST(WordFinderTest, CharacterQuadsAreInUserSpace) {
    const double size = 12;
    const double x = 72;
    const double baseline = 700;
    const double helloWidth = fixtures::TextWidth(StandardFont::Helvetica, size, "Hello");
    const double hWidth = fixtures::TextWidth(StandardFont::Helvetica, size, "H");
    for (const int rotation : {0, 90, 180, 270}) {
        for (const bool cropped : {false, true}) {
            SCOPED_TRACE("rotation " + std::to_string(rotation) + (cropped ? ", cropped" : ""));
            fixtures::PageOptions options{.rotation = rotation};
            if (cropped) {
                // The box starts away from the origin, at 40 and 300. Quads measured from its
                // corner instead of the page's origin would be off by these amounts and miss the
                // tolerance of 0.01. The text at (72, 700) lies inside it, so cropping does not
                // remove the word.
                options.cropBox = fixtures::Box{40, 300, 500, 760};
            }
            PdfBuilder builder;
            builder.AddPage(options).AddText({.x = x, .y = baseline, .size = size, .text = "Hello"});
            TempFolder folder;
            const PageWords words(folder, builder);
            ASSERT_EQ(words.words().size(), 1u);
            const sdk::Word word = words.words().front().handle;

            sdk::FixedQuad first;
            ASSERT_TRUE(Model().WordGetCharQuad(word, 0, &first));
            // Helvetica's H is 0.722 of the font size wide, about 8.66 at size 12, so the first
            // quad runs from x = 72 to about 80.66. These numbers stay the same for all eight
            // combinations of rotation and crop box.
            EXPECT_NEAR(ToDouble(first.tl.h), x, 0.01);
            EXPECT_NEAR(ToDouble(first.bl.h), x, 0.01);
            EXPECT_NEAR(ToDouble(first.tr.h), x + hWidth, 0.01);
            EXPECT_NEAR(ToDouble(first.tl.v), ToDouble(first.tr.v), 0.01);
            EXPECT_NEAR(ToDouble(first.bl.v), ToDouble(first.br.v), 0.01);
            // The exact height depends on the font's metrics, so the vertical limits are loose:
            // the bottom lies below the baseline at 700, and the top between 706 and 718.
            EXPECT_LT(ToDouble(first.bl.v), baseline);
            EXPECT_GT(ToDouble(first.tl.v), baseline + size / 2);
            EXPECT_LT(ToDouble(first.tl.v), baseline + size * 1.5);

            sdk::FixedQuad last;
            ASSERT_TRUE(Model().WordGetCharQuad(word, 4, &last));
            // Slot 4 is the "o". Its right edge lies at the full width of the word, about 27.34
            // units from the start, which shows that the widths add up without drift.
            EXPECT_NEAR(ToDouble(last.br.h), x + helloWidth, 0.01);
        }
    }
}

TEST(WordFinderTest, SlotsWithoutACharacterHaveNoQuad) {
    PdfBuilder builder;
    builder.AddPage().AddText({.text = "abc"});
    TempFolder folder;
    const PageWords words(folder, builder);
    const sdk::Word word = words.words().front().handle;
    sdk::FixedQuad quad;
    // "abc" fills slots 0 to 2, so 3 is the first one past the end, -1 lies before the start and
    // 255 far beyond it. Such slots are answered with false or a null style, not with a raised
    // error.
    for (const std::int32_t slot : {-1, 3, 255}) {
        EXPECT_FALSE(Model().WordGetCharQuad(word, slot, &quad)) << slot;
        EXPECT_EQ(Model().WordGetCharStyle(words.finder(), word, slot), nullptr) << slot;
    }
}

// The name is reported as the document has it: a subset prefix stays on, even the one-letter "A+",
// and a name such as Arial-BoldMT is not replaced by the standard font that was used to build the
// text.
TEST(WordFinderTest, FontNamesAreTheBaseFontsOfTheDocument) {
    const struct {
        StandardFont font;
        std::string baseFont;
    } cases[] = {
        {StandardFont::Helvetica, ""},
        {StandardFont::Helvetica, "ABCDEF+Helvetica"},
        {StandardFont::HelveticaBold, "ABCDEF+Arial-BoldMT"},
        {StandardFont::TimesBoldItalic, "QRSTUV+TimesNewRomanPS-BoldItalicMT"},
        {StandardFont::Courier, "A+Courier"},
        {StandardFont::TimesRoman, "Times-Roman"},
    };
    PdfBuilder builder;
    auto& page = builder.AddPage();
    double y = 740;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // All the runs share one page, 30 units apart, and the number in each word is what later
        // ties a word to its case.
        page.AddText({.y = y,
                      .font = cases[i].font,
                      .baseFont = cases[i].baseFont,
                      .text = "word" + std::to_string(i)});
        y -= 30;
    }
    TempFolder folder;
    const PageWords words(folder, builder);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A case that names no base font expects the standard font's own name.
        const std::string expected = cases[i].baseFont.empty()
                                         ? std::string(fixtures::StandardFontName(cases[i].font))
                                         : cases[i].baseFont;
        const sdk::Word word = words.Find("word" + std::to_string(i)).handle;
        const sdk::Style style = Model().WordGetCharStyle(words.finder(), word, 0);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(FontName(Model().StyleGetFont(style)), expected);
    }
}

TEST(WordFinderTest, FontNameFollowsTheBufferContract) {
    const std::string name = "ABCDEF+Helvetica-Bold";
    PdfBuilder builder;
    builder.AddPage().AddText({.font = StandardFont::HelveticaBold, .baseFont = name, .text = "x"});
    TempFolder folder;
    const PageWords words(folder, builder);
    const sdk::Font font =
        Model().StyleGetFont(Model().WordGetCharStyle(words.finder(), words.words()[0].handle, 0));
    // Seven bytes hold "ABCDEF" and the terminating zero. The result is still the full length of
    // 21, so a caller can tell that the name was cut and how large a buffer it needs.
    char shortBuffer[7];
    EXPECT_EQ(Model().FontGetName(font, shortBuffer, sizeof shortBuffer), name.size());
    EXPECT_EQ(std::string(shortBuffer), name.substr(0, 6));
}

// Equal font and size give the same style handle, so "small" and "again" share one although "big"
// stands between them. A different size makes a new style, but both styles still point to the same
// font handle.
TEST(WordFinderTest, StylesCarryFontAndSizeAndAreSharedWithinAPage) {
    PdfBuilder builder;
    builder.AddPage()
        .AddText({.y = 700, .font = StandardFont::TimesRoman, .size = 9.5, .text = "small words"})
        .AddText({.y = 650, .font = StandardFont::TimesRoman, .size = 20, .text = "big"})
        .AddText({.y = 600, .font = StandardFont::TimesRoman, .size = 9.5, .text = "again"});
    TempFolder folder;
    const PageWords words(folder, builder);
    // Reads the style at slot 0 of the first word with this text, which stands for the whole word
    // because each run here has one font and size.
    auto styleOf = [&](const std::string& text) {
        return Model().WordGetCharStyle(words.finder(), words.Find(text).handle, 0);
    };
    EXPECT_NEAR(ToDouble(Model().StyleGetFontSize(styleOf("small"))), 9.5, 0.01);
    EXPECT_NEAR(ToDouble(Model().StyleGetFontSize(styleOf("big"))), 20, 0.01);
    EXPECT_EQ(styleOf("small"), styleOf("again"));
    EXPECT_NE(styleOf("small"), styleOf("big"));
    EXPECT_EQ(Model().StyleGetFont(styleOf("small")), Model().StyleGetFont(styleOf("big")));
}

// The second run continues straight after the first with no white space between, so a change of
// font and size alone does not split the word. It shows up as style runs inside "HelloWorld"
// instead.
TEST(WordFinderTest, AWordSetInTwoFontsHasTwoStyleRuns) {
    PdfBuilder builder;
    builder.AddPage()
        .AddText(
            {.x = 72, .y = 700, .font = StandardFont::Helvetica, .baseFont = "AAAAAA+Sans", .text = "Hello"})
        .AddText({.font = StandardFont::TimesBold,
                  .baseFont = "BBBBBB+Serif-Bold",
                  .size = 14,
                  .text = "World",
                  .continuePrevious = true});
    TempFolder folder;
    const PageWords words(folder, builder);
    ASSERT_EQ(words.words().size(), 1u);
    const sdk::Word word = words.words().front().handle;
    EXPECT_EQ(words.words().front().text, u"HelloWorld");

    std::int32_t offsets[8] = {};
    // A transition is the slot where a style run starts, and the first run counts too. "Hello"
    // fills slots 0 to 4, so the runs start at 0 and 5.
    ASSERT_EQ(Model().WordGetStyleTransitions(words.finder(), word, offsets, 8), 2);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 5);
    // With room for one offset the result is 1, the number written and not the number there are. A
    // caller cannot learn the full count from a short array, unlike the length that FontGetName
    // returns.
    EXPECT_EQ(Model().WordGetStyleTransitions(words.finder(), word, offsets, 1), 1);

    const struct {
        std::int32_t slot;
        const char* font;
        double size;
    } expected[] = {{0, "AAAAAA+Sans", 12},
                    {4, "AAAAAA+Sans", 12},
                    {5, "BBBBBB+Serif-Bold", 14},
                    {9, "BBBBBB+Serif-Bold", 14}};
    // Slots 4 and 5 lie on either side of the change, and 0 and 9 are the ends of the word. The
    // first run sets no size, so its 12 is the builder's default.
    for (const auto& e : expected) {
        const sdk::Style style = Model().WordGetCharStyle(words.finder(), word, e.slot);
        ASSERT_NE(style, nullptr) << e.slot;
        EXPECT_EQ(FontName(Model().StyleGetFont(style)), e.font) << e.slot;
        EXPECT_NEAR(ToDouble(Model().StyleGetFontSize(style)), e.size, 0.01) << e.slot;
    }
}

// Two lists are held at once. WordFinderGetNthWord takes no page and reads the list acquired last,
// while handles from the earlier list stay usable until that list is released.
TEST(WordFinderTest, WordListsStayValidUntilReleased) {
    PdfBuilder builder;
    builder.AddPage().AddText({.text = "first page"});
    builder.AddPage().AddText({.text = "second page"});
    TempFolder folder;
    const DocumentHandle document = OpenDocument(folder.Write("two.pdf", builder));
    const WordFinderHandle finder = CreateWordFinder(document.get());
    const sdk::WordFinder f = finder.get();

    const std::vector<WordView> first = CurrentWords(f, Model().WordFinderAcquireWordList(f, 0));
    const std::vector<WordView> second = CurrentWords(f, Model().WordFinderAcquireWordList(f, 1));
    std::int32_t length = 0;
    // Page 0's text is read after page 1's list was acquired, so building the second list must not
    // reuse the storage of the first.
    const char16_t* text = Model().WordGetText(first[0].handle, &length);
    EXPECT_EQ(std::u16string(text, static_cast<std::size_t>(length)), u"first");
    EXPECT_EQ(Model().WordFinderGetNthWord(f, 0), second[0].handle);

    Model().WordFinderReleaseWordList(f, 1);
    // Releasing the current list leaves the finder with none. It does not fall back to page 0,
    // although that list is still held.
    EXPECT_THROW(Model().WordFinderGetNthWord(f, 0), sdk::HostError);
    // Acquiring page 0 again makes its list current and returns its two words. The handle matches
    // the earlier one, so the held list was used again and not rebuilt.
    EXPECT_EQ(Model().WordFinderAcquireWordList(f, 0), 2);
    EXPECT_EQ(Model().WordFinderGetNthWord(f, 0), first[0].handle);
    // The list has words 0 and 1, so index 2 is the first one out of range.
    EXPECT_THROW(Model().WordFinderGetNthWord(f, 2), sdk::HostError);
    Model().WordFinderReleaseWordList(f, 0);
    // The document has pages 0 and 1 only, and a page past the end raises an error instead of
    // giving an empty list.
    EXPECT_THROW(Model().WordFinderAcquireWordList(f, 2), sdk::HostError);
}

TEST(WordFinderTest, AFinderOutlivesItsDocumentHandle) {
    PdfBuilder builder;
    builder.AddPage().AddText({.baseFont = "ABCDEF+Helvetica", .text = "kept"});
    TempFolder folder;
    DocumentHandle document = OpenDocument(folder.Write("kept.pdf", builder));
    const WordFinderHandle finder = CreateWordFinder(document.get());
    // The handle goes before the first list is acquired, so the page and its font are read only
    // afterwards. The finder must keep alive whatever it needs for that.
    document.reset();
    ASSERT_EQ(Model().WordFinderAcquireWordList(finder.get(), 0), 1);
    const sdk::Word word = Model().WordFinderGetNthWord(finder.get(), 0);
    EXPECT_EQ(FontName(Model().StyleGetFont(Model().WordGetCharStyle(finder.get(), word, 0))),
              "ABCDEF+Helvetica");
    // No PageWords is used here, so the list has to be released by hand, before the finder handle
    // goes out of scope.
    Model().WordFinderReleaseWordList(finder.get(), 0);
}

}  // namespace
}  // namespace platform_test
