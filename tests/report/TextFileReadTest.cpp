/*
 * Checks how CTextFileRead turns the bytes of a file into UTF-16 lines. Most tests write exact
 * bytes to a temporary file, open it and collect what ReadLine gives until it returns false. Open
 * detects the encoding from the byte-order mark, and the decoding and line splitting that follow
 * must give the same lines whatever the encoding. The remaining tests cover rewinding, closing,
 * long lines, files that cannot be opened and a read that fails.
 */
#include "plugin/base/TextFileRead.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "plugin/base/TextFileException.h"
#include "plugin/base/TextFileWrite.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/TempFolder.h"

namespace lintel {
namespace {

using testing::WriteBytes;
using namespace std::string_literals;

// Every line the reader gives until it says there is none.
std::vector<std::u16string> AllLines(CTextFileRead& file) {
    std::vector<std::u16string> lines;
    for (std::u16string line; file.ReadLine(line);) {
        lines.push_back(line);
    }
    return lines;
}

// Writes the bytes, then reads them back through a new reader. It uses EXPECT_TRUE because the
// ASSERT macros cannot be used in a function that returns a value; after a failed open the result
// is simply an empty list.
std::vector<std::u16string> LinesOf(const std::filesystem::path& path, std::string_view bytes) {
    WriteBytes(path, bytes);
    CTextFileRead file;
    EXPECT_TRUE(file.Open(path));
    return AllLines(file);
}

// ASCII text in one of the encodings, with its byte-order mark.
std::string Encoded(TextEncoding encoding, std::string_view ascii) {
    std::string bytes;
    switch (encoding) {
        case kEncodingAnsi:
            // This encoding has no mark, so the reader reaches it only by finding none of the
            // others.
            return std::string(ascii);
        case kEncodingUtf8:
            return "\xEF\xBB\xBF" + std::string(ascii);
        case kEncodingUtf16BigEndian:
            bytes = "\xFE\xFF";
            for (const char c : ascii) {
                // The braces append both bytes, the zero included; a C string would end at the
                // zero. Big-endian puts the high byte first, so 'A' becomes 00 41, and the
                // little-endian case below swaps the two.
                bytes += {'\0', c};
            }
            return bytes;
        case kEncodingUtf16LittleEndian:
            bytes = "\xFF\xFE";
            for (const char c : ascii) {
                bytes += {c, '\0'};
            }
            return bytes;
    }
    return bytes;
}

TEST(TextFileReadTest, DetectsTheEncodingFromTheMark) {
    const fixtures::TempFolder folder;
    // Literals are split after a hex escape where the next character is itself a hex digit, since
    // "\xFEA" would be read as one escape. The s suffix keeps zero bytes that a plain C string
    // would cut off.
    const struct {
        std::string bytes;
        TextEncoding encoding;
        std::size_t markLength;
        std::u16string firstLine;
    } cases[] = {
        {"\xFF\xFE"
         "A\0"s,
         kEncodingUtf16LittleEndian, 2, u"A"},
        {"\xFE\xFF\0A"s, kEncodingUtf16BigEndian, 2, u"A"},
        {"\xEF\xBB\xBF"
         "A",
         kEncodingUtf8, 3, u"A"},
        {"\xEF\xBB\xBF", kEncodingUtf8, 3, u""},
        {"\xFF\xFE", kEncodingUtf16LittleEndian, 2, u""},
        // Not a mark: read as 8-bit text from the first byte.
        {"\xEF\xBB", kEncodingAnsi, 0, u"\xFFFD"},
        {"\xEF\xBB"
         "A",
         kEncodingAnsi, 0,
         u"\xFFFD"
         "A"},
        {"\xBB\xBF", kEncodingAnsi, 0, u"\xFFFD\xFFFD"},
        {"AB", kEncodingAnsi, 0, u"AB"},
        {"A", kEncodingAnsi, 0, u"A"},
        {"", kEncodingAnsi, 0, u""},
    };
    for (const auto& c : cases) {
        const auto path = folder.path() / "mark.txt";
        WriteBytes(path, c.bytes);
        CTextFileRead file;
        ASSERT_TRUE(file.Open(path));
        EXPECT_EQ(file.GetEncoding(), c.encoding);
        // The length is in bytes: three for UTF-8, two for UTF-16 and zero without a mark. Text
        // without a mark is still decoded as UTF-8, so the cut sequence EF BB gives one U+FFFD,
        // while the stray bytes BB BF give one each.
        EXPECT_EQ(file.MarkLength(), c.markLength);
        std::u16string line;
        // Holds for the empty file and for files with nothing but a mark as well: they have one
        // line, which is empty.
        EXPECT_TRUE(file.ReadLine(line));
        EXPECT_EQ(line, c.firstLine);
    }
}

// Line feed, carriage return and the pair CR LF each end one line, and only in that order do the
// two count as a pair: "a\n\rb" has an empty line in the middle. A line end at the end of the file
// is followed by one more empty line, so "a\n" gives "a" and "". Zero characters are ordinary
// text.
TEST(TextFileReadTest, SplitsLinesAlikeInEveryEncoding) {
    const fixtures::TempFolder folder;
    const struct {
        std::string text;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"", {u""}},
        {"a", {u"a"}},
        {"a\n", {u"a", u""}},
        {"\n", {u"", u""}},
        {"a\nb\r\nc\rd", {u"a", u"b", u"c", u"d"}},
        {"a\n\rb", {u"a", u"", u"b"}},
        {"a\r\r\nb", {u"a", u"", u"b"}},
        {"a\n\n\nb\r\n", {u"a", u"", u"", u"b", u""}},
        {"a\0b\n\0"s, {u"a\0b"s, u"\0"s}},
    };
    for (const TextEncoding encoding :
         {kEncodingAnsi, kEncodingUtf8, kEncodingUtf16BigEndian, kEncodingUtf16LittleEndian}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "encoding " << encoding << ", text \"" << c.text << "\"");
            // The same file is overwritten for each case, so a failure is told apart by the trace
            // above and not by the file name.
            EXPECT_EQ(LinesOf(folder.path() / "lines.txt", Encoded(encoding, c.text)), c.lines);
        }
    }
}

// A sequence that starts well and is cut short becomes one U+FFFD, so F0 9F 98 gives one. Bytes
// that cannot start or continue a valid sequence become one each, so F4 90 80 80 gives four. A
// line end after a cut sequence still ends the line, but the overlong C0 8A must not pass as a
// line feed. The two halves ED A0 BD and ED B8 80 decode to D83D and DE00, which together form
// U+1F600.
TEST(TextFileReadTest, DecodesUtf8AndReplacesWhatIsMalformed) {
    const fixtures::TempFolder folder;
    const struct {
        const char* name;
        std::string bytes;  // after the UTF-8 mark
        std::vector<std::u16string> lines;
    } cases[] = {
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {u"\u00E9\u20AC\U0001F600"}},
        {"surrogates in three bytes each", "\xED\xA0\xBD\xED\xB8\x80", {u"\U0001F600"}},
        {"stray continuation byte", "a\x80z", {u"a\xFFFDz"}},
        {"bytes that never start a character", "\xFF\xFE\xF8", {u"\xFFFD\xFFFD\xFFFD"}},
        {"cut before a line end", "a\xC3\nb", {u"a\xFFFD", u"b"}},
        {"cut before carriage return", "\xE2\x82\rb", {u"\xFFFD", u"b"}},
        {"cut at the end", "a\xF0\x9F\x98", {u"a\xFFFD"}},
        {"cut before ASCII",
         "\xE2"
         "A",
         {u"\xFFFD"
          "A"}},
        {"overlong line feed",
         "a\xC0\x8A"
         "b",
         {u"a\xFFFD\xFFFD"
          "b"}},
        {"overlong three bytes", "\xE0\x80\xAF", {u"\xFFFD\xFFFD\xFFFD"}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {u"\xFFFD\xFFFD\xFFFD\xFFFD"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark is added here so that the reader takes its UTF-8 path by detection and the
        // table can hold the content alone.
        EXPECT_EQ(LinesOf(folder.path() / "utf8.txt", "\xEF\xBB\xBF" + c.bytes), c.lines);
    }
}

// Line ends are recognised in 16-bit units and not in bytes: 0A 0D 0D 0A in little-endian is
// U+0D0A and U+0A0D, two ordinary characters in one line. A single byte left at the end is dropped
// without a replacement character, so the bytes of "a" plus one more give just "a".
TEST(TextFileReadTest, Utf16KeepsSurrogatesAndDropsAnOddLastByte) {
    const fixtures::TempFolder folder;
    const struct {
        std::string bytes;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"\xFF\xFE\x3D\xD8\x00\xDE"s, {u"\U0001F600"}},
        {"\xFE\xFF\xD8\x3D\xDE\x00"s, {u"\U0001F600"}},
        {"\xFF\xFE"
         "a\0b"s,
         {u"a"}},
        {"\xFE\xFF\0a\0\n\0"s, {u"a", u""}},
        {"\xFF\xFE\x0A\x0D\x0D\x0A", {u"\u0D0A\u0A0D"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinesOf(folder.path() / "utf16.txt", c.bytes), c.lines);
    }
}

TEST(TextFileReadTest, ReadsBackWhatTheWriterWrote) {
    const fixtures::TempFolder folder;
    const std::vector<std::u16string> lines = {u"plain", u"", u"\u00E9t\u00E9 \u20AC",
                                               u"\U0001F600 \U00010348", u"nul \0 inside"s};
    for (const TextEncoding encoding :
         {kEncodingAnsi, kEncodingUtf8, kEncodingUtf16BigEndian, kEncodingUtf16LittleEndian}) {
        SCOPED_TRACE(encoding);
        const auto path = folder.path() / "round.txt";
        {
            // The inner block destroys the writer before the reader opens the file, so that
            // everything it buffered is on disk by then.
            CTextFileWrite writer(path, encoding);
            for (const auto& line : lines) {
                writer.WriteLine(line);
            }
        }
        CTextFileRead reader;
        ASSERT_TRUE(reader.Open(path));
        // The 8-bit file has no mark, so detection falls back to kEncodingAnsi. Its accented
        // letters and emoji survive because that encoding is written and read as UTF-8 bytes.
        EXPECT_EQ(reader.GetEncoding(), encoding);
        std::vector<std::u16string> expected = lines;
        expected.push_back(u"");  // after the last line end
        EXPECT_EQ(AllLines(reader), expected);
    }
}

TEST(TextFileReadTest, NamesInUtf16AndUtf8NameTheSameFile) {
    const fixtures::TempFolder folder;
    const std::u16string wideName = folder.path().u16string() + u"/r\u00E9sum\u00E9 \U0001F600.txt";
    const std::string narrowName = folder.path().string() + "/r\xC3\xA9sum\xC3\xA9 \xF0\x9F\x98\x80.txt";
    {
        CTextFileWrite writer(wideName, kEncodingUtf8);
        ASSERT_TRUE(writer.IsOpen());
        writer.WriteString(u"content");
    }
    CTextFileRead reader;
    ASSERT_TRUE(reader.Open(narrowName));
    // WriteString adds no line end, so there is exactly one line and no empty one after it.
    EXPECT_EQ(AllLines(reader), std::vector<std::u16string>{u"content"});
}

// Rewinding from the end of the file must clear the end state and go back to the first character
// after the mark. Starting at byte 0 would put the mark into the first line, except in the 8-bit
// encoding, where the mark length is 0.
TEST(TextFileReadTest, RewindStartsAgainAfterTheMark) {
    const fixtures::TempFolder folder;
    for (const TextEncoding encoding : {kEncodingAnsi, kEncodingUtf8, kEncodingUtf16LittleEndian}) {
        SCOPED_TRACE(encoding);
        const auto path = folder.path() / "rewind.txt";
        WriteBytes(path, Encoded(encoding, "first\r\nsecond"));
        CTextFileRead file;
        ASSERT_TRUE(file.Open(path));
        const std::vector<std::u16string> expected = {u"first", u"second"};
        EXPECT_EQ(AllLines(file), expected);
        file.Rewind();
        EXPECT_EQ(AllLines(file), expected);
    }
}

// A carriage return in the last place of the buffer can be judged only with the next character,
// which has not been read yet. In UTF-8 with length 1020, three mark bytes and the text fill 1023
// bytes, so CR is the 1024th byte and LF the 1025th. In UTF-16 length 510 does the same: 2 + 1020
// bytes, then CR ends at byte 1024.
TEST(TextFileReadTest, LineEndsAroundTheBufferBoundary) {
    const fixtures::TempFolder folder;
    for (const TextEncoding encoding : {kEncodingAnsi, kEncodingUtf8, kEncodingUtf16LittleEndian}) {
        // Lengths that put the line ends of one encoding or another on both
        // sides of the 1024th byte.
        for (const std::size_t length :
             {508u, 509u, 510u, 511u, 512u, 1019u, 1020u, 1021u, 1022u, 1023u, 1024u}) {
            SCOPED_TRACE(::testing::Message() << "encoding " << encoding << ", length " << length);
            const std::string first(length, 'x');
            const std::string second(length, 'y');
            const std::vector<std::u16string> expected = {std::u16string(length, u'x'),
                                                          std::u16string(length, u'y'), u"", u"z"};
            // The second line ends in two carriage returns, which must give an empty line before
            // "z". The first of them must not be lost or joined to the other, wherever the
            // boundary falls.
            EXPECT_EQ(
                LinesOf(folder.path() / "edge.txt", Encoded(encoding, first + "\r\n" + second + "\r\rz")),
                expected);
        }
    }
}

TEST(TextFileReadTest, LinesOfMegabytes) {
    const fixtures::TempFolder folder;
    const std::string longLine(3'000'000, 'x');
    const auto lines =
        LinesOf(folder.path() / "long.txt", "\xEF\xBB\xBF" + longLine + "\r\n\xC3\xA9" + longLine);
    // Fatal on a mismatch, since the next checks index both elements.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::u16string(longLine.size(), u'x'));
    EXPECT_EQ(lines[1], u"\u00E9" + std::u16string(longLine.size(), u'x'));
}

// A missing file and a folder are refused alike, without an exception. ReadLine then returns false
// and also empties the string, so a caller cannot take stale text for a line. Rewind has no
// effect.
TEST(TextFileReadTest, FileThatCannotBeOpenedGivesNoLine) {
    const fixtures::TempFolder folder;
    for (const auto& path : {folder.path() / "missing.txt", folder.path()}) {
        CTextFileRead file;
        EXPECT_FALSE(file.Open(path)) << path;
        EXPECT_FALSE(file.IsOpen());
        std::u16string line = u"stale";
        EXPECT_FALSE(file.ReadLine(line));
        EXPECT_TRUE(line.empty());
        EXPECT_NO_THROW(file.Rewind());
    }
}

// The line "b" is still unread when the file is closed, and it must not come out of the buffer
// afterwards.
TEST(TextFileReadTest, ClosedFileGivesNoMoreLines) {
    const fixtures::TempFolder folder;
    const auto path = folder.path() / "closed.txt";
    WriteBytes(path, "a\nb");
    CTextFileRead file;
    ASSERT_TRUE(file.Open(path));
    std::u16string line;
    ASSERT_TRUE(file.ReadLine(line));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.ReadLine(line));
}

TEST(TextFileReadTest, FailedReadRaisesTheErrorAndClosesTheFile) {
    // The process's own memory as a file: it opens, but reading the unmapped
    // first page fails.
    const std::filesystem::path memory = "/proc/self/mem";
    // Where this file does not exist or cannot be read the failure cannot be produced, so the test
    // is skipped.
    if (::access(memory.c_str(), R_OK) != 0) {
        GTEST_SKIP() << "no readable file that fails reads";
    }
    CTextFileRead file;
    try {
        // Open itself reads from the file to look for the mark, so the error comes out of this
        // call and no ReadLine is needed.
        file.Open(memory);
        ADD_FAILURE() << "no exception";
    } catch (const CTextFileException& error) {
        EXPECT_EQ(error.ErrorCode(), EIO);
    }
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace
}  // namespace lintel
