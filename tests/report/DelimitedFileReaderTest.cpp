/*
 * Checks how CDelimitedFileReader cuts a file into records and fields. The table tests write their
 * bytes to a temporary file and collect everything through AllRecords, which takes the record that
 * opening has already read and then reads on until there is no more. The other tests drive the
 * reader step by step to check its record index, reopening, files without records and files that
 * cannot be opened.
 */
#include "plugin/base/DelimitedFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/FileBytes.h"
#include "tests/fixtures/TempFolder.h"

namespace lintel {
namespace {

using testing::WriteBytes;
using namespace std::string_literals;
using Record = std::vector<std::u16string>;

// Every record of the file, the one read on opening first.
std::vector<Record> AllRecords(const std::filesystem::path& path, std::string_view bytes,
                               char16_t separator) {
    WriteBytes(path, bytes);
    CDelimitedFileReader reader;
    EXPECT_TRUE(reader.Open(path, separator));
    std::vector<Record> records;
    // Opening succeeds even when the file has no record, and the current record is then empty.
    // Added without this check, it would appear as a record that is not in the file.
    if (!reader.CurrentRecord().empty()) {
        records.push_back(reader.CurrentRecord());
    }
    for (Record record; reader.ReadRecord(record);) {
        records.push_back(record);
    }
    return records;
}

// A separator ends the field before it and opens none at the end of a line, so ",," gives two
// empty fields and not three. Inside quotes, separators and line ends are text, and CR LF there is
// read as a single LF.
TEST(DelimitedFileReaderTest, SplitsRecordsIntoFields) {
    const fixtures::TempFolder folder;
    // Cases with NUL bytes use the s suffix: a plain literal turned into a string would end at the
    // first NUL, and UTF-16 text would be cut after one letter.
    const struct {
        const char* name;
        std::string bytes;
        char16_t separator;
        std::vector<Record> records;
    } cases[] = {
        {"quoted separator and doubled quote", "a,\"b,c\",\"d\"\"e\"", u',', {{u"a", u"b,c", u"d\"e"}}},
        {"separator at the end adds no field", "a\tb\t", u'\t', {{u"a", u"b"}}},
        {"only separators", ",,", u',', {{u"", u""}}},
        {"empty fields between", "a,,b", u',', {{u"a", u"", u"b"}}},
        {"other separator stays text", "a,b\tc", u'\t', {{u"a,b", u"c"}}},
        {"empty quoted field", "\"\",x", u',', {{u"", u"x"}}},
        {"quotes only around a quote", "\"\"\"\"", u',', {{u"\""}}},
        {"spaces are kept", " a , b ", u',', {{u" a ", u" b "}}},
        {"one record per line",
         "h1,h2\r\na,b\nc\rd,e",
         u',',
         {{u"h1", u"h2"}, {u"a", u"b"}, {u"c"}, {u"d", u"e"}}},
        {"blank lines are skipped", "\n\r\nh\n\n\na\n\n", u',', {{u"h"}, {u"a"}}},
        {"quoted line break", "\"x\r\ny\",z\nnext", u',', {{u"x\ny", u"z"}, {u"next"}}},
        {"quoted blank lines", "\"x\n\n\ny\"", u',', {{u"x\n\n\ny"}}},
        {"quoted separator at line end", "\"a,\nb\",c", u',', {{u"a,\nb", u"c"}}},
        {"text after the closing quote", "\"ab\"c,d", u',', {{u"abc", u"d"}}},
        {"nul bytes", "a\0b,\0\nc"s, u',', {{u"a\0b"s, u"\0"s}, {u"c"}}},
        {"UTF-16 with mark",
         "\xFF\xFE"
         "a\0\t\0\xE9\0\n\0b\0"s,
         u'\t',
         {{u"a", u"\u00E9"}, {u"b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AllRecords(folder.path() / "records.csv", c.bytes, c.separator), c.records);
    }
}

// No malformed input is an error: opening still succeeds, and the records are whatever the count
// of quotes allows. Bytes that are not UTF-8 become U+FFFD without swallowing the separator or
// line end after them.
TEST(DelimitedFileReaderTest, MalformedInputGivesWhatTheQuotesDecide) {
    const fixtures::TempFolder folder;
    // In the stray quote case the quote after "a" opens a quoted stretch that lasts until the
    // quote before "f". The comma and both line ends between them are text, and the record ends
    // only at the line end after "f".
    const struct {
        const char* name;
        std::string bytes;
        std::vector<Record> records;
    } cases[] = {
        // A quote never closed takes the rest of the file, which is then dropped.
        {"unclosed quote at the end", "h\nx,\"abc\ndef,g\n", {{u"h"}, {u"x"}}},
        {"unclosed quote in the first record", "\"abc,d\ne", {}},
        // An odd number of quotes inside an unquoted field keeps its line end.
        {"stray quote joins lines", "a\"b,c\nd,e\n\"f\nh", {{u"ab,c\nd,e\nf"}, {u"h"}}},
        {"quote after a quoted field", "\"a\"\"", {}},
        {"lone quote", "\"", {}},
        // Without an opening quote a doubled quote leaves the count odd, so
        // the field runs on to the next single quote.
        {"doubled quote in an unquoted field", "a\"\"b,c\"\nz", {{u"a\"b,c"}, {u"z"}}},
        {"invalid UTF-8 keeps separators",
         "\xEF\xBB\xBF\xC3,\xE2\x82\n\xFF\"\xC3\"",
         {{u"\xFFFD", u"\xFFFD"}, {u"\xFFFD\xFFFD"}}},
        {"invalid UTF-8 without mark", "\xC3,b\n\xF0\x9F\n", {{u"\xFFFD", u"b"}, {u"\xFFFD"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AllRecords(folder.path() / "bad.csv", c.bytes, u','), c.records);
    }
}

TEST(DelimitedFileReaderTest, OpeningReadsTheFirstRecordAndCountsFromThere) {
    const fixtures::TempFolder folder;
    const auto path = folder.path() / "terms.txt";
    WriteBytes(path, "\xEF\xBB\xBFLintel Search Terms:\r\nalpha\t1\t3\r\nbeta\r\n");
    CDelimitedFileReader reader;
    ASSERT_TRUE(reader.Open(path, u'\t'));
    EXPECT_EQ(reader.CurrentRecord(), Record{u"Lintel Search Terms:"});
    // The record read on opening is the heading line and has index -1, so the first line of data
    // has index 0. The byte-order mark is not part of the heading's text.
    EXPECT_EQ(reader.RecordIndex(), -1);
    EXPECT_EQ(reader.FileName(), path);

    Record record;
    ASSERT_TRUE(reader.ReadRecord(record));
    EXPECT_EQ(record, (Record{u"alpha", u"1", u"3"}));
    EXPECT_EQ(reader.RecordIndex(), 0);
    ASSERT_TRUE(reader.ReadRecord(record));
    EXPECT_EQ(record, Record{u"beta"});
    EXPECT_EQ(reader.CurrentRecord(), Record{u"beta"});
    EXPECT_EQ(reader.RecordIndex(), 1);
    // At the end of the file the caller's record is emptied, while the index stays at the last
    // record read.
    EXPECT_FALSE(reader.ReadRecord(record));
    EXPECT_TRUE(record.empty());
    EXPECT_EQ(reader.RecordIndex(), 1);
}

// Opening again needs no closing first. The line "a,b<tab>c" splits at the comma on the first pass
// and at the tab on the second, and the index is back at -1.
TEST(DelimitedFileReaderTest, ReopeningStartsOverWithTheNewSeparator) {
    const fixtures::TempFolder folder;
    const auto path = folder.path() / "again.csv";
    WriteBytes(path, "h\na,b\tc\n");
    CDelimitedFileReader reader;
    Record record;
    ASSERT_TRUE(reader.Open(path, u','));
    ASSERT_TRUE(reader.ReadRecord(record));
    EXPECT_EQ(record, (Record{u"a", u"b\tc"}));
    ASSERT_TRUE(reader.Open(path, u'\t'));
    EXPECT_EQ(reader.RecordIndex(), -1);
    ASSERT_TRUE(reader.ReadRecord(record));
    EXPECT_EQ(record, (Record{u"a,b", u"c"}));
}

// An empty file, a lone byte-order mark and blank lines all open successfully. Only the empty
// current record tells the caller that there is nothing in them.
TEST(DelimitedFileReaderTest, FileWithoutRecords) {
    const fixtures::TempFolder folder;
    for (const char* bytes : {"", "\xEF\xBB\xBF", "\n\n\r\n"}) {
        const auto path = folder.path() / "empty.csv";
        WriteBytes(path, bytes);
        CDelimitedFileReader reader;
        ASSERT_TRUE(reader.Open(path));
        EXPECT_TRUE(reader.CurrentRecord().empty());
        Record record;
        EXPECT_FALSE(reader.ReadRecord(record));
    }
}

TEST(DelimitedFileReaderTest, FileThatCannotBeOpened) {
    const fixtures::TempFolder folder;
    CDelimitedFileReader reader;
    EXPECT_FALSE(reader.Open(folder.path() / "missing.csv"));
    EXPECT_FALSE(reader.IsOpen());
    // The record starts filled, to show that a failed read clears it even when no file was ever
    // opened.
    Record record = {u"stale"};
    EXPECT_FALSE(reader.ReadRecord(record));
    EXPECT_TRUE(record.empty());
}

TEST(DelimitedFileReaderTest, FieldsOfMegabytes) {
    const fixtures::TempFolder folder;
    const std::string big(2'000'000, 'x');
    const std::u16string wide(big.size(), u'x');
    // Two lines of 2,000,000 letters within one pair of quotes have to come back as one field of
    // 4,000,001 characters, with the line end between them.
    const std::string quotedLines = "\"" + big + "\n" + big + "\"";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<Record> records;
    } cases[] = {
        {"long fields", big + "," + big + "\n" + "b", {{wide, wide}, {u"b"}}},
        {"long quoted field over lines", "h\n" + quotedLines, {{u"h"}, {wide + u"\n" + wide}}},
        {"long unclosed quote", "h\n\"" + big + "\n" + big, {{u"h"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AllRecords(folder.path() / "big.csv", c.bytes, u','), c.records);
    }
}

}  // namespace
}  // namespace lintel
