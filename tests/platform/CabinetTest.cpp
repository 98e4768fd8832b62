/*
 * Pins down how cabinets behave as ordered maps from string keys to typed values, called through
 * the function table from Extra(). The tests cover typed lookup, key order, deep copies, who frees
 * sub-cabinets and pointers, text in UTF-16 and as host bytes, and errors for wrong calls.
 * NewCabinet returns an owning handle; a cabinet or a pointer with a destroy callback that is put
 * into another cabinet is freed along with it. Several tests therefore drop a handle early and
 * then look at what was destroyed or what survived.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdk/HostError.h"
#include "tests/platform/ExtraTableFixture.h"

namespace host::testing {
namespace {

// Walks the positions until CabinetGetKeyAt gives null, then checks that the number found agrees
// with CabinetNumKeys. The keys are copied, so a list stays usable after the cabinet changes.
std::vector<std::string> Keys(sdk::Cabinet cabinet) {
    std::vector<std::string> keys;
    for (std::int32_t i = 0; const char* key = Extra().CabinetGetKeyAt(cabinet, i); ++i) {
        keys.emplace_back(key);
    }
    EXPECT_EQ(static_cast<std::int32_t>(keys.size()), Extra().CabinetNumKeys(cabinet));
    return keys;
}

// The name a pointer is stored under; a getter has to give the same one to get the pointer back.
constexpr const char* kPointerType = "Tracked";
int pointerTarget = 0;

// Stores under "k" a value of the given type, different from every
// getter's default used below.
void PutOfType(sdk::Cabinet cabinet, sdk::ValueType type) {
    const sdk::ExtraTable& x = Extra();
    switch (type) {
        // Nothing is stored, so this case stands for a key that is not there.
        case sdk::ValueType::None:
            break;
        case sdk::ValueType::Bool:
            x.CabinetPutBool(cabinet, "k", true);
            break;
        case sdk::ValueType::Integer:
            x.CabinetPutInteger(cabinet, "k", 7);
            break;
        case sdk::ValueType::Double:
            x.CabinetPutDouble(cabinet, "k", 2.5);
            break;
        case sdk::ValueType::Text:
            x.CabinetPutHostText(cabinet, "k", "text");
            break;
        case sdk::ValueType::Cabinet:
            // The new cabinet belongs to its parent from here on and needs no handle of its own.
            x.CabinetPutCabinet(cabinet, "k", x.CabinetNew());
            break;
        case sdk::ValueType::Pointer:
            // Without a destroy callback the cabinet does not own the pointer, as it must not for
            // a static variable.
            x.CabinetPutPointer(cabinet, "k", kPointerType, &pointerTarget, nullptr);
            break;
    }
}

// Stores one value of each type in turn and asks all getters for it. Nothing is converted: an
// Integer 7 read as a double gives the default -1.0, not 7.0.
TEST(CabinetTest, EachGetterReadsOnlyItsOwnTypeAndOtherwiseGivesTheDefault) {
    const sdk::ExtraTable& x = Extra();
    const std::array types = {sdk::ValueType::None,   sdk::ValueType::Bool, sdk::ValueType::Integer,
                              sdk::ValueType::Double, sdk::ValueType::Text, sdk::ValueType::Cabinet,
                              sdk::ValueType::Pointer};
    for (const sdk::ValueType stored : types) {
        SCOPED_TRACE(static_cast<int>(stored));
        const CabinetHandle cabinet = NewCabinet();
        PutOfType(cabinet.get(), stored);
        const sdk::Cabinet c = cabinet.get();

        EXPECT_EQ(x.CabinetGetType(c, "k"), stored);
        EXPECT_EQ(x.CabinetGetBool(c, "k", false), stored == sdk::ValueType::Bool);
        EXPECT_EQ(x.CabinetGetInteger(c, "k", -1), stored == sdk::ValueType::Integer ? 7 : -1);
        EXPECT_EQ(x.CabinetGetDouble(c, "k", -1.0), stored == sdk::ValueType::Double ? 2.5 : -1.0);
        EXPECT_EQ(HostText(c, "k"), stored == sdk::ValueType::Text ? "text" : "");
        EXPECT_EQ(x.CabinetGetCabinet(c, "k") != nullptr, stored == sdk::ValueType::Cabinet);
        EXPECT_EQ(x.CabinetGetPointer(c, "k", kPointerType),
                  stored == sdk::ValueType::Pointer ? &pointerTarget : nullptr);
        // A wrong type name gives null even when a pointer is stored, which keeps callers from
        // casting it to the wrong type.
        EXPECT_EQ(x.CabinetGetPointer(c, "k", "OtherType"), nullptr);
    }
}

TEST(CabinetTest, KeysKeepInsertionOrderWhenReplacedAndMoveToTheEndWhenPutAgainAfterRemoval) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle cabinet = NewCabinet();
    const sdk::Cabinet c = cabinet.get();
    x.CabinetPutInteger(c, "a", 1);
    x.CabinetPutBool(c, "b", true);
    x.CabinetPutHostText(c, "c", "x");
    // Putting an existing key may change its type from Bool to Double, but it stays between "a"
    // and "c".
    x.CabinetPutDouble(c, "b", 0.5);
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(x.CabinetGetType(c, "b"), sdk::ValueType::Double);

    x.CabinetRemoveKey(c, "a");
    // Removing an unknown key is allowed and changes nothing.
    x.CabinetRemoveKey(c, "never there");
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"b", "c"}));

    x.CabinetPutInteger(c, "a", 2);
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"b", "c", "a"}));
    // Positions outside the range give null and no error. With three keys, 3 is the first such
    // position, and the loop in Keys relies on this to stop.
    EXPECT_EQ(x.CabinetGetKeyAt(c, -1), nullptr);
    EXPECT_EQ(x.CabinetGetKeyAt(c, 3), nullptr);
}

TEST(CabinetTest, SmallAndLargeCabinetsFindReplaceAndRemoveAlike) {
    // Small cabinets look keys up one by one, large ones in an index, and
    // lists keyed by position read the key as a number: the same keys,
    // values and order every way, as a cabinet grows past the size where it
    // starts indexing, loses an entry from the middle and grows again.
    const sdk::ExtraTable& x = Extra();
    // With the prefix "k" the keys are ordinary names; with the empty one they are "0", "1", "2"
    // and so on, each equal to its own position.
    for (const std::string prefix : {"k", ""}) {
        for (const int size : {3, 12, 13, 14, 40}) {
            SCOPED_TRACE("keys \"" + prefix + "0\", ... of " + std::to_string(size));
            const auto name = [&prefix](int key) { return prefix + std::to_string(key); };
            const CabinetHandle cabinet = NewCabinet();
            const sdk::Cabinet c = cabinet.get();
            std::vector<std::string> expected;
            for (int key = 0; key < size; ++key) {
                expected.push_back(name(key));
                x.CabinetPutInteger(c, expected.back().c_str(), key);
            }
            // Keys that read as a position but are not the key of one.
            for (const std::string& near :
                 std::vector<std::string>{"01", "+1", " 1", "1 ", "-0", "", std::to_string(size)}) {
                // A lenient number parser would take "01", "+1" or " 1" for position 1 and return
                // the value of "1". Keys must match character by character, so all of these are
                // unknown, as is the number just past the last position.
                EXPECT_EQ(x.CabinetGetInteger(c, near.c_str(), -1), -1) << '"' << near << '"';
            }
            // Replacing keeps the place; removing from the middle closes the gap.
            x.CabinetPutInteger(c, name(0).c_str(), 100);
            // From here on, number keys and positions disagree. With three keys, "0" and "2"
            // remain, and "2" now sits at position 1, so a lookup that trusted the number as a
            // position would miss it.
            x.CabinetRemoveKey(c, name(1).c_str());
            expected.erase(expected.begin() + 1);
            EXPECT_EQ(Keys(c), expected);
            EXPECT_EQ(x.CabinetGetInteger(c, name(0).c_str(), -1), 100);
            EXPECT_EQ(x.CabinetGetInteger(c, name(1).c_str(), -1), -1);
            // Entries behind the gap have moved up by one, and each must still be found with its
            // own value.
            for (int key = 2; key < size; ++key) {
                EXPECT_EQ(x.CabinetGetInteger(c, name(key).c_str(), -1), key);
            }
            // The key returns at the end, so three keys now read "0", "2", "1". Neither "1" nor
            // "2" is at the position it names.
            x.CabinetPutInteger(c, name(1).c_str(), 1);
            expected.push_back(name(1));
            EXPECT_EQ(Keys(c), expected);
            EXPECT_EQ(x.CabinetGetInteger(c, name(1).c_str(), -1), 1);
        }
    }
}

// Copying merges into the destination: "n" is overwritten where it stands, "keep" is left alone
// and "sub" is added at the end.
TEST(CabinetTest, CopyIsDeepAndReplacesKeysInPlace) {
    const sdk::ExtraTable& x = Extra();
    CabinetHandle source = NewCabinet();
    x.CabinetPutInteger(source.get(), "n", 1);
    sdk::Cabinet sub = x.CabinetNew();
    x.CabinetPutHostText(sub, "name", "before");
    x.CabinetPutCabinet(source.get(), "sub", sub);

    const CabinetHandle destination = NewCabinet();
    x.CabinetPutInteger(destination.get(), "n", 5);
    x.CabinetPutBool(destination.get(), "keep", true);
    x.CabinetCopy(source.get(), destination.get());

    EXPECT_EQ(Keys(destination.get()), (std::vector<std::string>{"n", "keep", "sub"}));
    EXPECT_EQ(x.CabinetGetInteger(destination.get(), "n", 0), 1);
    const sdk::Cabinet copiedSub = x.CabinetGetCabinet(destination.get(), "sub");
    ASSERT_NE(copiedSub, nullptr);
    // A different handle means that the sub-cabinet was copied as well and is not shared.
    EXPECT_NE(copiedSub, sub);

    // The source's sub-cabinet is changed and then freed, so a copy that still pointed to it would
    // show "after" or read freed memory. The handle sub must not be used after the reset.
    x.CabinetPutHostText(sub, "name", "after");
    source.reset();  // the copy must not share anything with the source
    EXPECT_EQ(HostText(copiedSub, "name"), "before");
}

TEST(CabinetTest, CopyIntoItselfOrIntoItsOwnSubCabinetIsSafe) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle cabinet = NewCabinet();
    x.CabinetPutInteger(cabinet.get(), "n", 1);
    x.CabinetPutCabinet(cabinet.get(), "sub", x.CabinetNew());
    const sdk::Cabinet sub = x.CabinetGetCabinet(cabinet.get(), "sub");

    x.CabinetCopy(cabinet.get(), cabinet.get());
    EXPECT_EQ(x.CabinetGetCabinet(cabinet.get(), "sub"), sub);  // a handle already given out stays valid

    // Here the destination is part of the source. The copy has to take the child as it was before,
    // with no keys; otherwise it would pick up its own new entries. The child ends up with "n" and
    // a "sub" that is empty.
    x.CabinetCopy(cabinet.get(), sub);
    EXPECT_EQ(Keys(sub), (std::vector<std::string>{"n", "sub"}));
    EXPECT_EQ(x.CabinetNumKeys(x.CabinetGetCabinet(sub, "sub")), 0);
}

// Counts the destroy calls it receives, so that a missed call and a double one both show.
struct Tracked {
    int destroyed = 0;
};

// Matches the destroy callback of CabinetPutPointer. It counts and frees nothing, because the
// Tracked objects are local variables that are read afterwards. The pointer stored with it has to
// be a Tracked.
void CountDestroy(void* pointer) {
    ++static_cast<Tracked*>(pointer)->destroyed;
}

// Each case starts with an owned pointer under "p", acts on it and then drops the cabinet. The
// callback may run during the action or at the end, but the total must be one.
TEST(CabinetTest, OwnedPointerIsDestroyedExactlyOnce) {
    const sdk::ExtraTable& x = Extra();
    struct Case {
        const char* name;
        std::function<void(sdk::Cabinet, Tracked&)> action;
        // One if the action itself takes the pointer out of the cabinet, zero if the cabinet still
        // holds it afterwards. Putting the same pointer again counts as still holding it, so the
        // replaced entry must not destroy it.
        int destroyedAfterAction;
    };
    const Case cases[] = {
        {"replaced by another type", [&](sdk::Cabinet c, Tracked&) { x.CabinetPutInteger(c, "p", 1); }, 1},
        {"replaced by another pointer",
         [&](sdk::Cabinet c, Tracked&) { x.CabinetPutPointer(c, "p", kPointerType, nullptr, nullptr); }, 1},
        {"removed", [&](sdk::Cabinet c, Tracked&) { x.CabinetRemoveKey(c, "p"); }, 1},
        {"put again under the same key",
         [&](sdk::Cabinet c, Tracked& t) { x.CabinetPutPointer(c, "p", kPointerType, &t, CountDestroy); }, 0},
        {"read", [&](sdk::Cabinet c, Tracked&) { x.CabinetGetPointer(c, "p", kPointerType); }, 0},
        {"copied to a cabinet that is destroyed",
         [&](sdk::Cabinet c, Tracked&) {
             const CabinetHandle other = NewCabinet();
             // An owned pointer is left out of the copy; with two cabinets owning it, the callback
             // would run twice. The key is therefore not found in the other cabinet.
             x.CabinetCopy(c, other.get());
             EXPECT_EQ(x.CabinetGetType(other.get(), "p"), sdk::ValueType::None);
         },
         0},
        {"only the cabinet goes", [](sdk::Cabinet, Tracked&) {}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Declared before the cabinet and so destroyed after it, which keeps the callback's target
        // alive even when the cabinet is freed by leaving the scope.
        Tracked tracked;
        CabinetHandle cabinet = NewCabinet();
        x.CabinetPutPointer(cabinet.get(), "p", kPointerType, &tracked, CountDestroy);
        test.action(cabinet.get(), tracked);
        EXPECT_EQ(tracked.destroyed, test.destroyedAfterAction);
        cabinet.reset();
        // The final count is the same for all cases: actions that already destroyed the pointer
        // add nothing here, and the others add their one call.
        EXPECT_EQ(tracked.destroyed, 1);
    }
}

TEST(CabinetTest, PointerInsideASubCabinetGoesWithItsOutermostCabinet) {
    const sdk::ExtraTable& x = Extra();
    Tracked tracked;
    CabinetHandle outer = NewCabinet();
    const sdk::Cabinet inner = x.CabinetNew();
    x.CabinetPutPointer(inner, "p", kPointerType, &tracked, CountDestroy);
    // Hands inner to outer, so the reset below frees inner and runs its callback. There is no
    // separate handle that could free inner a second time.
    x.CabinetPutCabinet(outer.get(), "inner", inner);
    outer.reset();
    EXPECT_EQ(tracked.destroyed, 1);
}

// Nobody's cleanup is tied to such a pointer, so source and copy can both hold the same address.
TEST(CabinetTest, PointerWithoutDestroyCallbackIsCopied) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle source = NewCabinet();
    const CabinetHandle destination = NewCabinet();
    x.CabinetPutPointer(source.get(), "p", kPointerType, &pointerTarget, nullptr);
    x.CabinetCopy(source.get(), destination.get());
    EXPECT_EQ(x.CabinetGetPointer(destination.get(), "p", kPointerType), &pointerTarget);
}

TEST(CabinetTest, TextRoundTripsAsUtf16AndAsHostText) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle cabinet = NewCabinet();
    const sdk::Cabinet c = cabinet.get();
    // The NUL is appended separately because it would end a literal that is read as a C string. It
    // checks that text inside a cabinet is carried by length, in both encodings.
    const std::u16string utf16 = std::u16string(u"Gr\u00FC\u00DFe \U0001F600 a") + u'\0' + u"b";
    const std::string utf8 = std::string("Gr\u00FC\u00DFe \U0001F600 a") + '\0' + "b";

    x.CabinetPutText(c, "k", utf16.data(), utf16.size());
    EXPECT_EQ(Text(c, "k"), utf16);
    EXPECT_EQ(HostText(c, "k"), utf8);

    x.CabinetPutHostText(c, "k", "\u00E9\U00010348");
    EXPECT_EQ(Text(c, "k"), u"\u00E9\U00010348");

    // Null data is fine when the length is zero. The result is empty text, a value of type Text,
    // and not a key without a value.
    x.CabinetPutText(c, "k", nullptr, 0);
    EXPECT_EQ(x.CabinetGetType(c, "k"), sdk::ValueType::Text);
    EXPECT_EQ(Text(c, "k"), u"");
}

// Host text is bytes, paths above all: what is no UTF-8 is kept, one
// escape per byte, and comes back as it was. Lone surrogates that stand for
// no byte have no UTF-8 form.
TEST(CabinetTest, HostTextKeepsBytesThatAreNoUtf8) {
    // An escape is the unit 0xDC00 plus the byte, so 0xC3 becomes 0xDCC3. The cases cover stray
    // and cut-off sequences, an overlong form (C0 AF), an encoded surrogate (ED A0 80) and a value
    // above U+10FFFF (F4 90 80 80). EF BF BD is a real U+FFFD and is not escaped.
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle cabinet = NewCabinet();
    const struct {
        const char* utf8;
        std::u16string expected;
    } cases[] = {
        {"\xFF", u"\xDCFF"},
        {"a\xC3", u"a\xDCC3"},
        {"\xE2\x82"
         "x",
         u"\xDCE2\xDC82x"},
        {"\xC0\xAF", u"\xDCC0\xDCAF"},
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"\x80"
         "ok",
         u"\xDC80ok"},
        {"\xEF\xBF\xBD", u"\uFFFD"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.utf8);
        x.CabinetPutHostText(cabinet.get(), "k", test.utf8);
        EXPECT_EQ(Text(cabinet.get(), "k"), test.expected);
        EXPECT_EQ(HostText(cabinet.get(), "k"), test.utf8);
    }

    // 0xD800 has no partner and 0xDC00 would mean byte 0x00, which is not escaped, so both become
    // U+FFFD. 0xDCFF stands for byte 0xFF and turns back into it.
    const char16_t loneSurrogates[] = {u'a', 0xD800, u'b', 0xDC00, 0xDCFF};
    x.CabinetPutText(cabinet.get(), "k", loneSurrogates, 5);
    EXPECT_EQ(HostText(cabinet.get(), "k"), "a\uFFFDb\uFFFD\xFF");
}

// Getters copy whole characters only, terminate, and never write past size.
TEST(CabinetTest, TextGettersFollowTheBufferContract) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle cabinet = NewCabinet();
    x.CabinetPutHostText(cabinet.get(), "k", "ab\U0001F600c");

    // The result is the full length without terminator, whatever the size given, so a null buffer
    // of size zero asks how much room is needed. The emoji counts as two UTF-16 units here and as
    // four bytes below, which makes 5 and 7.
    EXPECT_EQ(x.CabinetGetText(cabinet.get(), "k", nullptr, 0), 5u);
    const struct {
        std::size_t size;
        std::u16string expected;
    } utf16Cases[] = {{1, u""}, {3, u"ab"}, {4, u"ab"}, {5, u"ab\U0001F600"}, {6, u"ab\U0001F600c"}};
    for (const auto& test : utf16Cases) {
        SCOPED_TRACE(test.size);
        std::u16string buffer(8, u'#');
        EXPECT_EQ(x.CabinetGetText(cabinet.get(), "k", buffer.data(), test.size), 5u);
        EXPECT_EQ(std::u16string(buffer.c_str()), test.expected);
        // The '#' filling shows a write at or behind size, since those units must be unchanged.
        EXPECT_EQ(buffer.substr(test.size), std::u16string(8 - test.size, u'#'));
    }

    EXPECT_EQ(x.CabinetGetHostText(cabinet.get(), "k", nullptr, 0), 7u);
    const struct {
        std::size_t size;
        std::string expected;
    } utf8Cases[] = {{1, ""}, {3, "ab"}, {6, "ab"}, {7, "ab\U0001F600"}, {8, "ab\U0001F600c"}};
    for (const auto& test : utf8Cases) {
        SCOPED_TRACE(test.size);
        std::string buffer(10, '#');
        EXPECT_EQ(x.CabinetGetHostText(cabinet.get(), "k", buffer.data(), test.size), 7u);
        EXPECT_EQ(std::string(buffer.c_str()), test.expected);
        EXPECT_EQ(buffer.substr(test.size), std::string(10 - test.size, '#'));
    }

    char16_t missing[] = u"##";
    // For an unknown key the getter still terminates the buffer, so a caller who ignores the
    // result reads empty text and not old content.
    EXPECT_EQ(x.CabinetGetText(cabinet.get(), "missing", missing, 2), 0u);
    EXPECT_EQ(missing[0], u'\0');
}

// Each case passes one null where a handle, key, type name, buffer or data is needed, and the call
// must throw. Null data is refused because of its nonzero length, and the null buffer because of
// its nonzero size; with zero, both are allowed.
TEST(CabinetTest, NullHandlesKeysAndDataRaiseTheHostError) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle cabinet = NewCabinet();
    const StreamHandle stream = NewStream();
    const sdk::Cabinet c = cabinet.get();
    char16_t buffer[4];
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"destroy", [&] { x.CabinetDestroy(nullptr); }},
        {"copy from", [&] { x.CabinetCopy(nullptr, c); }},
        {"copy to", [&] { x.CabinetCopy(c, nullptr); }},
        {"type", [&] { x.CabinetGetType(nullptr, "k"); }},
        {"type key", [&] { x.CabinetGetType(c, nullptr); }},
        {"remove key", [&] { x.CabinetRemoveKey(c, nullptr); }},
        {"count", [&] { x.CabinetNumKeys(nullptr); }},
        {"key at", [&] { x.CabinetGetKeyAt(nullptr, 0); }},
        {"put bool", [&] { x.CabinetPutBool(nullptr, "k", true); }},
        {"get bool key", [&] { x.CabinetGetBool(c, nullptr, true); }},
        {"put integer key", [&] { x.CabinetPutInteger(c, nullptr, 1); }},
        {"get double", [&] { x.CabinetGetDouble(nullptr, "k", 1.0); }},
        {"put text data", [&] { x.CabinetPutText(c, "k", nullptr, 3); }},
        {"get text buffer", [&] { x.CabinetGetText(c, "k", nullptr, 4); }},
        {"get text", [&] { x.CabinetGetText(nullptr, "k", buffer, 4); }},
        {"put host text", [&] { x.CabinetPutHostText(c, "k", nullptr); }},
        {"put cabinet value", [&] { x.CabinetPutCabinet(c, "k", nullptr); }},
        {"get cabinet key", [&] { x.CabinetGetCabinet(c, nullptr); }},
        {"put pointer type", [&] { x.CabinetPutPointer(c, "k", nullptr, &pointerTarget, nullptr); }},
        {"get pointer type", [&] { x.CabinetGetPointer(c, "k", nullptr); }},
        {"new stream data", [&] { x.MemoryStreamNew(nullptr, 3); }},
        {"close stream", [&] { x.StreamClose(nullptr); }},
        {"stream data", [&] { x.MemoryStreamGetData(nullptr, nullptr); }},
        {"read stream", [&] { x.CabinetReadFromStream(nullptr); }},
        {"write stream", [&] { x.CabinetWriteToStream(c, nullptr); }},
        {"write cabinet", [&] { x.CabinetWriteToStream(nullptr, stream.get()); }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(call(), sdk::HostError);
    }
    // The failed put calls on this cabinet must not have left a half-made entry under "k".
    EXPECT_EQ(x.CabinetNumKeys(c), 0);
}

// A sub-cabinet's handle is borrowed: destroying it or giving it to another
// cabinet would free it twice, and a cabinet inside itself never goes.
TEST(CabinetTest, OwnershipMisuseRaisesAndLeavesOwnershipWithTheCaller) {
    const sdk::ExtraTable& x = Extra();
    const CabinetHandle parent = NewCabinet();
    const CabinetHandle other = NewCabinet();
    x.CabinetPutCabinet(parent.get(), "child", x.CabinetNew());
    // The parent keeps ownership of this one; the handle serves to reach it and not to free it.
    const sdk::Cabinet child = x.CabinetGetCabinet(parent.get(), "child");

    // The last case would close a ring: the child would own its parent, which already owns the
    // child, and no handle outside would be left to free either.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"destroy a borrowed cabinet", [&] { x.CabinetDestroy(child); }},
        {"put a borrowed cabinet", [&] { x.CabinetPutCabinet(other.get(), "k", child); }},
        {"put a cabinet into itself", [&] { x.CabinetPutCabinet(other.get(), "k", other.get()); }},
        {"put a cabinet into its child", [&] { x.CabinetPutCabinet(child, "k", parent.get()); }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(call(), sdk::HostError);
    }
    // After the refusals, the parent still holds the same child and the child has gained no key.
    // All three cabinets are thus freed normally through the two handles.
    EXPECT_EQ(x.CabinetGetCabinet(parent.get(), "child"), child);
    EXPECT_EQ(x.CabinetNumKeys(child), 0);
}

}  // namespace
}  // namespace host::testing
