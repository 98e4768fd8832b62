// Tables a plug-in may import without calling into them: the host offers
// them at a version, with no entries yet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HostTypes.h"

namespace sdk {

template <const char* Name>
struct VersionOnlyTable {
    static constexpr const char* kName = Name;
    std::uint32_t version;
};
inline constexpr char kEditWriteTableName[] = "PDFEditWrite";
inline constexpr char kEditReadTableName[] = "PDFEditRead";
inline constexpr char kSystemFontTableName[] = "PDSysFont";
inline constexpr char kStructureWriteTableName[] = "PDSWrite";
inline constexpr char kStructureReadTableName[] = "PDSRead";
inline constexpr char kWindowTableName[] = "Win";
inline constexpr char kMetadataTableName[] = "PDMetadata";
using EditWriteTable = VersionOnlyTable<kEditWriteTableName>;
using EditReadTable = VersionOnlyTable<kEditReadTableName>;
using SystemFontTable = VersionOnlyTable<kSystemFontTableName>;
using StructureWriteTable = VersionOnlyTable<kStructureWriteTableName>;
using StructureReadTable = VersionOnlyTable<kStructureReadTableName>;
using WindowTable = VersionOnlyTable<kWindowTableName>;
using MetadataTable = VersionOnlyTable<kMetadataTableName>;

}  // namespace sdk
