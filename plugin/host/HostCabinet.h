// Cabinets, the host's typed key-value containers, as the plug-in uses them:
// CCabinetRef reads and writes one cabinet it does not own; CCabinet owns one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sdk/ExtraTable.h"
#include "platform/sdk/HostTypes.h"
#include "plugin/host/HostHandle.h"

namespace lintel {

class CCabinet;

class CCabinetRef {
public:
    CCabinetRef() = default;
    explicit CCabinetRef(sdk::Cabinet cabinet) : cabinet_(cabinet) {}

    sdk::Cabinet Handle() const { return cabinet_; }
    explicit operator bool() const { return cabinet_ != nullptr; }

    bool Has(const char* key) const;
    // None when the key is missing.
    sdk::ValueType TypeOf(const char* key) const;
    void Remove(const char* key) const;
    // Keys in the order they were first put in.
    std::int32_t NumKeys() const;
    // Empty beyond the last key.
    std::string KeyAt(std::int32_t index) const;

    // Getters give the default when the key is missing or holds another
    // type; an integer where a double is asked for is that number.
    bool GetBool(const char* key, bool defaultValue) const;
    std::int32_t GetInteger(const char* key, std::int32_t defaultValue) const;
    double GetDouble(const char* key, double defaultValue) const;
    std::u16string GetText(const char* key) const;
    // A text value in the host encoding (UTF-8).
    std::string GetHostText(const char* key) const;
    // The sub-cabinet under key, owned by this one; empty when missing.
    CCabinetRef GetCabinet(const char* key) const;

    void PutBool(const char* key, bool value) const;
    void PutInteger(const char* key, std::int32_t value) const;
    void PutDouble(const char* key, double value) const;
    void PutText(const char* key, std::u16string_view value) const;
    void PutHostText(const char* key, std::string_view value) const;
    // Moves the sub-cabinet into this one.
    void PutCabinet(const char* key, CCabinet&& value) const;
    // A pointer tagged with a type name, which the cabinet does not own.
    void PutPointer(const char* key, const char* type, const void* value) const;
    // Null when missing or tagged with another type.
    const void* GetPointer(const char* key, const char* type) const;

    // Copies every key into destination, replacing keys already there.
    void CopyTo(const CCabinetRef& destination) const;
    // Removes every key.
    void Clear() const;

private:
    sdk::Cabinet cabinet_ = nullptr;
};

class CCabinet {
public:
    // A new empty cabinet from the host (may raise).
    CCabinet();
    // Takes ownership of a cabinet the host handed over.
    explicit CCabinet(sdk::Cabinet adopted) : cabinet_(adopted) {}

    CCabinetRef Ref() const { return CCabinetRef(cabinet_.Get()); }
    sdk::Cabinet Handle() const { return cabinet_.Get(); }
    // Gives up ownership.
    sdk::Cabinet Release() { return cabinet_.Take(); }

private:
    static void Destroy(sdk::Cabinet cabinet) noexcept;

    CHostHandle<sdk::Cabinet, &Destroy> cabinet_;
};

}  // namespace lintel
