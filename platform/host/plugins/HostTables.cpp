/*
 * Answers requests for function tables by name and version, turns strings into atoms, and hands
 * out memory. Name lookups go through a single static list that FindTable builds on its first
 * call. The core table at the end publishes the functions as pointers, and it is itself an entry
 * in that list, so a caller that holds it can reach the other tables from there.
 */
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>

#include "platform/host/base/Host.h"
#include "platform/host/plugins/TableInstances.h"

namespace host {
namespace {

struct OfferedTable {
    const char* name;
    const void* table;
    std::uint32_t version;
};

// The entry keeps the table's address, not a copy, so the table must outlive the list. The tables
// offered here by reference have to stay in place for that reason.
template <typename Table>
OfferedTable Offer(const Table& table) {
    return {Table::kName, &table, table.version};
}

// Tables a plug-in may import that have no entries yet.
template <typename Table>
const Table& VersionOnly(std::uint32_t version) {
    // Each Table type has its own static, so the version given in the first call sticks; a later
    // call for the same type with another version would get the first table back.
    static const Table table{version};
    return table;
}

const OfferedTable* FindTable(const char* name) {
    static const OfferedTable offered[] = {
        Offer(CoreTable()),
        Offer(SupportTableInstance()),
        Offer(CosTableInstance()),
        Offer(ModelTableInstance()),
        Offer(PageContentTableInstance()),
        Offer(ViewTableInstance()),
        Offer(ExtraTableInstance()),
        Offer(ViewerTableInstance()),
        Offer(VersionOnly<sdk::EditWriteTable>(sdk::MakeVersion(6, 0))),
        Offer(VersionOnly<sdk::EditReadTable>(sdk::MakeVersion(6, 0))),
        Offer(VersionOnly<sdk::SystemFontTable>(sdk::MakeVersion(6, 0))),
        Offer(VersionOnly<sdk::StructureWriteTable>(sdk::MakeVersion(6, 0))),
        Offer(VersionOnly<sdk::StructureReadTable>(sdk::MakeVersion(6, 0))),
        Offer(VersionOnly<sdk::WindowTable>(sdk::MakeVersion(6, 0))),
        Offer(VersionOnly<sdk::MetadataTable>(sdk::MakeVersion(6, 0))),
    };
    if (name == nullptr) {
        return nullptr;
    }
    for (const OfferedTable& entry : offered) {
        // Names are compared by content, since the caller's string has a different address from
        // the host's.
        if (std::strcmp(entry.name, name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

const void* GetTable(const char* name, std::uint32_t minimumVersion) {
    const OfferedTable* entry = FindTable(name);
    // A newer table satisfies a request for an older one. An unknown name and a version that is
    // too low both give null; GetTableVersion tells them apart, because it gives 0 for an unknown
    // name.
    return entry != nullptr && entry->version >= minimumVersion ? entry->table : nullptr;
}

std::uint32_t GetTableVersion(const char* name) {
    const OfferedTable* entry = FindTable(name);
    return entry != nullptr ? entry->version : 0;
}

std::uint32_t GetHostVersion() {
    return kHostInterfaceVersion;
}

// Atoms live as long as the host; a deque keeps their texts in place.
class AtomTable {
public:
    sdk::Atom FromString(const char* text) {
        // A std::string cannot be built from null, so null is replaced first.
        const std::string key = text != nullptr ? text : "";
        // The proposed atom is the index the text will get in texts_, and it is dropped when the
        // key exists. The first text gets 0, a second one 1, and the first text again gives 0. The
        // two containers must therefore grow together.
        auto [position, inserted] = ids_.try_emplace(key, static_cast<sdk::Atom>(texts_.size()));
        if (inserted) {
            texts_.push_back(key);
        }
        return position->second;
    }

    const char* ToString(sdk::Atom atom) const {
        // An atom that was not handed out is past the end and gives null.
        return atom < texts_.size() ? texts_[atom].c_str() : nullptr;
    }

private:
    std::unordered_map<std::string, sdk::Atom> ids_;
    std::deque<std::string> texts_;
};

AtomTable& Atoms() {
    static AtomTable atoms;
    return atoms;
}

sdk::Atom AtomFromString(const char* text) {
    return Atoms().FromString(text);
}
const char* AtomGetString(sdk::Atom atom) {
    return Atoms().ToString(atom);
}

void* MemoryAllocate(std::size_t size) {
    // calloc may return null for a size of zero, so one byte is requested instead and null is left
    // to mean failure. The block comes back zeroed and goes back through MemoryFree.
    return std::calloc(size == 0 ? 1 : size, 1);
}

void MemoryFree(void* block) {
    std::free(block);
}

}  // namespace

const sdk::CoreTable& CoreTable() {
    // Building this only takes the addresses of functions, so FindTable can call CoreTable while
    // filling its own list without entering itself again.
    static const sdk::CoreTable table{
        .version = sdk::MakeVersion(6, 0),
        .GetTable = GetTable,
        .GetTableVersion = GetTableVersion,
        .GetHostVersion = GetHostVersion,
        .AtomFromString = AtomFromString,
        .AtomGetString = AtomGetString,
        .MemoryAllocate = MemoryAllocate,
        .MemoryFree = MemoryFree,
    };
    return table;
}

}  // namespace host
