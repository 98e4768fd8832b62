// The cabinet and stream services as the plug-in sees them: plain functions
// over opaque handles that check what they are given and forward to the
// Cabinet and Stream classes.
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/host/base/OwnedHandles.h"
#include "platform/host/base/StreamHandles.h"
#include "platform/host/base/Streams.h"
#include "platform/host/base/TextEncoding.h"
#include "platform/host/cabinet/Cabinet.h"
#include "platform/host/cabinet/CabinetHandles.h"
#include "platform/host/cabinet/CabinetJson.h"
#include "platform/host/plugins/TableEntry.h"
#include "platform/host/plugins/TableInstances.h"
#include "platform/sdk/HostError.h"

namespace host {
namespace {

// Being noreturn, it lets the checks below end in a plain call, with no return value to invent
// after it.
[[noreturn]] void Raise(int code, const char* message) {
    throw sdk::HostError(code, message);
}

// The handle is the stream's address and nothing more; StreamOf reverses the cast. It registers
// nothing, so the stream must already be among the open ones for the handle to be accepted.
sdk::Stream ToHandle(Stream* stream) {
    return reinterpret_cast<sdk::Stream>(stream);
}

// Streams have no borrowed handles, so every use can be checked.
Stream& StreamOf(sdk::Stream handle) {
    auto* stream = reinterpret_cast<Stream*>(handle);
    // Only the address is compared until the stream is known to be open, so a closed handle raises
    // the same error as a null one and is never dereferenced.
    if (stream == nullptr || !OpenStreams().Contains(stream)) {
        Raise(sdk::kErrorBadHandle, "not an open stream");
    }
    return *stream;
}

// The null test comes first because building a string_view from a null pointer is undefined. The
// view refers to the plug-in's own memory, so it serves only for the duration of the call.
std::string_view KeyOf(const char* key) {
    if (key == nullptr) {
        Raise(sdk::kErrorGeneral, "null cabinet key");
    }
    return key;
}

std::string_view RequiredText(const char* text, const char* what) {
    if (text == nullptr) {
        Raise(sdk::kErrorGeneral, what);
    }
    return text;
}

// The buffer contract of the text getters: the full length in units, at most
// size - 1 of them copied (never half a character) and a terminator.
template <typename Char>
std::size_t CopyOut(std::basic_string_view<Char> text, Char* buffer, std::size_t size,
                    std::size_t (*prefixLength)(std::basic_string_view<Char>, std::size_t)) {
    // A size of 0 asks for the length alone, and buffer may then be null. The caller can allocate
    // one unit more than the result and call again.
    if (size == 0) {
        return text.size();
    }
    if (buffer == nullptr) {
        Raise(sdk::kErrorGeneral, "null buffer with a non-zero size");
    }
    // One unit is held back for the terminator. Take two letters and a surrogate pair, 4 units,
    // with size 4: the limit is 3, which would split the pair, so 2 units are copied, buffer[2]
    // becomes 0 and 4 is returned. A result of size or more tells the caller that the text was
    // cut.
    const std::size_t count = prefixLength(text, size - 1);
    text.copy(buffer, count);
    buffer[count] = Char{};
    return text.size();
}

// ---- Cabinets ----

sdk::Cabinet CabinetNew() {
    return AdoptCabinet(std::make_unique<Cabinet>());
}

void CabinetDestroy(sdk::Cabinet cabinet) {
    // The owner this returns is dropped at once, which destroys the cabinet.
    TakeOwnedCabinet(cabinet);
}

// Copy into itself would only replace sub-cabinets with equal copies and
// leave their borrowed handles dangling.
void CabinetCopy(sdk::Cabinet source, sdk::Cabinet destination) {
    // Both handles are resolved before anything changes, so a bad one leaves the destination as it
    // was.
    const Cabinet& from = CabinetOf(source);
    Cabinet& to = CabinetOf(destination);
    if (&from != &to) {
        to.Merge(from.Clone());
    }
}

sdk::ValueType CabinetGetType(sdk::Cabinet cabinet, const char* key) {
    const Cabinet::Value* value = CabinetOf(cabinet).Find(KeyOf(key));
    if (value == nullptr) {
        return sdk::ValueType::None;
    }
    return std::visit(
        [](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, bool>) {
                return sdk::ValueType::Bool;
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                return sdk::ValueType::Integer;
            } else if constexpr (std::is_same_v<T, double>) {
                return sdk::ValueType::Double;
            } else if constexpr (std::is_same_v<T, std::u16string>) {
                return sdk::ValueType::Text;
            } else if constexpr (std::is_same_v<T, std::unique_ptr<Cabinet>>) {
                return sdk::ValueType::Cabinet;
            } else {
                // Whatever matched no branch above is reported as a pointer. A new alternative in
                // Cabinet::Value needs its own branch, or it would end up here.
                return sdk::ValueType::Pointer;
            }
        },
        *value);
}

// Removing a sub-cabinet destroys it, so handles that CabinetGetCabinet gave out for it must not
// be used afterwards.
void CabinetRemoveKey(sdk::Cabinet cabinet, const char* key) {
    CabinetOf(cabinet).Remove(KeyOf(key));
}

std::int32_t CabinetNumKeys(sdk::Cabinet cabinet) {
    return static_cast<std::int32_t>(CabinetOf(cabinet).size());
}

// Valid indexes run from 0 to CabinetNumKeys - 1; others give null, which ends a loop over the
// keys. The text belongs to the cabinet's entry, so a plug-in that changes the cabinet while
// walking it should copy the key first.
const char* CabinetGetKeyAt(sdk::Cabinet cabinet, std::int32_t index) {
    const Cabinet& target = CabinetOf(cabinet);
    if (index < 0 || static_cast<std::size_t>(index) >= target.size()) {
        return nullptr;
    }
    return target.at(static_cast<std::size_t>(index)).key.c_str();
}

// T decides which type the value is stored as, and so which getter finds it again. The wrappers
// below therefore pass their argument on in its exact type.
template <typename T>
void PutValue(sdk::Cabinet cabinet, const char* key, T value) {
    Cabinet& target = CabinetOf(cabinet);
    target.Put(KeyOf(key), std::move(value));
}

// The type must match exactly, with no conversion: an integer 5 read through CabinetGetDouble
// gives defaultValue, just as a missing key does.
template <typename T>
T GetValue(sdk::Cabinet cabinet, const char* key, T defaultValue) {
    const T* value = CabinetOf(cabinet).Get<T>(KeyOf(key));
    return value != nullptr ? *value : defaultValue;
}

void CabinetPutBool(sdk::Cabinet cabinet, const char* key, bool value) {
    PutValue(cabinet, key, value);
}

bool CabinetGetBool(sdk::Cabinet cabinet, const char* key, bool defaultValue) {
    return GetValue(cabinet, key, defaultValue);
}

void CabinetPutInteger(sdk::Cabinet cabinet, const char* key, std::int32_t value) {
    PutValue(cabinet, key, value);
}

std::int32_t CabinetGetInteger(sdk::Cabinet cabinet, const char* key, std::int32_t defaultValue) {
    return GetValue(cabinet, key, defaultValue);
}

void CabinetPutDouble(sdk::Cabinet cabinet, const char* key, double value) {
    PutValue(cabinet, key, value);
}

double CabinetGetDouble(sdk::Cabinet cabinet, const char* key, double defaultValue) {
    return GetValue(cabinet, key, defaultValue);
}

void CabinetPutText(sdk::Cabinet cabinet, const char* key, const char16_t* text, std::size_t length) {
    if (text == nullptr && length != 0) {
        Raise(sdk::kErrorGeneral, "null text with a non-zero length");
    }
    // The length is explicit, so zeros inside the text are kept. A null text is accepted with
    // length 0 and stores an empty text, which is not the same as having no key.
    PutValue(cabinet, key, length == 0 ? std::u16string() : std::u16string(text, length));
}

// The view points into the cabinet and holds only until that value changes. A missing key and a
// value of another type both read as empty; CabinetGetType tells them apart.
std::u16string_view TextOf(sdk::Cabinet cabinet, const char* key) {
    const std::u16string* text = CabinetOf(cabinet).Get<std::u16string>(KeyOf(key));
    return text != nullptr ? std::u16string_view(*text) : std::u16string_view();
}

std::size_t CabinetGetText(sdk::Cabinet cabinet, const char* key, char16_t* buffer, std::size_t size) {
    return CopyOut(TextOf(cabinet, key), buffer, size, Utf16PrefixLength);
}

// Stored as UTF-16 like CabinetPutText's values, so either text getter can read it. There is no
// length here: the text ends at its first zero byte.
void CabinetPutHostText(sdk::Cabinet cabinet, const char* key, const char* text) {
    PutValue(cabinet, key, Utf8ToUtf16(RequiredText(text, "null text")));
}

// Sizes and the result count UTF-8 bytes, not UTF-16 units. A lone "é" is one unit in the cabinet
// but gives 2 here, and a buffer of 2 bytes receives only the terminator, since the single byte
// that fits would be half a character.
std::size_t CabinetGetHostText(sdk::Cabinet cabinet, const char* key, char* buffer, std::size_t size) {
    const std::string text = Utf16ToUtf8(TextOf(cabinet, key));
    return CopyOut(std::string_view(text), buffer, size, Utf8PrefixLength);
}

void CabinetPutCabinet(sdk::Cabinet cabinet, const char* key, sdk::Cabinet value) {
    Cabinet& target = CabinetOf(cabinet);
    // The key is checked before ownership moves, so a null key raises while the caller still owns
    // value. After the put the cabinet belongs to target and the caller must not destroy it.
    const std::string_view name = KeyOf(key);
    target.Put(name, TakeOwnedCabinet(value, &target));
}

// The handle is borrowed: the parent still owns the sub-cabinet, and the handle is good only while
// the parent keeps it. Null means a missing key or another type of value.
sdk::Cabinet CabinetGetCabinet(sdk::Cabinet cabinet, const char* key) {
    const auto* child = CabinetOf(cabinet).Get<std::unique_ptr<Cabinet>>(KeyOf(key));
    return child != nullptr ? ToCabinetHandle(child->get()) : nullptr;
}

void CabinetPutPointer(sdk::Cabinet cabinet, const char* key, const char* type, void* value,
                       void (*destroy)(void*)) {
    // Check everything before the cabinet owns the pointee, so that a
    // refused put leaves its destruction with the caller.
    Cabinet& target = CabinetOf(cabinet);
    const std::string_view name = KeyOf(key);
    const std::string_view typeName = RequiredText(type, "null pointer type");
    // The type name is copied, so the plug-in's string need not outlive the call.
    target.Put(name, PointerValue(std::string(typeName), value, destroy));
}

void* CabinetGetPointer(sdk::Cabinet cabinet, const char* key, const char* type) {
    const std::string_view typeName = RequiredText(type, "null pointer type");
    const auto* pointer = CabinetOf(cabinet).Get<PointerValue>(KeyOf(key));
    // Type names are compared by their text, not by address, and a mismatch gives null rather than
    // a pointer the caller would cast wrongly. A stored null pointer looks the same to the caller.
    return pointer != nullptr && pointer->type() == typeName ? pointer->pointer() : nullptr;
}

// ---- Streams ----

sdk::Stream MemoryStreamNew(const char* data, std::size_t size) {
    if (data == nullptr && size != 0) {
        Raise(sdk::kErrorGeneral, "null data with a non-zero size");
    }
    // The bytes are copied, zeros included, so the plug-in may free data as soon as the call
    // returns.
    std::string bytes = size == 0 ? std::string() : std::string(data, size);
    return OpenStreamHandle(std::make_unique<MemoryStream>(std::move(bytes)));
}

// StreamOf checks the handle first, so closing a stream twice raises an error instead of freeing
// it twice.
void StreamClose(sdk::Stream stream) {
    OpenStreams().Take(&StreamOf(stream));
}

std::size_t MemoryStreamGetData(sdk::Stream stream, const char** data) {
    const auto* memory = dynamic_cast<const MemoryStream*>(&StreamOf(stream));
    if (memory == nullptr) {
        Raise(sdk::kErrorBadHandle, "not a memory stream");
    }
    // Passing null for data asks for the size alone. Otherwise the pointer refers to the stream's
    // own bytes, so it must not be used after the stream is closed.
    if (data != nullptr) {
        *data = memory->data().data();
    }
    return memory->data().size();
}

// A stream that holds no cabinet gives none: the plug-in decides what that means.
sdk::Cabinet CabinetReadFromStream(sdk::Stream stream) {
    // Read outside the try, so a bad handle or a failed read still raises; only text that cannot
    // be turned into a cabinet gives null. The stream has been read to its end in both cases. A
    // cabinet that is returned belongs to the plug-in.
    const std::string text = ReadRemaining(StreamOf(stream));
    try {
        return AdoptCabinet(std::make_unique<Cabinet>(ReadCabinetJson(text)));
    } catch (const Failure&) {
        return nullptr;
    }
}

void CabinetWriteToStream(sdk::Cabinet cabinet, sdk::Stream stream) {
    const Cabinet& source = CabinetOf(cabinet);
    StreamOf(stream).Write(WriteCabinetJson(source));
}

}  // namespace

// Adopting comes before the handle is made, which is what lets StreamOf accept it later.
// StreamClose ends this ownership.
sdk::Stream OpenStreamHandle(std::unique_ptr<Stream> stream) {
    return ToHandle(OpenStreams().Adopt(std::move(stream)));
}

const sdk::ExtraTable& ExtraTableInstance() {
    // Built once, on first use, and kept until the program ends, so a plug-in may hold on to its
    // address. Designated initialisers must follow the order in which ExtraTable declares its
    // fields, and a function pointer left out here would be null.
    static const sdk::ExtraTable table{
        .version = sdk::MakeVersion(6, 0),
        .CabinetNew = TableEntry<CabinetNew>::Call,
        .CabinetDestroy = TableEntry<CabinetDestroy>::Call,
        .CabinetCopy = TableEntry<CabinetCopy>::Call,
        .CabinetGetType = TableEntry<CabinetGetType>::Call,
        .CabinetRemoveKey = TableEntry<CabinetRemoveKey>::Call,
        .CabinetNumKeys = TableEntry<CabinetNumKeys>::Call,
        .CabinetGetKeyAt = TableEntry<CabinetGetKeyAt>::Call,
        .CabinetPutBool = TableEntry<CabinetPutBool>::Call,
        .CabinetGetBool = TableEntry<CabinetGetBool>::Call,
        .CabinetPutInteger = TableEntry<CabinetPutInteger>::Call,
        .CabinetGetInteger = TableEntry<CabinetGetInteger>::Call,
        .CabinetPutDouble = TableEntry<CabinetPutDouble>::Call,
        .CabinetGetDouble = TableEntry<CabinetGetDouble>::Call,
        .CabinetPutText = TableEntry<CabinetPutText>::Call,
        .CabinetGetText = TableEntry<CabinetGetText>::Call,
        .CabinetPutHostText = TableEntry<CabinetPutHostText>::Call,
        .CabinetGetHostText = TableEntry<CabinetGetHostText>::Call,
        .CabinetPutCabinet = TableEntry<CabinetPutCabinet>::Call,
        .CabinetGetCabinet = TableEntry<CabinetGetCabinet>::Call,
        .CabinetPutPointer = TableEntry<CabinetPutPointer>::Call,
        .CabinetGetPointer = TableEntry<CabinetGetPointer>::Call,
        .MemoryStreamNew = TableEntry<MemoryStreamNew>::Call,
        .StreamClose = TableEntry<StreamClose>::Call,
        .MemoryStreamGetData = TableEntry<MemoryStreamGetData>::Call,
        .CabinetReadFromStream = TableEntry<CabinetReadFromStream>::Call,
        .CabinetWriteToStream = TableEntry<CabinetWriteToStream>::Call,
    };
    return table;
}

}  // namespace host
