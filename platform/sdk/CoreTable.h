// The Core table: the one a plug-in is handed at load time, from which it asks
// for every other table by name and minimum version. Each table starts with
// its version. Any operation of any table may raise sdk::HostError unless it
// says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HostTypes.h"

namespace sdk {

constexpr std::uint32_t MakeVersion(std::uint32_t major, std::uint32_t minor) {
    return (major << 16) | minor;
}

struct CoreTable {
    static constexpr const char* kName = "Core";
    std::uint32_t version;
    // The table with that name at that version or later; null when the host has none.
    const void* (*GetTable)(const char* name, std::uint32_t minimumVersion);
    // The version of a table the host offers, 0 when it offers none.
    std::uint32_t (*GetTableVersion)(const char* name);
    // The plug-in interface version the host provides.
    std::uint32_t (*GetHostVersion)();
    Atom (*AtomFromString)(const char* text);
    const char* (*AtomGetString)(Atom atom);
    // Host memory: blocks the host and a plug-in both may hold on to. A
    // block is zero-filled; null when the memory is not there.
    void* (*MemoryAllocate)(std::size_t size);
    void (*MemoryFree)(void* block);
};

}  // namespace sdk
