// Access to the host's cabinet and stream services through the table a
// plug-in gets, with handles that clean up after themselves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/host/base/Host.h"
#include "platform/sdk/ExtraTable.h"

namespace host::testing {

// The lookup runs once, on the first call; the static then gives every helper the same table.
inline const sdk::ExtraTable& Extra() {
    static const auto* table = static_cast<const sdk::ExtraTable*>(CoreTable().GetTable("ASExtra", 0));
    return *table;
}

// A unique_ptr calls its closer only for a pointer that is not null, so an empty handle never
// reaches the table.
struct CabinetCloser {
    void operator()(sdk::Cabinet cabinet) const { Extra().CabinetDestroy(cabinet); }
};
struct StreamCloser {
    void operator()(sdk::Stream stream) const { Extra().StreamClose(stream); }
};
using CabinetHandle = std::unique_ptr<sdk::CabinetRecord, CabinetCloser>;
using StreamHandle = std::unique_ptr<sdk::StreamRecord, StreamCloser>;

inline CabinetHandle NewCabinet() {
    return CabinetHandle(Extra().CabinetNew());
}

inline StreamHandle NewStream(std::string_view bytes = {}) {
    return StreamHandle(Extra().MemoryStreamNew(bytes.data(), bytes.size()));
}

// Copies the bytes, so the string stays good after the stream is closed.
inline std::string StreamBytes(sdk::Stream stream) {
    const char* data = nullptr;
    const std::size_t size = Extra().MemoryStreamGetData(stream, &data);
    return std::string(data, size);
}

// Reads a cabinet from bytes; empty when they are not one.
inline CabinetHandle ReadCabinet(std::string_view bytes) {
    const StreamHandle stream = NewStream(bytes);
    return CabinetHandle(Extra().CabinetReadFromStream(stream.get()));
}

// StreamBytes makes its copy before the local stream closes on return.
inline std::string WriteCabinet(sdk::Cabinet cabinet) {
    const StreamHandle stream = NewStream();
    Extra().CabinetWriteToStream(cabinet, stream.get());
    return StreamBytes(stream.get());
}

// Called first without a buffer to learn the length, then with one. The length leaves out the
// terminator, so a text of 3 units is passed with room for 4: the string's own closing null takes
// the fourth.
inline std::u16string Text(sdk::Cabinet cabinet, const char* key) {
    std::u16string text(Extra().CabinetGetText(cabinet, key, nullptr, 0), u'\0');
    Extra().CabinetGetText(cabinet, key, text.data(), text.size() + 1);
    return text;
}

inline std::string HostText(sdk::Cabinet cabinet, const char* key) {
    std::string text(Extra().CabinetGetHostText(cabinet, key, nullptr, 0), '\0');
    Extra().CabinetGetHostText(cabinet, key, text.data(), text.size() + 1);
    return text;
}

}  // namespace host::testing
