// Cabinets (typed keyed values) and streams.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CoreTable.h"
#include "HostTypes.h"

namespace sdk {

enum class ValueType : std::int32_t {
    None = 0,
    Bool,
    Integer,
    Double,
    Text,
    Cabinet,
    Pointer,
};

struct ExtraTable {
    static constexpr const char* kName = "ASExtra";
    std::uint32_t version;

    // Cabinets: keyed values in insertion order. A getter whose key is
    // missing or holds another type gives its default.
    Cabinet (*CabinetNew)();
    void (*CabinetDestroy)(Cabinet cabinet);
    // Copies every key of source into destination, replacing keys already there.
    void (*CabinetCopy)(Cabinet source, Cabinet destination);
    ValueType (*CabinetGetType)(Cabinet cabinet, const char* key);
    void (*CabinetRemoveKey)(Cabinet cabinet, const char* key);
    std::int32_t (*CabinetNumKeys)(Cabinet cabinet);
    // Key at an index in insertion order; null beyond the end.
    const char* (*CabinetGetKeyAt)(Cabinet cabinet, std::int32_t index);

    void (*CabinetPutBool)(Cabinet cabinet, const char* key, bool value);
    bool (*CabinetGetBool)(Cabinet cabinet, const char* key, bool defaultValue);
    void (*CabinetPutInteger)(Cabinet cabinet, const char* key, std::int32_t value);
    std::int32_t (*CabinetGetInteger)(Cabinet cabinet, const char* key, std::int32_t defaultValue);
    void (*CabinetPutDouble)(Cabinet cabinet, const char* key, double value);
    double (*CabinetGetDouble)(Cabinet cabinet, const char* key, double defaultValue);
    // Text values, given and taken as UTF-16 or in the host encoding (UTF-8).
    // Getters return the full length in units and copy at most size - 1, terminated.
    void (*CabinetPutText)(Cabinet cabinet, const char* key, const char16_t* text, std::size_t length);
    std::size_t (*CabinetGetText)(Cabinet cabinet, const char* key, char16_t* buffer, std::size_t size);
    void (*CabinetPutHostText)(Cabinet cabinet, const char* key, const char* text);
    std::size_t (*CabinetGetHostText)(Cabinet cabinet, const char* key, char* buffer, std::size_t size);
    // Takes ownership of value.
    void (*CabinetPutCabinet)(Cabinet cabinet, const char* key, Cabinet value);
    // Borrowed: owned by cabinet; null when missing or of another type.
    Cabinet (*CabinetGetCabinet)(Cabinet cabinet, const char* key);
    // A pointer tagged with a type name; destroy (may be null) runs when the value goes.
    void (*CabinetPutPointer)(Cabinet cabinet, const char* key, const char* type, void* value,
                              void (*destroy)(void*));
    // Null when missing or tagged with another type.
    void* (*CabinetGetPointer)(Cabinet cabinet, const char* key, const char* type);

    // Streams. A memory stream starts with a copy of data (may be empty).
    Stream (*MemoryStreamNew)(const char* data, std::size_t size);
    void (*StreamClose)(Stream stream);
    // The bytes written to a memory stream so far.
    std::size_t (*MemoryStreamGetData)(Stream stream, const char** data);
    // Reads one cabinet from the stream's current position; null when the
    // bytes are not a cabinet.
    Cabinet (*CabinetReadFromStream)(Stream stream);
    // Writes the cabinet at the stream's current position.
    void (*CabinetWriteToStream)(Cabinet cabinet, Stream stream);
};

}  // namespace sdk
