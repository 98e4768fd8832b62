/*
 * Fetches the host's function tables into one shared set and wraps a few of their entries as plain
 * functions. ImportHostTables fills a local set and publishes it only when the whole import
 * succeeded; Host hands that set out, and the wrappers call through it without a null check. The
 * import therefore has to succeed before a wrapper runs. A host error raised inside a wrapper
 * passes on to the caller's frame.
 */
#include "plugin/host/HostServices.h"

#include "plugin/host/HostText.h"

#include <algorithm>

namespace lintel {
namespace {

// Built on first use, so it does not depend on the order in which other globals are initialised.
HostTables& ImportedTables() {
    static HostTables tables;
    return tables;
}

// The support table is asked for at 6.0 first; only a host that has that
// one is asked for 8.0. This host's file services came with 8.1, so an 8.0
// table would leave the plug-in calling entries that are not there.
constexpr std::uint32_t kSupportProbeVersion = sdk::MakeVersion(6, 0);
constexpr std::uint32_t kSupportMinimumVersion = sdk::MakeVersion(8, 0);
constexpr std::uint32_t kSupportFilesVersion = sdk::MakeVersion(8, 1);
constexpr std::uint32_t kViewerVersion = sdk::MakeVersion(1, 0);

template <typename Table>
bool Import(const sdk::CoreTable& core, const Table*& table, std::uint32_t minimumVersion) {
    table = static_cast<const Table*>(core.GetTable(Table::kName, minimumVersion));
    // The version the table itself reports is checked too, so a host that answers with an older
    // table counts as lacking it.
    return table != nullptr && table->version >= minimumVersion;
}

bool ImportSupportTable(const sdk::CoreTable& core, const sdk::SupportTable*& table) {
    if (!Import(core, table, kSupportProbeVersion) ||
        core.GetTableVersion(sdk::SupportTable::kName) < kSupportProbeVersion) {
        return false;
    }
    // This second request replaces the pointer left by the probe. It asks for 8.0 but the table
    // must report 8.1 or later, so one that says 8.0 is turned down here.
    return Import(core, table, kSupportMinimumVersion) && table->version >= kSupportFilesVersion;
}

}  // namespace

bool ImportHostTables(const sdk::CoreTable& core) {
    constexpr std::uint32_t v4 = sdk::MakeVersion(4, 0);
    constexpr std::uint32_t v5 = sdk::MakeVersion(5, 0);
    constexpr std::uint32_t v6 = sdk::MakeVersion(6, 0);
    HostTables tables;
    // The chain stops at the first table the host lacks, and the later ones are not asked for.
    const bool complete = ImportSupportTable(core, tables.support) && Import(core, tables.core, v5) &&
                          Import(core, tables.cos, v6) && Import(core, tables.model, v6) &&
                          Import(core, tables.editWrite, v6) && Import(core, tables.editRead, v6) &&
                          Import(core, tables.systemFont, v4) && Import(core, tables.pageContent, v6) &&
                          Import(core, tables.view, v6) && Import(core, tables.structureWrite, v6) &&
                          Import(core, tables.structureRead, v6) && Import(core, tables.window, v5) &&
                          Import(core, tables.extra, v6) && Import(core, tables.metadata, v6) &&
                          Import(core, tables.viewer, kViewerVersion);
    if (complete) {
        ImportedTables() = tables;
    }
    return complete;
}

const HostTables& Host() {
    return ImportedTables();
}

double HostFixedToDouble(sdk::Fixed value) {
    return Host().support->FixedToDouble(value);
}

sdk::Fixed HostDoubleToFixed(double value) {
    return Host().support->DoubleToFixed(value);
}

void HostAlertNote(const std::string& message) {
    Host().view->AlertNote(message.c_str());
}

bool HostAlertConfirm(const std::string& message) {
    return Host().view->AlertConfirm(message.c_str());
}

std::string HostDocumentPath(sdk::Document document) {
    // A path of up to 32 bytes takes one call. One of 50 bytes is asked for again with a buffer of
    // 51, so the lambda must be repeatable.
    return ReadHostText<char>([document](char* buffer, std::size_t size) {
        return Host().model->DocGetPathText(document, buffer, size);
    });
}

std::string HostFontName(sdk::Font font) {
    return ReadHostText<char>(
        [font](char* buffer, std::size_t size) { return Host().model->FontGetName(font, buffer, size); });
}

}  // namespace lintel
