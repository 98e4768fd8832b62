/*
 * Checks conversion between UTF-8 and UTF-16 where the input is malformed. The readings below
 * differ in what becomes of bad bytes and of encoded surrogates, and the decode cases run each
 * input through all of them. Other tests go the opposite way, whole and in pieces, and check that
 * escaped bytes come back unchanged. The last ones cover the single-character functions and
 * cutting text at a length without splitting a character.
 */
#include "common/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace lintel::common {
namespace {

// How each side reads UTF-8: the host keeps bad bytes of its text (paths) and
// takes an encoded surrogate for bytes; the plug-in's files take encoded
// surrogates as characters, and its paths keep bad bytes too.
constexpr Utf8Reading kHostText{MalformedUtf8::Escape, EncodedSurrogates::Reject};
// Replacing loses the bad bytes: what is read this way cannot be written back as it was.
constexpr Utf8Reading kPluginFile{MalformedUtf8::Replace, EncodedSurrogates::Accept};
constexpr Utf8Reading kPluginPath{MalformedUtf8::Escape, EncodedSurrogates::Accept};

struct DecodeCase {
    const char* name;
    // Built from literals without a length, so a case cannot contain a zero byte: the view would
    // end there.
    std::string_view bytes;
    std::u16string_view hostText;
    std::u16string_view pluginFile;
    std::u16string_view pluginPath;
};

class Utf8ToUtf16Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8ToUtf16Test, EachReadingKeepsItsHandlingOfBadBytes) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(Utf8ToUtf16(c.bytes, kHostText), c.hostText);
    EXPECT_EQ(Utf8ToUtf16(c.bytes, kPluginFile), c.pluginFile);
    EXPECT_EQ(Utf8ToUtf16(c.bytes, kPluginPath), c.pluginPath);
}

// An escape is 0xDC00 plus the byte, so 80 becomes DC80. A replacement stands for the longest
// valid beginning: E2 82 is a truncated character and gives one, while C0 AF gives two because C0
// can begin nothing, and E0 80 80 gives three because 80 cannot follow E0. ED B2 80 encodes DC80,
// so where encoded surrogates are accepted it reads the same as an escaped byte 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16Test,
    testing::Values(
        DecodeCase{"TwoByte", "a\xC3\xA9", u"a\u00E9", u"a\u00E9", u"a\u00E9"},
        DecodeCase{"FourByteBecomesPair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00", u"\xD83D\xDE00",
                   u"\xD83D\xDE00"},
        DecodeCase{"WrittenReplacementStaysOne", "\xEF\xBF\xBD", u"\xFFFD", u"\xFFFD", u"\xFFFD"},
        DecodeCase{"StrayContinuation", "\x80x", u"\xDC80x", u"\xFFFDx", u"\xDC80x"},
        DecodeCase{"TruncatedKeepsLineEnd", "\xE2\x82\n", u"\xDCE2\xDC82\n", u"\xFFFD\n", u"\xDCE2\xDC82\n"},
        DecodeCase{"TruncatedAtEnd", "\xF0\x9F\x98", u"\xDCF0\xDC9F\xDC98", u"\xFFFD", u"\xDCF0\xDC9F\xDC98"},
        DecodeCase{"Overlong", "\xC0\xAF", u"\xDCC0\xDCAF", u"\xFFFD\xFFFD", u"\xDCC0\xDCAF"},
        DecodeCase{"OverlongThreeByte", "\xE0\x80\x80", u"\xDCE0\xDC80\xDC80", u"\xFFFD\xFFFD\xFFFD",
                   u"\xDCE0\xDC80\xDC80"},
        DecodeCase{"PastLastCharacter", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80",
                   u"\xFFFD\xFFFD\xFFFD\xFFFD", u"\xDCF4\xDC90\xDC80\xDC80"},
        DecodeCase{"EncodedHighSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80", u"\xD800", u"\xD800"},
        DecodeCase{"EncodedLowSurrogate", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80", u"\xDC80", u"\xDC80"},
        DecodeCase{"LastBeforeSurrogates", "\xED\x9F\xBF", u"\xD7FF", u"\xD7FF", u"\xD7FF"},
        DecodeCase{"InvalidLeadBytes", "\xFE\xFF", u"\xDCFE\xDCFF", u"\xFFFD\xFFFD", u"\xDCFE\xDCFF"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// This needs encoded surrogates rejected. ED A0 80 ED B0 80 becomes six escapes, which turn back
// into the same six bytes; read as D800 DC00 they would join into one character and come back as
// F0 90 80 80.
TEST(Utf8ToUtf16, HostTextRoundTripsEveryByteString) {
    const std::string bytes[] = {
        "plain.pdf", "caf\xC3\xA9.pdf",  "latin1-caf\xE9.pdf", "\xED\xA0\x80\xED\xB0\x80",
        "\xC0\x80",  "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xFF",   "\xE2\x82",
    };
    for (const std::string& original : bytes) {
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(original, kHostText)), original) << original;
    }
}

struct EncodeCase {
    const char* name;
    std::u16string_view text;
    std::string_view utf8;
};

class Utf16ToUtf8Test : public testing::TestWithParam<EncodeCase> {};

TEST_P(Utf16ToUtf8Test, LoneSurrogatesAreReplacedAndEscapesAreBytes) {
    EXPECT_EQ(Utf16ToUtf8(GetParam().text), GetParam().utf8);
}

// A pair is looked for before an escape: D800 DC80 is the character 10080, not a replacement and a
// byte. Of two highs in a row, the first is replaced and the second joins the low after it. The
// literals before an a are split because the hex escape would take the a as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8Test,
    testing::Values(EncodeCase{"Pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
                    EncodeCase{"LoneHighBeforeText",
                               u"\xD800"
                               u"a",
                               "\xEF\xBF\xBD"
                               "a"},
                    EncodeCase{"LoneHighAtEnd", u"a\xD800", "a\xEF\xBF\xBD"},
                    EncodeCase{"LoneLow", u"\xDC00", "\xEF\xBF\xBD"},
                    EncodeCase{"EscapedBytes", u"\xDC80\xDCFF", "\x80\xFF"},
                    EncodeCase{"HighThenEscapeIsAPair", u"\xD800\xDC80", "\xF0\x90\x82\x80"},
                    EncodeCase{"TwoHighs", u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
                    EncodeCase{"LastCharacter", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

TEST(Utf8Encoder, JoinsAPairSplitBetweenPiecesAndCountsReplacements) {
    Utf8Encoder encoder;
    std::string out;
    // The high half at the end is held back: neither written nor counted yet.
    EXPECT_EQ(encoder.Encode(u"a\xD83D", out, "?"), 0u);
    EXPECT_EQ(out, "a");
    // DE00 completes the held pair; DC00 then has no partner and is the one replacement counted.
    EXPECT_EQ(encoder.Encode(u"\xDE00\xDC00", out, "?"), 1u);
    EXPECT_EQ(encoder.Encode(u"\xD800", out, "?"), 0u);
    // Finish settles a half still held when no more text comes, and clears it, so a second call
    // counts nothing.
    EXPECT_EQ(encoder.Finish(out, "?"), 1u);
    EXPECT_EQ(out, "a\xF0\x9F\x98\x80??");
    EXPECT_EQ(encoder.Finish(out, "?"), 0u);
}

TEST(Utf8Encoder, AsciiAroundAPendingSurrogateKeepsItsPlace) {
    Utf8Encoder encoder;
    std::string out;
    EXPECT_EQ(encoder.Encode(u"plain text \xD83D", out, "?"), 0u);
    // The mark has to come before "more": plain ASCII must not be copied out ahead of the half
    // still pending.
    EXPECT_EQ(encoder.Encode(u"more", out, "?"), 1u) << "a high surrogate before ASCII is replaced";
    EXPECT_EQ(encoder.Encode(u"\u00E9 and ascii", out, "?"), 0u);
    EXPECT_EQ(out, "plain text ?more\xC3\xA9 and ascii");
}

TEST(DecodeUtf8Character, MovesPastTheLongestValidBeginning) {
    // By position: E2 82 at 0 and 1, x at 2, ED A0 80 from 3 and C3 A9 from 6.
    const std::string_view text = "\xE2\x82x\xED\xA0\x80\xC3\xA9";
    std::size_t position = 0;
    EXPECT_EQ(DecodeUtf8Character(text, position), kReplacementCharacter);
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(DecodeUtf8Character(text, position), U'x');
    EXPECT_EQ(DecodeUtf8Character(text, position), kReplacementCharacter);
    // A0 cannot follow ED in valid UTF-8, so the valid beginning is ED alone and the position
    // moves by one.
    EXPECT_EQ(position, 4u);
    // Steps over A0 and 80, which would each give a replacement of their own.
    position = 6;
    EXPECT_EQ(DecodeUtf8Character(text, position), U'\u00E9');
    EXPECT_EQ(position, text.size());
}

TEST(AppendUtf8, EscapesBecomeBytesAndNonCharactersTheReplacement) {
    // DC80 to DCFF are escaped bytes and come out raw, even though that is not valid UTF-8 by
    // itself. Other surrogates, and values past 10FFFF, give the replacement.
    const struct {
        char32_t character;
        std::string_view utf8;
    } cases[] = {
        {U'a', "a"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xDC80, "\x80"},
        {0xDCFF, "\xFF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDC00, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendUtf8(out, c.character);
        // The cast makes a failure print the character as a hexadecimal number.
        EXPECT_EQ(out, c.utf8) << std::hex << static_cast<unsigned>(c.character);
    }
}

TEST(PrefixLength, NeverSplitsACharacter) {
    // Two bytes would end between C3 and A9, so the cut moves back to 1.
    EXPECT_EQ(Utf8PrefixLength("a\xC3\xA9", 2), 1u);
    EXPECT_EQ(Utf8PrefixLength("a\xC3\xA9", 3), 3u);
    // The result can be 0 for text that is not empty, when the first character does not fit.
    EXPECT_EQ(Utf8PrefixLength("\xF0\x9F\x98\x80", 3), 0u);
    // Continuation bytes with no lead: cut where asked rather than crawl back.
    EXPECT_EQ(Utf8PrefixLength("a\x80\x80\x80\x80\x80", 5), 5u);
    EXPECT_EQ(Utf16PrefixLength(u"a\xD83D\xDE00", 2), 1u);
    EXPECT_EQ(Utf16PrefixLength(u"a\xD83D\xDE00", 3), 3u);
    // Neither unit is a high half, so there is no pair to keep together and the cut stays at 1.
    EXPECT_EQ(Utf16PrefixLength(u"\xDC80\xDC80", 1), 1u);
}

}  // namespace
}  // namespace lintel::common
