/*
 * Checks the bytes that CTextFileWrite leaves for UTF-16 text in each of its encodings. A writer
 * opens its file in the constructor or through Open, puts the mark into an empty file, and buffers
 * what it is given until the buffer fills or the file is closed. The tests therefore close or
 * destroy the writer before they read the file back. They also cover appending, surrogates split
 * or left unpaired, files that cannot be opened and writes that fail.
 */
#include "plugin/base/TextFileWrite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "plugin/base/TextFileException.h"
#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/TempFolder.h"

namespace lintel {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;
using namespace std::string_literals;

// A device that accepts every open and fails every write with "no space".
const std::filesystem::path kFullDevice = "/dev/full";

// The inner block ends the writer's life before the file is read, since text may still be in its
// buffer until then.
std::string Written(const std::filesystem::path& path, TextEncoding encoding, std::u16string_view text) {
    {
        CTextFileWrite file(path, encoding);
        EXPECT_TRUE(file.IsOpen());
        file.WriteString(text);
    }
    return ReadBytes(path);
}

// kEncodingAnsi writes the same UTF-8 bytes as kEncodingUtf8, only without a mark. Empty text
// still leaves the mark in the encodings that have one, so opening the file is enough to write it.
TEST(TextFileWriteTest, EncodesEachEncodingWithItsMark) {
    const fixtures::TempFolder folder;
    const struct {
        TextEncoding encoding;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {kEncodingUtf8, u"\u00E9", "\xEF\xBB\xBF\xC3\xA9"},
        {kEncodingUtf16BigEndian, u"\u00E9", "\xFE\xFF\x00\xE9"s},
        {kEncodingUtf16LittleEndian, u"\u00E9", "\xFF\xFE\xE9\x00"s},
        {kEncodingAnsi, u"\u00E9", "\xC3\xA9"},
        {kEncodingUtf8, u"a\u20AC",
         "\xEF\xBB\xBF"
         "a\xE2\x82\xAC"},
        {kEncodingUtf16BigEndian, u"a\u20AC",
         "\xFE\xFF\x00"
         "a\x20\xAC"s},
        // Outside the Basic Multilingual Plane: one four-byte UTF-8 character,
        // a surrogate pair in UTF-16.
        {kEncodingUtf8, u"\U0001F600", "\xEF\xBB\xBF\xF0\x9F\x98\x80"},
        {kEncodingAnsi, u"\U0001F600", "\xF0\x9F\x98\x80"},
        {kEncodingUtf16BigEndian, u"\U0001F600", "\xFE\xFF\xD8\x3D\xDE\x00"s},
        {kEncodingUtf16LittleEndian, u"\U0001F600", "\xFF\xFE\x3D\xD8\x00\xDE"s},
        {kEncodingUtf16LittleEndian, u"a\0b"s,
         "\xFF\xFE"
         "a\x00\x00\x00"
         "b\x00"s},
        {kEncodingUtf8, u"", "\xEF\xBB\xBF"},
        {kEncodingAnsi, u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(Written(folder.path() / "out.txt", c.encoding, c.text), c.bytes);
    }
}

// The line end is encoded like the text: CR and LF take one byte each in UTF-8 and two in UTF-16,
// in the byte order of the file.
TEST(TextFileWriteTest, WriteLineEndsWithCarriageReturnLineFeedInTheEncoding) {
    const fixtures::TempFolder folder;
    const struct {
        TextEncoding encoding;
        std::string bytes;
    } cases[] = {
        {kEncodingUtf8, "\xEF\xBB\xBFx\r\n"},
        {kEncodingUtf16BigEndian, "\xFE\xFF\x00x\x00\r\x00\n"s},
        {kEncodingUtf16LittleEndian, "\xFF\xFEx\x00\r\x00\n\x00"s},
    };
    for (const auto& c : cases) {
        const auto path = folder.path() / "line.txt";
        {
            CTextFileWrite file(path, c.encoding);
            file.WriteLine(u"x");
        }
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.encoding;
    }
}

TEST(TextFileWriteTest, SurrogatePairSplitBetweenWritesStaysOneCharacter) {
    const fixtures::TempFolder folder;
    const auto path = folder.path() / "split.txt";
    {
        CTextFileWrite file(path, kEncodingUtf8);
        // Passes the units a, D83D, DE00 and b in four calls. After D83D the writer cannot tell
        // yet whether a partner follows, so it has to hold the unit back; encoding each call on
        // its own would give two replacement characters.
        for (const char16_t unit : std::u16string(u"a\U0001F600b")) {
            file.WriteString(std::u16string(1, unit));
        }
        EXPECT_FALSE(file.CharactersLost());
    }
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "a\xF0\x9F\x98\x80"
              "b");
}

TEST(TextFileWriteTest, UnpairedSurrogatesAreReplacedAndReported) {
    const fixtures::TempFolder folder;
    const struct {
        TextEncoding encoding;
        // Only the 8-bit encoding uses this character. In UTF-8 the replacement is U+FFFD whatever
        // is set, and 0 selects U+FFFD in the 8-bit encoding as well.
        char replacement;
        // In D83D D83D DE00 only the first unit is alone: the second one forms a pair with DE00,
        // so the result is one replacement and one emoji.
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {kEncodingUtf8, 0, u"a\xD83D",
         "\xEF\xBB\xBF"
         "a\xEF\xBF\xBD"},
        {kEncodingUtf8, 0,
         u"\xDE00"
         "b",
         "\xEF\xBB\xBF\xEF\xBF\xBD"
         "b"},
        {kEncodingUtf8, 0,
         u"\xD83D"
         "b",
         "\xEF\xBB\xBF\xEF\xBF\xBD"
         "b"},
        {kEncodingUtf8, '?', u"\xD83D\xD83D\xDE00", "\xEF\xBB\xBF\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {kEncodingAnsi, '?',
         u"a\xDE00"
         "b",
         "a?b"},
        {kEncodingAnsi, 0, u"a\xDE00", "a\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const auto path = folder.path() / "lost.txt";
        {
            CTextFileWrite file(path, c.encoding);
            file.SetReplacementCharacter(c.replacement);
            file.WriteString(c.text);
            // A high surrogate at the very end is known to be unpaired only when nothing can
            // follow it. Close has to come before the question whether characters were lost.
            file.Close();
            EXPECT_TRUE(file.CharactersLost());
        }
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
}

TEST(TextFileWriteTest, TextLongerThanTheBufferArrivesWhole) {
    const fixtures::TempFolder folder;
    // Three-byte characters after one ASCII byte, so that characters straddle
    // every buffer boundary.
    std::u16string text = u"a";
    std::string expected =
        "\xEF\xBB\xBF"
        "a";
    // Each turn adds two UTF-16 units and five bytes, three for the euro sign and two for the
    // accented letter. The file ends up with 4 + 2000 * 5 = 10004 bytes.
    for (int index = 0; index < 2000; ++index) {
        text += u"\u20AC\u00E9";
        expected += "\xE2\x82\xAC\xC3\xA9";
    }
    EXPECT_EQ(Written(folder.path() / "long.txt", kEncodingUtf8, text), expected);
}

// Whether the mark is written depends only on the file being empty or missing. Existing content is
// not examined, so "old" without a mark becomes "oldnew" and stays without one.
TEST(TextFileWriteTest, AppendWritesTheMarkOnlyIntoAnEmptyFile) {
    const fixtures::TempFolder folder;
    const struct {
        const char* name;
        std::optional<std::string> before;  // none: the file is missing
        std::string after;
    } cases[] = {
        {"non-empty", "\xEF\xBB\xBFold\r\n", "\xEF\xBB\xBFold\r\nnew"},
        {"no mark", "old", "oldnew"},
        {"empty", "", "\xEF\xBB\xBFnew"},
        {"missing", std::nullopt, "\xEF\xBB\xBFnew"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is also the file name, so each case has its own file and "missing" really
        // does not exist.
        const auto path = folder.path() / c.name;
        if (c.before) {
            WriteBytes(path, *c.before);
        }
        {
            CTextFileWrite file(path, kEncodingUtf8, true);
            ASSERT_TRUE(file.IsOpen());
            file.WriteString(u"new");
        }
        EXPECT_EQ(ReadBytes(path), c.after);
    }
}

TEST(TextFileWriteTest, AppendingTwiceKeepsOneMark) {
    const fixtures::TempFolder folder;
    const auto path = folder.path() / "report.htm";
    // Each turn creates and destroys its own writer. The second one finds the 8 bytes of the
    // first, two for the mark and six for "one", and so adds only its text.
    for (const char16_t* text : {u"one", u"two"}) {
        CTextFileWrite file(path, kEncodingUtf16LittleEndian, true);
        file.WriteString(text);
    }
    EXPECT_EQ(ReadBytes(path), "\xFF\xFEo\0n\0e\0t\0w\0o\0"s);
}

TEST(TextFileWriteTest, WithoutAppendReplacesTheFile) {
    const fixtures::TempFolder folder;
    const auto path = folder.path() / "old.txt";
    // Longer than the new text on purpose: a file that was overwritten but not cut to length would
    // keep the tail of the old content.
    WriteBytes(path, "a much longer old content");
    EXPECT_EQ(Written(path, kEncodingAnsi, u"new"), "new");
}

TEST(TextFileWriteTest, FileThatCannotBeOpenedIsNotOpenAndTakesNothing) {
    const fixtures::TempFolder folder;
    const struct {
        const char* name;
        std::filesystem::path path;
        // A plain integer, so that the table can hold values outside the enumeration; they are
        // cast where the writer is constructed.
        std::int32_t encoding;
    } cases[] = {
        {"folder", folder.path(), kEncodingUtf8},
        {"missing folder", folder.path() / "missing" / "x.txt", kEncodingUtf8},
        {"unknown encoding", folder.path() / "x.txt", 4},
        {"negative encoding", folder.path() / "y.txt", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTextFileWrite file(c.path, static_cast<TextEncoding>(c.encoding));
        EXPECT_FALSE(file.IsOpen());
        // Text given to a writer without a file is dropped silently. Code that must know whether
        // its output goes anywhere has to ask IsOpen.
        EXPECT_NO_THROW(file.WriteLine(u"ignored"));
        EXPECT_NO_THROW(file.Close());
    }
    // The encoding is checked before the file is created, so a refused encoding leaves no empty
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.txt"));
}

TEST(TextFileWriteTest, OpensLaterAndClosesThePreviousFileOnReopen) {
    const fixtures::TempFolder folder;
    CTextFileWrite file;
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.Open(folder.path() / "first.txt", kEncodingUtf8, false));
    file.WriteString(u"first");
    ASSERT_TRUE(file.Open(folder.path() / "second.txt", kEncodingUtf8, false));
    // Read while the writer object is still alive: the second Open must have flushed and closed
    // the first file, not just let go of it.
    EXPECT_EQ(ReadBytes(folder.path() / "first.txt"),
              "\xEF\xBB\xBF"
              "first");
    file.WriteString(u"second");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(folder.path() / "second.txt"),
              "\xEF\xBB\xBF"
              "second");
}

// With 10 characters and the mark, 13 bytes stay in the buffer and the failure appears in Close.
// With 3000 characters the buffer overflows and WriteString fails. Both calls are inside the try
// block because either may throw. Afterwards the writer counts as closed and ignores further text.
TEST(TextFileWriteTest, FailedWriteRaisesTheErrorAndClosesTheFile) {
    if (!std::filesystem::exists(kFullDevice)) {
        GTEST_SKIP() << "no device that fails writes";
    }
    const struct {
        const char* name;
        bool append;
        std::size_t characters;  // more than fits the buffer: the write itself fails
    } cases[] = {
        {"short, fails on close", false, 10},
        {"short, appending", true, 10},
        {"longer than the buffer", false, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTextFileWrite file(kFullDevice, kEncodingUtf8, c.append);
        ASSERT_TRUE(file.IsOpen());
        try {
            file.WriteString(std::u16string(c.characters, u'x'));
            file.Close();
            ADD_FAILURE() << "no exception";
        } catch (const CTextFileException& error) {
            EXPECT_EQ(error.ErrorCode(), ENOSPC);
        }
        EXPECT_FALSE(file.IsOpen());
        EXPECT_NO_THROW(file.WriteString(u"after the failure"));
    }
}

// An exception that leaves a destructor ends the program by default, so the destructor has to keep
// the error to itself. A caller that needs to learn of a failed last write must call Close and
// handle the exception, as the test above does.
TEST(TextFileWriteTest, DestructionSwallowsAFailedWrite) {
    if (!std::filesystem::exists(kFullDevice)) {
        GTEST_SKIP() << "no device that fails writes";
    }
    EXPECT_NO_THROW({
        CTextFileWrite file(kFullDevice, kEncodingUtf8);
        file.WriteString(u"lost");
    });
}

}  // namespace
}  // namespace lintel
