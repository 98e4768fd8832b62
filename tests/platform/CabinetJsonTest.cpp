/*
 * Checks that cabinets turn into JSON text and back without losing type, order or bytes. The tests
 * build a cabinet through the function table from Extra(), write it with WriteCabinet and compare
 * the exact text, or parse text with ReadCabinet and query the result, which is null when the text
 * is refused. Error messages are checked on ReadCabinetJson directly, and the last test goes
 * through streams. CabinetHandle owns an outermost cabinet, while plain sdk::Cabinet values are
 * borrowed from it once they have been put inside.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/host/cabinet/CabinetJson.h"
#include "tests/platform/ExtraTableFixture.h"
#include "tests/platform/FailureOf.h"

namespace host::testing {
namespace {

// Supplies a non-null address for pointer values; its content does not matter.
int pointerTarget = 0;

// Compares two cabinets value by value, sub-cabinets included.
void ExpectSameCabinets(sdk::Cabinet expected, sdk::Cabinet actual) {
    const sdk::ExtraTable& x = Extra();
    // A fatal assertion returns from the current call only. When a nested call fails this way, the
    // outer level still goes on to its next key. Equal counts also let the loop use one index for
    // both cabinets.
    ASSERT_EQ(x.CabinetNumKeys(expected), x.CabinetNumKeys(actual));
    for (std::int32_t i = 0; i < x.CabinetNumKeys(expected); ++i) {
        const char* key = x.CabinetGetKeyAt(expected, i);
        // Traces stack up through the recursion, so a failure deep inside shows the chain of keys
        // that leads to it.
        SCOPED_TRACE(key);
        // Keys are compared by position, so the same entries in another order count as a
        // difference.
        ASSERT_STREQ(x.CabinetGetKeyAt(actual, i), key);
        const sdk::ValueType type = x.CabinetGetType(expected, key);
        ASSERT_EQ(x.CabinetGetType(actual, key), type);
        switch (type) {
            case sdk::ValueType::Bool:
                EXPECT_EQ(x.CabinetGetBool(actual, key, false), x.CabinetGetBool(expected, key, false));
                break;
            case sdk::ValueType::Integer:
                EXPECT_EQ(x.CabinetGetInteger(actual, key, 0), x.CabinetGetInteger(expected, key, 0));
                break;
            case sdk::ValueType::Double:
                // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(x.CabinetGetDouble(actual, key, 0)),
                          std::bit_cast<std::uint64_t>(x.CabinetGetDouble(expected, key, 0)));
                break;
            case sdk::ValueType::Text:
                EXPECT_EQ(Text(actual, key), Text(expected, key));
                break;
            case sdk::ValueType::Cabinet:
                ExpectSameCabinets(x.CabinetGetCabinet(expected, key), x.CabinetGetCabinet(actual, key));
                break;
            // Pointers end up here because the writer leaves them out of the JSON, so a cabinet
            // that holds one cannot be compared with its round trip.
            default:
                ADD_FAILURE() << "unexpected value type";
        }
    }
}

// Pointers have no JSON form and are skipped at both levels. A cabinet that holds nothing else is
// still written, as {}.
TEST(CabinetJsonTest, WritesTypedValuesInOrderAsIndentedJson) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle cabinet = NewCabinet();
    const sdk::Cabinet c = cabinet.get();
    x.CabinetPutBool(c, "flag", true);
    x.CabinetPutInteger(c, "count", -42);
    // A whole number stored as a double keeps its ".0"; as a bare 1 it would be read back as an
    // Integer.
    x.CabinetPutDouble(c, "ratio", 1.0);
    x.CabinetPutDouble(c, "tenth", 0.1);
    x.CabinetPutDouble(c, "big", 1e300);
    x.CabinetPutPointer(c, "pointer", "Type", &pointerTarget, nullptr);
    x.CabinetPutHostText(c, "text", "say \"hi\"\\ \n\t\x01\x1F \u00E9 \U0001F600");
    x.CabinetPutCabinet(c, "empty", x.CabinetNew());
    const sdk::Cabinet nested = x.CabinetNew();
    x.CabinetPutBool(nested, "off", false);
    x.CabinetPutPointer(nested, "pointer", "Type", &pointerTarget, nullptr);
    x.CabinetPutCabinet(c, "nested", nested);
    // The sub-cabinet is filled after it was put into c, once through the handle looked up by key
    // and once through the original one. Both reach the same object, because putting a cabinet
    // hands it over and does not copy it.
    x.CabinetPutCabinet(x.CabinetGetCabinet(c, "nested"), "only pointers", x.CabinetNew());
    x.CabinetPutPointer(x.CabinetGetCabinet(nested, "only pointers"), "p", "Type", &pointerTarget, nullptr);

    EXPECT_EQ(WriteCabinet(c),
              "{\n"
              "  \"flag\": true,\n"
              "  \"count\": -42,\n"
              "  \"ratio\": 1.0,\n"
              "  \"tenth\": 0.1,\n"
              "  \"big\": 1e+300,\n"
              "  \"text\": \"say \\\"hi\\\"\\\\ \\n\\t\\u0001\\u001f \u00E9 \U0001F600\",\n"
              "  \"empty\": {},\n"
              "  \"nested\": {\n"
              "    \"off\": false,\n"
              "    \"only pointers\": {}\n"
              "  }\n"
              "}\n");

    const CabinetHandle empty = NewCabinet();
    EXPECT_EQ(WriteCabinet(empty.get()), "{}\n");
}

// The two malformed inputs are written differently. Byte 0xFF in the key is kept as the escape for
// 0xDC00 + 0xFF = 0xDCFF, while the surrogate 0xD800 stands for no byte and becomes U+FFFD.
TEST(CabinetJsonTest, MalformedKeysAndTextAreWrittenAsValidUtf8) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle cabinet = NewCabinet();
    const char16_t loneSurrogate[] = {0xD800};
    // The array has no terminator, so the length of 1 is what bounds the read.
    x.CabinetPutText(cabinet.get(), "bad\xFF", loneSurrogate, 1);
    EXPECT_EQ(WriteCabinet(cabinet.get()), "{\n  \"bad\\udcff\": \"\uFFFD\"\n}\n");
}

// A path that is no UTF-8 goes into the file as escapes and comes back as
// the same bytes.
TEST(CabinetJsonTest, BytesThatAreNoUtf8SurviveTheFile) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle cabinet = NewCabinet();
    x.CabinetPutHostText(cabinet.get(), "ReportFile", "/srv/r\xFF\xC3(\xC3\xA9).htm");
    const std::string written = WriteCabinet(cabinet.get());
    EXPECT_EQ(written, "{\n  \"ReportFile\": \"/srv/r\\udcff\\udcc3(\u00E9).htm\"\n}\n");
    const CabinetHandle read = ReadCabinet(written);
    ASSERT_NE(read, nullptr);
    std::string path(64, '\0');
    // The arguments are evaluated before resize runs, so the getter fills all 64 bytes of room and
    // its result, the length without terminator, then trims the string to 16. Text longer than the
    // buffer would be cut and padded with zeros here.
    path.resize(x.CabinetGetHostText(read.get(), "ReportFile", path.data(), path.size()));
    EXPECT_EQ(path, "/srv/r\xFF\xC3(\xC3\xA9).htm");
}

TEST(CabinetJsonTest, DoublesRoundTripExactlyAndStayDoubles) {
    // The values cover what a writer can get wrong: fractions that need many digits, whole numbers
    // that look like integers, one just past the 32-bit range, a large one in need of an exponent,
    // the smallest subnormal and normal doubles, and both ends of the range.
    const double values[] = {0.1,
                             1.0 / 3,
                             -0.0,
                             1.0,
                             -2.5,
                             2147483648.0,
                             1e21,
                             123456789012345678.0,
                             5e-324,
                             2.2250738585072014e-308,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest()};
    const sdk::ExtraTable& x = Extra();
    for (const double value : values) {
        SCOPED_TRACE(value);
        const CabinetHandle cabinet = NewCabinet();
        x.CabinetPutDouble(cabinet.get(), "d", value);
        const CabinetHandle read = ReadCabinet(WriteCabinet(cabinet.get()));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(x.CabinetGetType(read.get(), "d"), sdk::ValueType::Double);
        // The bit comparison matters for -0.0: written as "-0" it would come back as the Integer 0
        // and lose its sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(x.CabinetGetDouble(read.get(), "d", 0)),
                  std::bit_cast<std::uint64_t>(value));
    }
}

// JSON has no number for NaN or the infinities. Writing null keeps the file valid, and the reader
// treats null as no value.
TEST(CabinetJsonTest, NonFiniteDoublesAreWrittenAsNullAndReadBackMissing) {
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    const sdk::ExtraTable& x = Extra();
    for (const double value : values) {
        SCOPED_TRACE(value);
        const CabinetHandle cabinet = NewCabinet();
        x.CabinetPutDouble(cabinet.get(), "d", value);
        // The entry after the null shows that reading goes on normally behind it.
        x.CabinetPutInteger(cabinet.get(), "after", 1);
        const std::string written = WriteCabinet(cabinet.get());
        EXPECT_EQ(written, "{\n  \"d\": null,\n  \"after\": 1\n}\n");
        const CabinetHandle read = ReadCabinet(written);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(x.CabinetGetType(read.get(), "d"), sdk::ValueType::None);
        EXPECT_EQ(x.CabinetGetInteger(read.get(), "after", 0), 1);
    }
}

TEST(CabinetJsonTest, NestedCabinetRoundTrips) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle cabinet = NewCabinet();
    const sdk::Cabinet c = cabinet.get();
    x.CabinetPutHostText(c, "name", "Rule \"one\"\n\u00E9\U0001F600");
    x.CabinetPutInteger(c, "min", std::numeric_limits<std::int32_t>::min());
    x.CabinetPutInteger(c, "max", std::numeric_limits<std::int32_t>::max());
    const sdk::Cabinet level1 = x.CabinetNew();
    x.CabinetPutDouble(level1, "zoom", 1.25);
    x.CabinetPutBool(level1, "on", true);
    const sdk::Cabinet level2 = x.CabinetNew();
    // An empty key is a key like others, and a null pointer with length zero stores empty text;
    // both must survive the file.
    x.CabinetPutHostText(level2, "", "empty key");
    x.CabinetPutText(level2, "empty text", nullptr, 0);
    x.CabinetPutCabinet(level1, "level2", level2);
    x.CabinetPutCabinet(c, "level1", level1);
    x.CabinetPutBool(c, "last", false);

    const std::string written = WriteCabinet(c);
    const CabinetHandle read = ReadCabinet(written);
    ASSERT_NE(read, nullptr);
    ExpectSameCabinets(c, read.get());
    // Writing the cabinet that was read must give identical text, so repeated loading and saving
    // does not change a file.
    EXPECT_EQ(WriteCabinet(read.get()), written);
}

// The spelling decides first: a fraction or an exponent makes a Double, so 1.0 and 1e2 are Doubles
// although they are whole. The rest are Integers if they fit 32 bits, so 2147483647 is an Integer
// and 2147483648 a Double.
TEST(CabinetJsonTest, NumbersBecomeIntegersOnlyWhenIntegralAndWithin32Bits) {
    const struct {
        const char* json;
        sdk::ValueType type;
        // A double holds each 32-bit integer exactly, so one field serves both types.
        double value;
    } cases[] = {
        {"0", sdk::ValueType::Integer, 0},
        {"-0", sdk::ValueType::Integer, 0},
        {"2147483647", sdk::ValueType::Integer, 2147483647.0},
        {"-2147483648", sdk::ValueType::Integer, -2147483648.0},
        {"2147483648", sdk::ValueType::Double, 2147483648.0},
        {"-2147483649", sdk::ValueType::Double, -2147483649.0},
        {"12345678901234567890123", sdk::ValueType::Double, 12345678901234567890123.0},
        {"1.0", sdk::ValueType::Double, 1.0},
        {"1e2", sdk::ValueType::Double, 100.0},
        {"1E+2", sdk::ValueType::Double, 100.0},
        {"-1.5e-3", sdk::ValueType::Double, -0.0015},
        {"1e-999", sdk::ValueType::Double, 0.0},
    };
    const sdk::ExtraTable& x = Extra();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        const CabinetHandle read = ReadCabinet(std::string("{\"n\": ") + test.json + "}");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(x.CabinetGetType(read.get(), "n"), test.type);
        if (test.type == sdk::ValueType::Integer) {
            // None of the Integer cases expects 1, so the default cannot pass for a value that was
            // read. For the Double 1.0 the type check above does that job.
            EXPECT_EQ(x.CabinetGetInteger(read.get(), "n", 1), static_cast<std::int32_t>(test.value));
        } else if (test.type == sdk::ValueType::Double) {
            EXPECT_EQ(x.CabinetGetDouble(read.get(), "n", 1), test.value);
        }
    }
}

// Lines and columns start at 1, and columns count characters, not bytes: in the "été" case the bad
// value is at column 9, though two letters take two bytes. White space is skipped before the
// position is taken, and a bad number or escape is reported where it begins.
TEST(CabinetJsonTest, WhatIsNotACabinetSaysWhereAndWhy) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {"", "line 1, column 1: the text ends too early"},
        {"[]", "line 1, column 1: the text does not begin with '{'"},
        {"{\"a\": 1,\n \"b\" 2}", "line 2, column 6: expected ':' after the key"},
        {"{\"a\": 1\n\n  \"b\": 2}", "line 3, column 3: expected ',' or '}'"},
        {"{\"\u00e9t\u00e9\": tru}", "line 1, column 9: expected a value"},
        {"{\"a\": \"x\ty\"}",
         "line 1, column 9: a control character inside a string (write it as an escape)"},
        {"{\"a\": \"\\q\"}", "line 1, column 8: an unknown escape in a string"},
        {"{\"a\": 1e999}", "line 1, column 7: a number too large for a double"},
        {"{\"a\": -1e999}", "line 1, column 7: a number too large for a double"},
        {"{\"a\": 1} x", "line 1, column 10: more text after the closing '}'"},
        {"{\"a\": [1, 2}", "line 1, column 12: expected ',' or ']'"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        // ReadCabinet shows a failure just as null, so the message has to be taken from
        // ReadCabinetJson.
        EXPECT_EQ(FailureOf([&] { return ReadCabinetJson(test.json); }), test.error);
    }
}

TEST(CabinetJsonTest, NullAndArraysCountAsMissing) {
    const struct {
        const char* json;
        sdk::ValueType type;
    } cases[] = {
        {"true", sdk::ValueType::Bool},  {"\"s\"", sdk::ValueType::Text},
        {"{}", sdk::ValueType::Cabinet}, {"null", sdk::ValueType::None},
        {"[]", sdk::ValueType::None},    {"[1, \"a\", {\"b\": [null]}, [[]]]", sdk::ValueType::None},
    };
    const sdk::ExtraTable& x = Extra();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        // The entry "next" proves that an array, however nested, is parsed to its end and dropped
        // without upsetting what follows.
        const CabinetHandle read = ReadCabinet(std::string("{\"v\": ") + test.json + ", \"next\": 1}");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(x.CabinetGetType(read.get(), "v"), test.type);
        EXPECT_EQ(x.CabinetGetInteger(read.get(), "next", 0), 1);
    }
}

// A later null or array takes away the earlier value, yet the key's place is remembered: "a" set
// to 1, then [], then true still comes before "b". Repeated objects replace one another and are
// not merged.
TEST(CabinetJsonTest, RepeatedKeyTakesTheLastValueAtTheFirstPlace) {
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"a": 1, "b": 2, "a": "x"})", "{\n  \"a\": \"x\",\n  \"b\": 2\n}\n"},
        {R"({"a": 1, "b": 2, "a": null})", "{\n  \"b\": 2\n}\n"},
        {R"({"a": 1, "b": 2, "a": [], "a": true})", "{\n  \"a\": true,\n  \"b\": 2\n}\n"},
        {R"({"a": {"x": 1}, "a": {"y": 2}})", "{\n  \"a\": {\n    \"y\": 2\n  }\n}\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        const CabinetHandle read = ReadCabinet(test.json);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(WriteCabinet(read.get()), test.expected);
    }
}

TEST(CabinetJsonTest, StringsDecodeEscapesAndReplaceWhatIsNotText) {
    const struct {
        const char* json;
        std::u16string expected;
    } cases[] = {
        {R"("\"\\\/\b\f\n\r\t")", u"\"\\/\b\f\n\r\t"},
        {R"("\u00e9\u20AC\u0000")", std::u16string(u"\u00E9\u20AC") + u'\0'},
        {R"("\ud83d\ude00")", u"\U0001F600"},
        {R"("\ud800")", u"\uFFFD"},
        {R"("\udc00x")", u"\uFFFDx"},
        {R"("\ud800\u0041")", u"\uFFFDA"},
        {R"("\ud800\ue000")", u"\uFFFD\uE000"},
        {R"("\ud800\ud800\udc00")", u"\uFFFD\U00010000"},
        {"\"\xC3\xA9\xF0\x9F\x98\x80\"", u"\u00E9\U0001F600"},
        {"\"a\xFF"
         "b\"",
         u"a\uFFFDb"},
        {"\"\xE2\x82\"", u"\uFFFD"},
        {"\"\xED\xA0\x80\"", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        const CabinetHandle read = ReadCabinet(std::string("{\"s\": ") + test.json + "}");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Text(read.get(), "s"), test.expected);
    }
}

TEST(CabinetJsonTest, KeysAreCleanedAndKeysWithNulDropped) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle read = ReadCabinet("{\"\xFF\": 1, \"a\\u0000b\": 2, \"\\u0041\": 3}");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(x.CabinetNumKeys(read.get()), 2);
    EXPECT_STREQ(x.CabinetGetKeyAt(read.get(), 0), "\uFFFD");
    EXPECT_EQ(x.CabinetGetInteger(read.get(), "A", 0), 3);
}

// Repeats open and close around inner: Nested("[", "", "]", 2) gives "[[]]".
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    text += inner;
    for (int i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

// Objects and arrays share one depth count. The outer object takes one level, which leaves
// kMaxJsonDepth - 1 for the arrays inside it.
TEST(CabinetJsonTest, AcceptsWhiteSpaceByteOrderMarkAndNestingUpToTheLimit) {
    const std::string cases[] = {
        "{}",
        " \r\n\t{ } \n",
        "\xEF\xBB\xBF{\"a\": 1}\n",
        Nested("{\"a\": ", "1", "}", kMaxJsonDepth),
        "{\"a\": " + Nested("[", "", "]", kMaxJsonDepth - 1) + "}",
    };
    for (const std::string& json : cases) {
        SCOPED_TRACE(json.substr(0, 40));
        EXPECT_NE(ReadCabinet(json), nullptr);
    }
}

// The 100'000-level cases must be refused by the depth limit and not by running out of stack.
// "{}\0" is built with an explicit length so that its NUL reaches the parser as trailing text.
TEST(CabinetJsonTest, BadInputIsNoCabinet) {
    const std::string cases[] = {
        "",
        "   ",
        "\xEF\xBB\xBF",
        "\xEF\xBB{}",
        "not json",
        "[1]",
        "null",
        "\"text\"",
        "42",
        "{",
        "{\"a\":",
        "{\"a\": 1",
        "{\"a\": \"unterminated",
        "{\"a\": \"\\u12",
        "{\"a\" 1}",
        "{a: 1}",
        "{\"a\": 1,}",
        "{,}",
        "{\"a\": 01}",
        "{\"a\": +1}",
        "{\"a\": 1.}",
        "{\"a\": .5}",
        "{\"a\": 1e}",
        "{\"a\": -}",
        "{\"a\": tru}",
        "{\"a\": nul}",
        "{\"a\": [1,]}",
        "{\"a\": [1 2]}",
        "{\"a\": \"\x01\"}",
        "{\"a\": \"\\x\"}",
        "{\"a\": \"\\u12g4\"}",
        "{\"a\": \"\\u-123\"}",
        "{} x",
        "{}{}",
        std::string("{}\0", 3),
        Nested("{\"a\": ", "1", "}", kMaxJsonDepth + 1),
        Nested("{\"a\": ", "1", "}", 100'000),
        "{\"a\": " + Nested("[", "", "]", 100'000) + "}",
        std::string(100'000, '['),
        std::string(100'000, '{'),
    };
    for (const std::string& json : cases) {
        // The start is enough to recognise a case and keeps the huge ones out of the output.
        SCOPED_TRACE(json.substr(0, 40));
        EXPECT_EQ(ReadCabinet(json), nullptr);
    }
}

TEST(CabinetJsonTest, ReadsAHundredMegabyteString) {
    constexpr std::size_t kSize = 100 * 1024 * 1024;
    std::string json = "{\"big\": \"";
    json.append(kSize - 1, 'x');
    // The é takes two bytes here but one UTF-16 unit, so the text is (kSize - 1) + 1 = kSize units
    // long.
    json += "\xC3\xA9\"}";
    const CabinetHandle read = ReadCabinet(json);
    ASSERT_NE(read, nullptr);
    char16_t last[2];
    // Two units hold the first character and the terminator, yet the result is the full length.
    // What lands in last[0] is therefore the start of the text.
    EXPECT_EQ(Extra().CabinetGetText(read.get(), "big", last, 2), kSize);
    EXPECT_EQ(last[0], u'x');
    std::u16string text(kSize, u'\0');
    // The size counts the terminator, which falls on the string's own terminating element at index
    // kSize. That element may be overwritten with a NUL.
    Extra().CabinetGetText(read.get(), "big", text.data(), kSize + 1);
    EXPECT_EQ(text.back(), u'\u00E9');
}

TEST(CabinetJsonTest, StreamsAreReadToTheirEndAndWrittenAtTheirPosition) {
    const sdk::ExtraTable& x = Extra();
    const std::string json = "{\"a\": 1}";
    const StreamHandle stream = NewStream(json);
    // The handle takes over the new cabinet. Reading leaves the stream's position at its end, so
    // the writes below append.
    const CabinetHandle read(x.CabinetReadFromStream(stream.get()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(x.CabinetReadFromStream(stream.get()), nullptr);  // nothing left to read

    x.CabinetWriteToStream(read.get(), stream.get());
    x.CabinetWriteToStream(read.get(), stream.get());
    const std::string form = "{\n  \"a\": 1\n}\n";
    EXPECT_EQ(StreamBytes(stream.get()), json + form + form);

    // A new stream starts at position 0, so the 13 bytes of form replace the first 13 of the
    // filler and the other 27 remain: writing does not shorten the stream.
    const std::string filler(40, '#');
    const StreamHandle overwritten = NewStream(filler);
    x.CabinetWriteToStream(read.get(), overwritten.get());
    EXPECT_EQ(StreamBytes(overwritten.get()), form + filler.substr(form.size()));
}

}  // namespace
}  // namespace host::testing
