#include "plugin/host/HostServices.h"

#include "plugin/host/HostText.h"

#include <algorithm>

namespace lintel {
namespace {

HostTables& ImportedTables() {
    static HostTables tables;
    return tables;
}

// The support table gained its file services in 8.1; an older one would
// leave the plug-in calling entries that are not there.
constexpr std::uint32_t kSupportTableVersion = sdk::MakeVersion(8, 1);

template <typename Table>
bool Import(const sdk::CoreTable& core, const Table*& table, std::uint32_t minimumVersion = 0) {
    table = static_cast<const Table*>(core.GetTable(Table::kName, minimumVersion));
    return table != nullptr;
}

}  // namespace

bool ImportHostTables(const sdk::CoreTable& core) {
    HostTables tables;
    tables.core = &core;
    const bool complete = Import(core, tables.support, kSupportTableVersion) && Import(core, tables.cos) &&
                          Import(core, tables.model) && Import(core, tables.pageContent) &&
                          Import(core, tables.view) && Import(core, tables.extra);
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
    return ReadHostText<char>([document](char* buffer, std::size_t size) {
        return Host().model->DocGetPathText(document, buffer, size);
    });
}

std::string HostFontName(sdk::Font font) {
    return ReadHostText<char>(
        [font](char* buffer, std::size_t size) { return Host().model->FontGetName(font, buffer, size); });
}

}  // namespace lintel
