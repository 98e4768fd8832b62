/*
 * Forwards reads and writes on one cabinet to the host's extra table, which is fetched through
 * Host() on each call. CCabinetRef passes its raw handle on without testing it, so a caller checks
 * an empty reference first; its methods are const even when they change the contents, because only
 * the handle belongs to the object. An owning CCabinet gets its handle from the host and gives it
 * back through Destroy, unless Release or PutCabinet has handed it on before.
 */
#include "plugin/host/HostCabinet.h"

#include <algorithm>
#include <utility>

#include "plugin/host/HostServices.h"
#include "plugin/host/HostText.h"

namespace lintel {
namespace {

const sdk::ExtraTable& Extra() {
    return *Host().extra;
}

}  // namespace

bool CCabinetRef::Has(const char* key) const {
    return TypeOf(key) != sdk::ValueType::None;
}

sdk::ValueType CCabinetRef::TypeOf(const char* key) const {
    return Extra().CabinetGetType(cabinet_, key);
}

void CCabinetRef::Remove(const char* key) const {
    Extra().CabinetRemoveKey(cabinet_, key);
}

std::int32_t CCabinetRef::NumKeys() const {
    return Extra().CabinetNumKeys(cabinet_);
}

std::string CCabinetRef::KeyAt(std::int32_t index) const {
    const char* key = Extra().CabinetGetKeyAt(cabinet_, index);
    // A null key becomes an empty string, because a std::string must not be built from null.
    return key != nullptr ? std::string(key) : std::string();
}

bool CCabinetRef::GetBool(const char* key, bool defaultValue) const {
    return Extra().CabinetGetBool(cabinet_, key, defaultValue);
}

std::int32_t CCabinetRef::GetInteger(const char* key, std::int32_t defaultValue) const {
    return Extra().CabinetGetInteger(cabinet_, key, defaultValue);
}

double CCabinetRef::GetDouble(const char* key, double defaultValue) const {
    // A person editing a settings file writes 612 for 612.0.
    if (TypeOf(key) == sdk::ValueType::Integer) {
        // The type is already known, so the default 0 plays no part; a stored 612 comes back as
        // 612.0, and a double holds every 32-bit integer exactly.
        return Extra().CabinetGetInteger(cabinet_, key, 0);
    }
    return Extra().CabinetGetDouble(cabinet_, key, defaultValue);
}

std::u16string CCabinetRef::GetText(const char* key) const {
    return ReadHostText<char16_t>([&](char16_t* buffer, std::size_t size) {
        return Extra().CabinetGetText(cabinet_, key, buffer, size);
    });
}

std::string CCabinetRef::GetHostText(const char* key) const {
    return ReadHostText<char>([&](char* buffer, std::size_t size) {
        return Extra().CabinetGetHostText(cabinet_, key, buffer, size);
    });
}

CCabinetRef CCabinetRef::GetCabinet(const char* key) const {
    return CCabinetRef(Extra().CabinetGetCabinet(cabinet_, key));
}

void CCabinetRef::PutBool(const char* key, bool value) const {
    Extra().CabinetPutBool(cabinet_, key, value);
}

void CCabinetRef::PutInteger(const char* key, std::int32_t value) const {
    Extra().CabinetPutInteger(cabinet_, key, value);
}

void CCabinetRef::PutDouble(const char* key, double value) const {
    Extra().CabinetPutDouble(cabinet_, key, value);
}

void CCabinetRef::PutText(const char* key, std::u16string_view value) const {
    Extra().CabinetPutText(cabinet_, key, value.data(), value.size());
}

void CCabinetRef::PutHostText(const char* key, std::string_view value) const {
    // The host call takes a pointer without a length, and a string_view need not end in a zero.
    // The copy supplies one and lives until the call is over.
    const std::string terminated(value);
    Extra().CabinetPutHostText(cabinet_, key, terminated.c_str());
}

void CCabinetRef::PutCabinet(const char* key, CCabinet&& value) const {
    Extra().CabinetPutCabinet(cabinet_, key, value.Handle());
    // Ownership is given up only after the put succeeded. If the put raises, value still holds the
    // handle and its destructor gives it back.
    value.Release();
}

void CCabinetRef::PutPointer(const char* key, const char* type, const void* value) const {
    Extra().CabinetPutPointer(cabinet_, key, type, const_cast<void*>(value), nullptr);
}

const void* CCabinetRef::GetPointer(const char* key, const char* type) const {
    return Extra().CabinetGetPointer(cabinet_, key, type);
}

void CCabinetRef::CopyTo(const CCabinetRef& destination) const {
    Extra().CabinetCopy(cabinet_, destination.cabinet_);
}

void CCabinetRef::Clear() const {
    // Runs from the last key to the first, so a removal does not shift the indexes still to come:
    // three keys go as 2, 1, 0. KeyAt returns a copy, which lasts until Remove is done with it.
    for (std::int32_t count = NumKeys(); count > 0; --count) {
        Remove(KeyAt(count - 1).c_str());
    }
}

CCabinet::CCabinet() : cabinet_(Extra().CabinetNew()) {}

void CCabinet::Destroy(sdk::Cabinet cabinet) noexcept {
    // This runs in a noexcept destructor, where an escaping error would end the process; the frame
    // stops it.
    HostErrorFrame([cabinet] { Extra().CabinetDestroy(cabinet); });
}

}  // namespace lintel
